#include "core/AtomicFile.h"

#include "core/EngineError.h"
#include "core/FileUtil.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::core {

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target))
{
    auto file = FileUtil::createUniqueFile(m_target.parent_path(), "tmp", 0600);
    if (!file) {
        m_done = true;
        throw EngineError::os("Could not write " + m_target.filename().string());
    }
    m_fd = std::move(file->fd);
    m_temporary = std::move(file->path);
}

AtomicFile::~AtomicFile()
{
    if (!m_done) {
        m_fd.reset();
        ::unlink(m_temporary.c_str());
    }
}

void AtomicFile::fail()
{
    m_fd.reset();
    if (!m_done) {
        ::unlink(m_temporary.c_str());
        m_done = true;
    }
    throw EngineError::os("Could not write " + m_target.filename().string());
}

void AtomicFile::write(std::string_view bytes)
{
    if (m_done || !m_fd || !FileUtil::writeAll(m_fd.get(), bytes)) {
        fail();
    }
}

void AtomicFile::commit(std::uint16_t mode)
{
    if (m_done || !m_fd) {
        fail();
    }
    // The data reach storage before the name does, so a crash never leaves a short file under
    // the target's name. fchmod on the open file ignores the umask.
    if (::fsync(m_fd.get()) != 0 || ::fchmod(m_fd.get(), static_cast<mode_t>(mode)) != 0 || !m_fd.close()) {
        fail();
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        fail();
    }
    m_done = true;
}

} // namespace tarnwell::core
