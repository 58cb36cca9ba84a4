// CWakeSignal: a descriptor that one thread makes readable for another, so that a toolkit's
// socket notifier (or poll) learns that something waits to be taken. Set and Clear may be called
// from any thread.
#pragma once

namespace workcal {

class CWakeSignal {
public:
    CWakeSignal();  // -1 as the handle when the system gives no descriptor
    ~CWakeSignal();
    CWakeSignal(const CWakeSignal&) = delete;
    CWakeSignal& operator=(const CWakeSignal&) = delete;

    // Makes the handle readable (once is enough however often it is set).
    void Set();
    // Makes it unreadable again.
    void Clear();
    int Handle() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace workcal
