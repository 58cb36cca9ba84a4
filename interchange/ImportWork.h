// The work one holiday import may do, counted in steps as the file's events expand: each time a
// recurrence rule is checked at (estimated before libical expands it, since libical offers no
// way to stop it midway), each occurrence it gives, each RDATE and EXDATE, each date an event
// covers. One budget for the whole file, so that a small file of many rules cannot keep the
// import busy for long: a step costs about a microsecond.
#pragma once

namespace workcal {

class ImportWork {
public:
    explicit ImportWork(long long limit) : m_limit(limit), m_left(static_cast<double>(limit)) {}

    // Takes `steps` from what is left. False, and nothing taken, when less is left: the work
    // would go beyond the limit.
    bool Take(double steps) {
        if (!(steps <= m_left)) {  // also refuses a NaN
            return false;
        }
        m_left -= steps;
        return true;
    }

    long long Limit() const { return m_limit; }
    double Left() const { return m_left; }

private:
    long long m_limit;
    double m_left;  // never negative
};

}  // namespace workcal
