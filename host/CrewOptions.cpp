/*
 * Lets a command put the same question to one calendar or to several working together. CrewChoice
 * checks --with and --at-least by their text alone, then Resolve turns the names into ids once a
 * project is loaded. AskedCalendars does this in its constructor and afterwards sends each query
 * either to the crew, if there is one, or to the set with the single calendar's id. The queries
 * come in two families, by COleDateTime and by sys_seconds, chosen by the argument types.
 */
#include "host/CrewOptions.h"

#include "host/TextOutput.h"
#include "interchange/ICalendarExport.h"

namespace workcal {

// Takes the set by value, so the caller's own set is left as it was.
std::set<std::string> WithCrewOptions(std::set<std::string> valued) {
    valued.insert("with");
    valued.insert("at-least");
    return valued;
}

const std::set<std::string>& CrewRepeatable() {
    static const std::set<std::string> repeatable = {"with"};
    return repeatable;
}

CrewChoice::CrewChoice(const Options& options) : m_with(options.Values("with")) {
    // The command's own CALENDAR counts too, hence the 1: two --with options make a crew of three,
    // and K defaults to 3.
    const auto size = static_cast<long long>(m_with.size()) + 1;
    m_atLeast = static_cast<int>(size);
    if (const auto text = options.Value("at-least")) {
        const auto k = StrictInteger(*text);
        if (!k) {
            UsageError("--at-least \"" + Echoed(*text) + "\" is not a whole number");
        }
        // The range is checked before the cast to int. Without --with the size is 1, so only
        // --at-least 1 is accepted; with three calendars the message ends in "so K is 1 to 3".
        if (*k < 1 || *k > size) {
            UsageError("--at-least " + *text + ": the crew has " + std::to_string(size) +
                       " calendar" + (size == 1 ? "" : "s") + ", so K is 1" +
                       (size == 1 ? "" : " to " + std::to_string(size)));
        }
        m_atLeast = static_cast<int>(*k);
    }
}

void CrewChoice::Resolve(LoadedProject& project, const std::string& first) {
    // Starting from an empty list keeps a second call from finding the ids of the first as
    // duplicates.
    m_ids.clear();
    // The first calendar must stay at the front, because AskedCalendars takes its clock from
    // Ids()[0].
    m_ids.push_back(project.Calendar(first));
    for (const std::string& spec : m_with) {
        const int id = project.Calendar(spec);
        // Ids are compared, not the given texts, so a calendar named once by its id and once by
        // its name is still caught.
        for (const int named : m_ids) {
            if (named == id) {
                const CSingleCalendar* calendar = project.Set().FindCalendar(id);
                UsageError("calendar " + std::to_string(id) + " \"" +
                           TerminalText(Text(calendar->GetName())) +
                           "\" is named twice in the crew (--with \"" + Echoed(spec) + "\")");
            }
        }
        m_ids.push_back(id);
    }
}

// Needs Resolve to have run, since it goes by the ids. An id the set does not find is shown as its
// number.
std::string CrewChoice::Name(const CCalendar& set) const {
    std::string name;
    for (const int id : m_ids) {
        const CSingleCalendar* calendar = set.FindCalendar(id);
        name += (name.empty() ? "" : " + ") +
                (calendar != nullptr ? Utf8FromCString(calendar->GetName()) : std::to_string(id));
    }
    // The suffix appears only when K is below the number of calendars: 2 of 3 is written out, 3 of
    // 3 is not.
    if (static_cast<size_t>(m_atLeast) < m_ids.size()) {
        name +=
            " (at least " + std::to_string(m_atLeast) + " of " + std::to_string(m_ids.size()) + ")";
    }
    return name;
}

// Keeps a reference to the project's set, so the project must outlive this object.
AskedCalendars::AskedCalendars(LoadedProject& project, const std::string& first, CrewChoice& choice)
    : m_set(project.Set()) {
    // A single calendar leaves m_crew empty, which is what the other methods test, and `choice`
    // unresolved, so its Ids() stay empty.
    if (!choice.IsCrew()) {
        m_id = project.Calendar(first);
        return;
    }
    // Must come before Ids, Crew and Name, which all read the ids it fills in.
    choice.Resolve(project, first);
    m_id = choice.Ids()[0];
    m_crew.emplace(choice.Crew(m_set));
    m_name = choice.Name(m_set);
    // Checked once here, so that the queries below need not ask again whether the crew is valid.
    if (!m_crew->IsValid()) {
        Fail(Utf8FromCString(m_crew->ProblemText()));
    }
}

std::string AskedCalendars::Who() const {
    return m_crew ? "the crew " + TerminalText(m_name) : "the calendar";
}

std::string AskedCalendars::What() const {
    if (m_crew) {
        return "the crew \"" + TerminalText(m_name) + "\"";
    }
    // A calendar that is not found gives empty quotes instead of a null dereference.
    const CSingleCalendar* calendar = m_set.FindCalendar(m_id);
    return "calendar " + std::to_string(m_id) + " \"" +
           TerminalText(calendar != nullptr ? Text(calendar->GetName()) : "") + "\"";
}

// The crew already holds its calendars and K, so only the call to the set needs m_id. The other
// queries follow the same pattern.
void AskedCalendars::WalkWorkingIntervals(COleDateTime from, COleDateTime to,
                                          CIntervalSink& sink) const {
    m_crew ? m_crew->WalkWorkingIntervals(from, to, sink)
           : m_set.WalkWorkingIntervals(m_id, from, to, sink);
}

void AskedCalendars::GetWorkingIntervals(COleDateTime from, COleDateTime to,
                                         std::vector<WorkingInterval>& intervals) const {
    m_crew ? m_crew->GetWorkingIntervals(from, to, intervals)
           : m_set.GetWorkingIntervals(m_id, from, to, intervals);
}

COleDateTimeSpan AskedCalendars::GetWorkingTime(COleDateTime from, COleDateTime to) const {
    return m_crew ? m_crew->GetWorkingTime(from, to) : m_set.GetWorkingTime(m_id, from, to);
}

COleDateTime AskedCalendars::AddWorkingTime(COleDateTime start, COleDateTimeSpan work) const {
    return m_crew ? m_crew->AddWorkingTime(start, work) : m_set.AddWorkingTime(m_id, start, work);
}

COleDateTime AskedCalendars::NextWorkingMoment(COleDateTime t) const {
    return m_crew ? m_crew->NextWorkingMoment(t) : m_set.NextWorkingMoment(m_id, t);
}

// Only the crew's export is handed a name; a single calendar is passed by its id.
std::string AskedCalendars::ICalendar(COleDateTime from, COleDateTime to, std::time_t stamp) const {
    return m_crew ? CrewWorkingTimeAsICalendar(*m_crew, m_name, from, to, stamp)
                  : WorkingTimeAsICalendar(m_set, m_id, from, to, stamp);
}

void AskedCalendars::WalkWorkingIntervals(std::chrono::sys_seconds from,
                                          std::chrono::sys_seconds to, CInstantSink& sink) const {
    m_crew ? m_crew->WalkWorkingIntervals(from, to, sink)
           : m_set.WalkWorkingIntervals(m_id, from, to, sink);
}

void AskedCalendars::GetWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                         std::vector<InstantInterval>& intervals) const {
    m_crew ? m_crew->GetWorkingIntervals(from, to, intervals)
           : m_set.GetWorkingIntervals(m_id, from, to, intervals);
}

std::chrono::seconds AskedCalendars::GetWorkingTime(std::chrono::sys_seconds from,
                                                    std::chrono::sys_seconds to) const {
    return m_crew ? m_crew->GetWorkingTime(from, to) : m_set.GetWorkingTime(m_id, from, to);
}

// The result is handed on as it comes, so the caller has to deal with an empty one.
std::optional<std::chrono::sys_seconds> AskedCalendars::AddWorkingTime(
    std::chrono::sys_seconds start, std::chrono::seconds work) const {
    return m_crew ? m_crew->AddWorkingTime(start, work) : m_set.AddWorkingTime(m_id, start, work);
}

std::optional<std::chrono::sys_seconds> AskedCalendars::NextWorkingMoment(
    std::chrono::sys_seconds t) const {
    return m_crew ? m_crew->NextWorkingMoment(t) : m_set.NextWorkingMoment(m_id, t);
}

// As with the dates, m_name is filled whenever m_crew is, so the crew's export has its name.
std::string AskedCalendars::ICalendar(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                      std::time_t stamp) const {
    return m_crew ? CrewWorkingTimeAsICalendar(*m_crew, m_name, from, to, stamp)
                  : WorkingTimeAsICalendar(m_set, m_id, from, to, stamp);
}

}  // namespace workcal
