/*
 * Takes an update from check to installation in steps on the main loop. A check fetches the feed
 * and its signature side by side, verifies, parses and compares versions; a newer one is shown in
 * a window or left to the delegate, and prepare downloads, checks and stages the archive.
 * Installation waits for applicationWillQuit. The phase admits one piece of work at a time and
 * callbacks carry it onward, so a step that ends the work must set the phase back to idle, or no
 * further check can begin.
 */
#include "store/update/FeedUpdateBackend.h"

#include "core/FileUtil.h"
#include "store/Platform.h"
#include "store/PreferenceKeys.h"
#include "store/desktop/DesktopEntry.h"
#include "store/update/HandOver.h"
#include "store/update/UpdateArchive.h"
#include "store/update/UpdateInstaller.h"
#include "store/update/UpdateMessages.h"
#include "ui-model/Desktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace tarnwell::store {

namespace {

namespace fs = std::filesystem;

constexpr const char* downloadPrefix = "download-";
constexpr const char* versionKey = "CFBundleShortVersionString";
// A feed or an archive that sends nothing for this long is given up.
constexpr int transferTimeoutMs = 60 * 1000;

// A switch's stored value, or the table's default when none (or something else) is stored.
bool readSwitch(const AppPreferences& preferences, const PreferenceKey& key)
{
    // The fallback is fetched even when a value is stored, and std::get throws if it is not a
    // bool: pass only keys whose default is one.
    return preferences.boolean(key.name).value_or(std::get<bool>(key.fallback));
}

} // namespace

FeedUpdateBackend::Options FeedUpdateBackend::defaultOptions()
{
    Options options;
    options.cacheFolder = DesktopEntry::baseFolder("XDG_CACHE_HOME", "/.cache") + "/tarnwell-app/updates";
    return options;
}

FeedUpdateBackend::FeedUpdateBackend(Services services, Options options, QObject* parent)
    : QObject(parent), m_services(services), m_options(std::move(options)),
      m_network(new QNetworkAccessManager(this))
{
    // Read here rather than in start, so the getters answer with the stored settings even if the
    // backend is never started.
    loadPreferences();
    // One shot per start: scheduledWake arms the timer again itself, with a different interval
    // from the first.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FeedUpdateBackend::scheduledWake);
}

FeedUpdateBackend::~FeedUpdateBackend()
{
    removeDownload();
}

// ---------------------------------------------------------------------------------------------
// Settings and state

void FeedUpdateBackend::loadPreferences()
{
    const AppPreferences& preferences = m_services.preferences;
    m_automaticChecks = readSwitch(preferences, PreferenceKeys::updaterAutomaticChecks);
    m_automaticDownloads = readSwitch(preferences, PreferenceKeys::updaterAutomaticDownloads);
    m_lastChecked = preferences.number(PreferenceKeys::updaterLastChecked.name);
}

double FeedUpdateBackend::now() const
{
    if (m_services.clock != nullptr) {
        return m_services.clock->now();
    }
    // Without a clock service the system time is used, in the same unit: 1500 ms becomes 1.5 s.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::string FeedUpdateBackend::currentVersion() const
{
    return m_services.installation.info(versionKey).value_or(std::string());
}

bool FeedUpdateBackend::canCheck() const
{
    // This is also the lock of beginCheck: while a check, a window, a download or unpacking is
    // under way, another check is refused.
    return m_started && !m_quitting && m_phase == Phase::idle;
}

void FeedUpdateBackend::setPhase(Phase phase)
{
    // Only a change of the answer is announced. Going from checking to downloading leaves it false
    // and stays silent; going from idle to checking does not.
    const bool before = canCheck();
    m_phase = phase;
    if (canCheck() != before && m_delegate != nullptr) {
        m_delegate->stateChanged();
    }
}

void FeedUpdateBackend::setAutomaticChecks(bool on)
{
    m_automaticChecks = on;
    m_services.preferences.setBoolean(PreferenceKeys::updaterAutomaticChecks.name, on);
    // Before start the choice is only stored; start looks at it when it decides whether to arm the
    // timer.
    if (!m_started) {
        return;
    }
    if (!on) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_timer.start(m_options.firstCheckDelay);
    }
}

void FeedUpdateBackend::setAutomaticDownloads(bool on)
{
    m_automaticDownloads = on;
    m_services.preferences.setBoolean(PreferenceKeys::updaterAutomaticDownloads.name, on);
}

bool FeedUpdateBackend::checkIsDue(double now, std::optional<double> lastChecked)
{
    // A last check at 1000 with the clock at 900 is due: after the clock was set back, waiting for
    // it to catch up could hold checks off for a long time.
    return !lastChecked || *lastChecked > now || now - *lastChecked >= checkInterval;
}

// ---------------------------------------------------------------------------------------------
// Start, schedule and quit

void FeedUpdateBackend::start(Delegate& delegate)
{
    if (m_started || m_delegate != nullptr) {
        return;
    }
    m_delegate = &delegate;
    const Installation& installation = m_services.installation;
    if (!installation.isInstalledApp() || !installation.info(AppUpdater::feedURLKey) ||
        !installation.info(AppUpdater::publicKeyKey)) {
        return;
    }
    m_installer = std::make_unique<UpdateInstaller>(fs::path(installation.bundlePath()));
    // Leftovers are cleared before m_started lets a check begin, so a file of this run cannot be
    // among them.
    m_installer->removeLeftovers();
    removeCacheLeftovers();
    m_started = true;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &FeedUpdateBackend::applicationWillQuit);
    }
    if (m_automaticChecks) {
        m_timer.start(m_options.firstCheckDelay);
    }
    m_delegate->stateChanged();
}

void FeedUpdateBackend::scheduledWake()
{
    if (m_automaticChecks && checkIsDue(now(), m_lastChecked)) {
        beginCheck(Origin::scheduled);
    }
    // Armed again whether or not a check was due or got through. The wake may come while work is
    // still running; beginCheck then turns it down and the next wake tries again.
    if (m_automaticChecks && !m_quitting) {
        m_timer.start(m_options.recheckInterval);
    }
}

void FeedUpdateBackend::checkInBackground()
{
    beginCheck(Origin::scheduled);
}

void FeedUpdateBackend::checkForUpdates()
{
    beginCheck(Origin::user);
}

void FeedUpdateBackend::applicationWillQuit()
{
    if (!m_started || m_quitting) {
        return;
    }
    const bool before = canCheck();
    // Set before anything is torn down, so callbacks and windows still waiting in an event loop
    // find it and stop.
    m_quitting = true;
    m_timer.stop();
    // The list is emptied first because the loop must not run over one that a handler could
    // change.
    for (const QPointer<QNetworkReply>& reply : std::exchange(m_replies, {})) {
        if (reply) {
            // abort emits finished. With the connections cut first, the completion handler does
            // not run and no failure is reported while quitting.
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
    removeDownload();
    // Unpacking that has not ended is dropped before the staged version is looked at; one that was
    // fully staged goes on to be installed.
    if (m_installer->staging()) {
        m_installer->discard();
    }
    // Depends on a staged version alone, not on the user's answer, so an update prepared in the
    // background or left for "Later" is installed here too.
    if (m_installer->stagedVersion()) {
        if (auto failure = m_installer->install()) {
            qWarning("Tarnwell update: %s", failure->c_str());
        }
    }
    // Comes after the installation, so the program started from the live folder is the new one if
    // that succeeded. A failed installation is logged and does not stop the relaunch.
    if (m_relaunch) {
        const qint64 pid =
            m_options.relaunchAfterPid != 0 ? m_options.relaunchAfterPid : QCoreApplication::applicationPid();
        const fs::path program = m_installer->liveFolder() / "Contents" / "bin" / "tarnwell-app";
        if (!HandOver::start(pid, QString::fromStdString(program.string()))) {
            qWarning("Tarnwell update: the relaunch could not be started");
        }
    }
    if (before && m_delegate != nullptr) {
        m_delegate->stateChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Network

bool FeedUpdateBackend::addressAllowed(const QUrl& url) const
{
    // A relative or malformed address has no host and ends here, before its scheme is looked at.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (m_options.allowLoopbackHttp && url.scheme() == QLatin1String("http")) {
        const QHostAddress address(url.host());
        return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    }
    return false;
}

void FeedUpdateBackend::transfer(const QUrl& url, qint64 limit, std::string_view tooLarge,
                                 std::chrono::milliseconds deadline, const Sink& sink,
                                 const Finished& finished)
{
    QNetworkRequest request(url);
    // Each redirect is checked like the first address: https only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    // The bytes as they are on the server: its length, checksum and signatures are of those.
    // Asking for them by name also keeps Qt from inflating a body labelled with an encoding (a
    // .tar.gz often comes as "Content-Encoding: gzip"); it inflates only what it asked for.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_network->get(request);
    m_replies.append(QPointer<QNetworkReply>(reply));

    // Shared by all the handlers below, which run after this function has returned. It holds the
    // reason that ends the transfer; while it is empty the transfer is going well.
    auto failure = std::make_shared<std::optional<std::string>>();
    auto received = std::make_shared<qint64>(0);
    const std::string tooLargeText(tooLarge);
    auto take = [reply, failure, received, limit, tooLargeText, sink] {
        const QByteArray chunk = reply->readAll();
        *received += chunk.size();
        // Counted before the bytes are handed on. With a limit of 100, chunks of 60 and 40 pass;
        // one more byte makes 101, and that chunk never reaches the sink.
        if (*received > limit) {
            *failure = tooLargeText;
        } else if (!chunk.isEmpty()) {
            *failure = sink(chunk);
        }
    };
    // The inactivity limit does not end a transfer that a server keeps alive a byte at a time.
    // The timer goes with the reply.
    QTimer::singleShot(deadline, reply, [reply, failure] {
        // A reason already recorded is kept. The abort leads to the finished handler, which
        // reports whatever stands here.
        if (!*failure) {
            *failure = std::string(UpdateMessages::tooSlow);
        }
        reply->abort();
    });
    // Under this policy a redirect waits until redirectAllowed is emitted; a refused target is
    // never requested.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, failure](const QUrl& target) {
        if (addressAllowed(target)) {
            emit reply->redirectAllowed();
        } else {
            *failure = std::string(UpdateMessages::insecureAddress);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, failure, take] {
        if (*failure) {
            return;
        }
        take();
        if (*failure) {
            reply->abort();
        }
    });
    // The context is this object, not the reply, so the handler cannot run on a backend that is
    // already destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, failure, take, finished] {
        // Taken off the list before the completion callback, which may start another transfer or
        // end the work.
        m_replies.removeAll(QPointer<QNetworkReply>(reply));
        reply->deleteLater();
        if (!*failure) {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A 404 is reported with its number. No status at all, or a 200 whose transfer broke
            // off, counts as unreachable.
            if (reply->error() != QNetworkReply::NoError || status.toInt() != 200) {
                *failure = status.isValid() && status.toInt() != 200
                               ? UpdateMessages::serverStatus(status.toInt())
                               : std::string(UpdateMessages::unreachable);
            } else {
                // Fetches what arrived after the last readyRead. The limit and the sink can still
                // fail here, so the result is passed on only afterwards.
                take();
            }
        }
        finished(*failure);
    });
}

// ---------------------------------------------------------------------------------------------
// Checking

void FeedUpdateBackend::beginCheck(Origin origin)
{
    if (!canCheck()) {
        return;
    }
    // Set only once the check is admitted: a refused request must not change whether the running
    // check reports to the user.
    m_origin = origin;
    m_key =
        UpdateKey::fromBase64(m_services.installation.info(AppUpdater::publicKeyKey).value_or(std::string()));
    if (!m_key) {
        checkFailed(std::string(UpdateMessages::badKey));
        return;
    }
    const std::string feedText = m_services.installation.info(AppUpdater::feedURLKey).value_or(std::string());
    m_feedURL = QUrl(QString::fromStdString(feedText), QUrl::StrictMode);
    // The suffix is added to the text of the address, so "/feed.json" is paired with
    // "/feed.json.sig". Both addresses must pass before either is requested.
    const QUrl signatureURL(QString::fromStdString(feedText + ".sig"), QUrl::StrictMode);
    if (!addressAllowed(m_feedURL) || !addressAllowed(signatureURL)) {
        checkFailed(std::string(UpdateMessages::insecureAddress));
        return;
    }
    setPhase(Phase::checking);
    m_feedBytes.clear();
    m_signatureBytes.clear();
    m_fetchFailure.reset();
    // Set before either transfer starts, so the first to finish counts down to 1 and only the
    // second goes on to feedFetched.
    m_fetchesRunning = 2;
    transfer(
        m_feedURL, feedLimit, UpdateMessages::feedTooLarge, m_options.checkDeadline,
        [this](const QByteArray& chunk) -> std::optional<std::string> {
            m_feedBytes.append(chunk);
            return std::nullopt;
        },
        [this](std::optional<std::string> failure) { fetchFinished(std::move(failure)); });
    transfer(
        signatureURL, signatureLimit, UpdateMessages::unreadableFeed, m_options.checkDeadline,
        [this](const QByteArray& chunk) -> std::optional<std::string> {
            m_signatureBytes.append(chunk);
            return std::nullopt;
        },
        [this](std::optional<std::string> failure) { fetchFinished(std::move(failure)); });
}

void FeedUpdateBackend::fetchFinished(std::optional<std::string> failure)
{
    // The first reason wins. A failed fetch does not stop the other one; the check goes on when
    // both have ended.
    if (failure && !m_fetchFailure) {
        m_fetchFailure = std::move(failure);
    }
    if (--m_fetchesRunning == 0) {
        feedFetched();
    }
}

void FeedUpdateBackend::feedFetched()
{
    if (m_fetchFailure) {
        checkFailed(*m_fetchFailure);
        return;
    }
    // These views cover the bytes exactly as received, without a copy, and hold only while the two
    // buffers stay unchanged.
    const std::string_view feedBytes(m_feedBytes.constData(), static_cast<std::size_t>(m_feedBytes.size()));
    const std::string_view signature(m_signatureBytes.constData(),
                                     static_cast<std::size_t>(m_signatureBytes.size()));
    // Nothing of the feed is read before its signature verified.
    if (!m_key->verifies(feedBytes, signature)) {
        checkFailed(std::string(UpdateMessages::badSignature));
        return;
    }
    auto feed = UpdateFeed::parse(feedBytes);
    if (!feed) {
        checkFailed(std::string(UpdateMessages::unreadableFeed));
        return;
    }
    // Recorded only for a feed that was verified and parsed. After a network or signature failure
    // the old time stands, so a check that was due is tried again at the next wake.
    m_lastChecked = now();
    m_services.preferences.setNumber(PreferenceKeys::updaterLastChecked.name, *m_lastChecked);
    m_delegate->stateChanged();

    const auto order = UpdateFeed::compareVersions(feed->version, currentVersion());
    if (!order) {
        checkFailed(std::string(UpdateMessages::uncomparableVersion));
        return;
    }
    // An equal or older version in the feed counts as up to date, so a feed cannot lead to a
    // downgrade.
    if (*order != std::strong_ordering::greater) {
        upToDate();
        return;
    }
    m_found = std::move(*feed);
    // Here the download comes before the offer, and quietly: if it fails, the reason is logged and
    // the user is shown nothing. In the other cases the window comes first and the download
    // follows the answer.
    if (m_origin == Origin::scheduled && m_automaticDownloads) {
        prepare(false, [this](bool ready) {
            if (ready) {
                present();
            }
        });
        return;
    }
    present();
}

void FeedUpdateBackend::checkFailed(const std::string& reason)
{
    qWarning("Tarnwell update: the check failed: %s", reason.c_str());
    // Back to idle before the message is shown, so a new check is possible while it is open. A
    // scheduled check leaves only the log line.
    setPhase(Phase::idle);
    if (m_origin == Origin::user) {
        showFailure(UpdateMessages::checkFailed, reason);
    }
}

void FeedUpdateBackend::upToDate()
{
    setPhase(Phase::idle);
    // A version published earlier may have been withdrawn: nothing is pending any more.
    m_delegate->willFinishUpdateSession();
    if (m_origin == Origin::user) {
        uimodel::Prompter::Alert alert;
        alert.message = std::string(UpdateMessages::upToDate);
        alert.informative = UpdateMessages::youHave(currentVersion());
        tell(std::move(alert));
    }
}

void FeedUpdateBackend::present()
{
    const std::string version = m_found->version;
    bool show = true;
    if (m_origin == Origin::scheduled) {
        // Only a scheduled find asks the delegate; a check the user started is always shown.
        show = m_delegate->shouldShowScheduledUpdate(m_services.focus.applicationHasFocus());
    }
    m_delegate->willShowUpdate(show, version);
    if (!show) {
        // The find is now the delegate's to offer. Nothing here waits for it: a later check
        // fetches the feed again and comes back to this point.
        setPhase(Phase::idle);
        return;
    }
    // The window waits in its own event loop: it opens from a fresh turn of the main loop, not
    // from inside the network reply that brought the feed.
    setPhase(Phase::presenting);
    QTimer::singleShot(0, this, &FeedUpdateBackend::showUpdateWindow);
}

void FeedUpdateBackend::showUpdateWindow()
{
    if (m_quitting) {
        return;
    }
    const std::string version = m_found->version;
    const auto notes =
        AppUpdater::releaseNotesURL(m_services.installation.info(AppUpdater::releaseNotesKey), version);
    uimodel::Prompter::Alert alert;
    alert.message = UpdateMessages::available(version);
    alert.informative = UpdateMessages::installsWhenQuitting(currentVersion());
    alert.buttons = {std::string(UpdateMessages::installAndRelaunch), std::string(UpdateMessages::later)};
    if (notes) {
        alert.buttons.emplace_back(UpdateMessages::whatsNew);
    }
    alert.defaultButton = 0;
    // Indexes follow the order of the buttons: 0 installs and relaunches, 1 is later, and 2 exists
    // only when there are release notes.
    alert.cancelButton = 1;
    int answer = 1;
    while (true) {
        answer = m_services.prompter.ask(alert).button;
        if (notes && answer == 2) {
            // The notes open beside the window, which comes back for the choice.
            m_services.opener.open(*notes);
            continue;
        }
        break;
    }
    m_delegate->didAttendToUpdate();
    // The application may have begun to quit while the window was open. Its quit handler has then
    // run already, and a download started now would be too late.
    if (m_quitting) {
        return;
    }
    const bool relaunch = answer == 0;
    // "Later" installs too, when Tarnwell quits, as the window says.
    prepare(true, [this, relaunch](bool ready) {
        m_delegate->willFinishUpdateSession();
        if (ready && relaunch) {
            // Set before quit is asked for, because applicationWillQuit reads it to decide on the
            // relaunch. When preparing failed it stays unset and the application keeps running.
            m_relaunch = true;
            m_services.scene.quit();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Download and staging

void FeedUpdateBackend::prepare(bool reportFailures, std::function<void(bool)> then)
{
    m_reportFailures = reportFailures;
    m_afterPrepare = std::move(then);
    const UpdateFeed& found = *m_found;
    // With nothing staged this is never equal. After an automatic download it is, so the user's
    // answer takes effect without a second download.
    if (m_installer->stagedVersion() == found.version) {
        prepared();
        return;
    }
    // The cheap refusals come before the cache folder and the file are created, so they leave
    // nothing on disk.
    if (found.length > UpdateFeed::maximumLength) {
        prepareFailed(std::string(UpdateMessages::archiveTooLarge));
        return;
    }
    if (auto failure = m_installer->checkWritable()) {
        prepareFailed(*failure);
        return;
    }
    // The feed may name its archive relative to itself: with the feed at "/a/feed.json",
    // "t.tar.gz" becomes "/a/t.tar.gz". The result must pass the address test again, since it may
    // point to another host.
    const QUrl url = m_feedURL.resolved(QUrl(QString::fromStdString(found.url)));
    if (!addressAllowed(url)) {
        prepareFailed(std::string(UpdateMessages::insecureAddress));
        return;
    }
    const fs::path folder(m_options.cacheFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories leaves the mode of an existing folder alone and applies the umask to a
    // new one, so the mode is set explicitly.
    if (error || ::chmod(folder.c_str(), 0700) != 0) {
        prepareFailed(UpdateMessages::cannotSave(folder.string()));
        return;
    }
    auto file = core::FileUtil::createUniqueFile(folder, downloadPrefix, 0600);
    if (!file) {
        prepareFailed(UpdateMessages::cannotSave(folder.string()));
        return;
    }
    // File and path are kept as members so that removeDownload can clean up from each way the work
    // may end.
    m_downloadFile = std::move(file->fd);
    m_downloadPath = file->path.string();
    setPhase(Phase::downloading);
    // The announced length is the limit, so an archive that runs over it is cut off during the
    // transfer.
    transfer(
        url, found.length, UpdateMessages::longerThanAnnounced, m_options.downloadDeadline,
        [this, folder](const QByteArray& chunk) -> std::optional<std::string> {
            if (!core::FileUtil::writeAll(
                    m_downloadFile.get(),
                    std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())))) {
                return UpdateMessages::cannotSave(folder.string());
            }
            return std::nullopt;
        },
        [this](std::optional<std::string> failure) { downloadFinished(std::move(failure)); });
}

void FeedUpdateBackend::downloadFinished(std::optional<std::string> failure)
{
    // Closing comes first even after a failure, and an error it reports counts as a failed save.
    // An earlier reason is not replaced.
    if (!m_downloadFile.close() && !failure) {
        failure = UpdateMessages::cannotSave(m_options.cacheFolder);
    }
    if (!failure) {
        // Checked against the feed entry and the key before the installer is given the file to
        // unpack.
        failure = UpdateArchive::check(m_downloadPath, *m_found, *m_key);
    }
    if (failure) {
        prepareFailed(*failure);
        return;
    }
    setPhase(Phase::unpacking);
    // A reason can come back at once or later through the callback; both lead to prepareFailed.
    // The phase is set beforehand because the callback may move it on.
    auto refused =
        m_installer->stage(m_downloadPath, m_found->version, [this](std::optional<std::string> reason) {
            if (reason) {
                prepareFailed(*reason);
            } else {
                prepared();
            }
        });
    if (refused) {
        prepareFailed(*refused);
    }
}

void FeedUpdateBackend::prepared()
{
    removeDownload();
    // Idle comes before the continuation, which may open the window and set a phase of its own;
    // the other order would overwrite it.
    setPhase(Phase::idle);
    // The continuation is taken out before it is called, so it runs once and may itself call
    // prepare, which stores a new one.
    if (auto then = std::exchange(m_afterPrepare, {})) {
        then(true);
    }
}

void FeedUpdateBackend::prepareFailed(const std::string& reason)
{
    qWarning("Tarnwell update: the update could not be prepared: %s", reason.c_str());
    removeDownload();
    setPhase(Phase::idle);
    // The message is only queued here and appears after the continuation below has run.
    if (m_reportFailures) {
        showFailure(UpdateMessages::installFailed, reason);
    }
    if (auto then = std::exchange(m_afterPrepare, {})) {
        then(false);
    }
}

void FeedUpdateBackend::removeDownload()
{
    m_downloadFile.reset();
    // The cleared path makes a repeated call harmless, which matters as both outcomes of prepare,
    // quitting and the destructor come through here.
    if (!m_downloadPath.empty()) {
        ::unlink(m_downloadPath.c_str());
        m_downloadPath.clear();
    }
}

void FeedUpdateBackend::removeCacheLeftovers() const
{
    std::error_code error;
    // A cache folder that does not exist sets the error and the loop is skipped. Files without the
    // download prefix are left, and one that cannot be removed does not stop the rest.
    for (fs::directory_iterator it(fs::path(m_options.cacheFolder), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with(downloadPrefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void FeedUpdateBackend::showFailure(std::string_view message, const std::string& reason)
{
    uimodel::Prompter::Alert alert;
    alert.message = std::string(message);
    alert.informative = reason;
    alert.icon = uimodel::Prompter::Icon::warning;
    tell(std::move(alert));
}

void FeedUpdateBackend::tell(uimodel::Prompter::Alert alert)
{
    // Shown from a fresh turn of the main loop, not from inside the network reply or process
    // signal that ended the work: the window waits in an event loop of its own.
    QTimer::singleShot(0, this, [this, alert = std::move(alert)] {
        // Asked when the message is due, not when it was queued: quitting may have begun in
        // between.
        if (!m_quitting) {
            m_services.prompter.ask(alert);
        }
    });
}

} // namespace tarnwell::store
