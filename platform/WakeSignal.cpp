/*
 * Wraps a non-blocking kernel event counter: each write adds one and a read resets it to zero, so
 * one Clear undoes many Sets.
 */
#include "platform/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace workcal {

CWakeSignal::CWakeSignal() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeSignal::~CWakeSignal() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void CWakeSignal::Set() {
    if (m_fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    }
}

void CWakeSignal::Clear() {
    if (m_fd >= 0) {
        std::uint64_t count = 0;
        // With the count already zero this fails at once instead of waiting.
        [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
    }
}

}  // namespace workcal
