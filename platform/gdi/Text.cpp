// Text through Cairo and fontconfig: "Arial" resolves to a metric-compatible face (Liberation
// Sans). Metrics follow the platform: glyph advances in whole pixels, the ascent and descent
// rounded, a negative font height the em size and a positive one the cell height.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/DC.h"

namespace workcal {

namespace {

// The caller owns the returned face; textFont keeps it until dropTextFont destroys it. Weights
// from 600 up become bold, as Cairo's toy faces know only normal and bold.
cairo_font_face_t* FaceOf(const LOGFONTW& font) {
    std::string name = Utf8FromCString(CString(font.lfFaceName));
    if (name.empty()) {
        name = "Arial";
    }
    return cairo_toy_font_face_create(
        name.c_str(), font.lfItalic != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        font.lfWeight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// Glyph advances in whole pixels, with or without grey edges; made once.
const cairo_font_options_t* FontOptions(cairo_antialias_t antialias) {
    // Index 0 is without grey edges, index 1 with them. Both live as long as the program and are
    // shared by all calls, so callers must not destroy or change them.
    static cairo_font_options_t* const options[2] = {
        [] {
            cairo_font_options_t* o = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
            cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
            return o;
        }(),
        [] {
            cairo_font_options_t* o = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
            cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
            return o;
        }(),
    };
    return options[antialias == CAIRO_ANTIALIAS_NONE ? 0 : 1];
}

// Changes the context's font state, so callers wrap it in cairo_save and cairo_restore.
void ApplyFont(cairo_t* cr, cairo_font_face_t* face, double size, int antialias) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_set_font_options(cr, FontOptions(static_cast<cairo_antialias_t>(antialias)));
}

std::vector<std::string> LinesOf(const std::string& text, bool singleLine) {
    std::vector<std::string> lines;
    if (singleLine) {
        // Line breaks are removed, not replaced by spaces: "a\r\nb" becomes "ab".
        std::string line = text;
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
        return lines;
    }
    size_t start = 0;
    // There is at least one line, even for empty text, and a final newline adds an empty line:
    // "a\r\n" gives "a" and "".
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace

void CDC::dropTextFont() {
    // The face is released before the struct that holds its only pointer here is overwritten.
    if (m_textFont.face != nullptr) {
        cairo_font_face_destroy(m_textFont.face);
    }
    m_textFont = TextFont();
}

const CDC::TextFont& CDC::textFont() {
    // The cached font is good while the whole font description and both vertical extents are
    // unchanged. The extents belong to the key because the pixel height below depends on the
    // mapping's y scale. The returned reference is to the member itself, so a later call may
    // refill it.
    if (m_textFont.face != nullptr &&
        std::memcmp(&m_textFontFor, &m_fontState, sizeof m_fontState) == 0 &&
        m_textFontExtents[0] == m_windowExt.cy && m_textFontExtents[1] == m_viewportExt.cy) {
        return m_textFont;
    }
    dropTextFont();
    m_textFontFor = m_fontState;
    m_textFontExtents[0] = m_windowExt.cy;
    m_textFontExtents[1] = m_viewportExt.cy;
    TextFont& font = m_textFont;
    font.face = FaceOf(m_fontState);
    font.antialias = m_fontState.lfQuality == ANTIALIASED_QUALITY || m_fontState.lfQuality == 5
                         ? CAIRO_ANTIALIAS_GRAY
                         : CAIRO_ANTIALIAS_NONE;
    // The height in device pixels, through the mapping's y scale.
    const int logical = m_fontState.lfHeight;
    // Subtracting deviceY(0) cancels the origins and leaves only the scale: a height of -12 at a
    // scale of 2 gives 24 pixels. A height of 0 means 16 device pixels, whatever the mapping.
    int height = logical == 0 ? 16 : std::abs(deviceY(std::abs(logical)) - deviceY(0));
    height = std::max(1, height);
    // The face's ascent and descent per em, unhinted, as the platform scales and rounds them.
    cairo_save(m_cr);
    cairo_set_font_face(m_cr, font.face);
    // A large size gives precise figures, which are divided by 1000 below. Metric hinting is off
    // here, as it would round them to whole pixels.
    cairo_set_font_size(m_cr, 1000.0);
    cairo_font_options_t* exact = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(exact, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(m_cr, exact);
    // The context has taken its own copy, so the options can go at once.
    cairo_font_options_destroy(exact);
    cairo_font_extents_t unit;
    cairo_font_extents(m_cr, &unit);
    cairo_restore(m_cr);
    const double ascent = unit.ascent / 1000.0;
    const double descent = unit.descent / 1000.0;
    // A negative height is the em; a positive one the cell, ascent and descent together.
    font.size = logical > 0 ? height / (ascent + descent) : height;
    // With 0.9 and 0.2 per em, a height of 22 gives an em of 22 / 1.1 = 20, ascent 18 and descent
    // 4. A height of -22 gives an em of 22, ascent 20 and descent 4.
    font.ascent = static_cast<int>(std::lround(font.size * ascent));
    font.descent = static_cast<int>(std::lround(font.size * descent));
    return font;
}

CSize CDC::GetTextExtent(const CString& text) {
    if (m_cr == nullptr) {
        return CSize();
    }
    const TextFont& font = textFont();
    cairo_save(m_cr);
    ApplyFont(m_cr, font.face, font.size, font.antialias);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cr, Utf8FromCString(text).c_str(), &extents);
    cairo_restore(m_cr);
    // The advance, not the inked width, so that trailing spaces count. The height comes from the
    // font alone and is the same for any text.
    const int width = static_cast<int>(std::lround(extents.x_advance));
    const int height = font.ascent + font.descent;
    // Back to logical units.
    return CSize(std::abs(logicalX(width) - logicalX(0)), std::abs(logicalY(height) - logicalY(0)));
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
    if (m_cr == nullptr || rect == nullptr) {
        return 0;
    }
    const DeviceRect box = toDevice(rect->left, rect->top, rect->right, rect->bottom);
    const TextFont& font = textFont();
    const int lineHeight = font.ascent + font.descent;
    const std::vector<std::string> lines =
        LinesOf(Utf8FromCString(text), (format & DT_SINGLELINE) != 0);
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring ends here, before anything is drawn.
    if ((format & DT_CALCRECT) != 0) {
        return std::abs(logicalY(total) - logicalY(0));
    }

    int top = box.y0;
    // Vertical placement applies to single lines only; other text starts at the top of the box. A
    // box from 10 to 30 with a line height of 15 gives 10 + 10 - 7 = 13.
    if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0) {
        top = box.y0 + (box.y1 - box.y0) / 2 - lineHeight / 2;
    } else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) {
        top = box.y1 - lineHeight;
    }
    cairo_save(m_cr);
    ApplyFont(m_cr, font.face, font.size, font.antialias);
    // Taken after ApplyFont, so it carries the size and options just set. It belongs to the
    // context and is not destroyed here.
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(m_cr);
    bool clipped = false;
    for (const std::string& line : lines) {
        // An empty line draws nothing but keeps its height, as does a line whose glyphs cannot be
        // made.
        if (line.empty()) {
            top += lineHeight;
            continue;
        }
        // The glyphs once, for both the measure and the drawing.
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, line.c_str(),
                                             static_cast<int>(line.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
            top += lineHeight;
            continue;
        }
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, glyphs, count, &extents);
        const int width = static_cast<int>(std::lround(extents.x_advance));
        int left = box.x0;
        if ((format & DT_CENTER) != 0) {
            left = box.x0 + (box.x1 - box.x0 - width) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            left = box.x1 - width;
        }
        // Clipped to the box unless asked not to; a line well inside needs no clip.
        const bool inside =
            left >= box.x0 && left + width <= box.x1 && top >= box.y0 && top + lineHeight <= box.y1;
        // Set at most once, by the first line that needs it. It then holds for the remaining lines
        // until cairo_restore removes it.
        if ((format & DT_NOCLIP) == 0 && !inside && !clipped) {
            cairo_rectangle(m_cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            cairo_clip(m_cr);
            clipped = true;
        }
        // The background covers just the line's own width and must be filled before the glyphs.
        if (m_bkMode == OPAQUE) {
            SetSourceColor(m_bkColor);
            cairo_rectangle(m_cr, left, top, width, lineHeight);
            cairo_fill(m_cr);
        }
        // The glyphs were laid out at 0,0 because the left edge depends on their measured width.
        // Cairo places them by the baseline, hence the added ascent.
        for (int g = 0; g < count; ++g) {
            glyphs[g].x += left;
            glyphs[g].y += top + font.ascent;
        }
        SetSourceColor(m_textColor);
        cairo_show_glyphs(m_cr, glyphs, count);
        cairo_glyph_free(glyphs);
        top += lineHeight;
    }
    cairo_restore(m_cr);
    return std::abs(logicalY(total) - logicalY(0));
}

}  // namespace workcal
