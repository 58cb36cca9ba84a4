/*
 * Counts references on one Cairo surface: sharing adds one, destroying the handle or assigning
 * over it gives the held one back, and an empty handle owns none, so resetting twice does no harm.
 */
#include "platform/gdi/CairoSurface.h"

#include <cairo.h>

namespace workcal {

CairoSurface CairoSurface::Share(cairo_surface_t* surface) {
    return CairoSurface(surface != nullptr ? cairo_surface_reference(surface) : nullptr);
}

CairoSurface& CairoSurface::operator=(CairoSurface&& other) noexcept {
    if (this != &other) {
        reset();
        m_surface = other.m_surface;
        other.m_surface = nullptr;
    }
    return *this;
}

bool CairoSurface::Ok() const {
    return m_surface != nullptr && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
}

void CairoSurface::reset() {
    if (m_surface != nullptr) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
}

}  // namespace workcal
