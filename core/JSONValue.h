#pragma once
// The engine's JSON codec: an ordered object, a value that keeps integers and doubles apart, a
// byte-offset-reporting parser and one fixed indented writer. Pure: no files, no global state.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwell::core {

class JSONValue;

// An object that keeps its keys in insertion order. Setting an existing key keeps its position;
// removing a key and setting it again moves it to the end. Keys compare byte for byte.
class JSONObject
{
public:
    using Member = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;

    JSONObject() = default;
    // Pairs in order; a repeated key keeps its first position and takes the later value.
    JSONObject(std::initializer_list<Member> members);
    explicit JSONObject(std::vector<Member> members);

    // The stored value, or nullptr.
    [[nodiscard]] const JSONValue* get(std::string_view key) const;
    [[nodiscard]] JSONValue* get(std::string_view key);
    // Replaces the value in place, or appends the key at the end.
    void set(std::string_view key, JSONValue value);
    // Removes the key when present; the other keys keep their order.
    void remove(std::string_view key);

    [[nodiscard]] bool contains(std::string_view key) const { return get(key) != nullptr; }
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] std::vector<std::string> keys() const;

    // The value under key when it is an object, else nullptr.
    [[nodiscard]] const JSONObject* object(std::string_view key) const;
    // The value under key as a double when it is a number (int converted), else fallback.
    [[nodiscard]] double number(std::string_view key, double fallback) const;

    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] iterator begin();
    [[nodiscard]] iterator end();

    // Same keys with equal values; key order is not compared.
    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    std::vector<Member> m_members;
};

class JSONValue
{
public:
    enum class Kind
    {
        boolean,
        integer,
        real,
        string,
        array,
        object,
        null
    };
    using Array = std::vector<JSONValue>;

    JSONValue() : m_value(std::monostate{}) {}
    JSONValue(std::nullptr_t) : m_value(std::monostate{}) {}
    JSONValue(bool b) : m_value(b) {}
    JSONValue(int i) : m_value(static_cast<std::int64_t>(i)) {}
    JSONValue(std::int64_t i) : m_value(i) {}
    JSONValue(double d) : m_value(d) {}
    JSONValue(std::string s) : m_value(std::move(s)) {}
    JSONValue(std::string_view s) : m_value(std::string(s)) {}
    JSONValue(const char* s) : m_value(std::string(s)) {}
    JSONValue(Array a) : m_value(std::move(a)) {}
    JSONValue(JSONObject o) : m_value(std::move(o)) {}

    // A double value, never an integer.
    static JSONValue number(double d) { return JSONValue(d); }

    [[nodiscard]] Kind kind() const;
    [[nodiscard]] bool isNull() const { return kind() == Kind::null; }
    [[nodiscard]] bool isBool() const { return kind() == Kind::boolean; }
    [[nodiscard]] bool isInt() const { return kind() == Kind::integer; }
    [[nodiscard]] bool isDouble() const { return kind() == Kind::real; }
    [[nodiscard]] bool isString() const { return kind() == Kind::string; }
    [[nodiscard]] bool isArray() const { return kind() == Kind::array; }
    [[nodiscard]] bool isObject() const { return kind() == Kind::object; }
    // Integers and doubles; a boolean is never a number.
    [[nodiscard]] bool isNumber() const { return isInt() || isDouble(); }

    // The payload when the value is of that case, else absent / nullptr.
    [[nodiscard]] std::optional<bool> boolValue() const;
    [[nodiscard]] std::optional<std::int64_t> intValue() const;
    [[nodiscard]] const std::string* stringValue() const;
    [[nodiscard]] const Array* arrayValue() const;
    [[nodiscard]] Array* arrayValue();
    [[nodiscard]] const JSONObject* objectValue() const;
    [[nodiscard]] JSONObject* objectValue();
    // An int converted to double, a double unchanged, absent otherwise.
    [[nodiscard]] std::optional<double> doubleValue() const;

    // Truth in conditions: false, 0, ±0.0, "", [], {} and null are false; NaN is true.
    [[nodiscard]] bool isTruthy() const;

    // Booleans equal only booleans; an int and a double compare as doubles; objects ignore key
    // order; strings compare byte for byte.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    std::variant<bool, std::int64_t, double, std::string, Array, JSONObject, std::monostate> m_value;
};

// Defined here because the member type needs JSONValue complete (clang checks this eagerly).
inline std::size_t JSONObject::size() const
{
    return m_members.size();
}
inline bool JSONObject::empty() const
{
    return m_members.empty();
}
inline JSONObject::const_iterator JSONObject::begin() const
{
    return m_members.begin();
}
inline JSONObject::const_iterator JSONObject::end() const
{
    return m_members.end();
}
inline JSONObject::iterator JSONObject::begin()
{
    return m_members.begin();
}
inline JSONObject::iterator JSONObject::end()
{
    return m_members.end();
}

// Equal under == and written the same way: every number at every place has the same form (an
// integer is not the same as an equal double). Key order is still ignored. For callers that must
// not keep a file whose readers care about the form, such as Codex, which refuses a timeout of 10.0.
[[nodiscard]] bool sameForm(const JSONValue& a, const JSONValue& b);

// A parse failure: "<reason>: char <byte offset>".
class JSONParseError : public std::runtime_error
{
public:
    JSONParseError(std::string_view reason, std::size_t position);
    [[nodiscard]] const std::string& description() const { return m_description; }
    [[nodiscard]] std::string_view reason() const { return m_reason; }
    [[nodiscard]] std::size_t position() const { return m_position; }

private:
    std::string m_description;
    std::string m_reason;
    std::size_t m_position;
};

// A value the writer refuses: a double that is not finite (JSON has no spelling for NaN or an
// infinity, and a file holding "nan" could not be read back).
class JSONWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Whether characters from U+007F upward are written as \u escapes.
enum class NonASCII
{
    escape,
    keep
};

namespace JSON {

// Parses UTF-8 bytes; throws JSONParseError.
[[nodiscard]] JSONValue parse(std::string_view bytes);
// The value at level 0, without a trailing newline. Throws JSONWriteError for a double that is
// not finite anywhere in the value.
[[nodiscard]] std::string format(const JSONValue& value, NonASCII nonASCII = NonASCII::escape);
// Appends the value as if written at nesting level `level` (two spaces per level). Throws
// JSONWriteError as format() does; `out` may then hold part of the text.
void write(const JSONValue& value, int level, NonASCII nonASCII, std::string& out);
// The text of a double as the writer writes it ("1.0", "0.5", "1e+16"); "nan", "inf" or "-inf"
// for a value the writer refuses.
[[nodiscard]] std::string formatDouble(double value);

} // namespace JSON

} // namespace tarnwell::core
