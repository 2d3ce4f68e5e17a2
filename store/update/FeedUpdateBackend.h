#pragma once
// Tarnwell's own updater on Linux, behind AppUpdater. Once a day (the first time about a minute
// after launch) it fetches a signed feed naming the newest release (UpdateFeed), and offers a
// newer version: gently, as the wrapper's pendingVersion, while the application is in the
// background; in its own window when the application has the focus or the user asked. A release
// is downloaded into the cache folder, checked (length, SHA-256, Ed25519 signature) and only then
// unpacked beside the installed folder; it replaces that folder when the application quits, or at
// once with a relaunch. Nothing downloaded is unpacked or run unless its signature verifies.
//
// It runs only in an installed copy whose Info.json names both the feed (TWUpdateFeedURL) and
// the release key (TWUpdatePublicKey); the key is never built in. Its two switches and the time
// of the last check are keys of the preference table (PreferenceKeys::updater…), read at
// construction and written at each change through the application's preferences.
//
// Main thread only; it calls its delegate on the main thread.

#include "core/FileDescriptor.h"
#include "store/update/AppUpdater.h"
#include "store/update/UpdateFeed.h"
#include "store/update/UpdateKey.h"
#include "ui-model/Desktop.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnwell::store {

class AppPreferences;
class Clock;
class Installation;
class Scene;
class UpdateInstaller;

class FeedUpdateBackend final : public QObject, public UpdateBackend
{
    Q_OBJECT

public:
    // What it uses of the application; everything must outlive the backend.
    struct Services
    {
        const Installation& installation;
        AppPreferences& preferences; // the switches and the time of the last check
        uimodel::Prompter& prompter;
        uimodel::FocusQuery& focus;
        uimodel::UrlOpener& opener;   // "What’s New"
        Scene& scene;                 // "Install and Relaunch" quits through it
        const Clock* clock = nullptr; // the system's time when null
    };

    struct Options
    {
        // Where downloads go; created 0700.
        std::string cacheFolder;
        std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(1);
        // How often it wakes to see whether a day has passed since the last check. Wall time
        // decides, so a computer that slept through the day checks soon after it wakes.
        std::chrono::milliseconds recheckInterval = std::chrono::hours(1);
        // The longest a feed and its signature, and an archive, may take to arrive in full. The
        // inactivity limit alone would let a server that sends a byte now and then keep a check
        // going for hours.
        std::chrono::milliseconds checkDeadline = std::chrono::minutes(2);
        std::chrono::milliseconds downloadDeadline = std::chrono::minutes(30);
        // Lets tests serve the feed over http from 127.0.0.1 / ::1 / localhost. Never set by the
        // application: every other address must be https.
        bool allowLoopbackHttp = false;
        // The process "Install and Relaunch" waits for before it starts the new copy; 0 is this one.
        qint64 relaunchAfterPid = 0;
    };

    // Downloads in ($XDG_CACHE_HOME, when set to an absolute path, or ~/.cache)/tarnwell-app/updates.
    [[nodiscard]] static Options defaultOptions();

    FeedUpdateBackend(Services services, Options options, QObject* parent = nullptr);
    ~FeedUpdateBackend() override;

    // UpdateBackend. start() turns the backend on only when the installation is an installed
    // copy naming the feed and the key; otherwise canCheck() stays false.
    void start(Delegate& delegate) override;
    [[nodiscard]] bool canCheck() const override;
    [[nodiscard]] std::optional<double> lastChecked() const override { return m_lastChecked; }
    [[nodiscard]] bool automaticChecks() const override { return m_automaticChecks; }
    [[nodiscard]] bool automaticDownloads() const override { return m_automaticDownloads; }
    void setAutomaticChecks(bool on) override;
    void setAutomaticDownloads(bool on) override;
    void checkForUpdates() override;

    // A scheduled check now, whether or not one is due (the timer calls it when one is).
    void checkInBackground();
    // Installs a staged update and starts the relaunch "Install and Relaunch" asked for; connected
    // to the application's aboutToQuit. Stops any download or unpack first.
    void applicationWillQuit();

    // Whether a scheduled check is due: never checked, a day or more since the last check, or
    // the last check lies in the future (the clock was set back).
    [[nodiscard]] static bool checkIsDue(double now, std::optional<double> lastChecked);

    static constexpr double checkInterval = 24.0 * 60 * 60;
    static constexpr qint64 feedLimit = qint64{64} * 1024;
    static constexpr qint64 signatureLimit = 1024;

private:
    enum class Origin
    {
        scheduled,
        user
    };
    enum class Phase
    {
        idle,
        checking,
        presenting,
        downloading,
        unpacking
    };
    using Sink = std::function<std::optional<std::string>(const QByteArray&)>;
    using Finished = std::function<void(std::optional<std::string>)>;

    void loadPreferences();
    [[nodiscard]] double now() const;
    [[nodiscard]] std::string currentVersion() const;
    [[nodiscard]] bool addressAllowed(const QUrl& url) const;
    void setPhase(Phase phase);
    void scheduledWake();

    void beginCheck(Origin origin);
    void fetchFinished(std::optional<std::string> failure);
    void feedFetched();
    void checkFailed(const std::string& reason);
    void upToDate();
    void present();
    void showUpdateWindow();

    void prepare(bool reportFailures, std::function<void(bool)> then);
    void downloadFinished(std::optional<std::string> failure);
    void prepareFailed(const std::string& reason);
    void prepared();
    void removeDownload();
    void removeCacheLeftovers() const;

    void transfer(const QUrl& url, qint64 limit, std::string_view tooLarge,
                  std::chrono::milliseconds deadline, const Sink& sink, const Finished& finished);
    void showFailure(std::string_view message, const std::string& reason);
    // Shows a window that only informs.
    void tell(uimodel::Prompter::Alert alert);

    Services m_services;
    Options m_options;
    Delegate* m_delegate = nullptr;
    QNetworkAccessManager* m_network;
    QTimer m_timer;
    std::unique_ptr<UpdateInstaller> m_installer;
    QList<QPointer<QNetworkReply>> m_replies;

    bool m_started = false;
    bool m_quitting = false;
    bool m_automaticChecks = true;
    bool m_automaticDownloads = false;
    std::optional<double> m_lastChecked;

    Phase m_phase = Phase::idle;
    Origin m_origin = Origin::scheduled;
    std::optional<UpdateKey> m_key;
    QUrl m_feedURL;
    QByteArray m_feedBytes;
    QByteArray m_signatureBytes;
    int m_fetchesRunning = 0;
    std::optional<std::string> m_fetchFailure;
    std::optional<UpdateFeed> m_found;

    core::FileDescriptor m_downloadFile;
    std::string m_downloadPath;
    bool m_reportFailures = false;
    std::function<void(bool)> m_afterPrepare;
    bool m_relaunch = false;
};

} // namespace tarnwell::store
