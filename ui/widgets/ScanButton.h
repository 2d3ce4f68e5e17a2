#pragma once
// "Scan again": asks the engine to look for the agents and report their state ("doctor"). While
// any engine command runs it is disabled and shows a small spinner and "Checking…" in place of
// its arrow and label. Ctrl+R reaches it through the page (the window owns that shortcut, so it
// is registered once); the tooltip names the key. Used on the Agents page and in onboarding.

#include "ui-model/Models.h"
#include "ui/widgets/QuorinButton.h"

class QTimer;

namespace tarnwell::ui {

class ScanButton : public QuorinButton
{
    Q_OBJECT

public:
    explicit ScanButton(QWidget* parent = nullptr);

    // The engine runner's state and the actions the scan goes through (a copy is kept).
    void setModel(const uimodel::IntegrationInfo& integration, const uimodel::DashboardActions& actions);
    [[nodiscard]] bool busy() const { return m_busy; }
    // Sends "doctor" with no agents, unless a command is running; what a click and Ctrl+R do.
    void scan();

    // "Look for agents and refresh their status (Ctrl+R)", the key in the desktop's wording.
    [[nodiscard]] static QString toolTipText();

protected:
    void paintLeadingSymbol(QPainter& painter, const QRectF& box, const QColor& color) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncSpinner();

    uimodel::DashboardActions m_actions;
    bool m_busy = false;
    QTimer* m_spin;
    int m_angle = 90;
};

} // namespace tarnwell::ui
