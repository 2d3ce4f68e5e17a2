// Feeds arbitrary bytes to the JSON parser. Besides crashes and sanitizer reports it checks the
// codec's promises: a failure names a known reason and an offset inside the input, and every
// value that parses is written in both modes into text that reads back as an equal value and
// writes again to the same bytes.

#include "core/JSONValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tarnwell::core;

namespace {

[[noreturn]] void violated(const char* what, std::string_view detail)
{
    std::fprintf(stderr, "invariant violated: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

void check(bool condition, const char* what, std::string_view detail)
{
    if (!condition) {
        violated(what, detail);
    }
}

constexpr std::array<std::string_view, 12> kReasons = {
    "Expecting value",         "Expecting property name enclosed in double quotes",
    "Expecting ':' delimiter", "Expecting ',' delimiter",
    "Unterminated string",     "Invalid control character",
    "Invalid \\escape",        "Invalid \\uXXXX escape",
    "Invalid UTF-8",           "Number out of range",
    "Nesting too deep",        "Extra data",
};

bool isKnownReason(std::string_view reason)
{
    for (const auto known : kReasons) {
        if (reason == known) {
            return true;
        }
    }
    return false;
}

void checkRoundTrip(const JSONValue& value, NonASCII mode)
{
    const std::string text = JSON::format(value, mode);
    if (mode == NonASCII::escape) {
        for (const char c : text) {
            check(static_cast<unsigned char>(c) < 0x7F, "escaped output is plain ASCII", text);
        }
    }
    JSONValue back;
    try {
        back = JSON::parse(text);
    } catch (const JSONParseError& error) {
        violated("written text parses", error.description() + "\n" + text);
    }
    check(back == value, "written text reads back equal", text);
    check(JSON::format(back, mode) == text, "writing is stable", text);

    // Written at a deeper level, the same text with the extra indentation on every inner line.
    std::string indented;
    JSON::write(value, 1, mode, indented);
    std::string expected;
    for (const char c : text) {
        expected.push_back(c);
        if (c == '\n') {
            expected += "  ";
        }
    }
    check(indented == expected, "level shifts indentation only", indented);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    JSONValue value;
    try {
        value = JSON::parse(input);
    } catch (const JSONParseError& error) {
        check(isKnownReason(error.reason()), "known reason", error.description());
        check(error.position() <= size, "offset inside the input", error.description());
        check(error.description() ==
                  std::string(error.reason()) + ": char " + std::to_string(error.position()),
              "message form", error.description());
        return 0;
    }
    checkRoundTrip(value, NonASCII::escape);
    checkRoundTrip(value, NonASCII::keep);
    return 0;
}
