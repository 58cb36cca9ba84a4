// Reading a fuzzer's bytes as the values a target needs. Reads past the end yield zeros, so
// every input, however short, is a complete run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace workcal {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }

    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // An integer in [low, high], from as many bytes as the range needs.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        const std::uint64_t range = static_cast<std::uint64_t>(high - low);
        std::uint64_t value = 0;
        for (std::uint64_t seen = 0; seen < range; seen = (seen << 8) | 0xff) {
            value = (value << 8) | Byte();
        }
        return low + static_cast<std::int64_t>(range == UINT64_MAX ? value : value % (range + 1));
    }

    bool Bit() { return (Byte() & 1) != 0; }

    double Double() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = (bits << 8) | Byte();
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The rest of the input as text.
    std::string Rest() {
        std::string text(reinterpret_cast<const char*>(m_data + std::min(m_pos, m_size)),
                         m_size - std::min(m_pos, m_size));
        m_pos = m_size;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace workcal

// A property the target checks does not hold: report the input as a crash.
#define FUZZ_CHECK(condition, what)                                                         \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)
