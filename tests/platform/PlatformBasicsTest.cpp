// Run-time class information, geometry, colours and the message-box service.
#include <gtest/gtest.h>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/MessageBox.h"
#include "platform/Object.h"
#include "platform/dao/DaoException.h"
#include "support/MessageBoxRecorder.h"

namespace workcal {

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
// The second argument names the direct base, which links the classes into the chain that IsKindOf
// follows. CCircle names CShape below, and so counts as a CShape and, through it, as a CObject.
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNAMIC(CCircle)
};
IMPLEMENT_DYNAMIC(CCircle, CShape)

TEST(CObject, KnowsItsClassAndItsBases) {
    CCircle circle;
    CShape shape;
    const CObject& asObject = circle;
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CCircle");
}

TEST(Win32Types, KeepTheirPlatformWidths) {
    static_assert(sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(ULONG) == 4);
    static_assert(sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(HRESULT) == 4);
    static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1 && sizeof(LCID) == 4);
    // Red is the lowest byte and blue the third, so the hexadecimal form reads in the reverse
    // order of the arguments.
    static_assert(RGB(1, 2, 3) == 0x030201);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
}

TEST(CRect, NormalizesInflatesAndHitTestsHalfOpen) {
    // Left 700 exceeds right 0, so normalizing swaps that pair; top -600 is already below bottom 0
    // and stays. The left and top edges belong to the rectangle, the right and bottom ones do not.
    CRect r(700, -600, 0, 0);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, -600, 700, 0));
    EXPECT_TRUE(r.PtInRect(CPoint(0, -600)));
    EXPECT_FALSE(r.PtInRect(CPoint(700, -1)));
    EXPECT_FALSE(r.PtInRect(CPoint(1, 0)));
    // Negative amounts shrink the rectangle by 1 on each side, so the width goes from 700 to 698.
    r.InflateRect(-1, -1);
    EXPECT_EQ(r, CRect(1, -599, 699, -1));
    EXPECT_EQ(r.Width(), 698);
}

TEST(AfxMessageBox, GoesThroughTheInstalledHandler) {
    {
        // The inner block ends the recorder's life before the calls further down, which need no
        // handler to be installed.
        MessageBoxRecorder recorder(IDYES);
        EXPECT_EQ(AfxMessageBox(L"Delete?", MB_YESNO), IDYES);
        // Stops the test here if nothing was recorded, since the next lines index the first entry.
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.Texts()[0], "Delete?");
        EXPECT_EQ(recorder.Types()[0], MB_YESNO);
    }
    // Without a handler: standard error, and the cautious answer.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(L"No Calendar."), IDOK);
    EXPECT_EQ(AfxMessageBox(L"Sure?", MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No Calendar.\nSure?\n");
}

TEST(ScopedMessageBoxHandler, NestsAndPutsBackTheHandlerItReplaced) {
    MessageBoxRecorder outer;
    {
        // Declared before the handler, whose lambda holds a reference to it, so the vector
        // outlives every call the handler can receive.
        std::vector<std::string> inner;
        ScopedMessageBoxHandler scoped([&](const CString& text, UINT) {
            inner.push_back(Utf8FromCString(text));
            return IDCANCEL;
        });
        EXPECT_EQ(AfxMessageBox(L"inside"), IDCANCEL);
        EXPECT_EQ(inner, (std::vector<std::string>{"inside"}));
    }
    AfxMessageBox(L"after");
    // Holding "after" alone shows two things: the outer recorder was put back, and "inside" never
    // reached it.
    EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"after"}));
}

TEST(DaoException, IsReportedOrTakenOnceAndFreed) {
    MessageBoxRecorder recorder;
    // The exception is handed over for good: the callee frees it, so the test must not delete it.
    // The box shows the description, not the source name given first.
    ReportDaoException(new CDaoException(L"SQLite", L"disk I/O error"));
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"disk I/O error"}));
    EXPECT_EQ(recorder.Types(), (std::vector<UINT>{MB_OK}));
    // The sanitizer run sees a leak or a double free here.
    EXPECT_EQ(Utf8FromCString(TakeDaoExceptionText(new CDaoException(L"workcal", L"locked"))),
              "locked");
    // Still one box: taking the text returns it to the caller without showing a message.
    EXPECT_EQ(recorder.Count(), 1u);
}

}  // namespace

}  // namespace workcal
