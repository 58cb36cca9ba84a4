// A command's arguments: any list of arguments either is a usage error or is read into
// positional arguments, flags and valued options, and writing those back as arguments
// ("--flag", "--name=value", then "--" and the positional ones in order) reads back to the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "host/Options.h"

namespace workcal {

namespace {

// The options of `render`, with a flag that is also a valued option elsewhere.
const std::set<std::string> kValued = {"calendar", "month", "output", "select", "from", "to"};
const std::set<std::string> kFlags = {"json", "help", "select"};

struct Read {
    bool usageError = false;
    std::vector<std::string> positional;
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> values;
};

Read ReadArguments(const std::vector<std::string>& args) {
    Read read;
    try {
        Options options(args, kValued, kFlags);
        read.positional = options.Positional();
        for (const std::string& flag : kFlags) {
            if (options.Flag(flag)) {
                read.flags.push_back(flag);
            }
        }
        for (const std::string& name : kValued) {
            if (auto value = options.Value(name)) {
                read.values.emplace_back(name, *value);
            }
        }
    } catch (const CliError& e) {
        FUZZ_CHECK(e.code == kExitUsage && !e.message.empty(), "a bad argument is a usage error");
        read.usageError = true;
    }
    return read;
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 512) {
        return -1;
    }
    // Arguments are separated by NUL bytes, as in the program's argument vector.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const Read read = ReadArguments(args);
    if (read.usageError) {
        return 0;
    }
    // Before "--", nothing that starts with "--" is an argument.
    bool ended = false;
    for (const std::string& a : args) {
        ended = ended || a == "--";
    }
    for (const std::string& p : read.positional) {
        FUZZ_CHECK(ended || !(p.size() > 2 && p.rfind("--", 0) == 0),
                   "an option was read as positional");
    }
    std::vector<std::string> written;
    for (const std::string& flag : read.flags) {
        written.push_back("--" + flag);
    }
    for (const auto& [name, value] : read.values) {
        written.push_back("--" + name + "=" + value);
    }
    written.emplace_back("--");
    written.insert(written.end(), read.positional.begin(), read.positional.end());
    const Read again = ReadArguments(written);
    FUZZ_CHECK(!again.usageError, "written-back arguments are accepted");
    FUZZ_CHECK(again.positional == read.positional && again.flags == read.flags &&
                   again.values == read.values,
               "written-back arguments read back to the same");
    return 0;
}
