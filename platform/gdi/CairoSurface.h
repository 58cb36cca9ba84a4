// An owning handle for a Cairo surface: it holds one reference and gives it back when it goes,
// so a surface outlives every holder that needs it and no path forgets to release it. Handles
// move; a second holder takes a reference of its own with Share.
#pragma once

struct _cairo_surface;

namespace workcal {

class CairoSurface {
public:
    CairoSurface() = default;
    // Takes over the reference that a cairo_..._create call returned.
    explicit CairoSurface(_cairo_surface* created) : m_surface(created) {}
    // A further reference to a surface someone else holds.
    static CairoSurface Share(_cairo_surface* surface);
    ~CairoSurface() { reset(); }
    CairoSurface(CairoSurface&& other) noexcept : m_surface(other.m_surface) {
        other.m_surface = nullptr;
    }
    CairoSurface& operator=(CairoSurface&& other) noexcept;
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;

    _cairo_surface* get() const { return m_surface; }
    explicit operator bool() const { return m_surface != nullptr; }
    // Held and in a good state (a failed create returns a surface in an error state).
    bool Ok() const;
    // Gives the reference back; the handle is empty afterwards.
    void reset();

private:
    _cairo_surface* m_surface = nullptr;
};

}  // namespace workcal
