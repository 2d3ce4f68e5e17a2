#pragma once
// The application's one door to its updater. It decides once whether updating is on at all (an
// installed copy whose Info.json names both the feed and its signing key), starts the backend only
// then, mirrors the backend's state for the tray menu and the Settings page, carries the user's
// two switches to it, and keeps scheduled finds gentle: an update found while the application is
// not in focus is published as pendingVersion for the menu to offer instead of being pushed at
// the user. Main thread only; the backend may call its delegate from any thread, and the wrapper
// moves every change to the main thread before it announces it.

#include "ui-model/Models.h"

#include <QObject>
#include <optional>
#include <string>

namespace tarnwell::store {

class Installation;

// The updater machinery itself: the feed, downloads, verification, installation and its own
// windows. The Linux backend is the signed-feed updater; tests use a fake.
class UpdateBackend
{
public:
    // What the backend tells the wrapper. May be called on any thread.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Whether the backend should show an update a scheduled check found, given whether the
        // application has the user's focus right now.
        [[nodiscard]] virtual bool shouldShowScheduledUpdate(bool applicationHasFocus) = 0;
        // An update is about to be shown: by the backend itself (handledByBackend) or left to the
        // application.
        virtual void willShowUpdate(bool handledByBackend, const std::string& version) = 0;
        // The user looked at the update.
        virtual void didAttendToUpdate() = 0;
        // The update session ends.
        virtual void willFinishUpdateSession() = 0;
        // The backend's checkability or last-check time changed.
        virtual void stateChanged() = 0;
    };

    virtual ~UpdateBackend() = default;
    // Starts automatic checks; called at most once, only when updating is on.
    virtual void start(Delegate& delegate) = 0;
    [[nodiscard]] virtual bool canCheck() const = 0;
    // Seconds since 1970 of the last check; absent before the first.
    [[nodiscard]] virtual std::optional<double> lastChecked() const = 0;
    [[nodiscard]] virtual bool automaticChecks() const = 0;
    [[nodiscard]] virtual bool automaticDownloads() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    virtual void setAutomaticDownloads(bool on) = 0;
    // A check the user asked for, with the backend's own progress and result windows.
    virtual void checkForUpdates() = 0;
};

class AppUpdater final : public QObject, private UpdateBackend::Delegate
{
    Q_OBJECT

public:
    // Info.json keys that must both hold text for updating to be on.
    static constexpr const char* feedURLKey = "TWUpdateFeedURL";
    static constexpr const char* publicKeyKey = "TWUpdatePublicKey";
    static constexpr const char* releaseNotesKey = "TWReleaseNotesBaseURL";

    // Decides `enabled` from the installation and starts the backend only when it is. The
    // backend (which may be null: updating is then off) and the installation must outlive this.
    AppUpdater(const Installation& installation, UpdateBackend* backend, QObject* parent = nullptr);
    ~AppUpdater() override;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] const std::optional<std::string>& pendingVersion() const { return m_pendingVersion; }
    [[nodiscard]] bool canCheck() const { return m_canCheck; }
    [[nodiscard]] bool automaticChecks() const { return m_automaticChecks; }
    [[nodiscard]] bool automaticDownloads() const { return m_automaticDownloads; }
    [[nodiscard]] const std::optional<double>& lastChecked() const { return m_lastChecked; }

    // What Settings shows; releaseNotes is TWReleaseNotesBaseURL + "Tarnwell-<version>.html" when
    // that entry is a URL. updatedFrom is left absent for the store to fill in.
    [[nodiscard]] uimodel::UpdateInfo info(const std::string& appVersion) const;

    // The release-notes page of `version`: `base` (an absolute URL) with one more path component,
    // "Tarnwell-" + version + ".html", percent-encoded as one component. Absent when `base` is
    // absent or not an absolute URL. The update window's "What’s New" uses it for the new version.
    [[nodiscard]] static std::optional<std::string> releaseNotesURL(const std::optional<std::string>& base,
                                                                    const std::string& version);

    // A check the user asked for; does nothing unless updating is on.
    void checkForUpdates();
    // Turning checks off turns downloads off too.
    void setAutomaticChecks(bool on);
    void setAutomaticDownloads(bool on);

signals:
    // After any of the published values changed.
    void changed();

private:
    bool shouldShowScheduledUpdate(bool applicationHasFocus) override;
    void willShowUpdate(bool handledByBackend, const std::string& version) override;
    void didAttendToUpdate() override;
    void willFinishUpdateSession() override;
    void stateChanged() override;
    void refreshPreferences();

    const Installation& m_installation;
    UpdateBackend* m_backend;
    bool m_enabled = false;
    std::optional<std::string> m_pendingVersion;
    bool m_canCheck = false;
    bool m_automaticChecks = false;
    bool m_automaticDownloads = false;
    std::optional<double> m_lastChecked;
};

} // namespace tarnwell::store
