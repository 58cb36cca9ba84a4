// workcal built without the windowing library: `edit` is listed, and says that it is not built
// in (exit 1) instead of opening a window; the other commands are tested as in every build.
#include <gtest/gtest.h>

#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

TEST(EditNotBuiltIn, SaysSoAndOpensNothing) {
    TempDir dir;
    const std::string db = dir.File("project.db");
    ASSERT_EQ(RunWorkcal({"init", db, "--sample"}, dir.Path()).code, 0);
    const WorkcalOutcome edit = RunWorkcal({"edit", db, "Standard"}, dir.Path());
    EXPECT_EQ(edit.code, 1);
    EXPECT_NE(edit.err.find("edit is not built in"), std::string::npos) << edit.err;
    EXPECT_EQ(edit.out, "");
    EXPECT_NE(RunWorkcal({"--help"}, dir.Path()).out.find("  edit"), std::string::npos);
}

}  // namespace

}  // namespace workcal
