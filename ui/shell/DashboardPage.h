#pragma once
// The base of every page of the dashboard window (Home, Schedule, Report, Agents, Settings, the
// onboarding flow) and of every sheet's content. A page is built once when it comes into view
// and then receives every new snapshot through setModel, which must update the existing widgets
// in place (texts, visibility, enabled states) and never rebuild the widget tree: the store
// publishes a snapshot at least every 3 seconds.
//
// Pages act only through the DashboardActions they are handed and the shared DashboardUIState;
// they never reach the store, the engine or the files, and ask the user through the Prompter
// (never a dialog of their own).

#include "ui-model/DashboardUIState.h"
#include "ui-model/Desktop.h"
#include "ui-model/Models.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace tarnwell::ui {

// What the window hands every page and sheet when it builds one.
struct PageContext
{
    uimodel::DashboardUIState* ui = nullptr;
    // Dialogs, save panels and the browser; any may be null in tests that do not need them.
    uimodel::Prompter* prompter = nullptr;
    uimodel::FileChooser* fileChooser = nullptr;
    uimodel::UrlOpener* urlOpener = nullptr;
    // The wall clock in seconds since 1970 for views that count down between snapshots; tests
    // fix it. Empty means the system clock.
    std::function<double()> clock;
    // The schedule as the store holds it at this moment, for controls that change one field of
    // it. Snapshots reach the pages a moment after a change (the store announces once per turn of
    // the event loop), so a write built on the last snapshot could undo a change made just before
    // (from the tray, or a second click within the same turn). Empty: the last snapshot's.
    std::function<core::QuorinSchedule()> currentSchedule;

    [[nodiscard]] double now() const;
    // currentSchedule's answer, or `latest`'s schedule without one.
    [[nodiscard]] core::QuorinSchedule schedule(const uimodel::DashboardModel& latest) const;
};

class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardPage(PageContext context, QWidget* parent = nullptr);

    // A new snapshot and action table. Called once right after construction and then for every
    // change the store publishes; update in place, keep hover, focus, scroll and disclosure
    // state. The references are valid only during the call: keep copies of what you need.
    virtual void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) = 0;

    // The button Return presses when no focused control takes the key; null for none. Asked at
    // every press, so it may change with the model.
    [[nodiscard]] virtual QAbstractButton* defaultButton() const { return nullptr; }
    // Escape, when no focused control took it; true when the page used the key.
    virtual bool escapePressed() { return false; }
    // Ctrl+R ("rescan"): the Agents page scans; other pages ignore it.
    virtual void refreshRequested() {}

    [[nodiscard]] const PageContext& context() const { return m_context; }
    [[nodiscard]] uimodel::DashboardUIState& ui() const { return *m_context.ui; }

private:
    PageContext m_context;
};

} // namespace tarnwell::ui
