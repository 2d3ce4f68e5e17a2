#pragma once
// Puts a verified update archive in place of the installed Tarnwell folder, in two steps. Staging,
// right after the download checked out: the archive is unpacked by `tar` (no shell) into a hidden
// folder beside the live one, `.Tarnwell-update-XXXXXXXX`, on the same file system, and the
// unpacked copy must hold Contents/Info.json with the announced version and both executables.
// The archive is inflated here and fed to `tar` as it goes, counted: an archive that unpacks to
// more than any release could (a small file of zeros can inflate to gigabytes) is stopped at the
// limit, and nothing of it stays.
// Installing, when the application quits: the staged copy and the live folder trade places in one
// step (renameat2 with RENAME_EXCHANGE), so the live folder's name holds a complete copy at every
// moment, and the old copy is deleted with the staging folder. On a file system that cannot
// exchange (NFS, some FUSE file systems) it takes two renames: the live folder is set aside as
// `.Tarnwell-old-XXXXXXXX/<its name>`, the staged copy renamed into its place and the old one
// deleted; when the second rename fails, the old folder is renamed back. Should the process end
// between the two, the next start of a copy beside it puts the old one back (removeLeftovers).
//
// Archives are laid out as the release artefact: a top-level `Tarnwell/` holding `Contents/`.
// Main thread only (staging runs `tar` as an asynchronous child process).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QProcess;

namespace tarnwell::store {

class UpdateInstaller
{
public:
    // Renames `from` to `to`, or with `exchange` swaps the two in one step; 0 on success, else
    // the errno. Tests put their own in to see or change each step.
    using Rename =
        std::function<int(const std::filesystem::path& from, const std::filesystem::path& to, bool exchange)>;

    struct Options
    {
        // How folders are renamed; renameat2 when empty.
        Rename rename;
        // The most an archive may unpack to, counted over the tar stream, which bounds what the
        // unpack can put on disk. A release is some tens of MiB.
        std::uint64_t unpackLimit = std::uint64_t{256} * 1024 * 1024;
    };

    // Replaces `liveFolder`, the installed `Tarnwell` folder (resolved).
    explicit UpdateInstaller(std::filesystem::path liveFolder);
    UpdateInstaller(std::filesystem::path liveFolder, Options options);
    UpdateInstaller(const UpdateInstaller&) = delete;
    UpdateInstaller& operator=(const UpdateInstaller&) = delete;
    // Stops a running unpack and removes whatever is staged.
    ~UpdateInstaller();

    [[nodiscard]] const std::filesystem::path& liveFolder() const { return m_live; }

    // Absent when a folder can be created beside the live one; else the reason.
    [[nodiscard]] std::optional<std::string> checkWritable() const;

    // Unpacks `archive`, whose signature has been checked, and checks the copy holds `version`.
    // Replaces what was staged before. Returns the reason when the unpack could not even begin (no
    // folder could be created beside the live one); `done` does not run then. Otherwise `done`
    // runs later on the main thread with no value on success or the reason of the failure
    // (nothing is left staged then); it does not run when discard() or the destructor stops the
    // unpack.
    [[nodiscard]] std::optional<std::string> stage(const std::string& archive, const std::string& version,
                                                   std::function<void(std::optional<std::string>)> done);
    [[nodiscard]] bool staging() const;
    // The version staged and ready to install.
    [[nodiscard]] const std::optional<std::string>& stagedVersion() const { return m_stagedVersion; }
    // Stops an unpack and removes the staged copy.
    void discard();

    // Replaces the live folder with the staged copy. Absent on success; else the reason, and the
    // live folder is the one it was.
    [[nodiscard]] std::optional<std::string> install();

    // Removes what an earlier run left beside the live folder (a staged copy never installed, an old
    // copy not deleted). An old copy set aside by a swap that was cut short, whose place beside the
    // live folder is still empty, is put back there instead when it is complete. Never touches the
    // live folder itself.
    void removeLeftovers() const;

    // Absent when `app` (a `Tarnwell` folder) holds Contents/Info.json naming `version` and the two
    // executables as executable regular files; else the reason.
    [[nodiscard]] static std::optional<std::string> checkPackage(const std::filesystem::path& app,
                                                                 const std::string& version);
    // Whether `app` holds Contents/Info.json and the two executables, whatever its version.
    [[nodiscard]] static bool isCompleteCopy(const std::filesystem::path& app);

    static constexpr const char* stagingPrefix = ".Tarnwell-update-";
    static constexpr const char* oldPrefix = ".Tarnwell-old-";

private:
    class Inflater;

    void feedTar();
    void stopUnpack(std::string_view reason);
    void finishUnpack(bool succeeded, const std::string& version);
    void removeStaging();
    [[nodiscard]] std::optional<std::string> installInTwoSteps(const std::filesystem::path& staged);
    [[nodiscard]] bool restoreSetAside(const std::filesystem::path& leftover) const;

    std::filesystem::path m_live;
    Rename m_rename;
    std::uint64_t m_unpackLimit;
    std::unique_ptr<QProcess> m_tar;
    std::unique_ptr<Inflater> m_inflater;
    std::uint64_t m_unpacked = 0;
    std::optional<std::string> m_unpackFailure;
    std::filesystem::path m_stagingRoot;
    std::optional<std::string> m_stagedVersion;
    std::function<void(std::optional<std::string>)> m_done;
};

} // namespace tarnwell::store
