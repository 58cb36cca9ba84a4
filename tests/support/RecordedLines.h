// Lines that a test computes, compared with the lines recorded in a file of tests/data (a header
// line, then one line each), or recorded there instead when the environment variable names a
// file to write them to.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestData.h"

namespace workcal {

inline void ExpectRecordedLines(const std::vector<std::string>& lines, const std::string& data,
                                const char* recordVariable, const std::string& header) {
    if (const char* path = std::getenv(recordVariable)) {
        std::ofstream out(path);
        out << header << "\n";
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        GTEST_SKIP() << "recorded into " << path;
    }
    std::ifstream in(TestDataPath(data));
    ASSERT_TRUE(in) << "no data/" << data;
    std::string line;
    std::getline(in, line);  // the header
    size_t i = 0;
    for (; std::getline(in, line); ++i) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], line) << header;
    }
    EXPECT_EQ(i, lines.size());
}

}  // namespace workcal
