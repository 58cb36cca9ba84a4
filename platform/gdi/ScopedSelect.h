// Scoped changes to a device context: each object makes one change when it is made and undoes it
// when it goes, so drawing code leaves the context as it found it on every path out.
//
//   CPen pen(PS_SOLID, 1, grey);        // the object first: it must outlive its selection
//   ScopedSelect<CPen> usePen(dc, &pen);
//   ScopedBkMode transparent(dc, TRANSPARENT);
//
// Declared after the GDI objects they select, the selectors end first, so an object is never
// deleted while a context still holds it.
#pragma once

#include "platform/Geometry.h"
#include "platform/gdi/DC.h"

namespace workcal {

// Selects a pen, brush, font or bitmap for the scope and selects the previous one back at its
// end. Select changes the selection inside the scope; the one restored stays the first one's.
template <class Object>
class ScopedSelect {
public:
    ScopedSelect(CDC* dc, Object* object) : m_dc(dc), m_previous(dc->SelectObject(object)) {}
    ~ScopedSelect() {
        if (m_previous != nullptr) {
            m_dc->SelectObject(m_previous);
        }
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

    void Select(Object* object) { m_dc->SelectObject(object); }

private:
    CDC* m_dc;
    Object* m_previous;  // null when the first selection was refused: nothing to restore
};

// Sets one attribute of the context (through a setter that returns the previous value) for the
// scope and sets the previous value back at its end.
template <class Value, Value (CDC::*Setter)(Value)>
class ScopedAttribute {
public:
    ScopedAttribute(CDC* dc, Value value) : m_dc(dc), m_previous((dc->*Setter)(value)) {}
    ~ScopedAttribute() { (m_dc->*Setter)(m_previous); }
    ScopedAttribute(const ScopedAttribute&) = delete;
    ScopedAttribute& operator=(const ScopedAttribute&) = delete;

    void Set(Value value) { (m_dc->*Setter)(value); }

private:
    CDC* m_dc;
    Value m_previous;
};

using ScopedBkMode = ScopedAttribute<int, &CDC::SetBkMode>;
using ScopedBkColor = ScopedAttribute<COLORREF, &CDC::SetBkColor>;
using ScopedTextColor = ScopedAttribute<COLORREF, &CDC::SetTextColor>;
using ScopedMapMode = ScopedAttribute<int, &CDC::SetMapMode>;

// Keeps the mapping (mode, window origin, viewport origin) of the context for the scope and
// puts all three back at its end.
class ScopedMapping {
public:
    explicit ScopedMapping(CDC* dc)
        : m_dc(dc),
          m_mode(dc->GetMapMode()),
          m_window(dc->GetWindowOrg()),
          m_viewport(dc->GetViewportOrg()) {}
    ~ScopedMapping() {
        m_dc->SetMapMode(m_mode);
        m_dc->SetWindowOrg(m_window.x, m_window.y);
        m_dc->SetViewportOrg(m_viewport.x, m_viewport.y);
    }
    ScopedMapping(const ScopedMapping&) = delete;
    ScopedMapping& operator=(const ScopedMapping&) = delete;

private:
    CDC* m_dc;
    int m_mode;
    CPoint m_window;
    CPoint m_viewport;
};

}  // namespace workcal
