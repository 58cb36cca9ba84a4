/*
 * A QTimer's timeout runs the stored function; ticks that arrive while it is still running are
 * dropped, not queued, and the destructor stops the timer.
 */
#include "platform/ui/RepeatingCall.h"

#include <QTimer>

namespace workcal {

CRepeatingCall::CRepeatingCall(int periodMs, std::function<void()> call)
    : m_timer(std::make_unique<QTimer>()), m_call(std::move(call)) {
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_calling) {
            return;
        }
        m_calling = true;
        m_call();
        m_calling = false;
    });
    m_timer->start(periodMs);
}

CRepeatingCall::~CRepeatingCall() {
    m_timer->stop();
}

}  // namespace workcal
