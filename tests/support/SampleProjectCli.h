// A test that runs the built workcal program in a temporary folder holding a sample project
// (made by `workcal init --sample` before each test).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

class SampleProjectCli : public testing::Test {
protected:
    void SetUp() override {
        const WorkcalOutcome r = Do({"init", Db(), "--sample"});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    WorkcalOutcome Do(const std::vector<std::string>& args) {
        return RunWorkcal(args, m_dir.Path());
    }
    std::string Db() const { return m_dir.File("project.db"); }
    // What `show` prints for the calendar (which must succeed).
    std::string Show(const std::string& calendar) {
        const WorkcalOutcome r = Do({"show", Db(), calendar});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    TempDir m_dir;
};

}  // namespace workcal
