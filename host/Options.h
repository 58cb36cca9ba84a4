// A command's arguments: positional ones and --name value options (also --name=value), in any
// order; "--" ends the options.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/Session.h"
#include "host/TextOutput.h"

namespace workcal {

// "unknown option --name" or "unknown option -x": the option without any value given with it
// (a value may be a password), escaped and cut as every echoed argument.
inline std::string UnknownOptionText(const std::string& option) {
    return "unknown option " + Echoed(option.substr(0, option.find('=')));
}

// A whole number written as digits alone, with a leading - for a negative one: no blanks, no
// plus sign, nothing after it. Nothing when `text` is not one or does not fit.
inline std::optional<long long> StrictInteger(const std::string& text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.size() - digits > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return digits == 1 ? -value : value;
}

class Options {
public:
    // `valued` options take a value, `flags` take none; anything else is a usage error. A valued
    // option given twice is one too (the second would silently replace the first), unless it is
    // `repeatable`. A flag given twice means what it means once.
    Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags, const std::set<std::string>& repeatable = {}) {
        bool optionsEnded = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (optionsEnded) {
                m_positional.push_back(a);
            } else if (a == "--") {
                optionsEnded = true;  // what follows is taken as it is, even "-x" or "--help"
            } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
                std::string name = a.substr(2);
                std::optional<std::string> value;
                const size_t eq = name.find('=');
                if (eq != std::string::npos) {
                    value = name.substr(eq + 1);
                    name = name.substr(0, eq);
                }
                if (flags.count(name) != 0 && !value) {
                    m_flags.insert(name);
                } else if (valued.count(name) != 0) {
                    if (!value) {
                        if (i + 1 >= args.size()) {
                            UsageError("--" + name + " needs a value");
                        }
                        value = args[++i];
                    }
                    take(name, *value, repeatable);
                } else if (flags.count(name) != 0) {
                    UsageError("--" + name + " takes no value");
                } else {
                    UsageError(UnknownOptionText(a));
                }
            } else if (a == "-o" && valued.count("output") != 0) {
                if (i + 1 >= args.size()) {
                    UsageError("-o needs a file name");
                }
                take("output", args[++i], repeatable);
            } else if (a.size() > 1 && a[0] == '-' && !StrictInteger(a)) {
                UsageError(UnknownOptionText(a));  // "-" alone and "-5" are arguments
            } else {
                m_positional.push_back(a);
            }
        }
    }

    const std::vector<std::string>& Positional() const { return m_positional; }
    bool Flag(const std::string& name) const { return m_flags.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const {
        auto found = m_values.find(name);
        return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> Values(const std::string& name) const {
        auto found = m_lists.find(name);
        return found == m_lists.end() ? std::vector<std::string>() : found->second;
    }
    std::string Required(const std::string& name) const {
        auto value = Value(name);
        if (!value) {
            UsageError("--" + name + " is required");
        }
        return *value;
    }
    // Exactly `count` positional arguments, named for the message.
    void ExpectPositional(const std::vector<const char*>& names) const {
        if (m_positional.size() < names.size()) {
            UsageError(std::string(names[m_positional.size()]) + " is missing");
        }
        if (m_positional.size() > names.size()) {
            UsageError("unexpected argument \"" + Echoed(m_positional[names.size()]) + "\"");
        }
    }

private:
    void take(const std::string& name, const std::string& value,
              const std::set<std::string>& repeatable) {
        if (m_values.count(name) != 0 && repeatable.count(name) == 0) {
            UsageError("--" + name + (name == "output" ? " (-o)" : "") +
                       " is given more than once; give it once");
        }
        m_values[name] = value;
        m_lists[name].push_back(value);
    }

    std::vector<std::string> m_positional;
    std::set<std::string> m_flags;
    std::map<std::string, std::string> m_values;              // the (last) value of each
    std::map<std::string, std::vector<std::string>> m_lists;  // every value of each
};

}  // namespace workcal
