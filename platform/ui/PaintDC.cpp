/*
 * Gives a window an off-screen Cairo image the size of its client area and routes all drawing
 * there. The base constructor creates and attaches the image, so a paint context can fill the
 * background at once. The paint context copies the image to the widget in its destructor, so the
 * CWnd must outlive it.
 */
#include "platform/ui/PaintDC.h"

#include <cairo.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/Color.h"
#include "platform/ui/WindowHost.h"

namespace workcal {

CWindowImageDC::CWindowImageDC(CWnd* wnd) : m_wnd(wnd) {
    CRect client;
    wnd->GetClientRect(&client);
    const int width = client.Width() > 0 ? client.Width() : 1;
    const int height = client.Height() > 0 ? client.Height() : 1;
    m_image = CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    attach(CairoSurface::Share(m_image.get()), width, height, 96, false);
}

CWindowImageDC::~CWindowImageDC() {
    DeleteDC();
}

CPaintDC::CPaintDC(CWnd* wnd) : CWindowImageDC(wnd) {
    const CSize size = GetDeviceSize();
    const CRect all(0, 0, size.cx, size.cy);
    FillSolidRect(&all, GetSysColor(COLOR_BTNFACE));
}

CPaintDC::~CPaintDC() {
    QWidget* widget = m_wnd->m_hWnd;
    WindowHostBase* host = HostOf(widget);
    // Painting on a widget is possible only while it handles its paint event.
    if (host == nullptr || !widget->testAttribute(Qt::WA_WState_InPaintEvent)) {
        return;
    }
    cairo_surface_flush(image());
    // The QImage borrows Cairo's memory without copying; m_image is still alive here because
    // members are destroyed after this body.
    const QImage shown(
        cairo_image_surface_get_data(image()), cairo_image_surface_get_width(image()),
        cairo_image_surface_get_height(image()), cairo_image_surface_get_stride(image()),
        QImage::Format_ARGB32_Premultiplied);
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(host->ClientOrigin(), shown);
}

}  // namespace workcal
