#pragma once
// The desktop services a Linux user has, from Debian's packages, on the test's private X display
// and session bus: the accessibility bus and its registry (at-spi2-core), the Xfce panel with its
// tray, which hosts StatusNotifierItems (xfce4-panel and xfconfd), the dunst notification daemon,
// and the settings portal (xdg-desktop-portal with its GTK backend, over dconf). Each runs as a
// process of its own in the test's home folder, its output kept in the test's output folder, and
// is stopped at the end. What a user sees of them is read the way a screen reader reads it
// (atspi.py, through python3-pyatspi) and through their own command-line tools.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::testing {

// A row of the tray's menu as the panel shows it.
struct TrayRow
{
    QString role;
    QString name;
    // The key hint as GTK names it ("<Primary>comma"); empty for none.
    QString keys;
    bool showing = false;
    bool sensitive = false;
};

// A node of an application's accessibility tree as a screen reader reads it.
struct ScreenNode
{
    int depth = 0;
    QString role;
    QString name;
    QStringList states;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Notification
{
    QString summary;
    QString body;
};

class RealDesktop
{
public:
    // `environment`: what every process on this desktop runs with (the test's home folder);
    // `logFolder` receives each service's output.
    RealDesktop(const QProcessEnvironment& environment, std::string logFolder);
    ~RealDesktop();
    RealDesktop(const RealDesktop&) = delete;
    RealDesktop& operator=(const RealDesktop&) = delete;

    // Starts every service and waits until each is on the bus.
    [[nodiscard]] ::testing::AssertionResult start();

    // What an application needs added to its environment to be on this desktop.
    [[nodiscard]] static QProcessEnvironment applicationEnvironment(QProcessEnvironment environment);

    // The items registered with the panel's tray.
    [[nodiscard]] QStringList trayItems() const;
    // Opens the tray icon's menu with a right click, as a user does, and reads its rows; then
    // chooses the row named `choose`, or closes the menu.
    [[nodiscard]] std::optional<std::vector<TrayRow>> trayMenu(const QString& choose = {}) const;
    // The nodes of the application `name` that show.
    [[nodiscard]] std::optional<std::vector<ScreenNode>> screenTree(const QString& name) const;
    // Presses the control `label` (of `role`, when given) that shows in the application `name`.
    [[nodiscard]] bool press(const QString& name, const QString& label, const QString& role = {}) const;
    // The notifications dunst has received (those still showing are closed first, which moves
    // them into its history), oldest first.
    [[nodiscard]] std::vector<Notification> notifications() const;
    // The desktop's choice of light or dark (GNOME's color-scheme, which the portal reports).
    [[nodiscard]] bool preferDark(bool dark) const;
    // Why the last helper failed: a screen reader's view is read while the window changes, so a
    // read can fail and be tried again.
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }

private:
    [[nodiscard]] ::testing::AssertionResult launch(const QString& name, const QString& program,
                                                    const QStringList& arguments, const QString& busName);
    // Runs a helper to its end; its standard output, or nothing when it failed (see lastError).
    [[nodiscard]] std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                                int timeoutMs = 30'000) const;

    QProcessEnvironment m_environment;
    std::string m_logFolder;
    std::vector<std::unique_ptr<QProcess>> m_services;
    mutable std::string m_lastError;
};

} // namespace tarnwell::testing
