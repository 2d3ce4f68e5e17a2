#include "ui/shell/SheetHost.h"

#include "ui/shell/SheetView.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/Brand.h"
#include "ui/widgets/KeyboardFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

constexpr int panelRadius = 14;
constexpr int windowMargin = 24;

} // namespace

// The rounded panel in the sheet's colours.
class SheetHost::Panel : public QWidget
{
public:
    explicit Panel(QWidget* parent) : QWidget(parent)
    {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 90));
        shadow->setBlurRadius(48);
        shadow->setOffset(0, 14);
        setGraphicsEffect(shadow);
    }
    void setLook(SheetView::Look look)
    {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SheetView::background(m_look));
        painter.drawRoundedRect(QRectF(rect()), panelRadius, panelRadius);
        QColor border = m_look == SheetView::Look::strike ? QColor(76, 62, 52) : Brand::line();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius - 0.5,
                                panelRadius - 0.5);
    }

private:
    SheetView::Look m_look = SheetView::Look::light;
};

SheetHost::SheetHost(PageContext context, PageTable pages, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_pages(std::move(pages))
{
    hide();
}

// The panel and its scroll area are made for the first sheet: most runs show none, and the start
// need not wait for them.
void SheetHost::makePanel()
{
    if (m_panel != nullptr) {
        return;
    }
    m_panel = new Panel(this);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes from control to control, and the window scrolls to each.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent over the panel without a style sheet, which would also take the scroll bar out of
    // the window's theme and draw the desktop's stock one.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // The scroll bar keeps clear of the panel's rounded corners.
    for (const Qt::Alignment end : {Qt::AlignTop, Qt::AlignBottom}) {
        auto* clearance = new QWidget;
        clearance->setFixedHeight(panelRadius / 2 + 2);
        m_scroll->addScrollBarWidget(clearance, end);
    }
    auto* layout = new QVBoxLayout(m_panel);
    // The panel's corners clip nothing, so the content keeps a few pixels from the rounding.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_scroll);
    m_panel->show();
}

void SheetHost::sync(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    const std::optional<uimodel::DashboardSheet> wanted = m_context.ui->sheet();
    if (wanted == m_shown && (m_sheet != nullptr || !wanted)) {
        return;
    }
    if (m_sheet == nullptr && wanted) {
        QWidget* focused = QApplication::focusWidget();
        m_returnFocus = focused != nullptr && !isAncestorOf(focused) ? focused : nullptr;
        const QVariant ring = focused != nullptr ? focused->property(keyboardFocusProperty) : QVariant();
        m_returnFocusRing = ring.isValid() && ring.toBool();
    }
    if (m_sheet != nullptr) {
        // Later: the sheet may be inside its own button's click handler right now.
        SheetView* old = m_sheet;
        m_scroll->takeWidget();
        old->hide();
        old->deleteLater();
        m_sheet = nullptr;
    }
    m_shown = wanted;
    if (!wanted) {
        hide();
        // A keyboard user carries on from the control that opened the sheet, if it is still there.
        if (QWidget* opener = m_returnFocus.data()) {
            if (opener->isVisible() && opener->isEnabled()) {
                opener->setFocus(m_returnFocusRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
            }
        }
        m_returnFocus = nullptr;
        return;
    }
    makePanel();
    SheetView* sheet = m_pages.makeSheet(*wanted, m_context);
    sheet->setModel(model, actions);
    m_sheet = sheet;
    m_panel->setLook(sheet->look());
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::WindowText, SheetView::foreground(sheet->look()));
    sheet->setPalette(palette);
    m_scroll->setWidget(sheet);
    // After setWidget, which turns the fill on: the panel paints the look's background, and a
    // filled sheet would cover it with the window colour (cream on the dark strike panel).
    sheet->setAutoFillBackground(false);
    show();
    raise();
    place();
    if (QAbstractButton* button = sheet->defaultButton()) {
        button->setFocus(Qt::OtherFocusReason);
    } else {
        sheet->setFocusPolicy(Qt::StrongFocus);
        sheet->setFocus(Qt::OtherFocusReason);
    }
}

void SheetHost::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    if (m_sheet != nullptr) {
        m_sheet->setModel(model, actions);
        place();
    }
}

QRect SheetHost::panelRect() const
{
    return m_panel != nullptr ? m_panel->geometry() : QRect();
}

void SheetHost::place()
{
    if (parentWidget() != nullptr) {
        setGeometry(parentWidget()->rect());
    }
    if (m_sheet == nullptr) {
        return;
    }
    const QSize hint = m_sheet->sizeHint().expandedTo(m_sheet->minimumSizeHint());
    // A sheet of fixed width gets that width, whatever its content would like; one that may be
    // narrower gives way to a small window.
    const int wanted = std::min(std::max(hint.width(), m_sheet->minimumWidth()), m_sheet->maximumWidth());
    const int room = this->width() - 2 * windowMargin - 2;
    const int roomHeight = this->height() - 2 * windowMargin - 2;
    const auto heightAt = [this, &hint](int width) {
        return m_sheet->hasHeightForWidth() ? m_sheet->heightForWidth(width)
                                            : std::max(hint.height(), m_sheet->minimumHeight());
    };
    int width = std::min(wanted, room);
    int contentHeight = heightAt(width);
    int bar = 0;
    if (contentHeight > roomHeight) {
        // Too tall: the scroll bar stands beside the content, in room of its own, rather than over
        // its trailing edge (where the footer's buttons are).
        bar = m_scroll->verticalScrollBar()->sizeHint().width();
        width = std::max(std::min(wanted, room - bar), m_sheet->minimumWidth());
        contentHeight = heightAt(width);
    }
    const int height = std::min(contentHeight, roomHeight) + 2;
    const int panelWidth = width + bar + 2;
    m_panel->setGeometry((this->width() - panelWidth) / 2, (this->height() - height) / 2, panelWidth, height);
}

void SheetHost::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, Appearance::instance().isDark() ? 130 : 90));
}

void SheetHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace tarnwell::ui
