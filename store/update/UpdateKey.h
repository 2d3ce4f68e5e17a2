#pragma once
// The public half of the key that signs Tarnwell's releases: an Ed25519 key, written in Info.json
// as the base64 of its 32 raw bytes. It checks the signature of the update feed and of each
// downloaded archive (OpenSSL libcrypto). The key travels only in Info.json: nothing is built in.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::store {

class UpdateKey
{
public:
    // The key from its base64 text (surrounding and embedded whitespace ignored); absent unless it
    // decodes to exactly 32 bytes that OpenSSL accepts as an Ed25519 public key.
    [[nodiscard]] static std::optional<UpdateKey> fromBase64(std::string_view text);

    // Whether `signatureBase64` (base64 of 64 bytes, whitespace ignored) is this key's Ed25519
    // signature of exactly `message`.
    [[nodiscard]] bool verifies(std::string_view message, std::string_view signatureBase64) const;

    // The bytes of a base64 text, whitespace ignored; absent when it is not base64.
    [[nodiscard]] static std::optional<std::string> decodeBase64(std::string_view text);

private:
    explicit UpdateKey(const std::array<unsigned char, 32>& raw) : m_raw(raw) {}

    std::array<unsigned char, 32> m_raw;
};

} // namespace tarnwell::store
