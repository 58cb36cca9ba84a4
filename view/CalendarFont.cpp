#include <cwchar>

#include "service/Calendar.h"

namespace workcal {

// The grid texts: Arial, 2.6 mm high under MM_HIMETRIC (a character height of 260 units).
void CCalendar::initFont(LOGFONT& font) {
    font.lfHeight = -260;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = 0;
    font.lfItalic = 0;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    font.lfCharSet = 0;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    font.lfPitchAndFamily = 0;
    std::wmemset(font.lfFaceName, L'\0', LF_FACESIZE);
    std::wcsncpy(font.lfFaceName, L"Arial", LF_FACESIZE - 1);
}

}  // namespace workcal
