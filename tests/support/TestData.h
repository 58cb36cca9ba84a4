// Reading the tab-separated data files under tests/data.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace workcal {

// Loads a tab-separated file once, in the TsvFile constructor, into rows whose cells are looked up
// by the column names of the header line. Cells stay raw text, which a caller turns into values
// with Unescape, DoubleFromBits or HresultFrom. Each row points at its file's header instead of
// copying it, so a row is usable only while that TsvFile lives.
inline std::string TestDataPath(const std::string& name) {
    return std::string(WORKCAL_TEST_DATA_DIR) + "/" + name;
}

// One row of a TSV file, by column name.
class TsvRow {
public:
    TsvRow(const std::vector<std::string>& header, std::vector<std::string> cells, int line)
        : m_header(&header), m_cells(std::move(cells)), m_line(line) {}

    const std::string& operator[](const std::string& column) const {
        for (size_t i = 0; i < m_header->size(); ++i) {
            if ((*m_header)[i] == column) {
                // A row with fewer cells than the header throws std::out_of_range here, as an
                // unknown column does below.
                return m_cells.at(i);
            }
        }
        throw std::out_of_range("no column " + column);
    }
    int Line() const { return m_line; }

private:
    const std::vector<std::string>* m_header;
    std::vector<std::string> m_cells;
    int m_line;
};

class TsvFile {
public:
    explicit TsvFile(const std::string& name) {
        std::ifstream in(TestDataPath(name));
        if (!in) {
            throw std::runtime_error("cannot read " + TestDataPath(name));
        }
        std::string line;
        std::getline(in, line);
        m_header = Split(line);
        int number = 1;
        while (std::getline(in, line)) {
            // Counted before the blank check, so Line() matches the file: the header is 1, the
            // line after it 2.
            ++number;
            if (!line.empty()) {
                m_rows.emplace_back(m_header, Split(line), number);
            }
        }
    }
    const std::vector<TsvRow>& Rows() const { return m_rows; }

    // Undoes the \t, \n and \\ escapes of text columns.
    static std::string Unescape(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                // Consuming the next character here keeps it from starting another escape:
                // backslash, backslash, t gives a backslash and a t.
                char next = text[++i];
                out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
            } else {
                out += text[i];
            }
        }
        return out;
    }

private:
    static std::vector<std::string> Split(const std::string& line) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream in(line);
        while (std::getline(in, cell, '\t')) {
            cells.push_back(cell);
        }
        // getline yields no cell after a final tab, so the empty last one is added: "a\t" gives
        // two cells, not one.
        if (!line.empty() && line.back() == '\t') {
            cells.emplace_back();
        }
        return cells;
    }

    std::vector<std::string> m_header;
    std::vector<TsvRow> m_rows;
};

inline double DoubleFromBits(const std::string& hex) {
    std::uint64_t bits = std::stoull(hex, nullptr, 16);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::int32_t HresultFrom(const std::string& hex) {
    // The top bit becomes the sign, so FFFFFFFF gives -1.
    return static_cast<std::int32_t>(std::stoul(hex, nullptr, 16));
}

}  // namespace workcal
