#pragma once
// The offer, once per launch, to move an installed copy that was opened from Downloads, the
// Desktop or a read-only place (a mounted image) into ~/Applications, where it can start at login
// and keep itself up to date. On "Move to Applications" it copies its folder to
// ~/Applications/Tarnwell (a copy first, so an old copy there is trashed only once the new one
// exists), starts the copy once this process has ended, moves a downloaded original to the Trash
// and quits. "Not Now" with "Don’t ask again" ticked stores skipMoveToApplications.

#include "store/Platform.h"
#include "store/PreferenceKeys.h"

#include <QtGlobal>
#include <optional>
#include <string>

namespace tarnwell::uimodel {
class Prompter;
} // namespace tarnwell::uimodel

namespace tarnwell::store {

// What the decision reads, gathered once: every path resolved (symbolic links followed).
struct MoveContext
{
    std::string folder;           // P: the application folder
    std::string home;             // H
    std::string downloads;        // the XDG Downloads folder; empty when unknown
    std::string desktop;          // the XDG Desktop folder; empty when unknown
    bool tarnwellHomeSet = false; // TARNWELL_HOME is in the environment, even empty
    bool skip = false;            // skipMoveToApplications
    bool installedApp = false;
    bool readOnlyMount = false; // P lies on a file system mounted read-only
};

// Whether to offer the move, and which informative text the offer uses.
enum class MoveOffer
{
    none,
    fromReadOnlyPlace, // nothing to clean up afterwards
    fromDownloads,     // Downloads or Desktop: the original goes to the Trash afterwards
};

class MoveToApplications final : public Relocator
{
public:
    static constexpr std::string_view skipKey = PreferenceKeys::skipMoveToApplications.name;

    static constexpr const char* offerMessage = "Move Tarnwell to Applications?";
    static constexpr const char* offerReadOnly =
        "You opened Tarnwell from a read-only location. In Applications it can start at login and keep "
        "itself up to date. It will reopen from there.";
    static constexpr const char* offerDownloaded =
        "In Applications, Tarnwell can start at login and keep itself up to date. It will reopen from there.";
    static constexpr const char* moveButton = "Move to Applications";
    static constexpr const char* notNowButton = "Not Now";
    static constexpr const char* dontAskAgain = "Don’t ask again";
    static constexpr const char* failureMessage = "Tarnwell couldn’t move itself";
    static constexpr const char* failureInstructions =
        "Move the Tarnwell folder into the Applications folder in your home folder, then open it from there.";

    // Everything must outlive this. `pid` is the process the moved copy waits for before it
    // starts; 0 is this one (tests pass a stand-in).
    MoveToApplications(const Installation& installation, uimodel::Preferences& preferences,
                       uimodel::Prompter& prompter, Trash& trash, Scene& scene, qint64 pid = 0);

    bool offerIfNeeded() override;

    // The decision, in order: nothing for a copy that is not installed, with TARNWELL_HOME set,
    // after "Don’t ask again", or for a folder under ~/Applications/ or /opt/; an offer for a
    // folder on a read-only mount, or under Downloads or the Desktop (whole path components);
    // nothing otherwise. A Downloads or Desktop folder that is the home folder itself (as
    // user-dirs.dirs sets one that is turned off) counts as unknown.
    [[nodiscard]] static MoveOffer decide(const MoveContext& context);

    // The context of this process: the installation, HOME, the XDG folders (QStandardPaths), the
    // environment, the preference and statvfs of the folder.
    [[nodiscard]] MoveContext currentContext() const;

private:
    // Absent when the copy is in place and started (the application is then quitting); else the
    // reason.
    [[nodiscard]] std::optional<std::string> move(const MoveContext& context, MoveOffer offer);

    const Installation& m_installation;
    uimodel::Preferences& m_preferences;
    uimodel::Prompter& m_prompter;
    Trash& m_trash;
    Scene& m_scene;
    qint64 m_pid;
};

} // namespace tarnwell::store
