// Small owners for libical's objects, shared by the export and the import.
#pragma once

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace workcal {

struct IcalComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;

// The component as iCalendar text: CRLF line ends, long lines folded, text values escaped.
inline std::string IcalText(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string out = text != nullptr ? text : "";
    std::free(text);
    return out;
}

}  // namespace workcal
