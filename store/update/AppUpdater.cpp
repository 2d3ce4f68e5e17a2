/*
 * Stands between the interface and an update backend: the backend's values are copied into
 * members, and changed() follows. Requests go down directly on the caller's thread, while notices
 * from the backend come back through calls queued on this object, so they alter members only in
 * its own thread. An updater that is not enabled never starts its backend and ignores requests to
 * check, yet still passes the two switches on.
 */
#include "store/update/AppUpdater.h"

#include "store/Platform.h"

#include <QMetaObject>
#include <QUrl>

namespace tarnwell::store {

AppUpdater::AppUpdater(const Installation& installation, UpdateBackend* backend, QObject* parent)
    : QObject(parent), m_installation(installation), m_backend(backend)
{
    // The null test comes first because the later steps use the backend without asking again.
    m_enabled = backend != nullptr && installation.isInstalledApp() &&
                installation.info(feedURLKey).has_value() && installation.info(publicKeyKey).has_value();
    if (!m_enabled) {
        return;
    }
    // Starting comes before the first reads, so they show the started state. A notice sent during
    // start is only queued and runs after construction.
    m_backend->start(*this);
    m_canCheck = m_backend->canCheck();
    m_lastChecked = m_backend->lastChecked();
    refreshPreferences();
}

AppUpdater::~AppUpdater() = default;

uimodel::UpdateInfo AppUpdater::info(const std::string& appVersion) const
{
    uimodel::UpdateInfo info;
    info.enabled = m_enabled;
    info.canCheck = m_canCheck;
    info.automaticChecks = m_automaticChecks;
    info.automaticDownloads = m_automaticDownloads;
    info.pendingVersion = m_pendingVersion;
    info.lastChecked = m_lastChecked;
    info.releaseNotes = releaseNotesURL(m_installation.info(releaseNotesKey), appVersion);
    return info;
}

std::optional<std::string> AppUpdater::releaseNotesURL(const std::optional<std::string>& base,
                                                       const std::string& version)
{
    if (!base) {
        return std::nullopt;
    }
    QUrl url(QString::fromStdString(*base), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    // Work on the encoded path, so an escaped "/" in the base stays escaped, and encode the new
    // component whole, so a "/" or a space in the version cannot add components.
    QString path = url.path(QUrl::FullyEncoded);
    // A base path "/notes" and version "1/2" give "/notes/Tarnwell-1%2F2.html"; "/notes/" gives
    // the same, with no doubled slash.
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    const QString page =
        QStringLiteral("Tarnwell-") + QString::fromStdString(version) + QStringLiteral(".html");
    path += QString::fromLatin1(QUrl::toPercentEncoding(page));
    // The path is already encoded. Tolerant mode keeps "%2F" as it is, where decoded mode would
    // encode the "%" again.
    url.setPath(path, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

void AppUpdater::checkForUpdates()
{
    if (m_enabled) {
        m_backend->checkForUpdates();
    }
}

void AppUpdater::setAutomaticChecks(bool on)
{
    if (m_backend == nullptr) {
        return;
    }
    m_backend->setAutomaticChecks(on);
    // Downloads are switched off in the backend itself, so its stored setting changes too;
    // switching checks on again does not bring them back.
    if (!on) {
        m_backend->setAutomaticDownloads(false);
    }
    refreshPreferences();
}

void AppUpdater::setAutomaticDownloads(bool on)
{
    if (m_backend == nullptr) {
        return;
    }
    m_backend->setAutomaticDownloads(on);
    refreshPreferences();
}

void AppUpdater::refreshPreferences()
{
    // Both values are read back from the backend, so the interface shows what it holds rather than
    // what was asked for.
    m_automaticChecks = m_backend->automaticChecks();
    m_automaticDownloads = m_backend->automaticDownloads();
    emit changed();
}

bool AppUpdater::shouldShowScheduledUpdate(bool applicationHasFocus)
{
    // The backend needs the answer at once, so nothing is queued here; no member is touched, which
    // lets any thread call it.
    return applicationHasFocus;
}

void AppUpdater::willShowUpdate(bool handledByBackend, const std::string& version)
{
    // The version is copied now: the backend's item may be gone by the time the main thread runs.
    // A call queued on `this` is dropped if the wrapper is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, handledByBackend, version] {
            // An update the backend shows itself clears the pending version, so the menu does not
            // offer it as well.
            m_pendingVersion = handledByBackend ? std::nullopt : std::optional<std::string>(version);
            emit changed();
        },
        Qt::QueuedConnection);
}

void AppUpdater::didAttendToUpdate()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pendingVersion.reset();
            emit changed();
        },
        Qt::QueuedConnection);
}

void AppUpdater::willFinishUpdateSession()
{
    didAttendToUpdate();
}

void AppUpdater::stateChanged()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read when the queued call runs, not when the notice came: after several quick
            // notices each call publishes the newest state.
            m_canCheck = m_backend->canCheck();
            m_lastChecked = m_backend->lastChecked();
            emit changed();
        },
        Qt::QueuedConnection);
}

} // namespace tarnwell::store
