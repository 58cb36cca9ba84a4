// The file stand-in on the real file system, in a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/File.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

// The steps share one path and depend on their order: write, overwrite with less, read the start,
// remove.
TEST(File, WritesReadsAndRemovesByUtf8Path) {
    TempDir dir;
    const std::string path = dir.File("Kalender für März.bin");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 11 bytes up to the newline, the zero, 6 letters and a last byte that is not valid UTF-8 make
    // 19.
    const std::string contents("first line\n\0second\xff", 19);
    EXPECT_FALSE(PathExists(path));
    ASSERT_TRUE(WriteFile(path, contents));
    EXPECT_TRUE(PathExists(path));
    EXPECT_FALSE(IsDirectory(path));
    std::string read;
    ASSERT_TRUE(ReadFile(path, &read));
    EXPECT_EQ(read, contents);

    ASSERT_TRUE(WriteFile(path, "shorter"));  // replaces what the file held
    ASSERT_TRUE(ReadFile(path, &read));
    EXPECT_EQ(read, "shorter");

    std::string start;
    ASSERT_TRUE(ReadFileStart(path, 5, &start));  // the first bytes of a longer file
    EXPECT_EQ(start, "short");
    ASSERT_TRUE(ReadFileStart(path, 100, &start));  // all of a shorter one
    EXPECT_EQ(start, "shorter");

    ASSERT_TRUE(RemoveFile(path));
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(ReadFileStart(path, 5, &start));
}

TEST(File, TellsAFolderFromAFile) {
    TempDir dir;
    EXPECT_TRUE(PathExists(dir.Path()));
    EXPECT_TRUE(IsDirectory(dir.Path()));
    // A path that does not exist answers false here, just as a plain file does.
    EXPECT_FALSE(IsDirectory(dir.File("missing")));
}

TEST(File, SaysWhyAnOperationFailed) {
    TempDir dir;
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer;
        // whatever a case needs has to come in through its path.
        bool (*operation)(const std::string& path, std::string* reason);
        std::string path;
        // The system's own English error text, compared in full.
        const char* reason;
    };
    const Case cases[] = {
        {"read a missing file",
         [](const std::string& p, std::string* r) {
             std::string contents;
             return ReadFile(p, &contents, r);
         },
         dir.File("missing"), "No such file or directory"},
        {"read a folder",
         [](const std::string& p, std::string* r) {
             std::string contents;
             return ReadFile(p, &contents, r);
         },
         dir.Path(), "Is a directory"},
        {"write into a missing folder",
         [](const std::string& p, std::string* r) { return WriteFile(p, "x", r); },
         dir.File("missing/file"), "No such file or directory"},
        {"write onto a full device",
         [](const std::string& p, std::string* r) { return WriteFile(p, "x", r); }, "/dev/full",
         "No space left on device"},
        {"remove a missing file",
         [](const std::string& p, std::string* r) { return RemoveFile(p, r); }, dir.File("missing"),
         "No such file or directory"},
        {"remove a folder", [](const std::string& p, std::string* r) { return RemoveFile(p, r); },
         dir.Path(), "Is a directory"},
    };
    // Each operation runs twice, with and without a place for the reason. That works because a
    // failed run leaves nothing behind that would let the second one succeed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(c.operation(c.path, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(c.operation(c.path, nullptr));  // the reason is optional
    }
    // The refused removal must have left the folder standing.
    EXPECT_TRUE(IsDirectory(dir.Path()));
}

TEST(File, FlushOutputReportsAWriteThatFailed) {
    // Opening this device succeeds; it is writing data out to it that fails for lack of space.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // So short a text stays in the stream's buffer, so the error comes up only when the buffer is
    // flushed.
    std::fputs("more than nothing\n", full);
    std::string reason;
    EXPECT_FALSE(FlushOutput(full, &reason));
    EXPECT_EQ(reason, "No space left on device");
    std::fclose(full);

    TempDir dir;
    std::FILE* file = std::fopen(dir.File("out.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("text\n", file);
    // Only the result counts here, as the reason still holds the text of the failure above.
    EXPECT_TRUE(FlushOutput(file, &reason));
    std::fclose(file);
}

}  // namespace

}  // namespace workcal
