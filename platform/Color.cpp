/*
 * Answers system colour queries from a fixed set of white, black and two greys, whatever the
 * desktop's settings.
 */
#include "platform/Color.h"

namespace workcal {

DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(192, 192, 192);
        case COLOR_BTNSHADOW:
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        default:
            // An unlisted index cannot be told from black, which is also 0.
            return 0;
    }
}

}  // namespace workcal
