/*
 * Turns base64 text into an Ed25519 public key and checks signatures with it through OpenSSL. Key
 * and signature text pass through the same decoder, then a length check (32 and 64 bytes) before
 * OpenSSL sees them. A key object stores just the raw bytes, so each check builds its own OpenSSL
 * handles, which the smart pointers free on every return path.
 */
#include "store/update/UpdateKey.h"

#include <QByteArray>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>

namespace tarnwell::store {

namespace {

struct PKeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MDContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using MDContext = std::unique_ptr<EVP_MD_CTX, MDContextFree>;

PKey publicKey(const std::array<unsigned char, 32>& raw)
{
    return PKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<std::string> UpdateKey::decodeBase64(std::string_view text)
{
    QByteArray compact;
    compact.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        if (!isSpace(c)) {
            compact.append(c);
        }
    }
    // A stray character fails the whole decode instead of being skipped, which is why whitespace
    // is stripped first: "QUJ D" is compacted to "QUJD" and gives the three bytes "ABC".
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return decoded.decoded.toStdString();
}

std::optional<UpdateKey> UpdateKey::fromBase64(std::string_view text)
{
    const auto bytes = decodeBase64(text);
    if (!bytes || bytes->size() != 32) {
        return std::nullopt;
    }
    std::array<unsigned char, 32> raw{};
    std::copy(bytes->begin(), bytes->end(), raw.begin());
    // This handle is a trial, dropped at once; the bytes alone are kept.
    if (!publicKey(raw)) {
        return std::nullopt;
    }
    return UpdateKey(raw);
}

bool UpdateKey::verifies(std::string_view message, std::string_view signatureBase64) const
{
    const auto signature = decodeBase64(signatureBase64);
    if (!signature || signature->size() != 64) {
        return false;
    }
    const PKey key = publicKey(m_raw);
    const MDContext context(EVP_MD_CTX_new());
    if (!key || !context) {
        return false;
    }
    // Ed25519 signs the message itself (no separate digest), so the digest argument is null and
    // the whole message goes through one EVP_DigestVerify call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Errors can come back as 0 or as a negative number, so a plain truth test would accept some
    // of them; comparing with 1 does not.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

} // namespace tarnwell::store
