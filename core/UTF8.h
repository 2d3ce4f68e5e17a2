#pragma once
// UTF-8, decoded in one place: the codec's strings, child-process output and text cut to a length
// all go through these. Well-formed UTF-8 only: overlong forms, encoded surrogates and values
// above U+10FFFF are malformed. A malformed sequence counts as one U+FFFD over its maximal
// ill-formed prefix (at least one byte), as the Unicode standard recommends.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwell::core::UTF8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes the scalar at bytes[at] (at < bytes.size()) and moves `at` past it. A malformed
// sequence gives U+FFFD and `valid` false.
[[nodiscard]] char32_t decode(std::string_view bytes, std::size_t& at, bool& valid);

// Whether the bytes are well-formed UTF-8.
[[nodiscard]] bool isValid(std::string_view bytes);

// The bytes with each malformed sequence replaced by U+FFFD.
[[nodiscard]] std::string repaired(std::string_view bytes);

// Appends the UTF-8 encoding of a scalar (1 to 4 bytes).
void append(char32_t scalar, std::string& out);

// The longest start of the text holding at most `count` scalars; never cuts a sequence apart.
[[nodiscard]] std::string_view prefix(std::string_view text, std::size_t count);

} // namespace tarnwell::core::UTF8
