// The README's pictures of the Calendar Editor and the New Calendar dialog, made from the sample
// calendars (workcal init --sample): December 2026 of "Standard" with its Christmas exceptions,
// and Monday 14 to Wednesday 16 selected with their shifts in the boxes. The pictures are written
// to the build's test output folder; docs/editor.png and docs/new-calendar.png are copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "host/SampleCalendars.h"
#include "platform/Clock.h"
#include "support/EditorTesting.h"

namespace {

TEST(EditorPictures, TheEditorOnTheSampleSetAndTheNewCalendarDialogAreGrabbed) {
    ScopedLocalTime clock(2026, 12, 1);
    CCalendar set;
    AddSampleCalendars(set);
    set.SetCurrentCalendar(1);
    CDialogCalendar editor(&set, nullptr);
    QDir().mkpath(QStringLiteral(WORKCAL_TEST_OUTPUT_DIR));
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
    EXPECT_TRUE(editorShot.save(QStringLiteral(WORKCAL_TEST_OUTPUT_DIR "/editor.png")));
    EXPECT_TRUE(newCalShot.save(QStringLiteral(WORKCAL_TEST_OUTPUT_DIR "/new-calendar.png")));
}

}  // namespace
