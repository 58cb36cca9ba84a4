// CRepeatingCall: a function the windowing application calls every `periodMs` while its event
// loop runs, in any modal loop too (a dialog's, a message box's), on the thread that made it.
// It is a host's way to look at something from time to time without a window of its own; the
// call must not wait. Made and destroyed on the user-interface thread.
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace workcal {

class CRepeatingCall {
public:
    CRepeatingCall(int periodMs, std::function<void()> call);
    ~CRepeatingCall();
    CRepeatingCall(const CRepeatingCall&) = delete;
    CRepeatingCall& operator=(const CRepeatingCall&) = delete;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_call;
    bool m_calling = false;  // a call that runs a modal loop is not entered again meanwhile
};

}  // namespace workcal
