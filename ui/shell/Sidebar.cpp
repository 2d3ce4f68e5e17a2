/*
 * Shows the dashboard's navigation in two forms, a full column of labelled rows and a narrow rail
 * of symbols, both built once and kept in a stacked layout. Clicks change only the shared
 * DashboardUIState; syncState() reads it back, marks the current section and picks the form to
 * show. setModel() brings warnings and status to both forms, so the hidden one is up to date when
 * it appears. setCompact() changes the sizes of the full form alone.
 */
#include "ui/shell/Sidebar.h"

#include "ui-model/StatusPresentation.h"
#include "ui/shell/SidebarItem.h"
#include "ui/shell/StatusChip.h"
#include "ui/theme/Brand.h"
#include "ui/theme/StatusStyle.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/BrandMark.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

using uimodel::DashboardSection;

namespace {

QString shortcutText(DashboardSection section)
{
    // NativeText spells the keys the way the platform's own menus do, which suits a tooltip but
    // not storage.
    return sectionShortcut(section).toString(QKeySequence::NativeText);
}

QString toggleShortcutText()
{
    return QKeySequence(Qt::Key_F9).toString(QKeySequence::NativeText);
}

} // namespace

// A section's symbol in a 40 x 34 button of the rail, with a red dot for the warning mark.
class Sidebar::RailButton : public QAbstractButton
{
public:
    RailButton(DashboardSection section, QWidget* parent) : QAbstractButton(parent), m_section(section)
    {
        installAccessibility();
        // This text is not painted, as paintEvent() draws only the symbol; the tooltip below reads
        // it back through text().
        setText(QString::fromUtf8(uimodel::title(section)));
        // A button that is selected, not a check box that is checked.
        setAccessibleSelected(this, false);
        setFixedSize(40, 34);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt send the hover events that event() turns into repaints.
        setAttribute(Qt::WA_Hover);
        setToolTip(QStringLiteral("%1 (%2)").arg(text(), shortcutText(section)));
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        setAccessibleSelected(this, selected);
        update();
    }
    void setAlert(bool alert)
    {
        m_alert = alert;
        setAccessibleDescription(alert ? QStringLiteral("Needs attention") : QString());
        update();
    }
    [[nodiscard]] bool hasAlert() const { return m_alert; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        SidebarItem::paintBackground(painter, bounds, m_selected, underMouse(), hasFocus());
        Symbols::paint(painter, bounds, uimodel::symbol(m_section),
                       m_selected ? Brand::red() : Brand::muted(), 15);
        if (m_alert) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Brand::red());
            // In a button 40 wide the dot starts at x = 40 - 4 - 7 = 29 and ends at 36, which
            // leaves 4 free at the right and at the top.
            painter.drawEllipse(QRectF(bounds.right() - 4 - 7, 4, 7, 7));
        }
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            // paintEvent() reads underMouse(), so the background has to be redrawn when the
            // pointer comes or goes. The event still goes on to the base class.
            update();
        }
        return QAbstractButton::event(event);
    }

private:
    DashboardSection m_section;
    bool m_selected = false;
    bool m_alert = false;
};

// The rail's status: an 11 pt dot in the status colour, padded 10.
class Sidebar::StatusDotButton : public QAbstractButton
{
public:
    explicit StatusDotButton(QWidget* parent) : QAbstractButton(parent)
    {
        installAccessibility();
        // The dot's 11 plus a padding of 10 on both sides makes 31; paintEvent() relies on this
        // size for its fixed coordinates.
        setFixedSize(31, 31);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    void setColor(BrandColor color)
    {
        m_color = color;
        update();
    }
    [[nodiscard]] QColor color() const { return Brand::color(m_color); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::color(m_color));
        painter.drawEllipse(QRectF(10, 10, 11, 11));
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Brand::red(), 1.5));
            // The focus ring runs from 5 to 26 and the dot from 10 to 21, so a gap of 5 stays
            // between them all round.
            painter.drawEllipse(QRectF(5, 5, 21, 21));
        }
    }

private:
    // Kept as a brand colour and resolved at each paint. It stays muted until the first
    // setModel().
    BrandColor m_color = BrandColor::muted;
};

Sidebar::Sidebar(uimodel::DashboardUIState& ui, QWidget* parent) : QWidget(parent), m_ui(ui)
{
    setAttribute(Qt::WA_StyledBackground, false);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_full = buildFull();
    m_rail = buildRail();
    m_stack->addWidget(m_full);
    m_stack->addWidget(m_rail);
    syncState();
}

// Each form needs a toggle of its own, because a widget has one parent. The name and tooltip are
// left to updateToggles(), as they depend on whether the sidebar is collapsed.
QuorinButton* Sidebar::makeToggle(QWidget* parent)
{
    auto* toggle = new QuorinButton(QuorinButton::Style::plain, QString(), parent);
    toggle->setSymbol("sidebar.left");
    toggle->setSymbolSize(14);
    toggle->setTextColor(BrandColor::muted);
    toggle->setPadding(6, 6);
    toggle->setFocusPolicy(Qt::TabFocus);
    connect(toggle, &QAbstractButton::clicked, this, [this] { m_ui.toggleSidebar(); });
    return toggle;
}

QWidget* Sidebar::buildFull()
{
    auto* full = new QWidget(this);
    auto* column = new QVBoxLayout(full);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(full);
    auto* header = new QHBoxLayout(m_header);
    m_fullMark = new BrandMark(36, m_header);
    m_name = new TextLabel(QStringLiteral("Tarnwell"), Typeface::display(25), BrandColor::ink, m_header);
    m_local =
        new TextLabel(QStringLiteral("LOCAL № 001"), Typeface::eyebrow(10), BrandColor::muted, m_header);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(m_name);
    names->addWidget(m_local);
    m_name->setAccessibleName(QStringLiteral("Tarnwell"));
    hideFromAccessibility(m_local);
    header->addWidget(m_fullMark, 0, Qt::AlignVCenter);
    header->addLayout(names);
    header->addStretch(1);
    m_fullToggle = makeToggle(m_header);
    header->addWidget(m_fullToggle, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(2);
    // The section's enum value is the index into m_items, here and in the methods below, so each
    // value must be a valid index. setCompact() calls every item in the array, so this loop has to
    // fill all of it.
    for (DashboardSection section : uimodel::allDashboardSections) {
        auto* item = new SidebarItem(section, full);
        connect(item, &QAbstractButton::clicked, this, [this, section] { m_ui.navigate(section); });
        m_items[static_cast<std::size_t>(section)] = item;
        rows->addWidget(item);
    }
    column->addLayout(rows);
    // A fixed gap before the stretch: when the window is low and the stretch shrinks to nothing,
    // 12 still separate the rows from the chip.
    column->addSpacing(12);
    column->addStretch(1);

    m_chipFrame = new QWidget(full);
    auto* chipLayout = new QVBoxLayout(m_chipFrame);
    m_chip = new StatusChip(m_chipFrame);
    connect(m_chip, &QAbstractButton::clicked, this, [this] {
        // Onboarding can be open while the section is already home, so the section alone does not
        // tell whether home is showing. With home selected and onboarding closed, a click does
        // nothing.
        if (m_ui.section() != DashboardSection::home || m_ui.onboardingOpen()) {
            m_ui.navigate(DashboardSection::home);
        }
    });
    chipLayout->addWidget(m_chip);
    column->addWidget(m_chipFrame);
    // Sets the header's and chip frame's margins and the regular fonts, which are not all given
    // above. It must come last, since it reaches into the header, the items and the chip frame.
    setCompact(false);
    return full;
}

QWidget* Sidebar::buildRail()
{
    auto* rail = new QWidget(this);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 14, 0, 12);
    column->setSpacing(6);
    auto* mark = new BrandMark(30, rail);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    m_railToggle = makeToggle(rail);
    column->addWidget(m_railToggle, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    // As in buildFull(), the enum value is the index, so a section has the same place in both
    // arrays.
    for (DashboardSection section : uimodel::allDashboardSections) {
        auto* button = new RailButton(section, rail);
        connect(button, &QAbstractButton::clicked, this, [this, section] { m_ui.navigate(section); });
        m_railButtons[static_cast<std::size_t>(section)] = button;
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addSpacing(12);
    column->addStretch(1);
    m_railStatus = new StatusDotButton(rail);
    connect(m_railStatus, &QAbstractButton::clicked, this, [this] {
        // The same condition as for the chip, so both forms react alike.
        if (m_ui.section() != DashboardSection::home || m_ui.onboardingOpen()) {
            m_ui.navigate(DashboardSection::home);
        }
    });
    column->addWidget(m_railStatus, 0, Qt::AlignHCenter);
    return rail;
}

void Sidebar::setModel(const uimodel::DashboardModel& model)
{
    const bool alert = model.settingsWarning.has_value() || model.activityWarning.has_value();
    for (DashboardSection section : uimodel::allDashboardSections) {
        // Either warning marks home and no other section. With only activityWarning set, home gets
        // true and the rest false; once both are gone, home gets false too, which clears the old
        // mark.
        const bool marked = alert && section == DashboardSection::home;
        m_items[static_cast<std::size_t>(section)]->setAlert(marked);
        m_railButtons[static_cast<std::size_t>(section)]->setAlert(marked);
    }
    m_chip->setModel(model);
    const uimodel::StatusPresentation status(model);
    const QString title = QString::fromStdString(status.title);
    m_railStatus->setColor(statusColor(status.kind));
    // The rail shows the status as a bare colour, so the words go into the tooltip and the
    // accessible name.
    m_railStatus->setToolTip(
        plainToolTip(title + QStringLiteral(": ") + QString::fromStdString(shortDetail(status.kind, model))));
    m_railStatus->setAccessibleName(QStringLiteral("Quorin status: ") + title);
}

void Sidebar::syncState()
{
    const DashboardSection current = m_ui.section();
    // Each entry is set anew, so the previous selection need not be remembered.
    for (DashboardSection section : uimodel::allDashboardSections) {
        m_items[static_cast<std::size_t>(section)]->setSelected(section == current);
        m_railButtons[static_cast<std::size_t>(section)]->setSelected(section == current);
    }
    m_stack->setCurrentWidget(m_ui.sidebarCollapsed() ? m_rail : m_full);
    updateToggles();
}

void Sidebar::updateToggles()
{
    const bool collapsed = m_ui.sidebarCollapsed();
    // Names what a click will do, not the present state: a collapsed sidebar offers "Show
    // sidebar".
    const QString name = collapsed ? QStringLiteral("Show sidebar") : QStringLiteral("Hide sidebar");
    // Both toggles are updated, so the one in the hidden form already has the right name when the
    // forms change places.
    for (QuorinButton* toggle : {m_fullToggle, m_railToggle}) {
        toggle->setAccessibleName(name);
        toggle->setToolTip(name + QStringLiteral(" (") + toggleShortcutText() + QLatin1Char(')'));
    }
}

void Sidebar::setCompact(bool compact)
{
    m_compact = compact;
    m_fullMark->setSide(compact ? 26 : 36);
    m_name->setFont(Typeface::display(compact ? 20 : 25));
    QFont local = Typeface::eyebrow(compact ? 9 : 10);
    // Absolute spacing counts in pixels rather than as a percentage of the letter's width, so it
    // is given for each of the two font sizes.
    local.setLetterSpacing(QFont::AbsoluteSpacing, compact ? 0.8 : 1.2);
    m_local->setFont(local);
    // The cast is unchecked and holds because buildFull() gives m_header a QHBoxLayout; another
    // kind of layout there needs a change here.
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    header->setSpacing(compact ? 7 : 10);
    // The order is left, top, right, bottom: 16, 14, 8, 14 at the regular size and 10, 14, 2, 14
    // when compact.
    header->setContentsMargins(compact ? 10 : 16, 14, compact ? 2 : 8, 14);
    const int chipMargin = compact ? 8 : 12;
    m_chipFrame->layout()->setContentsMargins(chipMargin, chipMargin, chipMargin, chipMargin);
    for (SidebarItem* item : m_items) {
        item->setCompact(compact);
    }
}

bool Sidebar::isRail() const
{
    // Answers for the form on show, not for the UI state: after the state changes, the two differ
    // until syncState() has run.
    return m_stack->currentWidget() == m_rail;
}

SidebarItem* Sidebar::item(DashboardSection section) const
{
    return m_items[static_cast<std::size_t>(section)];
}

// Returned as the base class, because RailButton is defined only in this .cpp file.
QAbstractButton* Sidebar::railButton(DashboardSection section) const
{
    return m_railButtons[static_cast<std::size_t>(section)];
}

QAbstractButton* Sidebar::railStatusButton() const
{
    return m_railStatus;
}

QuorinButton* Sidebar::toggle() const
{
    // Picks the toggle in the form on show; the other one is hidden and could not be clicked or
    // take the focus.
    return isRail() ? m_railToggle : m_fullToggle;
}

void Sidebar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Fills the whole widget behind both forms, whose plain container widgets paint no background
    // of their own by default.
    painter.fillRect(rect(), Brand::sidebar());
}

} // namespace tarnwell::ui
