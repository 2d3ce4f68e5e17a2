/*
 * Writes a new version of a file beside the old one and swaps it in by renaming. Bytes pass from
 * create through any number of writes to one commit, and m_done records when no temporary file is
 * left to remove. A failed step ends the sequence, since it closes the descriptor that later steps
 * need.
 */
#include "core/AtomicFile.h"

#include "core/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnwell::core {

namespace {

std::string writeMessage(const std::filesystem::path& target)
{
    return "Could not write " + target.filename().string();
}

} // namespace

Result<AtomicFile> AtomicFile::create(std::filesystem::path target)
{
    // The target's own folder is used because rename cannot cross file systems. Mode 0600 keeps
    // others out until commit sets the final mode.
    auto file = FileUtil::createUniqueFile(target.parent_path(), "tmp", 0600);
    if (!file) {
        return failure(file.error().code, writeMessage(target));
    }
    return AtomicFile(std::move(target), std::move(file->path), std::move(file->fd));
}

AtomicFile::AtomicFile(std::filesystem::path target, std::filesystem::path temporary, FileDescriptor fd)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_fd(std::move(fd))
{
}

// The source is marked done, so its destructor does not unlink the temporary file that now belongs
// to the new object.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_fd(std::move(other.m_fd)), m_done(std::exchange(other.m_done, true))
{
}

AtomicFile::~AtomicFile()
{
    if (!m_done) {
        m_fd.reset();
        ::unlink(m_temporary.c_str());
    }
}

Result<void> AtomicFile::fail(int code)
{
    m_fd.reset();
    if (!m_done) {
        ::unlink(m_temporary.c_str());
        m_done = true;
    }
    return failure(code, writeMessage(m_target));
}

Result<void> AtomicFile::write(std::string_view bytes)
{
    // Reached after a commit, an earlier failure or a move; fail then unlinks nothing if m_done is
    // set.
    if (m_done || !m_fd) {
        return fail(EBADF);
    }
    if (auto written = FileUtil::writeAll(m_fd.get(), bytes); !written) {
        return fail(written.error().code);
    }
    return {};
}

Result<void> AtomicFile::commit(mode_t mode)
{
    if (m_done || !m_fd) {
        return fail(EBADF);
    }
    // The data reach storage before the name does, so a crash never leaves a short file under
    // the target's name. fchmod on the open file ignores the umask.
    if (::fsync(m_fd.get()) != 0 || ::fchmod(m_fd.get(), mode) != 0 || !m_fd.close()) {
        return fail(errno);
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        return fail(errno);
    }
    // Set only after the rename succeeds, so that fail still removes the temporary file when it
    // does not.
    m_done = true;
    return {};
}

} // namespace tarnwell::core
