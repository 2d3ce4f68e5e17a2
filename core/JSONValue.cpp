/*
 * Turns JSON text into a tree of values and writes such a tree back as indented text. Parsing is
 * recursive descent over one cursor, and the first error leaves as a JSONParseError with a byte
 * position. Objects keep their members in a vector in order of first insertion with unique keys,
 * so writing preserves the order while comparison ignores it. Writing recurses over the tree and
 * appends to one string, with strings and doubles laid out by their own helpers. Integers and
 * doubles stay distinct kinds throughout: operator== bridges them, sameForm does not.
 */
#include "core/JSONValue.h"

#include "core/UTF8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace tarnwell::core {

namespace {

// Objects up to this size are searched linearly; larger ones get a hash index while being built
// or compared, so that hostile input cannot make parsing quadratic.
constexpr std::size_t kLinearLimit = 16;

// The deepest nesting level the parser accepts; a value one level deeper fails.
constexpr int kMaxDepth = 511;

constexpr std::string_view kHexDigits = "0123456789abcdef";

void appendUnicodeEscape(std::uint32_t unit, std::string& out)
{
    out += "\\u";
    out.push_back(kHexDigits[(unit >> 12) & 0xF]);
    out.push_back(kHexDigits[(unit >> 8) & 0xF]);
    out.push_back(kHexDigits[(unit >> 4) & 0xF]);
    out.push_back(kHexDigits[unit & 0xF]);
}

// A quoted string. Text that is not valid UTF-8 (it can come from paths or the environment, never
// from the parser) is written with U+FFFD in place of each malformed sequence, so the output is
// always valid JSON.
void writeString(std::string_view text, NonASCII nonASCII, std::string& out)
{
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // DEL (0x7F) is left out of the plain run, so it takes the slower path and is escaped when
        // NonASCII::escape is asked for.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            // Copy a run of plain ASCII in one go.
            std::size_t end = i + 1;
            while (end < text.size()) {
                const auto d = static_cast<unsigned char>(text[end]);
                if (d < 0x20 || d >= 0x7F || d == '"' || d == '\\') {
                    break;
                }
                ++end;
            }
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        bool valid = true;
        // decode moves i past what it read; nothing else on this path advances the index. The
        // valid flag is not looked at, as a malformed sequence already arrives as the replacement
        // character.
        const std::uint32_t cp = UTF8::decode(text, i, valid);
        // Each continue in this switch goes on with the outer loop, so only characters without a
        // short escape reach the code after it.
        switch (cp) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case 0x08:
            out += "\\b";
            continue;
        case 0x09:
            out += "\\t";
            continue;
        case 0x0A:
            out += "\\n";
            continue;
        case 0x0C:
            out += "\\f";
            continue;
        case 0x0D:
            out += "\\r";
            continue;
        default:
            break;
        }
        if (cp < 0x20) {
            appendUnicodeEscape(cp, out);
        } else if (cp >= 0x7F && nonASCII == NonASCII::escape) {
            if (cp > 0xFFFF) {
                const std::uint32_t v = cp - 0x10000;
                appendUnicodeEscape(0xD800 + (v >> 10), out);
                appendUnicodeEscape(0xDC00 + (v & 0x3FF), out);
            } else {
                appendUnicodeEscape(cp, out);
            }
        } else {
            UTF8::append(cp, out);
        }
    }
    out.push_back('"');
}

// Two spaces per level. The test also keeps a negative level from turning into a huge unsigned
// count.
void appendIndent(int level, std::string& out)
{
    if (level > 0) {
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    }
}

// Lays out the shortest round-trip digits of a finite, non-zero double in the platform's
// standard style: plain notation for decimal exponents from -4 to 15, otherwise "d.ddde±XX"
// with at least two exponent digits (1e+16, 1e-05, 1.5e-07).
std::string shortestText(double value)
{
    // Scientific form without a precision gives the fewest digits that read back as the same
    // double. The code below only rearranges these digits and never rounds.
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    std::string out;
    std::size_t i = 0;
    if (sci[i] == '-') {
        out.push_back('-');
        ++i;
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    // Splits the text into bare digits and an exponent: 1.5e-07 becomes "15" and -7, with the
    // point understood after the first digit.
    for (std::size_t k = i; k < ePos; ++k) {
        if (sci[k] != '.') {
            digits.push_back(sci[k]);
        }
    }
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    // from_chars accepts a minus sign but no plus sign, so the plus is removed first.
    if (!expText.empty() && expText.front() == '+') {
        expText.remove_prefix(1);
    }
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    if (exponent < -4 || exponent >= 16) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // Pads the exponent to two digits, so 7 is written as 07 while 16 and 300 stay as they
        // are.
        if (magnitude < 10) {
            out.push_back('0');
        }
        std::array<char, 8> expDigits{};
        const auto expResult =
            std::to_chars(expDigits.data(), expDigits.data() + expDigits.size(), magnitude);
        out.append(expDigits.data(), expResult.ptr);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        // For 0.00015 the digits are "15" and the exponent is -4, so three zeros go between the
        // point and the digits.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // The number of digits before the point: 123.45 has digits "12345" and exponent 2, so three go
    // before the point and "45" after it.
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        // Digits "12" with exponent 3 need four places before the point, so two zeros are added
        // and the result is 1200.0.
        out.append(intDigits - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, intDigits);
        out.push_back('.');
        out.append(digits, intDigits);
    }
    return out;
}

// The parser state: the input bytes and one cursor. Values are built bottom-up by recursion, at
// most kMaxDepth + 1 levels deep.
class Parser
{
public:
    // Only a view is stored, so the input bytes must outlive the parser.
    explicit Parser(std::string_view input) : m_in(input) {}

    JSONValue parseDocument()
    {
        skipWhitespace();
        JSONValue value = parseValue(0);
        skipWhitespace();
        // Only whitespace may follow the value. "01" fails here at position 1, because the number
        // ends after its leading zero.
        if (m_pos != m_in.size()) {
            fail("Extra data", m_pos);
        }
        return value;
    }

private:
    // Being noreturn, it can end a branch of a function that must return a value. Positions are
    // byte offsets into the input, not character counts.
    [[noreturn]] static void fail(std::string_view reason, std::size_t position)
    {
        throw JSONParseError(reason, position);
    }

    [[nodiscard]] bool atEnd() const { return m_pos >= m_in.size(); }
    // Has no bounds check of its own, so a caller must first know that a byte is left.
    [[nodiscard]] char peek() const { return m_in[m_pos]; }
    // Checks the bounds itself, so number scanning may ask at the end of the input.
    [[nodiscard]] bool isDigitAt(std::size_t pos) const
    {
        return pos < m_in.size() && m_in[pos] >= '0' && m_in[pos] <= '9';
    }

    void skipWhitespace()
    {
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            ++m_pos;
        }
    }

    // Expects the cursor on the first byte of the value, as whitespace is skipped by the callers.
    // `depth` counts the arrays and objects around the value.
    JSONValue parseValue(int depth)
    {
        // Limits the recursion and with it the stack. The outermost value has depth 0, so 512
        // nested arrays parse if the innermost is empty, while anything inside that one would have
        // depth 512 and fails.
        if (depth > kMaxDepth) {
            fail("Nesting too deep", m_pos);
        }
        if (atEnd()) {
            fail("Expecting value", m_pos);
        }
        switch (peek()) {
        case '[':
            return parseArray(depth);
        case '{':
            return parseObject(depth);
        case '"':
            return JSONValue(parseString());
        case 't':
            expectLiteral("true");
            return JSONValue(true);
        case 'f':
            expectLiteral("false");
            return JSONValue(false);
        case 'n':
            expectLiteral("null");
            return JSONValue(nullptr);
        default:
            // Any other byte goes to the number reader, which reports "Expecting value" when no
            // number starts there.
            return parseNumber();
        }
    }

    void expectLiteral(std::string_view literal)
    {
        // substr is cut short at the end of the input, so a truncated "tru" simply does not match.
        // Text directly after a literal, as in "truex", is caught by the delimiter or end check of
        // the caller.
        if (m_in.substr(m_pos, literal.size()) != literal) {
            fail("Expecting value", m_pos);
        }
        m_pos += literal.size();
    }

    JSONValue parseArray(int depth)
    {
        ++m_pos;
        skipWhitespace();
        JSONValue::Array items;
        // The empty array is recognised only here. After a comma a value is required, so "[1,]"
        // fails at the bracket, position 3.
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return JSONValue(std::move(items));
        }
        while (true) {
            skipWhitespace();
            items.push_back(parseValue(depth + 1));
            skipWhitespace();
            // Input that ends inside an array is reported as a missing delimiter too.
            if (atEnd() || (peek() != ',' && peek() != ']')) {
                fail("Expecting ',' delimiter", m_pos);
            }
            if (peek() == ']') {
                ++m_pos;
                return JSONValue(std::move(items));
            }
            ++m_pos;
        }
    }

    JSONValue parseObject(int depth)
    {
        ++m_pos;
        skipWhitespace();
        // Members are collected as they come, repeated keys included, and JSONObject's constructor
        // merges them in one go. Checking each key here would cost a search per member.
        std::vector<JSONObject::Member> members;
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return JSONValue(JSONObject());
        }
        while (true) {
            // The loop comes back here after a comma, so a trailing comma as in {"a":1,} is
            // refused at the closing brace.
            if (atEnd() || peek() != '"') {
                fail("Expecting property name enclosed in double quotes", m_pos);
            }
            std::string key = parseString();
            skipWhitespace();
            if (atEnd() || peek() != ':') {
                fail("Expecting ':' delimiter", m_pos);
            }
            ++m_pos;
            // Needed because parseValue does not skip leading whitespace itself.
            skipWhitespace();
            JSONValue value = parseValue(depth + 1);
            members.emplace_back(std::move(key), std::move(value));
            skipWhitespace();
            if (atEnd() || (peek() != ',' && peek() != '}')) {
                fail("Expecting ',' delimiter", m_pos);
            }
            if (peek() == '}') {
                ++m_pos;
                // Repeated keys keep their first position and take the later value.
                return JSONValue(JSONObject(std::move(members)));
            }
            ++m_pos;
            skipWhitespace();
        }
    }

    // Four hexadecimal digits at pos; fails at pos when they are missing or malformed.
    std::uint32_t readHex4(std::size_t pos) const
    {
        // The length is tested first because size() - 4 is unsigned and would wrap for shorter
        // input.
        if (m_in.size() < 4 || pos > m_in.size() - 4) {
            fail("Invalid \\uXXXX escape", pos);
        }
        std::uint32_t value = 0;
        for (std::size_t k = pos; k < pos + 4; ++k) {
            const char c = m_in[k];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                // Reports where the four digits start, not the digit that is wrong.
                fail("Invalid \\uXXXX escape", pos);
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // The cursor is just after "\u".
    void parseUnicodeEscape(std::string& out)
    {
        // The cursor moves only after all four digits have been read, so an error keeps the
        // position of the escape's digits.
        std::uint32_t cp = readHex4(m_pos);
        m_pos += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate pairs with an immediately following low-surrogate escape; anything
            // else is read again on its own and the high surrogate stands alone.
            if (m_in.size() - m_pos >= 6 && m_in[m_pos] == '\\' && m_in[m_pos + 1] == 'u') {
                // If the second escape has malformed digits, this call fails the whole parse
                // instead of leaving the first surrogate alone.
                const std::uint32_t low = readHex4(m_pos + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins ten bits from each half: D83D and DE00 give 0x10000 + 0x3D * 0x400 +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + (cp - 0xD800) * 0x400 + (low - 0xDC00);
                    m_pos += 6;
                } else {
                    cp = UTF8::replacement;
                }
            } else {
                cp = UTF8::replacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate without a high one before it is no character and has no valid UTF-8
            // form, so it is replaced.
            cp = UTF8::replacement;
        }
        UTF8::append(cp, out);
    }

    // Starts on the opening quote and leaves the cursor just after the closing one. Object keys
    // and string values both come through here.
    std::string parseString()
    {
        ++m_pos;
        std::string out;
        while (true) {
            if (atEnd()) {
                fail("Unterminated string", m_in.size());
            }
            // Collect a run of ordinary bytes at once.
            std::size_t end = m_pos;
            while (end < m_in.size()) {
                const auto b = static_cast<unsigned char>(m_in[end]);
                // Bytes from 0x80 up count as ordinary here, and their encoding is checked once,
                // when the string is complete.
                if (b == '"' || b == '\\' || b < 0x20) {
                    break;
                }
                ++end;
            }
            out.append(m_in.substr(m_pos, end - m_pos));
            m_pos = end;
            if (atEnd()) {
                fail("Unterminated string", m_in.size());
            }
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_pos;
                // Checks the decoded text as a whole, so an error is reported just after the
                // closing quote, not at the bad byte.
                if (!UTF8::isValid(out)) {
                    fail("Invalid UTF-8", m_pos);
                }
                return out;
            }
            // A raw line break or tab inside a string ends up here; JSON allows them only as
            // escapes.
            if (c < 0x20) {
                fail("Invalid control character", m_pos);
            }
            // A backslash.
            if (m_pos + 1 >= m_in.size()) {
                fail("Unterminated string", m_in.size());
            }
            const char letter = m_in[m_pos + 1];
            // Both bytes are passed before the switch. parseUnicodeEscape relies on this to find
            // the digits at the cursor, and an unknown escape is reported at the position after
            // its letter.
            m_pos += 2;
            switch (letter) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u':
                parseUnicodeEscape(out);
                break;
            default:
                fail("Invalid \\escape", m_pos);
            }
        }
    }

    // Finds the extent of the number by the JSON grammar first and converts afterwards, because
    // from_chars alone would also take forms such as "inf" or "01".
    JSONValue parseNumber()
    {
        const std::size_t start = m_pos;
        if (!atEnd() && peek() == '-') {
            ++m_pos;
        }
        if (!isDigitAt(m_pos)) {
            m_pos = start;
            // A lone minus sign is reported at the sign, not after it.
            fail("Expecting value", start);
        }
        // A leading zero is the whole integer part. Digits after it stay unread and make the
        // caller's delimiter or end check fail.
        if (peek() == '0') {
            ++m_pos;
        } else {
            while (isDigitAt(m_pos)) {
                ++m_pos;
            }
        }
        // A fraction or an exponent makes the value a double even when it is whole, so 1.0 and 1e2
        // do not become integers.
        bool integral = true;
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!isDigitAt(m_pos)) {
                fail("Expecting value", m_pos);
            }
            while (isDigitAt(m_pos)) {
                ++m_pos;
            }
            integral = false;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-')) {
                ++m_pos;
            }
            if (!isDigitAt(m_pos)) {
                fail("Expecting value", m_pos);
            }
            while (isDigitAt(m_pos)) {
                ++m_pos;
            }
            integral = false;
        }
        const char* first = m_in.data() + start;
        const char* last = m_in.data() + m_pos;
        if (integral) {
            std::int64_t integer = 0;
            const auto result = std::from_chars(first, last, integer);
            // 9223372036854775807 still fits and stays an integer. One more is out of range and
            // falls through to the double conversion, which may round it.
            if (result.ec == std::errc() && result.ptr == last) {
                return JSONValue(integer);
            }
            // Outside the 64-bit range: read as a double below.
        }
        double number = 0;
        const auto result = std::from_chars(first, last, number);
        // A number too large for a double, such as 1e400, is an error and does not become
        // infinity.
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number)) {
            fail("Number out of range", m_pos);
        }
        return JSONValue::number(number);
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
};

} // namespace

// MARK: JSONObject

JSONObject::JSONObject(std::initializer_list<Member> members) : JSONObject(std::vector<Member>(members)) {}

// Merges repeated keys: a=1, b=2, a=3 becomes a=3, b=2. Both paths below give the same result and
// differ only in how they look for an earlier key.
JSONObject::JSONObject(std::vector<Member> members)
{
    m_members.reserve(members.size());
    if (members.size() <= kLinearLimit) {
        for (auto& member : members) {
            // get searches the members stored so far, at most 16 here, so the repeated scan stays
            // cheap.
            if (JSONValue* existing = get(member.first)) {
                *existing = std::move(member.second);
            } else {
                m_members.push_back(std::move(member));
            }
        }
        return;
    }
    // The reserve above keeps every stored key at a fixed address, so views into them stay valid.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(members.size());
    for (auto& member : members) {
        const auto found = index.find(member.first);
        if (found != index.end()) {
            m_members[found->second].second = std::move(member.second);
            continue;
        }
        m_members.push_back(std::move(member));
        // The view has to come from the stored key, because member.first has just been moved from.
        index.emplace(m_members.back().first, m_members.size() - 1);
    }
}

// Scans from the front whatever the size, so looking up many keys in a large object costs a full
// scan each. A missing key gives null.
const JSONValue* JSONObject::get(std::string_view key) const
{
    for (const auto& member : m_members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

// The pointer leads into the member vector, so adding or removing a member can leave it dangling.
JSONValue* JSONObject::get(std::string_view key)
{
    for (auto& member : m_members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

// An existing key keeps its place and only the value changes. A new key goes to the end.
void JSONObject::set(std::string_view key, JSONValue value)
{
    if (JSONValue* existing = get(key)) {
        *existing = std::move(value);
        return;
    }
    m_members.emplace_back(std::string(key), std::move(value));
}

void JSONObject::remove(std::string_view key)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->first == key) {
            // Erasing shifts the later members forward and keeps their order. It also invalidates
            // the iterator, so the loop must stop here, and as keys are unique there is nothing
            // more to find.
            m_members.erase(it);
            return;
        }
    }
}

std::vector<std::string> JSONObject::keys() const
{
    std::vector<std::string> result;
    result.reserve(m_members.size());
    for (const auto& member : m_members) {
        result.push_back(member.first);
    }
    return result;
}

// Null stands both for a missing key and for a value that is not an object.
const JSONObject* JSONObject::object(std::string_view key) const
{
    const JSONValue* value = get(key);
    return value != nullptr ? value->objectValue() : nullptr;
}

// Integers are accepted too and converted. A value that is no number gives the fallback, just like
// a missing key.
double JSONObject::number(std::string_view key, double fallback) const
{
    const JSONValue* value = get(key);
    if (value == nullptr) {
        return fallback;
    }
    return value->doubleValue().value_or(fallback);
}

namespace {

// Whether two objects hold the same keys with values that `match` under `same`; key order is not
// compared. Small objects are searched linearly; larger ones through a hash index of b, so the
// comparison stays linear in the number of keys.
template <typename Same> bool sameMembers(const JSONObject& a, const JSONObject& b, Same&& same)
{
    // Without this test, an object whose keys are all contained in a larger one would pass as
    // equal.
    if (a.size() != b.size()) {
        return false;
    }
    // Keys are unique in both, so equal sizes and every key of a found matching in b suffice.
    if (a.size() <= kLinearLimit) {
        for (const auto& [key, value] : a) {
            const JSONValue* other = b.get(key);
            if (other == nullptr || !same(value, *other)) {
                return false;
            }
        }
        return true;
    }
    std::unordered_map<std::string_view, const JSONValue*> index;
    index.reserve(b.size());
    for (const auto& [key, value] : b) {
        // The index holds views and pointers into b, which stays unchanged for the whole
        // comparison.
        index.emplace(key, &value);
    }
    for (const auto& [key, value] : a) {
        const auto found = index.find(key);
        if (found == index.end() || !same(value, *found->second)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool operator==(const JSONObject& a, const JSONObject& b)
{
    return sameMembers(a, b, [](const JSONValue& x, const JSONValue& y) { return x == y; });
}

// MARK: JSONValue

JSONValue::Kind JSONValue::kind() const
{
    // The variant's alternatives are declared in the order of Kind.
    return static_cast<Kind>(m_value.index());
}

// Does not convert: an integer 1 gives no boolean. Callers that want a loose test have isTruthy.
std::optional<bool> JSONValue::boolValue() const
{
    if (const auto* b = std::get_if<bool>(&m_value)) {
        return *b;
    }
    return std::nullopt;
}

// Holds for stored integers only, so a double 2.0 gives nothing.
std::optional<std::int64_t> JSONValue::intValue() const
{
    if (const auto* i = std::get_if<std::int64_t>(&m_value)) {
        return *i;
    }
    return std::nullopt;
}

// Points into the value itself, or is null for another kind, so the text must not be used after
// the value changes or goes away.
const std::string* JSONValue::stringValue() const
{
    return std::get_if<std::string>(&m_value);
}

const JSONValue::Array* JSONValue::arrayValue() const
{
    return std::get_if<Array>(&m_value);
}

JSONValue::Array* JSONValue::arrayValue()
{
    return std::get_if<Array>(&m_value);
}

const JSONObject* JSONValue::objectValue() const
{
    return std::get_if<JSONObject>(&m_value);
}

JSONObject* JSONValue::objectValue()
{
    return std::get_if<JSONObject>(&m_value);
}

// Accepts both number kinds. An integer beyond 2^53 in size may be rounded to the nearest double.
std::optional<double> JSONValue::doubleValue() const
{
    if (const auto* i = std::get_if<std::int64_t>(&m_value)) {
        return static_cast<double>(*i);
    }
    if (const auto* d = std::get_if<double>(&m_value)) {
        return *d;
    }
    return std::nullopt;
}

// Zero, null, false and empty strings, arrays and objects are false. The contents do not matter,
// so the string "0" and the array [0] are true.
bool JSONValue::isTruthy() const
{
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(m_value);
    case Kind::integer:
        return std::get<std::int64_t>(m_value) != 0;
    case Kind::real:
        return std::get<double>(m_value) != 0.0; // NaN compares unequal, so it is true
    case Kind::string:
        return !std::get<std::string>(m_value).empty();
    case Kind::array:
        return !std::get<Array>(m_value).empty();
    case Kind::object:
        return !std::get<JSONObject>(m_value).empty();
    case Kind::null:
        return false;
    }
    return false;
}

bool operator==(const JSONValue& a, const JSONValue& b)
{
    const auto* ia = std::get_if<std::int64_t>(&a.m_value);
    const auto* ib = std::get_if<std::int64_t>(&b.m_value);
    if (ia != nullptr && ib != nullptr) {
        // Two integers are compared exactly. As doubles, 9007199254740992 and 9007199254740993
        // would round to the same value and appear equal.
        return *ia == *ib;
    }
    if (a.isNumber() && b.isNumber()) {
        // An integer and a double, or two doubles: compared as doubles by IEEE rules.
        return a.doubleValue() == b.doubleValue();
    }
    // Otherwise values of different cases never compare equal; same cases compare their payloads
    // (strings byte for byte, objects without regard to key order).
    return a.m_value == b.m_value;
}

// Stricter than operator==: 1 and 1.0 are equal there but not here, at any depth, because the
// kinds are compared at each step of the recursion.
bool sameForm(const JSONValue& a, const JSONValue& b)
{
    if (a.kind() != b.kind()) {
        return false;
    }
    const auto* arrayA = a.arrayValue();
    const auto* arrayB = b.arrayValue();
    if (arrayA != nullptr && arrayB != nullptr) {
        // Given both end iterators, std::equal also returns false for arrays of different length.
        return std::equal(arrayA->begin(), arrayA->end(), arrayB->begin(), arrayB->end(),
                          [](const JSONValue& x, const JSONValue& y) { return sameForm(x, y); });
    }
    const auto* objectA = a.objectValue();
    const auto* objectB = b.objectValue();
    if (objectA != nullptr && objectB != nullptr) {
        return sameMembers(*objectA, *objectB,
                           [](const JSONValue& x, const JSONValue& y) { return sameForm(x, y); });
    }
    // Only scalars of the same kind are left here, for which operator== is exact enough.
    return a == b;
}

// MARK: JSONParseError

namespace {

// Builds text such as "Expecting value: char 3". The 24 places hold any 64-bit position, which has
// at most 20 digits.
std::string describeParseError(std::string_view reason, std::size_t position)
{
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), position);
    std::string text(reason);
    text += ": char ";
    text.append(digits.data(), result.ptr);
    return text;
}

} // namespace

// The base is constructed before the members, so what() already returns the full text when
// m_description is initialised from it.
JSONParseError::JSONParseError(std::string_view reason, std::size_t position)
    : std::runtime_error(describeParseError(reason, position)), m_description(what()), m_reason(reason),
      m_position(position)
{
}

// MARK: JSON

namespace JSON {

// Throws JSONParseError on the first error, so a caller gets a whole tree or none.
JSONValue parse(std::string_view bytes)
{
    return Parser(bytes).parseDocument();
}

// Starts at level 0 and adds no newline at the end. If write throws, the partial text is
// discarded.
std::string format(const JSONValue& value, NonASCII nonASCII)
{
    std::string out;
    write(value, 0, nonASCII, out);
    return out;
}

// Appends to `out` and expects the caller to have indented the current line, so `level` matters
// only for the lines of nested items and the closing bracket. When it throws, `out` keeps what was
// written so far.
void write(const JSONValue& value, int level, NonASCII nonASCII, std::string& out)
{
    // The condition tests whether a boolean is present, not what it is, so false is written here
    // as well.
    if (const auto boolean = value.boolValue()) {
        out += *boolean ? "true" : "false";
    } else if (value.isNull()) {
        out += "null";
    } else if (const auto integer = value.intValue()) {
        std::array<char, 24> digits{};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), *integer);
        out.append(digits.data(), result.ptr);
    } else if (value.isDouble()) {
        const double number = value.doubleValue().value_or(0.0);
        // JSON has no spelling for infinity or NaN, so formatDouble's words for them must not
        // reach the output.
        if (!std::isfinite(number)) {
            throw JSONWriteError("Number is not finite");
        }
        out += formatDouble(number);
    } else if (const auto* text = value.stringValue()) {
        writeString(*text, nonASCII, out);
    } else if (const auto* items = value.arrayValue()) {
        if (items->empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < items->size(); ++i) {
            appendIndent(level + 1, out);
            write((*items)[i], level + 1, nonASCII, out);
            out += i + 1 < items->size() ? ",\n" : "\n";
        }
        // The closing bracket lines up with the line on which the array began, one level less than
        // its items.
        appendIndent(level, out);
        out.push_back(']');
    } else if (const auto* object = value.objectValue()) {
        if (object->empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        // Members are visited without an index, so a countdown tells when the last one has been
        // written and the comma must be left out.
        std::size_t remaining = object->size();
        for (const auto& [key, member] : *object) {
            appendIndent(level + 1, out);
            writeString(key, nonASCII, out);
            out += ": ";
            write(member, level + 1, nonASCII, out);
            out += --remaining > 0 ? ",\n" : "\n";
        }
        appendIndent(level, out);
        out.push_back('}');
    }
}

// Its text always shows that the number is a double, by a point or an exponent, unless the value
// is NaN or infinite. That is why a written 3.0 is parsed back as a double and not as an integer.
std::string formatDouble(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // 3 becomes "3.0" and negative zero "-0.0". Zero has to be caught here, because shortestText
    // expects a non-zero value.
    if (value == std::trunc(value) && std::fabs(value) < 1e16) {
        // Integral and below 1e16: exactly one digit after the point, like "%.1f".
        std::array<char, 32> buffer{};
        const auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
        return std::string(buffer.data(), result.ptr);
    }
    // What remains is a fraction or at least 1e16 in size: 0.1 stays "0.1" and 1e16 becomes
    // "1e+16".
    return shortestText(value);
}

} // namespace JSON

} // namespace tarnwell::core
