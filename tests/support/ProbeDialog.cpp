/*
 * Routes window messages and control notifications to the probes' handlers. A non-virtual handler
 * declared in the header runs only through its entry here; a message without an entry goes on to
 * the base class its map names.
 */
#include "support/ProbeDialog.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CFocusProbe, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CScrollProbe, CScrollBar)
ON_WM_VSCROLL_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
ON_BN_CLICKED(kApply, OnApply)
ON_BN_CLICKED(kGo, OnGo)
ON_BN_CLICKED(kThrow, OnThrow)
ON_BN_CLICKED(kRadio1, OnRadio1)
ON_BN_CLICKED(kRadio2, OnRadio2)
ON_BN_CLICKED(kRadio3, OnRadio3)
ON_BN_CLICKED(kRadio4, OnRadio4)
ON_BN_CLICKED(kCheck, OnCheck)
ON_CBN_SELCHANGE(kSortedList, OnSortedChange)
ON_CBN_CLOSEUP(kSortedList, OnSortedCloseup)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

}  // namespace workcal
