// The README's pictures of the Calendar Editor and the New Calendar dialog, made from the sample
// calendars (workcal init --sample): December 2026 of "Standard" with its Christmas exceptions,
// and Monday 14 to Wednesday 16 selected with their shifts in the boxes. The pictures go into a
// temporary folder, or into the folder WORKCAL_PICTURES_DIR names: docs/editor.png and
// docs/new-calendar.png come from
//   WORKCAL_PICTURES_DIR=docs build/tests/workcal_ui_tests --gtest_filter='EditorPictures.*'

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "host/SampleCalendars.h"
#include "platform/Clock.h"
#include "support/EditorTesting.h"
#include "support/TestDatabase.h"

namespace {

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
        ASSERT_TRUE(WaitUntil([&] { return Editor::From(editor, 0).IsWindowEnabled(); }));
        WaitForTicks(2);
        editorShot = editor.m_hWnd->grab().toImage();
        WhenModal([&] {
            CDialog* newCal = ModalDialogs().back();
            WaitForTicks(1);
            newCalShot = newCal->m_hWnd->grab().toImage();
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
