/*
 * Turns a click into one doctor command and shows the engine's busy state. setModel() brings in
 * the state and the actions; m_busy then decides the label, whether the button is enabled, which
 * symbol is painted and, through syncSpinner(), whether the timer runs. Sending a scan does not
 * set m_busy: the look changes when a later setModel() reports busy.
 */
#include "ui/widgets/ScanButton.h"

#include "ui/theme/Motion.h"

#include <QKeySequence>
#include <QPainter>
#include <QTimer>

namespace tarnwell::ui {

namespace {

constexpr const char* scanLabel = "Scan again";
constexpr const char* checkingLabel = "Checking…";
constexpr const char* scanSymbol = "arrow.clockwise";
constexpr int spinStep = 30; // degrees per frame
// Twelve steps of 30 degrees make one turn. The integer division gives 83 ms a step, so a turn
// takes about 996 ms.
constexpr int spinIntervalMs = 1000 / 12;

} // namespace

ScanButton::ScanButton(QWidget* parent)
    : QuorinButton(Style::secondary, QString::fromUtf8(scanLabel), parent), m_spin(new QTimer(this))
{
    setSymbol(scanSymbol);
    setToolTip(toolTipText());
    setAccessibleDescription(toolTipText());
    m_spin->setInterval(spinIntervalMs);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // Qt counts angles counterclockwise, so subtracting turns the ring clockwise. Adding 360
        // first keeps the result from going negative: 0 becomes 330.
        m_angle = (m_angle + 360 - spinStep) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &ScanButton::scan);
}

QString ScanButton::toolTipText()
{
    return QStringLiteral("Look for agents and refresh their status (%1)")
        .arg(QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText));
}

void ScanButton::setModel(const uimodel::IntegrationInfo& integration,
                          const uimodel::DashboardActions& actions)
{
    // Stored before the early return, so new actions take effect even when busy has not changed.
    m_actions = actions;
    if (integration.busy == m_busy) {
        return;
    }
    m_busy = integration.busy;
    setLabel(QString::fromUtf8(m_busy ? checkingLabel : scanLabel));
    setEnabled(!m_busy);
    syncSpinner();
    update();
}

void ScanButton::scan()
{
    // A disabled button stops clicks but not direct calls to scan(), so busy is checked here too.
    if (m_busy) {
        return;
    }
    m_actions.integration(core::EngineCommand::doctor, {});
}

void ScanButton::paintLeadingSymbol(QPainter& painter, const QRectF& box, const QColor& color)
{
    if (!m_busy) {
        QuorinButton::paintLeadingSymbol(painter, box, color);
        return;
    }
    // A three-quarter ring turning; a still ring when motion is off.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height()) * 0.72;
    const QRectF ring(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QColor track = color;
    track.setAlphaF(0.22f);
    painter.setPen(QPen(track, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree, hence the factors of 16.
    painter.drawArc(ring, m_angle * 16, 270 * 16);
    painter.restore();
}

void ScanButton::showEvent(QShowEvent* event)
{
    QuorinButton::showEvent(event);
    syncSpinner();
}

void ScanButton::hideEvent(QHideEvent* event)
{
    QuorinButton::hideEvent(event);
    syncSpinner();
}

void ScanButton::syncSpinner()
{
    // The timer runs only while the spinner can be seen, so an idle window costs nothing.
    const bool run = m_busy && isVisible() && Motion::enabled();
    // Starting a running timer would restart its interval, so an active one is left alone.
    if (run && !m_spin->isActive()) {
        m_spin->start();
    } else if (!run) {
        m_spin->stop();
    }
}

} // namespace tarnwell::ui
