#include "platform/ZoneDatabase.h"

#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/EpochSeconds.h"
#include "platform/File.h"

namespace workcal {

// Debian's build reads the system's compiled zone files and never downloads: the other builds
// of the library fetch the IANA release over the network at run time, which this program must
// never do. (cmake also checks the package before it builds anything.)
static_assert(USE_OS_TZDB == 1, "the date library must read the system's zone files");
static_assert(HAS_REMOTE_API == 0 && AUTO_DOWNLOAD == 0,
              "the date library must have no code that downloads the zone database");

namespace zonedb {

namespace {

// Where Debian's build of the library looks (it finds the folder itself and tells nobody; this
// is the one it finds on every Debian system, and the tests check that the two agree).
constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

// A name as a message may show it: printable ASCII as it stands, other bytes as \xHH.
std::string Shown(const std::string& name) {
    std::string shown = "\"";
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown + "\"";
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// IANA names are letters, digits and "/_+-." in parts that are neither empty nor "." or "..".
// Anything else (a path of its own, a blank) names no zone, whatever the folder holds.
bool LooksLikeZoneName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") {
                return false;
            }
            partStart = i + 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_' && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The footer of a compiled zone file (RFC 8536): after the version-1 block and the 64-bit
// block, "\n" TZ-rule "\n". Nothing for a file without one (version 1) or that is cut short.
std::optional<std::string> FooterOf(const std::string& file) {
    constexpr std::size_t kHeader = 44;
    if (file.size() < kHeader || file.compare(0, 4, "TZif") != 0 || file[4] == '\0') {
        return std::nullopt;
    }
    // A block's length from its header's counts: UT/local flags, standard/wall flags, leap
    // seconds, transitions, local time types, abbreviation bytes.
    auto blockLength = [&](std::size_t header, std::size_t timeSize) -> std::optional<std::size_t> {
        if (header + kHeader > file.size()) {
            return std::nullopt;
        }
        const std::size_t isut = BigEndian32(file, header + 20);
        const std::size_t isstd = BigEndian32(file, header + 24);
        const std::size_t leap = BigEndian32(file, header + 28);
        const std::size_t time = BigEndian32(file, header + 32);
        const std::size_t type = BigEndian32(file, header + 36);
        const std::size_t chars = BigEndian32(file, header + 40);
        return time * timeSize + time + type * 6 + chars + leap * (timeSize + 4) + isstd + isut;
    };
    const std::optional<std::size_t> first = blockLength(0, 4);
    if (!first) {
        return std::nullopt;
    }
    const std::size_t second = kHeader + *first;
    const std::optional<std::size_t> secondLength = blockLength(second, 8);
    if (!secondLength) {
        return std::nullopt;
    }
    const std::size_t footer = second + kHeader + *secondLength;
    if (footer >= file.size() || file[footer] != '\n') {
        return std::nullopt;
    }
    const std::size_t end = file.find('\n', footer + 1);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return file.substr(footer + 1, end - footer - 1);
}

const date::time_zone* ZoneOf(const void* zone) {
    return static_cast<const date::time_zone*>(zone);
}

// Past this the library's last interval runs "for ever": it stores no later change.
const std::int64_t kForever = EpochSecondsOf(civil::DayNumberOf(10000, 1, 1));

}  // namespace

std::shared_ptr<const ZoneSource> ZoneSource::Open(const std::string& name, std::string* reason) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<const ZoneSource> {
        if (reason != nullptr) {
            *reason = why;
        }
        return nullptr;
    };
    if (name == "localtime") {
        return refuse("\"localtime\" is this machine's own setting, not the name of a time zone");
    }
    const std::string unknown = "no time zone is named " + Shown(name);
    if (!LooksLikeZoneName(name)) {
        return refuse(unknown);
    }
    const date::time_zone* found = nullptr;
    try {
        found = date::locate_zone(name);
    } catch (const std::exception& error) {
        for (const std::string& known : ZoneNames()) {
            if (SameIgnoringCase(known, name)) {
                return refuse(unknown + " (did you mean \"" + known + "\"?)");
            }
        }
        if (!IsDirectory(kZoneFolder)) {
            return refuse(std::string("the system's zone database (") + kZoneFolder +
                          ") cannot be read: " + error.what());
        }
        return refuse(unknown +
                      " (time zones are named as in the zone database, such as "
                      "\"Europe/Berlin\" or \"America/New_York\")");
    }
    std::shared_ptr<ZoneSource> source(new ZoneSource);
    source->m_name = name;
    source->m_zone = found;
    // The zone's file names the rule of the years after its last stored change. The name is one
    // of the database's own, read from this folder, and has no "." or ".." parts.
    const date::sys_info last = found->get_info(date::sys_seconds{std::chrono::seconds{kForever}});
    std::string file;
    if (last.end.time_since_epoch().count() >= kForever &&
        ReadFile(std::string(kZoneFolder) + "/" + name, &file)) {
        if (std::optional<std::string> footer = FooterOf(file)) {
            source->m_rule = zone::PosixZoneRule::Parse(*footer);
            source->m_ruleFrom = last.begin.time_since_epoch().count();
        }
    }
    return source;
}

std::int32_t ZoneSource::OffsetAt(std::int64_t instant) const {
    if (m_rule && instant > m_ruleFrom) {
        return m_rule->OffsetAt(instant);
    }
    return static_cast<std::int32_t>(
        ZoneOf(m_zone)->get_info(date::sys_seconds{std::chrono::seconds{instant}}).offset.count());
}

std::int32_t ZoneSource::ChangesBetween(std::int64_t from, std::int64_t to,
                                        std::vector<zone::OffsetChange>& out) const {
    const std::int32_t atFrom = OffsetAt(from);
    std::int32_t current = atFrom;
    // The stored changes, interval by interval, as far as they go.
    const std::int64_t storedTo = m_rule ? std::min(to, m_ruleFrom + 1) : to;
    std::int64_t t = from;
    while (t < storedTo) {
        const date::sys_info info =
            ZoneOf(m_zone)->get_info(date::sys_seconds{std::chrono::seconds{t}});
        const std::int64_t next = info.end.time_since_epoch().count();
        const auto offset = static_cast<std::int32_t>(info.offset.count());
        if (t > from && offset != current) {
            out.push_back({t, offset});
            current = offset;
        }
        if (next <= t) {
            break;  // the library's last interval
        }
        t = next;
    }
    // Then the rule of the later years, which starts from the last stored offset.
    if (m_rule && to > m_ruleFrom) {
        std::vector<zone::OffsetChange> later;
        const std::int64_t start = std::max(from, m_ruleFrom);
        const std::int32_t ruleAtStart = m_rule->ChangesBetween(start, to, later);
        // Right after the last stored change the rule agrees with it, as a zone file's rule must
        // (RFC 8536); were it not so, the rule would hold from the next second on, as OffsetAt
        // has it.
        if (start == m_ruleFrom && ruleAtStart != current && m_ruleFrom + 1 < to) {
            out.push_back({m_ruleFrom + 1, ruleAtStart});
            current = ruleAtStart;
        }
        for (const zone::OffsetChange& change : later) {
            if (change.offsetAfter != current) {
                out.push_back(change);
                current = change.offsetAfter;
            }
        }
    }
    return atFrom;
}

std::optional<std::int64_t> ZoneSource::RuleFrom() const {
    return m_rule ? std::optional<std::int64_t>(m_ruleFrom) : std::nullopt;
}

std::string ZoneFolder() {
    return kZoneFolder;
}

std::string DatabaseVersion() {
    std::string text;
    if (!ReadFile(std::string(kZoneFolder) + "/tzdata.zi", &text)) {
        return "";
    }
    const std::string marker = "# version ";
    if (text.compare(0, marker.size(), marker) != 0) {
        return "";
    }
    const std::size_t end = text.find('\n');
    return text.substr(marker.size(), end == std::string::npos ? end : end - marker.size());
}

std::vector<std::string> ZoneNames() {
    std::vector<std::string> names;
    try {
        for (const date::time_zone& zone : date::get_tzdb().zones) {
            if (zone.name() != "localtime") {
                names.push_back(zone.name());
            }
        }
    } catch (const std::exception&) {
        return {};  // no database to read: no names
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zonedb

}  // namespace workcal
