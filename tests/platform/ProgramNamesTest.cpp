// A program's own short names beside the library's: system headers included before ours keep
// their meaning (<X11/Xmd.h>'s BOOL typedef, Xlib's Bool/None/True/False macros, glib's
// TRUE/FALSE macros), and the library's BOOL, TRUE and FALSE (namespace workcal) keep theirs.
// (GoogleTest comes first: it has names of its own that X11's macros would break.)
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xutil.h>
#include <glib.h>

#include <cstdint>
#include <type_traits>

#include "workcal.h"

namespace {

static_assert(std::is_same_v<BOOL, CARD8>);
static_assert(std::is_same_v<workcal::BOOL, std::int32_t>);

#define WORKCAL_TEXT_OF(x) #x
#define WORKCAL_EXPANDED_TEXT_OF(x) WORKCAL_TEXT_OF(x)

TEST(ProgramNames, SystemHeadersIncludedFirstKeepTheirNamesAndTheLibraryKeepsItsOwn) {
    EXPECT_STREQ(WORKCAL_EXPANDED_TEXT_OF(TRUE), "(!(0))");  // glib's
    EXPECT_STREQ(WORKCAL_EXPANDED_TEXT_OF(None), "0L");      // X11's
    const BOOL programs = TRUE;
#pragma push_macro("TRUE")
#pragma push_macro("FALSE")
#undef TRUE
#undef FALSE
    EXPECT_EQ(workcal::TRUE, 1);
    EXPECT_EQ(workcal::FALSE, 0);
    EXPECT_EQ(programs, workcal::TRUE);
#pragma pop_macro("TRUE")
#pragma pop_macro("FALSE")
    // The library's code, compiled here under the program's macros, answers as elsewhere.
    workcal::CCalendar set;
    set.AddNewCalendar(1, L"Office", false);
    set.AddNewCalendar(2, L"Plant", false);
    set.SetCalendarShift(1, workcal::DataCalendar::Tuesday,
                         workcal::COleDateTime(1899, 12, 30, 9, 0, 0),
                         workcal::COleDateTime(1899, 12, 30, 17, 0, 0));
    EXPECT_DOUBLE_EQ(set.GetWorkingTime(1, workcal::COleDateTime(2026, 3, 9, 0, 0, 0),
                                        workcal::COleDateTime(2026, 3, 16, 0, 0, 0))
                         .GetTotalHours(),
                     8.0);
#pragma push_macro("None")
#undef None
    EXPECT_EQ(workcal::DeleteRefusal(set, 1), workcal::CalendarDeleteRefusal::None);
#pragma pop_macro("None")
}

}  // namespace
