// Reading rendered pixels: PNG files and device contexts, compared pixel by pixel.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Color.h"
#include "platform/gdi/DC.h"

namespace workcal {

// A PNG file's pixels as COLORREFs.
class PngImage {
public:
    explicit PngImage(const std::string& path)
        : m_surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PngImage() { cairo_surface_destroy(m_surface); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    bool Ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }
    COLORREF At(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        std::uint32_t p = 0;
        std::memcpy(&p, data + y * cairo_image_surface_get_stride(m_surface) + x * 4, 4);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    cairo_surface_t* m_surface;
};

// The pixel of a context in device coordinates, whatever its mapping.
inline COLORREF DevicePixel(CDC& dc, int x, int y) {
    const int mode = dc.SetMapMode(MM_TEXT);
    const CPoint window = dc.SetWindowOrg(0, 0);
    const CPoint viewport = dc.SetViewportOrg(0, 0);
    const COLORREF c = dc.GetPixel(x, y);
    dc.SetMapMode(mode);
    dc.SetWindowOrg(window.x, window.y);
    dc.SetViewportOrg(viewport.x, viewport.y);
    return c;
}

// The number of device pixels that differ between the context and the image, and the first.
struct PixelDiff {
    int count = 0;
    int x = -1, y = -1;
    COLORREF ours = 0, theirs = 0;
};

inline PixelDiff ComparePixels(CDC& dc, const PngImage& png) {
    PixelDiff diff;
    for (int y = 0; y < png.Height(); ++y) {
        for (int x = 0; x < png.Width(); ++x) {
            const COLORREF ours = DevicePixel(dc, x, y);
            if (ours != png.At(x, y)) {
                if (diff.count++ == 0) {
                    diff = {1, x, y, ours, png.At(x, y)};
                }
            }
        }
    }
    return diff;
}

// The inclusive bounding box of the pixels darker than mid-grey, in device pixels.
struct InkBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool operator==(const InkBox& o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};

inline InkBox DarkInk(CDC& dc) {
    InkBox box;
    const CSize size = dc.GetDeviceSize();
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = DevicePixel(dc, x, y);
            const int luminance =
                (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
            if (luminance < 128) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    }
    return box;
}

}  // namespace workcal
