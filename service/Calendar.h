// CCalendar: the calendar set that the host holds, and the editor's view of its current calendar.
//
// The set owns every calendar by value in m_calendars, keyed by id (any int; -1 means "no
// calendar"). One calendar may be current: the month grid, the selection and the drawing work on
// it. The host adds, copies, deletes, lists and names calendars, reads and writes weekly shifts
// and exceptions, and asks for the working time of a period (GetCalendarTimeList). A derived class
// binds the set to storage through the virtual loadCalendars and saveCalendars.
//
// The service operations are defined in service/, the view operations (month grid, selection,
// time boxes, drawing) in view/. Nothing here throws or reports errors: an id that names no
// calendar, a weekday outside 1..7 or an index out of range does nothing (or answers
// empty/false), and creates nothing; the exceptions to this are Calendar(id) and AddNewCalendar,
// which reach their calendar through m_calendars[id] and may create or revive it.
// Not thread-safe: even lookups restructure the map. The scheduling queries are the exception:
// see them below.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Array.h"
#include "model/Hash.h"
#include "model/List.h"
#include "model/MultiWorkShift.h"
#include "model/SingleCalendar.h"
#include "model/WorkShift.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "platform/ZoneTable.h"
#include "service/CalendarChanges.h"
#include "service/InstantSink.h"

namespace workcal {

class CDC;
class CIntervalSink;
class CWorkingTimeIndexes;
class CZonedIndexes;

namespace zone {
class TimeZone;
}

namespace DataCalendar {

// Weekdays as the platform numbers them (COleDateTime::GetDayOfWeek) and the DayOfWeek column
// stores them; weekday d lives in the calendar's weekday header d - 1.
enum WeekDay {
    Sunday = 1,
    Monday = 2,
    Tuesday = 3,
    Wednesday = 4,
    Thursday = 5,
    Friday = 6,
    Saturday = 7,
};

// The swatches of the legend.
enum LegendType {
    LegendWorking = 1,
    LegendNonWorking = 2,
    LegendException = 3,
};

}  // namespace DataCalendar

// One working interval, from start to end.
struct WorkingInterval {
    COleDateTime start;
    COleDateTime end;
};

// One From/To row of the editor: null times for empty boxes.
struct WorkShiftBox {
    CWorkShift shift;
    bool fromFocus = false;  // the From box has the focus
    bool toFocus = false;    // the To box has the focus
};

class CCalendar {
public:
    static constexpr int kWorkShiftBoxes = 5;
    static constexpr int kFirstHeaderItem = 42;  // items 0..41 are cells, 42..48 weekday headers
    static constexpr int kNoItem = -1;

    CCalendar();
    CCalendar(const CCalendar& other);
    // Assigns the calendars, m_date, m_currentItem, m_updated, m_focus, m_font and the
    // navigation years; the target keeps its current calendar and its time boxes.
    void operator=(const CCalendar& other);
    virtual ~CCalendar();

    // --- The current calendar ---
    int GetCurrentCalendar() const { return m_currentCalendar; }
    // Stores the id as it is (-1 for none) and refills the grid when it names a live calendar.
    void SetCurrentCalendar(int id);
    bool IsValid() const { return m_currentCalendar != -1; }

    // --- The calendars ---
    // m_calendars[id]: creates the calendar, or revives a deleted one, when needed. Both hand out
    // changeable references and so mark the working-time index of what they hand out stale.
    CSingleCalendar& Calendar(int id);
    Hash<int, CSingleCalendar>& Calendars();
    // The calendar of `id` if it is live, else null: a plain search that changes nothing (not
    // even the map's search cursor), for readers that must not modify the set.
    const CSingleCalendar* FindCalendar(int id) const { return m_calendars.Find(id); }
    int GetNumCalendars() const { return m_calendars.GetCount(); }
    // Creates (or finds, or revives) calendar `id`, names it, marks it not modified, sets its
    // in-use mark and makes it current, without refilling the grid.
    void AddNewCalendar(int id, const CString& name, bool used);
    // Gives `target` the content of `source` (both live) and its own name back; its flags stay.
    void CopyCalendar(int target, int source);
    // Removes the calendar (by marking); if it was current, the smallest remaining id becomes
    // current, or -1. The grid is not refilled.
    void DeleteCalendar(int id);
    // Empties both arrays and fills them with the ids and names of the live calendars in
    // ascending id order.
    void GetCalendarIds(Array<int>& ids, Array<CString>& names);

    // --- Weekly shifts ---
    // Appends the shift, unchecked, to the weekly list of `day`.
    void SetCalendarShift(int id, DataCalendar::WeekDay day, COleDateTime from, COleDateTime to);
    // Empties both arrays, then appends the starts and ends of the weekly list of `day`.
    void GetCalendarShifts(int id, DataCalendar::WeekDay day, Array<COleDateTime>& starts,
                           Array<COleDateTime>& ends);

    // --- Modification and update flags ---
    bool IsCalendarModified(long id);
    void MarkCalendarUpdated(bool updated) { m_updated = updated; }
    bool IsCalendarUpdateNeeded() const { return !m_updated; }
    // A number that changes whenever calendar `id` may have changed: raised by everything that
    // marks its working-time index stale (every operation that changes it, Calendar(id),
    // Calendars() and MarkCalendarsChanged; see the scheduling queries). While it stays the
    // same, the calendar is as it was, so a save need not look at it: a host that changes a
    // calendar through a reference it kept calls MarkCalendarsChanged() before it saves, as
    // before it queries. No two sets, and no set and its copy, share a number.
    std::uint64_t GetCalendarChangeCount(int id) const { return m_changes.Of(id); }
    // The calendars whose change number rose above `since`: false when that may be every
    // calendar (MarkCalendarsChanged or Calendars() since, or the set was made or copied since);
    // else true, with their ids (deleted ones too, in no order) appended to `ids`.
    bool GetCalendarsChangedSince(std::uint64_t since, std::vector<int>& ids) const {
        return m_changes.MarkedSince(since, &ids);
    }
    // The highest change number handed out so far by any set: every later change is above it.
    static std::uint64_t GetLatestChangeCount() { return CCalendarChanges::Latest(); }

    // --- Loading and saving, through the hooks of a derived class ---
    void LoadCalendars();
    void SaveCalendars() { saveCalendars(); }

    // --- Exceptions ---
    // For every date from fromDate to toDate (stepping whole days, keeping fromDate's time of
    // day): with equal times, makes sure the date has an entry (a new one is non-working);
    // otherwise appends the shift fromTime-toTime to the date's entry. Both dates must be valid
    // and in the platform's range, else nothing changes.
    void SetCalendarException(int calendarId, COleDateTime fromDate, COleDateTime toDate,
                              COleDateTime fromTime, COleDateTime toTime);
    // Empties both arrays and fills them with the first and last dates of each run of
    // consecutive exception dates with equal shift lists, in ascending order.
    void GetCalendarExceptionDates(int calendarId, Array<COleDateTime>& fromDates,
                                   Array<COleDateTime>& toDates);
    // Empties both arrays and sets `working` false; then appends the shifts of the date's live
    // entry, setting `working` true for each.
    void GetCalendarExceptionTimes(int calendarId, bool& working, COleDateTime date,
                                   Array<COleDateTime>& fromTimes, Array<COleDateTime>& toTimes);
    // Gives the dates of the selected cells of the current calendar back to their weekly
    // pattern, refills the grid and clears m_updated.
    void RemoveSelectedExceptions();

    // --- Working time ---
    // Appends to `times` the working intervals of the calendar that overlap from..to, cut to the
    // period, as alternating starts and ends in date order; an interval that starts where the
    // list ends extends the last one. For an id that names no calendar, appends from and to.
    // It walks the calendar's index, as the scheduling queries below do: a host that changes a
    // calendar through a reference that it keeps calls MarkCalendarsChanged() afterwards.
    void GetCalendarTimeList(int calendarId, COleDateTime from, COleDateTime to,
                             List<COleDateTime>& times);

    // --- Scheduling queries ---
    // Every query below is defined by the working-time list: for a known calendar, the working
    // time of a period is the time that the intervals GetCalendarTimeList gives for it cover,
    // each moment counted once (stored shift lists are not checked, so listed intervals can
    // overlap; with well-formed lists it is the sum of their lengths). So the same shift list is
    // taken for each date (its exception, else its weekday's), a shift that ends at midnight
    // runs to 24:00, and nothing of a shift that ends before it starts counts. "The working
    // time" below is that time for a period long enough to hold the moments asked about; moments
    // within a millisecond of a whole second are taken as that second (day counts carry that
    // much rounding). For an id that names no calendar, every moment is working time, as the
    // list has it.
    //
    // Moments that are not valid dates, or that lie outside 1 January 100 .. 31 December 9999,
    // give a zero span or an invalid COleDateTime, at once, as does a question without an answer
    // in that range (the next working moment of a calendar without working time ahead, say).
    //
    // The answers come from an index of each calendar (its weekly totals and running sums over
    // its exception dates), so they take time that does not grow with the length of the period,
    // only with the logarithm of the number of exception dates. The index of a calendar is
    // rebuilt, once, on its next query after it changed. Every operation of the set that changes
    // a calendar marks its index stale, and so do Calendar(id) and Calendars(), which hand out
    // changeable references; a host that changes a calendar through a reference it keeps across
    // queries calls MarkCalendarsChanged() afterwards. These queries (and only these, not the
    // other operations, whose map lookups restructure the map) may run on several threads at
    // once while nobody changes the set: they read the index, never a Hash lookup that writes,
    // and a stale index is rebuilt under a lock.

    // The working time from `from` to `to`. Zero when `from` is later than `to` or either is not
    // a valid date; for an unknown calendar, to - from.
    COleDateTimeSpan GetWorkingTime(int calendarId, COleDateTime from, COleDateTime to) const;
    // The earliest moment by which `work` working time has passed since `start`: the moment the
    // work ends, not the start of the next interval (a task that ends with a shift ends at the
    // shift's end). A negative span goes backwards: the latest moment from which -work working
    // time ends at `start`. A zero span gives `start`. Invalid when `start` or `work` is not
    // valid, or when not enough working time lies between `start` and the end of the range.
    // For an unknown calendar, start + work.
    COleDateTime AddWorkingTime(int calendarId, COleDateTime start, COleDateTimeSpan work) const;
    // The first moment at or after `t` from which work goes on: `t` itself while work goes on at
    // `t`, else the start of the next working interval. Invalid when there is none.
    COleDateTime NextWorkingMoment(int calendarId, COleDateTime t) const;
    // The last moment at or before `t` up to which work went on: `t` itself while work went on
    // just before `t`, else the end of the previous working interval. Invalid when there is
    // none.
    COleDateTime PreviousWorkingMoment(int calendarId, COleDateTime t) const;
    // Work goes on at `t`: `t` lies in a working interval, its start included, its end not.
    // False when `t` is not valid; true for an unknown calendar.
    bool IsWorkingMoment(int calendarId, COleDateTime t) const;
    // The intervals of GetCalendarTimeList for the same period (cut to it, joined, in the same
    // order; for an unknown calendar the one pair from, to), into `intervals`, which is emptied
    // first. Its cost grows with the intervals it returns.
    void GetWorkingIntervals(int calendarId, COleDateTime from, COleDateTime to,
                             std::vector<WorkingInterval>& intervals) const;
    // The intervals of GetCalendarTimeList for the same period, given to `sink` as the walk
    // finds them (service/WorkingIntervalSink.h): the same moments in the same order, an
    // interval that starts where the last one ended given as an extension of it. Nothing of the
    // period is held, so the period may be the whole range of dates. False, and nothing given,
    // for an id that names no calendar.
    bool WalkWorkingIntervals(int calendarId, COleDateTime from, COleDateTime to,
                              CIntervalSink& sink) const;
    // Marks the index of every calendar stale; for hosts that change calendars through
    // references that they keep (see above).
    void MarkCalendarsChanged();
    // A count that grows with every change the indexes are told of (each mark above), so that
    // what is kept of answers (a CCrew's working time) knows when to drop it.
    std::uint64_t WorkingTimeRevision() const;

    // --- Time zones ---
    // A calendar may have a time zone of the zone database ("Europe/Berlin"); without one it is
    // floating, and nothing changes for it. A zoned calendar's shifts are wall-clock times of
    // each date in its zone: a shift runs from the earliest instant at which its start occurs on
    // that date to the latest instant at which its end occurs. So a time that the clocks repeat
    // when they go back is covered whole, a time inside an hour they skip falls at the switch,
    // 24:00 is the next date's 00:00 in the zone, and a date that the zone skipped entirely has
    // no work. The operations above keep their wall-clock meaning for every calendar; the
    // queries below take and give instants.
    //
    // The zone belongs to the calendar's entry in the set: the set's copies carry it, and so
    // does CopyCalendar (the target's shifts mean what the source's mean); a deleted calendar
    // keeps it, as it keeps its shifts, for AddNewCalendar to bring back.

    // Gives the live calendar the zone named `zoneName`, or makes it floating when the name is
    // empty. False, with the reason in `reason` and nothing changed, for a name that is no zone
    // or an id that names no calendar.
    bool SetCalendarTimeZone(int calendarId, const std::string& zoneName,
                             std::string* reason = nullptr);
    // The same with a zone at hand (null: floating); false for an id that names no calendar.
    bool SetCalendarTimeZone(int calendarId, std::shared_ptr<const zone::TimeZone> zone);
    // The calendar's zone; null for a floating calendar or an id that names no live calendar.
    std::shared_ptr<const zone::TimeZone> GetCalendarTimeZone(int calendarId) const;
    // Its name, "" for none.
    std::string GetCalendarTimeZoneName(int calendarId) const;

    // --- Conversions between instants and a calendar's wall-clock time ---
    // Instants are std::chrono::sys_seconds (seconds since 1970-01-01T00:00:00Z), wall-clock
    // times std::chrono::local_seconds (seconds since 1970-01-01 00:00 on the calendar's clocks).
    // For a floating calendar, and an id that names no calendar, the two are the same count: its
    // wall-clock time stands for itself, as if its zone were UTC.

    // The calendar's clocks at `instant`, and how far they are ahead of UTC then.
    std::chrono::local_seconds LocalTimeOf(int calendarId, std::chrono::sys_seconds instant) const;
    std::chrono::seconds UtcOffsetAt(int calendarId, std::chrono::sys_seconds instant) const;
    // The instant that a wall-clock time of the calendar means: where the clocks show it once,
    // that instant; where they show it twice (the hour repeated when they go back), the earlier;
    // nothing, with the reason in `reason` ("2027-03-28 02:30:00 does not exist in Europe/Berlin:
    // the clocks went from 02:00 to 03:00 that night"), where they skip it.
    std::optional<std::chrono::sys_seconds> InstantOf(int calendarId,
                                                      std::chrono::local_seconds local,
                                                      std::string* reason = nullptr) const;
    // Every instant at which the calendar's clocks show `local` (platform/ZoneTable.h).
    zone::LocalInstants LocalInstantsOf(int calendarId, std::chrono::local_seconds local) const;
    // The same for the platform's dates: `local` rounded to the second as a date's fields are
    // (nothing, and a reason, for a value that is not a valid date); the date value of the
    // calendar's clocks at `instant` (invalid outside the years 100 to 9999).
    std::optional<std::chrono::sys_seconds> InstantOf(int calendarId, const COleDateTime& local,
                                                      std::string* reason = nullptr) const;
    COleDateTime LocalDateTimeOf(int calendarId, std::chrono::sys_seconds instant) const;

    // --- Scheduling queries in instants ---
    // The working time of a zoned calendar is the time that the instants of its shifts cover
    // (above), each instant counted once; durations are elapsed time, so a night shift
    // 22:00-06:00 counts 7 h on the night the clocks go forward and 9 h on the night they go
    // back. A floating calendar answers as the wall-clock queries above do, in whole seconds
    // (its shifts' times are whole seconds). For an id that names no calendar every instant is
    // working time.
    //
    // Instants at which the calendar's clocks show a time outside the years 100 to 9999 give
    // zero or nothing at once, as does a question without an answer in that range. The answers
    // come from the calendar's index, as the wall-clock queries' do, and the same rules hold:
    // the index is rebuilt on the next query after a change (SetCalendarTimeZone included), and
    // these queries may run on several threads at once while nobody changes the set.

    // The working time from `from` to `to`; zero when `from` is not earlier than `to`.
    std::chrono::seconds GetWorkingTime(int calendarId, std::chrono::sys_seconds from,
                                        std::chrono::sys_seconds to) const;
    // The earliest instant by which `work` working time has passed since `start` (the end of the
    // work, not the start of the next interval); a negative `work` goes backwards: the latest
    // instant from which -work working time ends at `start`. Zero gives `start`. Nothing when
    // not enough working time lies between `start` and the end of the range.
    std::optional<std::chrono::sys_seconds> AddWorkingTime(int calendarId,
                                                           std::chrono::sys_seconds start,
                                                           std::chrono::seconds work) const;
    // The first instant at or after `t` from which work goes on (`t` while work goes on at `t`),
    // and the last instant at or before `t` up to which work went on; nothing when there is none.
    std::optional<std::chrono::sys_seconds> NextWorkingMoment(int calendarId,
                                                              std::chrono::sys_seconds t) const;
    std::optional<std::chrono::sys_seconds> PreviousWorkingMoment(int calendarId,
                                                                  std::chrono::sys_seconds t) const;
    // Work goes on at `t`: `t` lies in a working interval, its start included, its end not.
    bool IsWorkingMoment(int calendarId, std::chrono::sys_seconds t) const;
    // The working intervals that overlap from..to, cut to it, ascending, disjoint, touching ones
    // joined, into `intervals`, which is emptied first; for an id that names no calendar the one
    // interval from..to (none when from is not earlier than to).
    void GetWorkingIntervals(int calendarId, std::chrono::sys_seconds from,
                             std::chrono::sys_seconds to,
                             std::vector<InstantInterval>& intervals) const;
    // The same intervals given to `sink` as the walk finds them (service/InstantSink.h); nothing
    // of the period is held. False, and nothing given, for an id that names no calendar.
    bool WalkWorkingIntervals(int calendarId, std::chrono::sys_seconds from,
                              std::chrono::sys_seconds to, CInstantSink& sink) const;

    // --- Month grid and navigation (view) ---
    // Shows the month of `date` (ignored unless valid).
    void SetDate(COleDateTime date);
    COleDateTime GetCurrentDate() const { return m_date; }
    // Moves the shown month by n months within the navigation years, showing the first of the
    // month; a month outside them is not shown.
    void IncrementDate(int months);
    // The navigation years: those the month is stepped in (IncrementDate) and that the editor's
    // year list and month scroll bar offer, `years` years from `firstYear`; 1990..2029 unless
    // the host sets others. Ignored unless `years` is at least 1 and all lie in 100..9999.
    static constexpr int kDefaultFirstNavigationYear = 1990;
    static constexpr int kDefaultNavigationYears = 40;
    void SetNavigationYears(int firstYear, int years);
    int GetFirstNavigationYear() const { return m_firstNavigationYear; }
    int GetNavigationYearCount() const { return m_navigationYears; }
    bool IsNavigationYear(int year) const {
        return year >= m_firstNavigationYear && year - m_firstNavigationYear < m_navigationYears;
    }
    void UpdateCells() { update_cells(); }
    bool IsCellValid(int cell);
    bool IsDayValid(int day) const { return day >= 0 && day <= 6; }
    bool IsCellCurrent();
    bool IsDayCurrent() const;
    // Hit tests in the logical units of the drawing: the cell (0..41) or weekday header (0..6)
    // under the point, or -1. A point on the grid band's lower edge yields 42..48 from GetCell,
    // which every operation taking a cell ignores.
    int GetCell(CPoint point, const CRect& client);
    int GetDay(CPoint point, const CRect& client);

    // --- Selection and time boxes (view) ---
    void SelectCell(int cell, bool select);
    void SelectToCell(int cell, bool select);
    void SelectDay(int day, bool select);
    void SelectToDay(int day, bool select);
    void ClearAllSelections();
    bool IsCurrentCellSelected();
    void SetFocus(bool focus) { m_focus = focus; }
    void ClearWorkShiftBoxes();
    void UpdateWorkShiftBoxes();
    void UpdateDaysAndCells();
    void SetFromBoxTime(int box, COleDateTime time);
    COleDateTime GetFromBoxTime(int box) const;
    void SetToBoxTime(int box, COleDateTime time);
    COleDateTime GetToBoxTime(int box) const;
    void SetFromBoxFocus(int box, bool focus);
    bool IsFromBoxInFocus(int box) const;
    void SetToBoxFocus(int box, bool focus);
    bool IsToBoxInFocus(int box) const;

    // --- Drawing (view) ---
    void Draw(CDC* dc, const CRect& rect);
    void DrawLegend(CDC* dc, const CRect& rect, DataCalendar::LegendType type);

protected:
    virtual void loadCalendars() {}
    virtual void saveCalendars() {}

private:
    bool currentCalendarIsValid() const { return m_currentCalendar != -1; }
    // m_calendars[m_currentCalendar]; used only while a current calendar exists.
    CSingleCalendar& CurrentCalendar() { return m_calendars[m_currentCalendar]; }
    // The current calendar if the current id names a live one, else null; never creates one.
    CSingleCalendar* currentCalendarOrNull() { return m_calendars.Find(m_currentCalendar); }
    // The calendar of `id` if it is live, else null; never creates one.
    CSingleCalendar* liveCalendar(int id) { return m_calendars.Find(id); }
    const CSingleCalendar* liveCalendar(int id) const { return m_calendars.Find(id); }
    // Marks the working-time index of calendar `id` stale (see the scheduling queries).
    void markCalendarChanged(int id);
    // The walk of WalkWorkingIntervals, after an interval that ends at `joinTo` (NaN for none).
    bool walk(int calendarId, const COleDateTime& from, const COleDateTime& to, double joinTo,
              CIntervalSink& sink) const;
    WorkShiftBox* box(int index);
    const WorkShiftBox* box(int index) const;

    void update_cells();
    void clear_cells();
    CRect getBarRect(const CRect& rect, double start, double height) const;

    void initFont(LOGFONT& font);
    void drawDays(CDC* dc, const CRect& rect);
    void drawGrid(CDC* dc, const CRect& rect);
    void drawGridCell(CDC* dc, CRect& rect, const CString& text, bool valid, bool selected,
                      bool current, bool exception, bool working);

    int m_currentCalendar;  // -1: none
    COleDateTime m_date;    // the month shown (its day and time are kept as given)
    int m_currentItem;      // keyboard cursor and range anchor: 0..41 cell, 42..48 header
    bool m_focus;           // the grid control has the input focus
    bool m_updated;         // the host has taken over the latest changes
    LOGFONTW m_font;        // the font of the grid texts
    WorkShiftBox m_workShiftBoxes[kWorkShiftBoxes];  // the editor's five From/To rows
    int m_firstNavigationYear = kDefaultFirstNavigationYear;
    int m_navigationYears = kDefaultNavigationYears;
    Hash<int, CSingleCalendar> m_calendars;  // all calendars by id
    // The scheduling queries' index of each calendar, built on demand; never copied.
    std::unique_ptr<CWorkingTimeIndexes> m_workingTime;
    // The zone of each calendar that has one, by id (deleted calendars keep theirs).
    std::map<int, std::shared_ptr<const zone::TimeZone>> m_zones;
    // The instant queries' index of each zoned calendar, built on demand; never copied.
    std::unique_ptr<CZonedIndexes> m_zonedTime;
    CCalendarChanges m_changes;  // the change numbers; never copied

    friend class CCalendarTestAccess;  // tests read the private view state through it
};

}  // namespace workcal
