/*
 * Decides whether a downloaded file is the archive that a feed announces. The check maps the file
 * once and tests length, digest and signature in that order over the same view, returning the
 * message of the first test that fails. The view points into a mapping owned by a local object, so
 * it must not outlive the call.
 */
#include "store/update/UpdateArchive.h"

#include "core/FileDescriptor.h"
#include "store/update/UpdateFeed.h"
#include "store/update/UpdateKey.h"
#include "store/update/UpdateMessages.h"

#include <array>
#include <fcntl.h>
#include <openssl/evp.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>

namespace tarnwell::store {

namespace {

// A whole regular file mapped read-only; empty when it could not be mapped.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        // O_NONBLOCK: a FIFO in the file's place is refused below, not waited on.
        const core::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat status
        {
        };
        // fstat asks the opened descriptor, not the path, so the file tested is the file mapped
        // even if the name is replaced meanwhile.
        if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return;
        }
        m_size = static_cast<std::size_t>(status.st_size);
        // mmap refuses a length of 0, so an empty file counts as mapped without an address, and
        // the length test in check judges it.
        if (m_size == 0) {
            m_mapped = true;
            return;
        }
        void* address = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (address == MAP_FAILED) {
            m_size = 0;
            return;
        }
        m_address = address;
        m_mapped = true;
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile()
    {
        if (m_address != nullptr) {
            ::munmap(m_address, m_size);
        }
    }

    [[nodiscard]] bool mapped() const { return m_mapped; }
    [[nodiscard]] std::string_view bytes() const
    {
        return m_address == nullptr ? std::string_view()
                                    : std::string_view(static_cast<const char*>(m_address), m_size);
    }

private:
    void* m_address = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace

std::string UpdateArchive::sha256(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // On failure the empty text cannot equal the 64 digits of a parsed feed, so check reports a
    // checksum mismatch.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: 0xa7 gives 'a' (10), then '7'.
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

std::optional<std::string> UpdateArchive::check(const std::string& path, const UpdateFeed& feed,
                                                const UpdateKey& key)
{
    const MappedFile file(path);
    if (!file.mapped()) {
        return std::string(UpdateMessages::incomplete);
    }
    const std::string_view bytes = file.bytes();
    if (static_cast<std::int64_t>(bytes.size()) != feed.length) {
        return std::string(static_cast<std::int64_t>(bytes.size()) > feed.length
                               ? UpdateMessages::longerThanAnnounced
                               : UpdateMessages::incomplete);
    }
    // An exact text comparison, which relies on parse having lower-cased the feed's digits.
    if (sha256(bytes) != feed.sha256) {
        return std::string(UpdateMessages::checksumMismatch);
    }
    if (!key.verifies(bytes, feed.signature)) {
        return std::string(UpdateMessages::badSignature);
    }
    return std::nullopt;
}

} // namespace tarnwell::store
