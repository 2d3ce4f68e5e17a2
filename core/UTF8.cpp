/*
 * Reads and writes UTF-8 over plain byte strings, keeping no state between calls. One decoder
 * decides where a sequence ends and whether it is well formed; validation stops at its first
 * failure, repair copies good sequences and encodes the replacement for bad ones, and cutting to a
 * length counts its steps. Every decoding step moves the position forward by at least one byte,
 * and the loops here rely on that to end.
 */
#include "core/UTF8.h"

namespace tarnwell::core::UTF8 {

// The lead byte fixes the length and the top bits, then each later byte adds six more: E2 82 AC
// starts at 2, becomes 0x82 and ends as U+20AC.
char32_t decode(std::string_view bytes, std::size_t& at, bool& valid)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(at);
    valid = true;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int length = 0;
    char32_t scalar = 0;
    // The allowed range of the second byte; later bytes are always 80...BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        scalar = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        scalar = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0; // below would be overlong
        } else if (lead == 0xED) {
            high = 0x9F; // D800-DFFF would be surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        scalar = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90; // below would be overlong
        } else if (lead == 0xF4) {
            high = 0x8F; // above would pass U+10FFFF
        }
    } else {
        // 80...C1 and F5...FF cannot start a sequence, so just this one byte is consumed.
        valid = false;
        ++at;
        return replacement;
    }
    std::size_t k = at + 1;
    for (int n = 1; n < length; ++n, ++k) {
        const unsigned char lowest = n == 1 ? low : static_cast<unsigned char>(0x80);
        const unsigned char highest = n == 1 ? high : static_cast<unsigned char>(0xBF);
        // The size test must come first, since a sequence cut off by the end of the text has no
        // byte to read there.
        if (k >= bytes.size() || byteAt(k) < lowest || byteAt(k) > highest) {
            valid = false;
            // The byte that broke the sequence is not consumed, because it may start the next one:
            // E2 82 41 gives one U+FFFD for two bytes, then "A".
            at = k;
            return replacement;
        }
        scalar = (scalar << 6) | (byteAt(k) & 0x3F);
    }
    at = k;
    return scalar;
}

bool isValid(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A shortcut for ASCII, with the same result as decoding the byte.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        bool valid = true;
        (void)decode(bytes, at, valid);
        if (!valid) {
            return false;
        }
    }
    return true;
}

std::string repaired(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t start = at;
        bool valid = true;
        const char32_t scalar = decode(bytes, at, valid);
        if (valid) {
            out.append(bytes.substr(start, at - start));
        } else {
            // The scalar is U+FFFD here and takes three bytes, so a lone FF makes the text longer
            // than the space reserved.
            append(scalar, out);
        }
    }
    return out;
}

// The value is not checked, so callers must pass a real scalar; U+FFFD, for example, becomes EF BF
// BD.
void append(char32_t scalar, std::string& out)
{
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

std::string_view prefix(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    // A malformed sequence counts as one scalar, and a count beyond the text gives all of it. The
    // result views the caller's bytes and must not outlive them.
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        bool valid = true;
        (void)decode(text, at, valid);
    }
    return text.substr(0, at);
}

} // namespace tarnwell::core::UTF8
