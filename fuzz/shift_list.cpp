// Shift lists as the rows of a form: IsValid's verdict and messages, Clean and equality, checked
// against the rules written out directly on times counted in thirds of a second (so that no two
// times are ever exactly half a second apart, where equality turns). Times are valid, null or
// invalid, anywhere in the day, with midnight (00:00) as an end meaning 24:00.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "model/MultiWorkShift.h"
#include "platform/String.h"

namespace workcal {

namespace {

constexpr int kThirdsPerDay = 3 * 86400;

struct Time {
    COleDateTime::DateTimeStatus status;
    int thirds;  // of a second after 00:00
};

struct Row {
    Time start, end;
};

Time TimeFrom(FuzzInput& in) {
    const std::uint8_t kind = in.Byte();
    Time t{COleDateTime::valid, 0};
    if (kind % 8 == 0) {
        t.status = COleDateTime::null;
    } else if (kind % 8 == 1) {
        t.status = COleDateTime::invalid;
    }
    // Mostly whole minutes, so that rows meet and touch; sometimes any third of a second.
    t.thirds = kind & 0x80 ? static_cast<int>(in.Between(0, kThirdsPerDay - 1))
                           : static_cast<int>(in.Between(0, 1439)) * 180;
    return t;
}

COleDateTime OleTime(const Time& t) {
    COleDateTime value(t.thirds / static_cast<double>(kThirdsPerDay));
    value.SetStatus(t.status);
    return value;
}

// Equal: same status, and both null or both valid and less than half a second apart.
bool Equal(const Time& a, const Time& b) {
    if (a.status != b.status) {
        return false;
    }
    return a.status == COleDateTime::null ||
           (a.status == COleDateTime::valid && std::abs(a.thirds - b.thirds) <= 1);
}
bool Later(const Time& a, const Time& b) {
    return a.status == COleDateTime::valid && b.status == COleDateTime::valid &&
           a.thirds > b.thirds;
}
bool IsMidnight(const Time& t) {
    return Equal(t, Time{COleDateTime::valid, 0});
}
bool IsNull(const Row& r) {
    return r.start.status == COleDateTime::null && r.end.status == COleDateTime::null;
}
bool IsValid(const Row& r) {
    return r.start.status == COleDateTime::valid && r.end.status == COleDateTime::valid &&
           (IsMidnight(r.end) || Later(r.end, r.start) || Equal(r.end, r.start));
}
bool Follows(const Row& r, const Row& earlier) {
    return !IsMidnight(earlier.end) && Later(r.start, earlier.end);
}

// The rows' faults, one line each, in row order.
bool ExpectedVerdict(const std::vector<Row>& rows, std::string* message) {
    bool valid = true;
    bool emptySeen = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (!IsValid(rows[i])) {
            if (IsNull(rows[i])) {
                emptySeen = true;
            } else {
                *message += "Line " + std::to_string(line) + " is invalid\n";
                valid = false;
            }
        } else if (emptySeen) {
            *message += "Line " + std::to_string(line) + " may not be preceded by an empty line\n";
            valid = false;
        } else if (i > 0 && !Follows(rows[i], rows[i - 1])) {
            *message += "Line " + std::to_string(line) + " is before line " +
                        std::to_string(line - 1) + "\n";
            valid = false;
        }
    }
    return valid;
}

CWorkShift ShiftOf(const Row& r) {
    CWorkShift shift;
    shift.SetStart(OleTime(r.start));
    shift.SetEnd(OleTime(r.end));
    return shift;
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    std::vector<Row> rows;
    const int count = static_cast<int>(in.Between(0, 24));
    for (int i = 0; i < count; ++i) {
        const Time start = TimeFrom(in);
        rows.push_back({start, TimeFrom(in)});
    }

    CMultiWorkShift list;
    for (const Row& r : rows) {
        list.AddDirty(ShiftOf(r));
    }
    FUZZ_CHECK(list.Number() == count, "AddDirty keeps every row");

    CString message(L"before\n");
    std::string expected = "before\n";
    const bool verdict = list.IsValid(message);
    FUZZ_CHECK(verdict == ExpectedVerdict(rows, &expected), "IsValid's verdict");
    FUZZ_CHECK(Utf8FromCString(message) == expected, "IsValid's messages");

    for (const Row& r : rows) {
        const CWorkShift shift = ShiftOf(r);
        FUZZ_CHECK(shift.IsValid() == IsValid(r) && shift.IsNull() == IsNull(r),
                   "a shift's validity");
    }

    // Clean keeps exactly the valid rows, in order; Add takes only valid shifts.
    // A copy equals its source, unless the source holds a time that is not valid, which is
    // never equal to anything.
    CMultiWorkShift cleaned(list);
    bool anyInvalid = false;
    for (const Row& r : rows) {
        anyInvalid = anyInvalid || r.start.status == COleDateTime::invalid ||
                     r.end.status == COleDateTime::invalid;
    }
    FUZZ_CHECK((cleaned == list) == !anyInvalid, "a copy equals its source");
    cleaned.Clean();
    CMultiWorkShift added;
    std::vector<Row> kept;
    for (const Row& r : rows) {
        added.Add(ShiftOf(r));
        if (IsValid(r)) {
            kept.push_back(r);
        }
    }
    FUZZ_CHECK(cleaned.Number() == static_cast<int>(kept.size()), "Clean keeps the valid rows");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        FUZZ_CHECK(cleaned.ShiftAt(static_cast<int>(i)) == ShiftOf(kept[i]),
                   "Clean keeps the valid rows in order");
    }
    FUZZ_CHECK(added == cleaned, "Add takes exactly the valid shifts");

    // Moving one time by a third of a second keeps the lists equal; by a second, not (unless
    // the time is not valid, which never equals anything, or null, which has no value).
    if (!rows.empty()) {
        const std::size_t at = static_cast<std::size_t>(in.Between(0, count - 1));
        for (int shift : {1, 3}) {
            std::vector<Row> moved = rows;
            Time& t = moved[at].start;
            t.thirds = t.thirds + shift < kThirdsPerDay ? t.thirds + shift : t.thirds - shift;
            CMultiWorkShift other;
            for (const Row& r : moved) {
                other.AddDirty(ShiftOf(r));
            }
            bool same = true;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                same = same && Equal(rows[i].start, moved[i].start) &&
                       Equal(rows[i].end, moved[i].end);
            }
            FUZZ_CHECK((other == list) == same && (other != list) == !same, "list equality");
        }
    }
    return 0;
}
