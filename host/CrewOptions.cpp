#include "host/CrewOptions.h"

#include "host/TextOutput.h"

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
    const auto size = static_cast<long long>(m_with.size()) + 1;
    m_atLeast = static_cast<int>(size);
    if (const auto text = options.Value("at-least")) {
        const auto k = StrictInteger(*text);
        if (!k) {
            UsageError("--at-least \"" + Echoed(*text) + "\" is not a whole number");
        }
        if (*k < 1 || *k > size) {
            UsageError("--at-least " + *text + ": the crew has " + std::to_string(size) +
                       " calendar" + (size == 1 ? "" : "s") + ", so K is 1" +
                       (size == 1 ? "" : " to " + std::to_string(size)));
        }
        m_atLeast = static_cast<int>(*k);
    }
}

void CrewChoice::Resolve(LoadedProject& project, const std::string& first) {
    m_ids.clear();
    m_ids.push_back(project.Calendar(first));
    for (const std::string& spec : m_with) {
        const int id = project.Calendar(spec);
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

std::string CrewChoice::Name(const CCalendar& set) const {
    std::string name;
    for (const int id : m_ids) {
        const CSingleCalendar* calendar = set.FindCalendar(id);
        name += (name.empty() ? "" : " + ") +
                (calendar != nullptr ? Utf8FromCString(calendar->GetName()) : std::to_string(id));
    }
    if (static_cast<size_t>(m_atLeast) < m_ids.size()) {
        name +=
            " (at least " + std::to_string(m_atLeast) + " of " + std::to_string(m_ids.size()) + ")";
    }
    return name;
}
