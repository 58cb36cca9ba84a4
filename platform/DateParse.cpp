// VarDateFromStr: text to date for English (United States).
//
// Grammar (blanks allowed between any two tokens and around the whole text):
//   text     := date [time] | time [date]
//   date     := number "/" number "/" number            month/day/year
//   time     := number sep number [sep number] [meridian] | number meridian
//   sep      := ":" | "."
//   meridian := "AM" | "PM" | "A" | "P"                   any case
// A time is valid only with hour <= 23, minute <= 59, second <= 59; PM adds 12 to hours below 12,
// AM makes 12 into 0, and hours 13..23 ignore the meridian. The result is
// day + h/24 + m/1440 + s/86400 summed left to right in doubles, as the platform sums it.
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"

namespace workcal {

namespace {

enum class TokenKind { Number, TimeSeparator, DateSeparator, Am, Pm };

struct Token {
    TokenKind kind;
    std::int64_t value;  // the number, saturated at a value no field accepts
};

bool IsBlank(wchar_t ch) {
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f' ||
           ch == L'\u00A0' || ch == L'\u3000';
}

bool IsAsciiLetter(wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

std::optional<std::vector<Token>> Tokenize(const wchar_t* text) {
    std::vector<Token> tokens;
    for (const wchar_t* p = text; *p != L'\0';) {
        wchar_t ch = *p;
        if (IsBlank(ch)) {
            ++p;
        } else if (ch >= L'0' && ch <= L'9') {
            std::int64_t value = 0;
            while (*p >= L'0' && *p <= L'9') {
                value = value < 100000000 ? value * 10 + (*p - L'0') : value;
                ++p;
            }
            tokens.push_back({TokenKind::Number, value});
        } else if (ch == L':' || ch == L'.') {
            tokens.push_back({TokenKind::TimeSeparator, 0});
            ++p;
        } else if (ch == L'/') {
            tokens.push_back({TokenKind::DateSeparator, 0});
            ++p;
        } else if (IsAsciiLetter(ch)) {
            wchar_t word[3] = {0, 0, 0};
            int length = 0;
            while (IsAsciiLetter(*p)) {
                if (length < 3) {
                    word[length] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
                }
                ++length;
                ++p;
            }
            bool one = length == 1;
            bool two = length == 2 && word[1] == L'M';
            if ((one || two) && (word[0] == L'A' || word[0] == L'P')) {
                tokens.push_back({word[0] == L'A' ? TokenKind::Am : TokenKind::Pm, 0});
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

struct ParsedDate {
    bool present = false;
    std::int64_t year = 0, month = 0, day = 0;
};

struct ParsedTime {
    bool present = false;
    std::int64_t hour = 0, minute = 0, second = 0;
};

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    bool Parse() {
        if (!ParsePart()) {
            return false;
        }
        if (AtEnd()) {
            return true;
        }
        return ParsePart() && AtEnd();
    }

    const ParsedDate& Date() const { return m_date; }
    const ParsedTime& Time() const { return m_time; }

private:
    bool AtEnd() const { return m_pos == m_tokens.size(); }
    bool Is(size_t offset, TokenKind kind) const {
        return m_pos + offset < m_tokens.size() && m_tokens[m_pos + offset].kind == kind;
    }
    std::int64_t ValueAt(size_t offset) const { return m_tokens[m_pos + offset].value; }

    bool ParsePart() {
        if (Is(0, TokenKind::Number) && Is(1, TokenKind::DateSeparator)) {
            return !m_date.present && ParseDate();
        }
        return !m_time.present && ParseTime();
    }

    bool ParseDate() {
        if (!(Is(2, TokenKind::Number) && Is(3, TokenKind::DateSeparator) &&
              Is(4, TokenKind::Number))) {
            return false;
        }
        m_date = ParsedDate{true, ValueAt(4), ValueAt(0), ValueAt(2)};
        m_pos += 5;
        return true;
    }

    bool ParseTime() {
        if (!Is(0, TokenKind::Number)) {
            return false;
        }
        ParsedTime time{true, ValueAt(0), 0, 0};
        m_pos += 1;
        if (Is(0, TokenKind::TimeSeparator) && Is(1, TokenKind::Number)) {
            time.minute = ValueAt(1);
            m_pos += 2;
            if (Is(0, TokenKind::TimeSeparator) && Is(1, TokenKind::Number)) {
                time.second = ValueAt(1);
                m_pos += 2;
            }
        } else if (!(Is(0, TokenKind::Am) || Is(0, TokenKind::Pm))) {
            return false;  // a lone number is no time
        }
        if (time.hour > 23 || time.minute > 59 || time.second > 59) {
            return false;
        }
        if (Is(0, TokenKind::Am)) {
            if (time.hour == 12) {
                time.hour = 0;
            }
            ++m_pos;
        } else if (Is(0, TokenKind::Pm)) {
            if (time.hour < 12) {
                time.hour += 12;
            }
            ++m_pos;
        }
        m_time = time;
        return true;
    }

    const std::vector<Token>& m_tokens;
    size_t m_pos = 0;
    ParsedDate m_date;
    ParsedTime m_time;
};

std::optional<std::int64_t> DayNumberOfDate(const ParsedDate& date, bool checkYearRange) {
    const std::int64_t year = FullYear(date.year);
    if (year > kOleDateLastYear && checkYearRange) {
        return std::nullopt;
    }
    if (date.month < 1 || date.month > 12 || year > 30000) {
        return std::nullopt;
    }
    auto y = static_cast<int>(year);
    auto m = static_cast<unsigned>(date.month);
    if (date.day < 1 || date.day > static_cast<std::int64_t>(civil::DaysInMonth(y, m))) {
        return std::nullopt;
    }
    return civil::DayNumberOf(y, m, static_cast<int>(date.day));
}

}  // namespace

HRESULT VarDateFromStr(LPCWSTR text, LCID /*lcid*/, ULONG flags, DATE* result) {
    if (text == nullptr || result == nullptr) {
        return E_INVALIDARG;
    }
    std::optional<std::vector<Token>> tokens = Tokenize(text);
    if (!tokens || tokens->empty()) {
        return DISP_E_TYPEMISMATCH;
    }
    Parser parser(*tokens);
    if (!parser.Parse()) {
        return DISP_E_TYPEMISMATCH;
    }

    bool timeOnly = (flags & VAR_TIMEVALUEONLY) != 0;
    std::int64_t dayNumber = 0;
    if (parser.Date().present) {
        // The time-only answer still needs a real day of a real month, but not the year range.
        std::optional<std::int64_t> day = DayNumberOfDate(parser.Date(), !timeOnly);
        if (!day) {
            return DISP_E_TYPEMISMATCH;
        }
        dayNumber = *day;
    }
    double hours = 0.0, minutes = 0.0, seconds = 0.0;
    if (parser.Time().present) {
        const ParsedTime& t = parser.Time();
        hours = static_cast<double>(t.hour) / 24.0;
        minutes = static_cast<double>(t.minute) / 1440.0;
        seconds = static_cast<double>(t.second) / 86400.0;
    }

    // The fields are added to (subtracted from, for negative days) the day one by one, in this
    // order, as the platform sums them; the last bit depends on it.
    if (timeOnly) {
        *result = hours + minutes + seconds;
    } else if ((flags & VAR_DATEVALUEONLY) != 0) {
        *result = static_cast<double>(dayNumber);
    } else if (dayNumber >= 0) {
        *result = static_cast<double>(dayNumber) + hours + minutes + seconds;
    } else {
        *result = static_cast<double>(dayNumber) - hours - minutes - seconds;
    }
    return S_OK;
}

}  // namespace workcal
