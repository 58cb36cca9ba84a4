// The README's pictures of the Calendar Editor and the New Calendar dialog, made from the sample
// calendars (workcal init --sample): December 2026 of "Standard" with its Christmas exceptions,
// and Monday 14 to Wednesday 16 selected with their shifts in the boxes. What a picture shows is
// checked on the picture itself: the grid and the legend swatches pixel for pixel against what
// the drawing renders for the same state, the focus frame of the grid's cursor among them; the
// texts of the boxes, lists and buttons on the controls at the moment of the grab. The pictures
// go into a temporary folder, or into the folder WORKCAL_PICTURES_DIR names: docs/editor.png and
// docs/new-calendar.png come from
//   WORKCAL_PICTURES_DIR=docs build/tests/workcal_ui_tests --gtest_filter='EditorPictures.*'

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "host/SampleCalendars.h"
#include "platform/Clock.h"
#include "support/ControlPixels.h"
#include "support/EditorTesting.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

std::string Differs(const PixelDiff& diff) {
    std::ostringstream s;
    s << diff.count << " pixels differ, first at " << diff.x << "," << diff.y << std::hex << ": "
      << diff.ours << " instead of " << diff.theirs;
    return s.str();
}

TEST(EditorPictures, TheEditorOnTheSampleSetAndTheNewCalendarDialogAreGrabbed) {
    ScopedLocalTime clock(2026, 12, 1);
    CCalendar set;
    AddSampleCalendars(set);
    set.SetCurrentCalendar(1);
    CDialogCalendar editor(&set, nullptr);
    QImage editorShot;
    QImage newCalShot;
    RunModal(editor, [&] {
        CCalendarCanvas& canvas = Editor::Canvas(editor);
        ClickGrid(canvas, 15);                     // Monday 14 December
        ClickGrid(canvas, 17, Qt::ShiftModifier);  // to Wednesday 16
        // The boxes are enabled in the same tick that writes their texts.
        ASSERT_TRUE(WaitUntil([&] { return Editor::From(editor, 0).IsWindowEnabled(); }));
        ASSERT_EQ(CWnd::GetFocus(), &canvas);
        editorShot = editor.m_hWnd->grab().toImage();
        EXPECT_EQ(TextOf(Editor::From(editor, 0)) + "-" + TextOf(Editor::To(editor, 0)),
                  "8:00:00 AM-12:00:00 PM");
        EXPECT_EQ(TextOf(Editor::From(editor, 1)) + "-" + TextOf(Editor::To(editor, 1)),
                  "1:00:00 PM-5:00:00 PM");
        EXPECT_EQ(Selected(Editor::Calendars(editor)), "Standard");
        EXPECT_EQ(Selected(Editor::Months(editor)), "December");
        EXPECT_EQ(Selected(Editor::Years(editor)), "2026");

        CDC grid;
        ASSERT_TRUE(DrawGridOf(set, canvas, grid));
        const PixelDiff gridDiff = CompareControlPixels(editorShot, canvas, grid);
        EXPECT_EQ(gridDiff.count, 0) << "the grid: " << Differs(gridDiff);
        const DataCalendar::LegendType types[] = {DataCalendar::LegendWorking,
                                                  DataCalendar::LegendNonWorking,
                                                  DataCalendar::LegendException};
        for (int i = 0; i < 3; ++i) {
            CDC legend;
            ASSERT_TRUE(DrawLegendOf(set, Editor::Legend(editor, i), types[i], legend));
            const PixelDiff diff =
                CompareControlPixels(editorShot, Editor::Legend(editor, i), legend);
            EXPECT_EQ(diff.count, 0) << "swatch " << i << ": " << Differs(diff);
        }
        // The cursor's frame is part of what the grid shows: without the focus it is not drawn.
        set.SetFocus(false);
        CDC unfocused;
        ASSERT_TRUE(DrawGridOf(set, canvas, unfocused));
        set.SetFocus(true);
        EXPECT_GT(CompareControlPixels(editorShot, canvas, unfocused).count, 0);

        WhenModal([&] {
            CDialog* newCal = ModalDialogs().back();
            newCalShot = newCal->m_hWnd->grab().toImage();
            auto* dialog = dynamic_cast<CDialogNewCal*>(newCal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(TextOf(CDialogNewCalTestAccess::Name(*dialog)), "Standard  (2)");
            EXPECT_EQ(Selected(CDialogNewCalTestAccess::CopyFrom(*dialog)), "Standard");
            EXPECT_EQ(CDialogNewCalTestAccess::Copy(*dialog).GetCheck(), BST_CHECKED);
            EXPECT_EQ(CWnd::GetFocus(), newCal->GetDlgItem(IDOK));
            ClickItem(*newCal, IDCANCEL);
        });
        ClickItem(editor, IDC_BUTTON_NEW);
        ClickItem(editor, IDCANCEL);
    });
    EXPECT_EQ(editorShot.size(), QSize(621, 405));
    EXPECT_EQ(newCalShot.size(), QSize(432, 127));
    TempDir temporary;
    const char* wanted = std::getenv("WORKCAL_PICTURES_DIR");
    const std::string folder = wanted != nullptr ? wanted : temporary.Path();
    EXPECT_TRUE(editorShot.save(QString::fromStdString(folder + "/editor.png")));
    EXPECT_TRUE(newCalShot.save(QString::fromStdString(folder + "/new-calendar.png")));
}

}  // namespace

}  // namespace workcal
