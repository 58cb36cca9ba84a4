// A command's arguments: positional ones and --name value options (also --name=value).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/Session.h"
#include "host/TextOutput.h"

class Options {
public:
    // `valued` options take a value, `flags` take none; anything else is a usage error.
    Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags) {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a.size() > 2 && a.rfind("--", 0) == 0) {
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
                    m_values[name] = *value;
                } else {
                    UsageError("unknown option --" + Echoed(name));  // never its value
                }
            } else if (a == "-o" && valued.count("output") != 0) {
                if (i + 1 >= args.size()) {
                    UsageError("-o needs a file name");
                }
                m_values["output"] = args[++i];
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
    std::vector<std::string> m_positional;
    std::set<std::string> m_flags;
    std::map<std::string, std::string> m_values;
};
