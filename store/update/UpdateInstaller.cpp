#include "store/update/UpdateInstaller.h"

#include "core/FileUtil.h"
#include "core/JSONValue.h"
#include "store/update/UpdateMessages.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tarnwell::store {

namespace {

namespace fs = std::filesystem;

// Unpacking a release takes seconds; a stuck `tar` is stopped after this.
constexpr int unpackTimeLimitMs = 5 * 60 * 1000;

bool isExecutableFile(const fs::path& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

bool isLeftoverName(const std::string& name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

void removeTree(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

int systemRename(const fs::path& from, const fs::path& to, bool exchange)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), exchange ? RENAME_EXCHANGE : 0U) == 0) {
        return 0;
    }
    return errno;
}

// The errors of a file system or kernel that cannot exchange two names, rather than of the names.
bool cannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

// The archive's gzip stream, inflated a piece at a time into the tar stream.
class UpdateInstaller::Inflater
{
public:
    explicit Inflater(core::FileDescriptor file) : m_file(std::move(file))
    {
        // 15 + 16: a gzip stream, with the largest window.
        m_ready = inflateInit2(&m_stream, 15 + 16) == Z_OK;
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        if (m_ready) {
            inflateEnd(&m_stream);
        }
    }

    // The next piece of the tar stream; empty once the archive has ended (finished() is then
    // true). Absent when the archive cannot be read or is not whole gzip data.
    [[nodiscard]] std::optional<std::string_view> next()
    {
        if (!m_ready) {
            return std::nullopt;
        }
        while (true) {
            if (m_stream.avail_in == 0) {
                const auto read = core::FileUtil::readFully(m_file.get(), m_in.data(), m_in.size());
                if (!read) {
                    return std::nullopt;
                }
                if (*read == 0) {
                    // The end of the file must be the end of a gzip member, or it was cut short.
                    if (!m_memberEnded) {
                        return std::nullopt;
                    }
                    m_finished = true;
                    return std::string_view();
                }
                m_stream.next_in = reinterpret_cast<Bytef*>(m_in.data());
                m_stream.avail_in = static_cast<uInt>(*read);
            }
            if (m_memberEnded) {
                // Another member follows, as gzip allows.
                if (inflateReset(&m_stream) != Z_OK) {
                    return std::nullopt;
                }
                m_memberEnded = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data());
            m_stream.avail_out = static_cast<uInt>(m_out.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_memberEnded = true;
            } else if (result != Z_OK) {
                // Z_BUF_ERROR cannot come with input and room to spare; anything else is bad data.
                return std::nullopt;
            }
            const std::size_t produced = m_out.size() - m_stream.avail_out;
            if (produced > 0) {
                return std::string_view(m_out.data(), produced);
            }
        }
    }

    [[nodiscard]] bool finished() const { return m_finished; }

private:
    core::FileDescriptor m_file;
    z_stream m_stream{};
    bool m_ready = false;
    bool m_memberEnded = false;
    bool m_finished = false;
    std::array<char, std::size_t{64} * 1024> m_in{};
    std::array<char, std::size_t{64} * 1024> m_out{};
};

UpdateInstaller::UpdateInstaller(fs::path liveFolder) : UpdateInstaller(std::move(liveFolder), Options{}) {}

UpdateInstaller::UpdateInstaller(fs::path liveFolder, Options options)
    : m_live(std::move(liveFolder)),
      m_rename(options.rename ? std::move(options.rename) : Rename(systemRename)),
      m_unpackLimit(options.unpackLimit)
{
}

UpdateInstaller::~UpdateInstaller()
{
    discard();
}

std::optional<std::string> UpdateInstaller::checkWritable() const
{
    const fs::path parent = m_live.parent_path();
    const auto probe = core::FileUtil::createUniqueDirectory(parent, stagingPrefix);
    if (!probe) {
        return UpdateMessages::folderNotWritable(parent.string());
    }
    ::rmdir(probe->c_str());
    return std::nullopt;
}

bool UpdateInstaller::staging() const
{
    return m_tar != nullptr;
}

std::optional<std::string> UpdateInstaller::stage(const std::string& archive, const std::string& version,
                                                  std::function<void(std::optional<std::string>)> done)
{
    discard();
    const fs::path parent = m_live.parent_path();
    auto root = core::FileUtil::createUniqueDirectory(parent, stagingPrefix);
    if (!root) {
        return UpdateMessages::folderNotWritable(parent.string());
    }
    m_stagingRoot = std::move(*root);
    auto file = core::FileUtil::openForReading(archive);
    if (!file) {
        removeStaging();
        return std::string(UpdateMessages::unpackFailed);
    }
    m_inflater = std::make_unique<Inflater>(std::move(*file));
    m_unpacked = 0;
    m_unpackFailure.reset();
    m_done = std::move(done);

    const QString tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    m_tar = std::make_unique<QProcess>();
    QProcess* process = m_tar.get();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [this, version](int exitCode, QProcess::ExitStatus status) {
                         finishUnpack(status == QProcess::NormalExit && exitCode == 0, version);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [this, version](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             finishUnpack(false, version);
                         }
                     });
    // tar reads the tar stream from its standard input as it is inflated here.
    QObject::connect(process, &QProcess::started, process, [this] { feedTar(); });
    QObject::connect(process, &QProcess::bytesWritten, process, [this] { feedTar(); });
    QTimer::singleShot(unpackTimeLimitMs, process, [process] { process->kill(); });
    // The folder is an argument of -C, so it cannot be read as an option; ownership comes from
    // the user running the update, never from the archive.
    process->start(tar.isEmpty() ? QStringLiteral("tar") : tar,
                   {QStringLiteral("-x"), QStringLiteral("-f"), QStringLiteral("-"), QStringLiteral("-C"),
                    QString::fromStdString(m_stagingRoot.string()), QStringLiteral("--no-same-owner")});
    return std::nullopt;
}

void UpdateInstaller::feedTar()
{
    // This much waiting in the pipe keeps tar busy; the rest is inflated as tar takes it, so
    // memory stays small however large the archive unpacks.
    constexpr qint64 queuedForTar = qint64{256} * 1024;
    while (m_inflater && m_tar && m_tar->bytesToWrite() < queuedForTar) {
        const auto piece = m_inflater->next();
        if (!piece) {
            stopUnpack(UpdateMessages::unpackFailed);
            return;
        }
        if (m_inflater->finished()) {
            m_inflater.reset();
            m_tar->closeWriteChannel();
            return;
        }
        // Counted before tar gets it: what lands on disk stays within the limit.
        m_unpacked += piece->size();
        if (m_unpacked > m_unpackLimit) {
            stopUnpack(UpdateMessages::unpacksTooLarge(m_unpackLimit));
            return;
        }
        m_tar->write(piece->data(), static_cast<qint64>(piece->size()));
    }
}

void UpdateInstaller::stopUnpack(std::string_view reason)
{
    m_unpackFailure = std::string(reason);
    m_inflater.reset();
    // Its end is reported through finished, and only then is the staging folder removed, so
    // nothing tar still writes stays behind.
    m_tar->kill();
}

void UpdateInstaller::finishUnpack(bool succeeded, const std::string& version)
{
    if (!m_tar) {
        return;
    }
    // The process cannot be deleted inside its own signal.
    m_tar.release()->deleteLater();
    m_inflater.reset();
    std::optional<std::string> reason;
    if (m_unpackFailure) {
        reason = std::exchange(m_unpackFailure, std::nullopt);
    } else if (!succeeded) {
        reason = std::string(UpdateMessages::unpackFailed);
    } else {
        reason = checkPackage(m_stagingRoot / "Tarnwell", version);
    }
    if (reason) {
        removeStaging();
    } else {
        m_stagedVersion = version;
    }
    if (auto done = std::exchange(m_done, {})) {
        done(reason);
    }
}

void UpdateInstaller::discard()
{
    m_done = {};
    m_inflater.reset();
    m_unpackFailure.reset();
    if (m_tar) {
        QProcess* process = m_tar.release();
        process->disconnect();
        process->kill();
        process->waitForFinished(5000);
        process->deleteLater();
    }
    removeStaging();
}

void UpdateInstaller::removeStaging()
{
    if (!m_stagingRoot.empty()) {
        removeTree(m_stagingRoot);
        m_stagingRoot.clear();
    }
    m_stagedVersion.reset();
}

bool UpdateInstaller::isCompleteCopy(const fs::path& app)
{
    const fs::path contents = app / "Contents";
    struct stat status
    {
    };
    const fs::path info = contents / "Info.json";
    return ::lstat(app.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::lstat(info.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           isExecutableFile(contents / "bin" / "tarnwell-app") &&
           isExecutableFile(contents / "Helpers" / "tarnwell");
}

std::optional<std::string> UpdateInstaller::checkPackage(const fs::path& app, const std::string& version)
{
    if (!isCompleteCopy(app)) {
        return std::string(UpdateMessages::incompletePackage);
    }
    const auto bytes = core::FileUtil::readWholeFile(app / "Contents" / "Info.json");
    if (!bytes) {
        return std::string(UpdateMessages::incompletePackage);
    }
    std::string found;
    try {
        const core::JSONValue value = core::JSON::parse(*bytes);
        if (const core::JSONObject* object = value.objectValue()) {
            if (const core::JSONValue* entry = object->get("CFBundleShortVersionString")) {
                if (const std::string* text = entry->stringValue()) {
                    found = *text;
                }
            }
        }
    } catch (const core::JSONParseError&) {
        return std::string(UpdateMessages::incompletePackage);
    }
    if (found != version) {
        return UpdateMessages::wrongVersion(found.empty() ? "(none)" : found, version);
    }
    return std::nullopt;
}

std::optional<std::string> UpdateInstaller::install()
{
    if (!m_stagedVersion) {
        return std::string(UpdateMessages::incompletePackage);
    }
    const fs::path staged = m_stagingRoot / "Tarnwell";
    // One step: the live name never stands empty, whenever the process ends.
    const int error = m_rename(staged, m_live, true);
    if (cannotExchange(error)) {
        return installInTwoSteps(staged);
    }
    if (error != 0) {
        qWarning("Tarnwell update: the new copy could not be put in place: %s",
                 std::generic_category().message(error).c_str());
        removeStaging();
        return UpdateMessages::cannotReplace(m_live.parent_path().string());
    }
    // The old copy now lies where the staged one was, and goes with the staging folder.
    removeStaging();
    return std::nullopt;
}

std::optional<std::string> UpdateInstaller::installInTwoSteps(const fs::path& staged)
{
    const fs::path parent = m_live.parent_path();
    // The old copy keeps its name inside a hidden folder of its own, so that a start after an
    // interruption between the two renames knows where to put it back.
    const auto old = core::FileUtil::createUniqueDirectory(parent, oldPrefix);
    if (!old) {
        return UpdateMessages::folderNotWritable(parent.string());
    }
    const fs::path aside = *old / m_live.filename();
    if (m_rename(m_live, aside, false) != 0) {
        ::rmdir(old->c_str());
        return UpdateMessages::cannotReplace(parent.string());
    }
    if (const int error = m_rename(staged, m_live, false); error != 0) {
        if (m_rename(aside, m_live, false) == 0) {
            ::rmdir(old->c_str());
        } else {
            // Left for the next start beside it to put back.
            qWarning("Tarnwell update: the previous copy could not be put back and is at %s", aside.c_str());
        }
        qWarning("Tarnwell update: the new copy could not be put in place: %s",
                 std::generic_category().message(error).c_str());
        removeStaging();
        return UpdateMessages::cannotReplace(parent.string());
    }
    removeTree(*old);
    removeStaging();
    return std::nullopt;
}

void UpdateInstaller::removeLeftovers() const
{
    std::error_code error;
    const fs::path parent = m_live.parent_path();
    std::vector<fs::path> found;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        found.push_back(it->path());
    }
    for (const fs::path& path : found) {
        const std::string name = path.filename().string();
        if (path == m_live) {
            continue;
        }
        if (isLeftoverName(name, oldPrefix) && restoreSetAside(path)) {
            continue;
        }
        if (isLeftoverName(name, stagingPrefix) || isLeftoverName(name, oldPrefix)) {
            removeTree(path);
        }
    }
}

bool UpdateInstaller::restoreSetAside(const fs::path& leftover) const
{
    // The folder holds the old copy under its own name. Earlier versions renamed the copy itself
    // to the hidden name; it came from a folder named Tarnwell, as the archive and the move name it.
    fs::path copy;
    fs::path home;
    if (isCompleteCopy(leftover)) {
        copy = leftover;
        home = leftover.parent_path() / "Tarnwell";
    } else {
        std::error_code error;
        int entries = 0;
        for (fs::directory_iterator it(leftover, error), end; !error && it != end; it.increment(error)) {
            copy = it->path();
            ++entries;
        }
        if (error || entries != 1 || !isCompleteCopy(copy)) {
            return false;
        }
        home = leftover.parent_path() / copy.filename();
    }
    // Only into an empty place: whatever took it since is kept, and this copy goes.
    if (home == m_live || core::FileUtil::entryExists(home) || m_rename(copy, home, false) != 0) {
        return false;
    }
    qWarning("Tarnwell update: put back %s, which an interrupted update had set aside", home.c_str());
    if (copy != leftover) {
        removeTree(leftover);
    }
    return true;
}

} // namespace tarnwell::store
