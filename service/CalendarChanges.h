// CCalendarChanges: a change number per calendar of one set, raised wherever the set marks a
// calendar's working-time index stale (CCalendar::GetCalendarChangeCount). A storage layer keeps
// the number it saw when it last read or wrote a calendar; while the number is the same, the
// calendar was not changed, and it need not look at it.
//
// The numbers come from one counter of the process, so two sets (or a set and its copy) never
// hand out the same number: a number kept from another set never matches by chance.
#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace workcal {

class CCalendarChanges {
public:
    // A new set: every calendar counts as changed against any number kept before.
    CCalendarChanges() : m_all(Next()) {}
    // A copy starts afresh (see above): the copy's calendars count as changed.
    CCalendarChanges(const CCalendarChanges& /*other*/) : m_all(Next()) {}
    CCalendarChanges& operator=(const CCalendarChanges&) {
        MarkAll();
        return *this;
    }

    void Mark(int id) {
        // Most marks come in runs on one calendar (a load, an import): found without a search.
        if (m_last == nullptr || m_lastId != id) {
            m_last = &m_marked[id];  // elements stay where they are when the map grows
            m_lastId = id;
        }
        *m_last = Next();
    }
    void MarkAll() {
        m_marked.clear();  // every mark before is older than this one
        m_last = nullptr;
        m_all = Next();
    }
    std::uint64_t Of(int id) const {
        const auto found = m_marked.find(id);
        return found != m_marked.end() ? found->second : m_all;
    }
    // The ids marked after number `since`, appended to `ids`; false when every calendar was.
    bool MarkedSince(std::uint64_t since, std::vector<int>* ids) const {
        if (m_all > since) {
            return false;
        }
        for (const auto& [id, number] : m_marked) {
            if (number > since) {
                ids->push_back(id);
            }
        }
        return true;
    }
    // The highest number handed out so far: every later mark, of any set, is higher.
    static std::uint64_t Latest() { return Counter().load(std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t>& Counter() {
        static std::atomic<std::uint64_t> counter{0};
        return counter;
    }
    static std::uint64_t Next() { return Counter().fetch_add(1, std::memory_order_relaxed) + 1; }

    std::unordered_map<int, std::uint64_t> m_marked;  // later than m_all
    std::uint64_t m_all;                              // the last MarkAll
    int m_lastId = 0;                                 // the calendar marked last, and its
    std::uint64_t* m_last = nullptr;                  // number in m_marked
};

}  // namespace workcal
