/*
 * Starts desktop services one after another on the test's session bus, then acts on them and reads
 * back what they show. start() writes the panel's configuration and hands each service to
 * launch(), which waits for its bus name before the next one starts. Queries then take one of two
 * routes: D-Bus calls for tray items and notifications, or helper processes through run() for the
 * tray menu, the accessibility tree and the color scheme. Only run() writes m_lastError, so the
 * D-Bus queries leave it as it was. The destructor stops the services in reverse order.
 */
#include "RealDesktop.h"

#include "Clients.h"
#include "DesktopFixture.h"
#include "core/JSONValue.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;

// One panel along the top of the screen: a separator that takes the room, then the tray.
constexpr const char* panelConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="length" type="uint" value="100"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)";

// Debian keeps the Xfce settings daemon in the architecture's library folder.
QString xfconfd()
{
    // The architecture's folder name is not known here, so each folder directly under /usr/lib is
    // tried and the first that holds the program wins.
    for (const QString& folder :
         QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString program = QStringLiteral("/usr/lib/%1/xfce4/xfconf/xfconfd").arg(folder);
        if (QFileInfo::exists(program)) {
            return program;
        }
    }
    // A bare name leaves the search to PATH; if it is not there either, launch() reports that it
    // did not start.
    return QStringLiteral("xfconfd");
}

// False also when the session bus is not connected (no interface) or the question itself fails,
// since an invalid reply's value is a default bool. Callers can therefore poll it without a
// separate error path.
bool onBus(const QString& name)
{
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(name).value();
}

// A missing key and a value that is not a string both give a null QString, for which isEmpty() is
// true; a row without "keys" thus reads as one without a key hint.
QString text(const core::JSONObject& object, const char* key)
{
    const core::JSONValue* value = object.get(key);
    return value != nullptr && value->stringValue() != nullptr ? QString::fromStdString(*value->stringValue())
                                                               : QString();
}

// Only a JSON true counts: a missing key, a false and a value of another type all give false.
bool flag(const core::JSONObject& object, const char* key)
{
    const core::JSONValue* value = object.get(key);
    return value != nullptr && value->boolValue() == std::optional<bool>(true);
}

// Takes run()'s result directly, so a failed helper passes through as nothing. Output that does
// not parse also gives nothing, but run() has cleared m_lastError by then: an empty lastError()
// beside a missing result means the helper ended well and its output was not usable.
std::optional<core::JSONValue> json(const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return core::JSON::parse(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// The changes below go into this object's own copy of the environment. No process starts until
// start() is called.
RealDesktop::RealDesktop(const QProcessEnvironment& environment, std::string logFolder)
    : m_environment(environment), m_logFolder(std::move(logFolder))
{
    // Settings go through dconf, as on a GNOME or GTK desktop, so the portal sees changes.
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
    // Python's output goes to a pipe here, where its encoding would otherwise follow the locale.
    // The names are read back as UTF-8, and some hold characters outside ASCII, such as "Overtime
    // pass · 15 min".
    m_environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
}

RealDesktop::~RealDesktop()
{
    // Last started, first stopped, so that a service goes before those it was started on top of:
    // the panel before xfconfd, the portal before its GTK backend.
    for (auto service = m_services.rbegin(); service != m_services.rend(); ++service) {
        (*service)->terminate();
        // One service can take up to ten seconds, five after the polite request and five after the
        // kill. For one that has already exited the wait returns false at once, and the kill has
        // nothing to do.
        if (!(*service)->waitForFinished(5'000)) {
            (*service)->kill();
            (*service)->waitForFinished(5'000);
        }
    }
}

QProcessEnvironment RealDesktop::applicationEnvironment(QProcessEnvironment environment)
{
    // The desktop's look, not a fixed one, and the accessibility tree on the accessibility bus.
    environment.remove(QStringLiteral("TARNWELL_APPEARANCE"));
    // Qt then exports its accessibility tree without first waiting for an assistive technology to
    // announce itself.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

::testing::AssertionResult RealDesktop::launch(const QString& name, const QString& program,
                                               const QStringList& arguments, const QString& busName)
{
    // The process is set up in full before start(), since the environment, the channels and the
    // log file take effect only when it starts.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    // Error output joins standard output, so both land in the one log file, for example dunst.log
    // in the log folder.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(QString::fromStdString(m_logFolder) + QLatin1Char('/') + name +
                                   QStringLiteral(".log"));
    process->start(program, arguments);
    if (!process->waitForStarted(10'000)) {
        return ::testing::AssertionFailure() << name.toStdString() << " did not start";
    }
    // The move below empties `process`, so the wait keeps a plain pointer. It stays valid when
    // m_services grows, as the vector moves the owning pointers and not the processes.
    QProcess* started = process.get();
    // Stored before the wait for the bus name, so a service that starts but never takes its name
    // is still stopped by the destructor.
    m_services.push_back(std::move(process));
    // The wait ends on either of two events, the name being taken or the process ending, so a
    // service that dies after one second fails then and not after thirty. Because `up` is true in
    // both cases, the name is asked for once more to tell them apart.
    if (auto up =
            eventually([&] { return onBus(busName) || started->state() == QProcess::NotRunning; }, 30'000);
        !up || !onBus(busName)) {
        return ::testing::AssertionFailure() << name.toStdString() << " never took " << busName.toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RealDesktop::start()
{
    // The environment must hold XDG_CONFIG_HOME: an empty value would make this a path relative to
    // the working directory.
    const fs::path panel = fs::path(m_environment.value(QStringLiteral("XDG_CONFIG_HOME")).toStdString()) /
                           "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml";
    // Written before xfconfd and the panel start, so the panel finds this layout with its tray and
    // not a default one.
    writeText(panel, panelConfiguration);

    // Screen readers first, so the panel and the application find the accessibility bus on.
    if (auto started =
            launch(QStringLiteral("at-spi-bus-launcher"), QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                   {QStringLiteral("--launch-immediately")}, QStringLiteral("org.a11y.Bus"));
        !started) {
        return started;
    }
    // Set takes its value as a variant, hence the QDBusVariant around the bool; a bare bool would
    // give the call a signature the method does not have.
    const QDBusMessage on = callBus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                    {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                                     QVariant::fromValue(QDBusVariant(true))});
    // An early return here or below leaves the services started so far in m_services, where the
    // destructor stops them.
    if (on.type() != QDBusMessage::ReplyMessage) {
        return ::testing::AssertionFailure() << "accessibility could not be switched on";
    }
    struct Service
    {
        QString name;
        QString program;
        QStringList arguments;
        QString busName;
    };
    // The order matters, as each launch() waits for its bus name before the next: the settings
    // stores come first, xfconfd before the panel that reads it, and the GTK backend before the
    // portal that calls it. The panel is awaited by the watcher's name, because its tray is what
    // the tests need from it.
    const Service services[] = {
        {QStringLiteral("dconf-service"),
         QStringLiteral("/usr/libexec/dconf-service"),
         {},
         QStringLiteral("ca.desrt.dconf")},
        {QStringLiteral("xfconfd"), xfconfd(), {}, QStringLiteral("org.xfce.Xfconf")},
        // Headless there is no window manager to wait for.
        {QStringLiteral("xfce4-panel"),
         QStringLiteral("xfce4-panel"),
         {QStringLiteral("--disable-wm-check")},
         QStringLiteral("org.kde.StatusNotifierWatcher")},
        {QStringLiteral("dunst"),
         QStringLiteral("dunst"),
         {},
         QStringLiteral("org.freedesktop.Notifications")},
        {QStringLiteral("xdg-desktop-portal-gtk"),
         QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk"),
         {},
         QStringLiteral("org.freedesktop.impl.portal.desktop.gtk")},
        {QStringLiteral("xdg-desktop-portal"),
         QStringLiteral("/usr/libexec/xdg-desktop-portal"),
         {},
         QStringLiteral("org.freedesktop.portal.Desktop")},
    };
    for (const Service& service : services) {
        if (auto started = launch(service.name, service.program, service.arguments, service.busName);
            !started) {
            return started;
        }
    }
    // The panel's tray registers itself as the host a moment after it took the watcher's name.
    if (auto host = eventually(
            [] {
                // Until the property can be read the reply is an error, which counts as "not yet"
                // and is asked again. A good reply holds a variant, which is unwrapped before the
                // bool is read.
                const QDBusMessage reply = callBus(
                    QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {QStringLiteral("org.kde.StatusNotifierWatcher"),
                     QStringLiteral("IsStatusNotifierHostRegistered")});
                return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                       reply.arguments().first().value<QDBusVariant>().variant().toBool();
            },
            30'000);
        !host) {
        return host << " (the panel's tray never registered as the host)";
    }
    return ::testing::AssertionSuccess();
}

// A failed call and a tray without items both give an empty list, so callers poll until an item
// appears.
QStringList RealDesktop::trayItems() const
{
    const QDBusMessage reply = callBus(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant().toStringList();
}

std::optional<QByteArray> RealDesktop::run(const QString& program, const QStringList& arguments,
                                           int timeoutMs) const
{
    QProcess helper;
    helper.setProcessEnvironment(m_environment);
    // Used for error messages only. The process gets its arguments as a list, so one with a space,
    // such as "Edit schedule", needs no quotes.
    const std::string command = (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString();
    helper.start(program, arguments);
    if (!helper.waitForStarted(10'000)) {
        m_lastError = command + " did not start";
        return std::nullopt;
    }
    // The application answers the helper's questions on its own; the test's bus keeps turning.
    if (!eventually([&] { return helper.state() == QProcess::NotRunning; }, timeoutMs)) {
        // Killed and waited for before `helper` leaves scope; whatever it had printed is dropped.
        helper.kill();
        helper.waitForFinished(5'000);
        m_lastError = command + " did not finish";
        return std::nullopt;
    }
    QByteArray out = helper.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is checked for first. A
    // helper that ends with any code but 0 has failed, even if it printed output.
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        m_lastError = command + " failed: " + helper.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // Cleared on success, so lastError() speaks of the latest run and not of an earlier attempt in
    // a polling loop.
    m_lastError.clear();
    return out;
}

std::optional<std::vector<TrayRow>> RealDesktop::trayMenu(const QString& choose) const
{
    // TW_ATSPI_HELPER has to expand to a string literal, because QStringLiteral builds its string
    // at compile time.
    QStringList arguments{QStringLiteral(TW_ATSPI_HELPER), QStringLiteral("tray-menu")};
    // Without a choice the argument is left out, not passed as an empty string.
    if (!choose.isEmpty()) {
        arguments.append(choose);
    }
    const auto rows = json(run(QStringLiteral("/usr/bin/python3"), arguments));
    // Nothing means the read failed; a menu read without rows comes back as an empty vector.
    if (!rows || rows->arrayValue() == nullptr) {
        return std::nullopt;
    }
    std::vector<TrayRow> menu;
    for (const core::JSONValue& row : *rows->arrayValue()) {
        if (const core::JSONObject* object = row.objectValue()) {
            // The values fill TrayRow by position. The first three are all QString, so a change in
            // the order of its fields would swap them without a compile error.
            menu.push_back({text(*object, "role"), text(*object, "name"), text(*object, "keys"),
                            flag(*object, "showing"), flag(*object, "sensitive")});
        }
    }
    return menu;
}

std::optional<std::vector<ScreenNode>> RealDesktop::screenTree(const QString& name) const
{
    const auto nodes = json(run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(TW_ATSPI_HELPER), QStringLiteral("tree"), name}));
    if (!nodes || nodes->arrayValue() == nullptr) {
        return std::nullopt;
    }
    std::vector<ScreenNode> tree;
    for (const core::JSONValue& node : *nodes->arrayValue()) {
        const core::JSONObject* object = node.objectValue();
        if (object == nullptr) {
            continue;
        }
        ScreenNode screen;
        // A node without a usable depth counts as 0. The tree comes back as a flat list in the
        // helper's order, with the depth alone carrying the nesting.
        screen.depth =
            static_cast<int>(object->get("depth") ? object->get("depth")->intValue().value_or(0) : 0);
        screen.role = text(*object, "role");
        screen.name = text(*object, "name");
        if (const core::JSONValue* states = object->get("states"); states && states->arrayValue()) {
            for (const core::JSONValue& state : *states->arrayValue()) {
                if (state.stringValue() != nullptr) {
                    screen.states.append(QString::fromStdString(*state.stringValue()));
                }
            }
        }
        // The box is read as x, y, width, height, and only when it has exactly four entries: [0,
        // 32, 800, 600] gives y 32 and height 600. Otherwise all four stay 0.
        if (const core::JSONValue* box = object->get("extents");
            box && box->arrayValue() && box->arrayValue()->size() == 4) {
            const auto& values = *box->arrayValue();
            screen.x = static_cast<int>(values[0].intValue().value_or(0));
            screen.y = static_cast<int>(values[1].intValue().value_or(0));
            screen.width = static_cast<int>(values[2].intValue().value_or(0));
            screen.height = static_cast<int>(values[3].intValue().value_or(0));
        }
        tree.push_back(screen);
    }
    return tree;
}

// True when the helper exits with code 0; what it prints is ignored. It does not wait for the
// press to have an effect, so callers poll for that.
bool RealDesktop::press(const QString& name, const QString& label, const QString& role) const
{
    QStringList arguments{QStringLiteral(TW_ATSPI_HELPER), QStringLiteral("press"), name, label};
    // The role comes last because it is optional: press, "tarnwell", "Edit schedule", and then
    // "push button" only when one is given.
    if (!role.isEmpty()) {
        arguments.append(role);
    }
    return run(QStringLiteral("/usr/bin/python3"), arguments).has_value();
}

std::vector<Notification> RealDesktop::notifications() const
{
    // dunst's own interface, as dunstctl uses it: its history holds what was closed, so what still
    // shows is closed first.
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QString dunst = QStringLiteral("org.dunstproject.cmd0");
    // This changes the screen: every call closes the notifications still showing. Its reply is
    // dropped, as the history call decides what is returned.
    static_cast<void>(callBus(service, path, dunst, QStringLiteral("NotificationCloseAll")));
    const QDBusMessage history = callBus(service, path, dunst, QStringLiteral("NotificationListHistory"));
    std::vector<Notification> received;
    // A failed call looks the same as an empty history.
    if (history.type() != QDBusMessage::ReplyMessage || history.arguments().isEmpty()) {
        return received;
    }
    // Has to stay const: QDBusArgument overloads endArray() for reading and for writing, and const
    // selects the reading one.
    const QDBusArgument entries = history.arguments().first().value<QDBusArgument>();
    entries.beginArray();
    // Each entry is put at the front, which turns the order around: a history of C, B, A is
    // returned as A, B, C.
    while (!entries.atEnd()) {
        // A new map for each entry, so no key carries over from the one before; a missing summary
        // or body becomes an empty string.
        QVariantMap entry;
        entries >> entry;
        // Newest first in dunst's history.
        received.insert(received.begin(), {entry.value(QStringLiteral("summary")).toString(),
                                           entry.value(QStringLiteral("body")).toString()});
    }
    entries.endArray();
    return received;
}

// True once gsettings has stored the value, which may be before the application has redrawn, so
// callers wait for the new look. False stores "default", which is no preference, and not an
// explicit wish for light.
bool RealDesktop::preferDark(bool dark) const
{
    return run(QStringLiteral("gsettings"),
               {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                QStringLiteral("color-scheme"),
                dark ? QStringLiteral("prefer-dark") : QStringLiteral("default")})
        .has_value();
}

} // namespace tarnwell::testing
