#pragma once
// The Settings page: what is not part of the schedule, in five cards under the page header.
// Computer (launch at login, notifications), Updates (the version, update checks and installs),
// Data (where the files live, resetting an unreadable activity file, the bundled policy engine),
// Setup (running the onboarding again, uninstalling) and Share (the two documents), then a
// footnote. Every control shows a value of the latest snapshot and acts at once through the
// action table, the shared UI state or the URL opener; the page saves nothing itself and keeps
// no setting of its own, so a switch only moves when the next snapshot says the change was made.
// Uninstalling asks first through the prompter ("Cancel" is the default).

#include "ui/shell/DashboardPage.h"

namespace tarnwell::ui {

class QuorinButton;
class SwitchButton;
class SymbolView;
class TextLabel;

class SettingsView : public DashboardPage
{
    Q_OBJECT

public:
    static constexpr int maximumWidth = 720;

    explicit SettingsView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;

    [[nodiscard]] SwitchButton* launchAtLoginSwitch() const { return m_loginSwitch; }
    [[nodiscard]] SwitchButton* notificationsSwitch() const { return m_notificationsSwitch; }
    [[nodiscard]] SwitchButton* automaticChecksSwitch() const { return m_checksSwitch; }
    [[nodiscard]] SwitchButton* automaticDownloadsSwitch() const { return m_downloadsSwitch; }
    // "Install <version>…" or "Check for Updates…"; hidden without an updater.
    [[nodiscard]] QuorinButton* updateButton() const { return m_updateButton; }
    // The policy engine row's mark (a green check or a red warning).
    [[nodiscard]] SymbolView* engineMark() const { return m_engineMark; }

private:
    class Row;
    class Section;

    void setNotifications(bool on);
    void openReleaseNotes();
    void confirmUninstall();

    uimodel::DashboardModel m_model;
    uimodel::DashboardActions m_actions;

    Row* m_loginRow;
    SwitchButton* m_loginSwitch;
    QWidget* m_loginItemsItem;
    SwitchButton* m_notificationsSwitch;

    Row* m_versionRow;
    QuorinButton* m_releaseNotesButton;
    QuorinButton* m_updateButton;
    std::vector<QWidget*> m_automaticItems;
    SwitchButton* m_checksSwitch;
    SwitchButton* m_downloadsSwitch;

    Row* m_storedRow;
    std::vector<QWidget*> m_resetItems;
    QuorinButton* m_resetButton;
    Row* m_engineRow;
    SymbolView* m_engineMark;
};

} // namespace tarnwell::ui
