// The platform's logical font description.
#pragma once

#include "platform/Win32Types.h"

namespace workcal {

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight;  // negative: character height; positive: cell height (logical units)
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // 0 = default, 400 = normal, 700 = bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

}  // namespace workcal
