// The manual page and the bash completion cover every command the program has, with its options.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

// The commands `workcal --help` lists.
std::vector<std::string> Commands(const std::string& dir) {
    const std::string help = RunWorkcal({"--help"}, dir).out;
    std::vector<std::string> commands;
    // "Commands:\n" is 10 characters long, so the list starts right after it.
    std::istringstream lines(help.substr(help.find("Commands:\n") + 10));
    // The first empty line ends the list, so help text below it is never taken for a command.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        // Skips the two-blank indent and stops at the next blank: in "  list DB" that blank is at
        // 6, so 6 - 2 = 4 characters give "list".
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return commands;
}

// The --options of a command's usage line (and -o).
std::set<std::string> Options(const std::string& command, const std::string& dir) {
    const std::string help = RunWorkcal({command, "--help"}, dir).out;
    // Only the first line counts, so an option mentioned further down the help is not demanded of
    // the manual or the completion.
    const std::string usage = help.substr(0, help.find('\n'));
    std::set<std::string> options;
    // Each option stands after a blank, "[", "(" or "|", and ends before one of " ]|)=".
    for (size_t at = usage.find('-'); at != std::string::npos; at = usage.find('-', at + 1)) {
        // Passes over dashes inside a word, such as the one in "import-holidays" or the second one
        // of "--from".
        if (at > 0 && std::string(" [(|").find(usage[at - 1]) == std::string::npos) {
            continue;
        }
        const size_t end = usage.find_first_of(" ]|)=", at);
        // In "[--format text]" the option starts at 1 and the blank is at 9, giving 8 characters;
        // with no end mark, npos takes the rest of the line.
        const std::string option = usage.substr(at, end == std::string::npos ? end : end - at);
        if (option == "-o" || (option.size() > 2 && option.rfind("--", 0) == 0)) {
            options.insert(option);
        }
    }
    return options;
}

// What the completion offers for the words after the program's name.
std::set<std::string> Completions(const std::vector<std::string>& words, const std::string& dir) {
    // Does by hand what bash does on Tab: fills COMP_WORDS and COMP_CWORD, then calls the
    // completion function. Words go in single quotes, so they must hold none themselves.
    std::string script = "source '" WORKCAL_SOURCE_DIR
                         "/scripts/workcal-completion.bash'; "
                         "COMP_WORDS=('" WORKCAL_CLI_PATH "'";
    for (const std::string& w : words) {
        script += " '" + w + "'";
    }
    // The program's name is word 0, so the count of `words` is the index of the last one, the word
    // being completed.
    script += "); COMP_CWORD=" + std::to_string(words.size()) +
              "; _workcal; printf '%s\\n' \"${COMPREPLY[@]}\" > '" + dir + "/.completions'";
    const std::string file = dir + "/.complete.sh";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before bash reads it.
    std::ofstream(file) << script << "\n";
    EXPECT_EQ(std::system(("bash '" + file + "'").c_str()), 0);
    std::set<std::string> offered;
    std::istringstream lines(FileText(dir + "/.completions"));
    for (std::string line; std::getline(lines, line);) {
        // With nothing to offer, printf still writes one empty line; dropping it gives an empty
        // set.
        if (!line.empty()) {
            offered.insert(line);
        }
    }
    return offered;
}

TEST(ManualPage, DescribesEveryCommandWithItsOptions) {
    TempDir dir;
    const std::string manual = FileText(WORKCAL_SOURCE_DIR "/docs/workcal.1");
    ASSERT_FALSE(manual.empty());
    // The page's source writes a dash as "\-", so names and options are escaped the same way
    // before they are searched for.
    const auto roff = [](std::string text) {
        std::string escaped;
        for (const char c : text) {
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return escaped;
    };
    const std::vector<std::string> commands = Commands(dir.Path());
    // Keeps the loop below from passing because the help was parsed into a short or empty list.
    ASSERT_GE(commands.size(), 14u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // The blank after the name keeps a command from matching a longer one that begins with it.
        const size_t section = manual.find(".SS \"workcal " + roff(command) + " ");
        ASSERT_NE(section, std::string::npos);
        // Options must stand in the heading line itself; a mention in the text below it is not
        // enough.
        const std::string heading = manual.substr(section, manual.find('\n', section) - section);
        for (const std::string& option : Options(command, dir.Path())) {
            EXPECT_NE(heading.find(roff(option)), std::string::npos) << option << " in " << heading;
        }
    }
}

TEST(BashCompletion, OffersEveryCommandAndItsOptions) {
    TempDir dir;
    const std::vector<std::string> commands = Commands(dir.Path());
    // An empty first word is what Tab asks for right after the program's name.
    const std::set<std::string> first = Completions({""}, dir.Path());
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(first.count(command), 1u);
        // "db" only fills the database's place, no such file being made here; the "-" is the word
        // that asks for options.
        const std::set<std::string> offered = Completions({command, "db", "-"}, dir.Path());
        for (const std::string& option : Options(command, dir.Path())) {
            EXPECT_EQ(offered.count(option), 1u) << option;
        }
        EXPECT_EQ(offered.count("--help"), 1u);
    }
    // From here on whole sets are compared, so an offer too many fails as well.
    EXPECT_EQ(Completions({"imp"}, dir.Path()), (std::set<std::string>{"import-holidays"}));
    EXPECT_EQ(Completions({"times", "db", "cal", "--format", ""}, dir.Path()),
              (std::set<std::string>{"text", "csv", "json"}));
    EXPECT_EQ(Completions({"list", "db", "--format", "j"}, dir.Path()),
              (std::set<std::string>{"json"}));
    // Time zones by the zone database's names, as a command's value and as zone's argument.
    EXPECT_EQ(Completions({"new", "db", "name", "--zone", "Europe/Berl"}, dir.Path()),
              (std::set<std::string>{"Europe/Berlin"}));
    EXPECT_EQ(Completions({"zone", "db", "cal", "America/New_Y"}, dir.Path()),
              (std::set<std::string>{"America/New_York"}));
}

}  // namespace

}  // namespace workcal
