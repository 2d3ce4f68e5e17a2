/*
 * Decides whether the running copy sits somewhere temporary, asks the user, and if they agree
 * copies the folder into ~/Applications and quits in favour of the copy. Control runs from
 * offerIfNeeded() through currentContext(), which reads the system, and decide(), which looks only
 * at what was gathered, to move(). The file helpers report trouble as a finished sentence, which
 * ends up in the failure window. In move() the order matters: copy, put in place, start the
 * waiting successor, trash the original, quit.
 */
#include "store/update/MoveToApplications.h"

#include "core/FileDescriptor.h"
#include "core/FileUtil.h"
#include "store/update/HandOver.h"
#include "ui-model/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tarnwell::store {

namespace {

namespace fs = std::filesystem;

// Closes the folder on each way out of its scope, the early error return included.
struct CloseFolder
{
    void operator()(DIR* folder) const { ::closedir(folder); }
};
// realpath() with a null buffer returns memory from malloc, so it must go back through free().
struct FreeText
{
    void operator()(char* text) const { std::free(text); }
};

// The path with symbolic links resolved when it exists; unchanged otherwise.
std::string resolved(const std::string& path)
{
    if (path.empty()) {
        return path;
    }
    const std::unique_ptr<char, FreeText> real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : path;
}

// The root "/" stays as it is; "/home/a//" becomes "/home/a".
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Whether `path` lies inside `folder`, comparing whole path components.
bool isInside(const std::string& path, const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    const std::string base = withoutTrailingSlash(folder);
    // The closing slash makes whole components count: for "/home/a/Downloads" the prefix is
    // "/home/a/Downloads/", so "/home/a/Downloads2/x" is outside. The folder itself is not inside
    // itself either. The root already ends in a slash, and "//" would match no ordinary path.
    const std::string prefix = base == "/" ? base : base + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::string describe(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + " (" + std::generic_category().message(error) + ").";
}

// Copies the contents of folder `from` into the existing folder `to`: files with their modes,
// folders with theirs (set once filled, so a read-only folder can be filled first), symbolic links
// as links. Anything else stops the copy. Absent on success; else the reason.
std::optional<std::string> copyContents(const std::string& from, const std::string& to)
{
    // Names are gathered first and the folder closed before any recursion, so a deep tree does not
    // hold one open descriptor per level.
    std::vector<std::string> names;
    {
        const std::unique_ptr<DIR, CloseFolder> folder(::opendir(from.c_str()));
        if (!folder) {
            return describe("Tarnwell couldn’t read", from, errno);
        }
        // readdir() returns null both at the end and on an error; only errno, cleared beforehand,
        // tells the two apart.
        errno = 0;
        while (const dirent* entry = ::readdir(folder.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        if (errno != 0) {
            return describe("Tarnwell couldn’t read", from, errno);
        }
    }
    for (const std::string& name : names) {
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        struct stat status
        {
        };
        // lstat() does not follow links, so a link to a folder is recreated as a link and never
        // descended into.
        if (::lstat(source.c_str(), &status) != 0) {
            return describe("Tarnwell couldn’t read", source, errno);
        }
        // Keeps the permission, set-id and sticky bits and drops the file type bits.
        const mode_t mode = status.st_mode & 07777;
        if (S_ISDIR(status.st_mode)) {
            // The target must not exist yet. 0700 lets this process fill the folder whatever its
            // final mode, which is set after the recursion.
            if (::mkdir(target.c_str(), 0700) != 0) {
                return describe("Tarnwell couldn’t create", target, errno);
            }
            if (auto failure = copyContents(source, target)) {
                return failure;
            }
            if (::chmod(target.c_str(), mode) != 0) {
                return describe("Tarnwell couldn’t set the permissions of", target, errno);
            }
        } else if (S_ISLNK(status.st_mode)) {
            // One byte more than the reported length, so a result that fills the buffer means the
            // link may have been cut off. With st_size 11 the buffer holds 12, and a length of 12
            // is refused. A reported size of 0 gives room for 255 bytes.
            std::vector<char> buffer(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
            const ssize_t length = ::readlink(source.c_str(), buffer.data(), buffer.size());
            if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
                return describe("Tarnwell couldn’t read", source, length < 0 ? errno : ENAMETOOLONG);
            }
            if (::symlink(std::string(buffer.data(), static_cast<std::size_t>(length)).c_str(),
                          target.c_str()) != 0) {
                return describe("Tarnwell couldn’t create", target, errno);
            }
        } else if (S_ISREG(status.st_mode)) {
            const auto copied = core::FileUtil::copyToNewFile(source, target, mode);
            if (!copied) {
                return describe("Tarnwell couldn’t copy", source, copied.error().code);
            }
        } else {
            return "Tarnwell can only copy files, folders and links, and " + source + " is none of them.";
        }
    }
    return std::nullopt;
}

// Clean-up after a failure that is already being reported, so its own errors are dropped.
void removeTree(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace

// A pid of 0 selects this process.
MoveToApplications::MoveToApplications(const Installation& installation, uimodel::Preferences& preferences,
                                       uimodel::Prompter& prompter, Trash& trash, Scene& scene, qint64 pid)
    : m_installation(installation), m_preferences(preferences), m_prompter(prompter), m_trash(trash),
      m_scene(scene), m_pid(pid != 0 ? pid : QCoreApplication::applicationPid())
{
}

MoveOffer MoveToApplications::decide(const MoveContext& context)
{
    if (!context.installedApp || context.tarnwellHomeSet || context.skip ||
        isInside(context.folder, context.home + "/Applications") || isInside(context.folder, "/opt")) {
        return MoveOffer::none;
    }
    // Tested before Downloads and Desktop, so an image mounted beneath Downloads counts as
    // read-only and move() does not try to trash it.
    if (context.readOnlyMount) {
        return MoveOffer::fromReadOnlyPlace;
    }
    // Stripped on both sides so that "/home/a/" and "/home/a" compare equal below. Without that
    // test, a Downloads entry naming the home folder would make every copy under home look
    // downloaded.
    const std::string home = withoutTrailingSlash(context.home);
    for (const std::string* place : {&context.downloads, &context.desktop}) {
        const std::string folder = withoutTrailingSlash(*place);
        if (!folder.empty() && folder != home && folder != "/" && isInside(context.folder, folder)) {
            return MoveOffer::fromDownloads;
        }
    }
    return MoveOffer::none;
}

// Paths are resolved on both sides because decide() compares them as plain text.
MoveContext MoveToApplications::currentContext() const
{
    MoveContext context;
    context.installedApp = m_installation.isInstalledApp();
    context.folder = resolved(m_installation.bundlePath());
    context.home = resolved(QDir::homePath().toStdString());
    context.downloads =
        resolved(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString());
    context.desktop =
        resolved(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
    context.tarnwellHomeSet = qEnvironmentVariableIsSet("TARNWELL_HOME");
    context.skip = m_preferences.boolean(skipKey).value_or(false);
    struct statvfs fileSystem
    {
    };
    // If statvfs() fails, the folder counts as writable.
    context.readOnlyMount =
        ::statvfs(context.folder.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0;
    return context;
}

// True only when the move succeeded and the quit has been requested; declining, failing or having
// nothing to offer gives false.
bool MoveToApplications::offerIfNeeded()
{
    const MoveContext context = currentContext();
    const MoveOffer offer = decide(context);
    if (offer == MoveOffer::none) {
        return false;
    }
    uimodel::Prompter::Alert alert;
    alert.message = offerMessage;
    alert.informative = offer == MoveOffer::fromReadOnlyPlace ? offerReadOnly : offerDownloaded;
    alert.buttons = {moveButton, notNowButton};
    alert.defaultButton = 0;
    alert.cancelButton = 1;
    alert.checkBox = dontAskAgain;
    const uimodel::Prompter::Answer answer = m_prompter.ask(alert);
    // Button 0 is the move button, by its place in the list above.
    if (answer.button == 0) {
        const auto failure = move(context, offer);
        if (!failure) {
            return true;
        }
        uimodel::Prompter::Alert failed;
        failed.message = failureMessage;
        failed.informative = std::string(failureInstructions) + "\n\n" + *failure;
        failed.icon = uimodel::Prompter::Icon::warning;
        m_prompter.ask(failed);
        return false;
    }
    // Reached only when the move was not chosen, so a tick given along with a move is not stored.
    if (answer.checkBoxOn) {
        m_preferences.setBoolean(skipKey, true);
    }
    return false;
}

std::optional<std::string> MoveToApplications::move(const MoveContext& context, MoveOffer offer)
{
    // No other instance to ask to quit: the single-instance guard lets only this one run.
    const std::string applications = context.home + "/Applications";
    const std::string destination = applications + "/Tarnwell";
    std::error_code error;
    // A folder that already exists is not an error here.
    fs::create_directories(applications, error);
    if (error) {
        return describe("Tarnwell couldn’t create", applications, error.value());
    }
    // Copy first, under a hidden name on the same file system, so that an old copy is trashed
    // only once the new one is complete, and the final step is one rename.
    const auto copy = core::FileUtil::createUniqueDirectory(applications, ".Tarnwell-");
    if (!copy) {
        return describe("Tarnwell couldn’t create a folder in", applications, copy.error().code);
    }
    const std::string copied = copy->string();
    if (auto failure = copyContents(context.folder, copied)) {
        removeTree(copied);
        return failure;
    }
    struct stat status
    {
    };
    // copyContents() sets modes only on what lies inside, so the top folder gets its own here.
    if (::stat(context.folder.c_str(), &status) == 0) {
        ::chmod(copied.c_str(), status.st_mode & 07777);
    }
    // lstat() also finds a dangling link under this name, which is trashed like an old copy. When
    // nothing is there, the Trash is not called.
    if (::lstat(destination.c_str(), &status) == 0 && !m_trash.moveToTrash(destination)) {
        removeTree(copied);
        return "The Tarnwell folder already in " + applications + " couldn’t be moved to the Trash.";
    }
    if (::rename(copied.c_str(), destination.c_str()) != 0) {
        // Saved first, since removing the tree can change errno.
        const int renameError = errno;
        removeTree(copied);
        return describe("Tarnwell couldn’t be put in place in", applications, renameError);
    }
    // The copy waits for this process to end before it starts, so it is started before the
    // original is trashed: a failure here leaves the original where it was.
    if (!HandOver::start(m_pid, QString::fromStdString(destination + "/Contents/bin/tarnwell-app"))) {
        return "Tarnwell couldn’t start its copy in " + applications + ".";
    }
    if (offer == MoveOffer::fromDownloads) {
        // Best effort: a downloaded original that stays behind harms nothing.
        (void)m_trash.moveToTrash(context.folder);
    }
    // Comes last: by default the waiting shell watches this process, so the copy opens only after
    // this one has exited.
    m_scene.quit();
    return std::nullopt;
}

} // namespace tarnwell::store
