/*
 * Turns the feed's JSON text into an UpdateFeed and puts dotted versions in order. Parsing is all
 * or nothing: the fields are fetched and tested first, and the result is filled only once they
 * have passed. The same splitter decides whether a feed's version is acceptable and supplies the
 * numbers for comparing two versions, so a version that parses can also be compared.
 */
#include "store/update/UpdateFeed.h"

#include "core/JSONValue.h"
#include "store/update/UpdateKey.h"

#include <algorithm>
#include <charconv>

namespace tarnwell::store {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

std::optional<std::vector<std::uint64_t>> UpdateFeed::versionNumbers(std::string_view version)
{
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        // For "1.2." the last start equals the size, which substr allows; the part is then empty
        // and refused below.
        const std::string_view part =
            version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // all_of is true for an empty range, hence the separate test.
        if (part.empty() ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A part above 18446744073709551615 does not fit 64 bits and is refused, not wrapped.
        if (error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
        numbers.push_back(value);
        if (dot == std::string_view::npos) {
            return numbers;
        }
        start = dot + 1;
    }
}

std::optional<std::strong_ordering> UpdateFeed::compareVersions(std::string_view a, std::string_view b)
{
    const auto left = versionNumbers(a);
    const auto right = versionNumbers(b);
    if (!left || !right) {
        return std::nullopt;
    }
    const std::size_t count = std::max(left->size(), right->size());
    for (std::size_t i = 0; i < count; ++i) {
        // "1.2" against "1.2.1" compares 0 with 1 in the third place and is less; "1.10" is
        // greater than "1.9" because 10 and 9 compare as numbers.
        const std::uint64_t x = i < left->size() ? (*left)[i] : 0;
        const std::uint64_t y = i < right->size() ? (*right)[i] : 0;
        if (x != y) {
            return x <=> y;
        }
    }
    return std::strong_ordering::equal;
}

std::optional<UpdateFeed> UpdateFeed::parse(std::string_view json)
{
    core::JSONValue value;
    try {
        value = core::JSON::parse(json);
    } catch (const core::JSONParseError&) {
        return std::nullopt;
    }
    const core::JSONObject* object = value.objectValue();
    if (object == nullptr) {
        return std::nullopt;
    }
    // Null stands for a missing key as well as for a value that is not text, so one test below
    // covers both.
    const auto text = [object](std::string_view key) -> const std::string* {
        const core::JSONValue* entry = object->get(key);
        return entry == nullptr ? nullptr : entry->stringValue();
    };
    const std::string* version = text("version");
    const std::string* url = text("url");
    const std::string* sha256 = text("sha256");
    const std::string* signature = text("signature");
    const core::JSONValue* length = object->get("length");
    if (version == nullptr || url == nullptr || sha256 == nullptr || signature == nullptr ||
        length == nullptr) {
        return std::nullopt;
    }
    const auto lengthValue = length->intValue();
    // The order matters: lengthValue is known to be present before it is dereferenced.
    if (!versionNumbers(*version) || url->empty() || !lengthValue || *lengthValue < 1 ||
        sha256->size() != 64 || !std::all_of(sha256->begin(), sha256->end(), isHexDigit)) {
        return std::nullopt;
    }
    // Decoded only to test its form; the feed keeps the base64 text, which UpdateArchive::check
    // hands to the key.
    const auto signatureBytes = UpdateKey::decodeBase64(*signature);
    if (!signatureBytes || signatureBytes->size() != 64) {
        return std::nullopt;
    }
    UpdateFeed feed;
    feed.version = *version;
    feed.url = *url;
    feed.length = *lengthValue;
    feed.sha256 = lowerCase(*sha256);
    feed.signature = *signature;
    return feed;
}

} // namespace tarnwell::store
