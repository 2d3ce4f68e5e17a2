#include "ui/theme/Theme.h"

#include "ui/theme/Appearance.h"
#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWidget>
#include <algorithm>

namespace tarnwell::ui {

namespace {

// A standard icon of the style, decoded when it is first drawn or measured.
class DeferredIconEngine final : public QIconEngine
{
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // A standard icon always has a picture; answering so needs no decoding.
    bool isNull() override { return false; }
    [[nodiscard]] QString key() const override { return QStringLiteral("tarnwell-deferred"); }
    [[nodiscard]] QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_resolved) {
            m_resolved = true;
            if (const QStyle* style = m_style.data()) {
                m_icon = style->standardIcon(m_which);
            }
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_resolved = false;
    QIcon m_icon;
};

// The scroll bars' width, and the handle's inset from their edges.
constexpr int scrollBarExtent = 12;
constexpr int handleInset = 3;

// Fusion, with two changes. The extension button's icon, which only an overflowing menu bar or
// toolbar shows, is decoded when it first shows: every menu bar asks for it when it is made, and
// decoding it then loads every image format plugin before the window's first frame. Scroll bars are
// a slim rounded handle on the surface they scroll, without arrow buttons or a groove of their own:
// the muted ink at rest (3:1 or better on every surface), the ink under the pointer or dragged.
class ThemeStyle final : public QProxyStyle
{
public:
    explicit ThemeStyle(QStyle* fusion) : QProxyStyle(fusion) {}

    [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent) {
            return scrollBarExtent;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const QRect area = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? area.width() : area.height();
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
        handle =
            std::clamp(handle, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - handle, bar->upsideDown);
        const auto span = [&](int from, int size) {
            return horizontal ? QRect(area.x() + from, area.y(), size, area.height())
                              : QRect(area.x(), area.y() + from, area.width(), size);
        };
        switch (part) {
        case SC_ScrollBarGroove:
            return area;
        case SC_ScrollBarSlider:
            return span(start, handle);
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + handle, length - start - handle);
        default: // no arrow buttons
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (bar->maximum <= bar->minimum) {
            return;
        }
        // The handle is the active part while the pointer is over it or drags it.
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) != 0;
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget)
                                 .adjusted(handleInset, handleInset, -handleInset, -handleInset);
        if (handle.isEmpty()) {
            return;
        }
        const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(handle), radius, radius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, active ? Brand::ink() : Brand::muted());
        painter->restore();
    }

    [[nodiscard]] QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const override
    {
        if (option == nullptr &&
            (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)) {
            return QIcon(new DeferredIconEngine(baseStyle(), which));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void applyPalette(QApplication& application)
{
    QPalette palette;
    const QColor ink = Brand::ink();
    const QColor muted = Brand::muted();
    palette.setColor(QPalette::Window, Brand::cream());
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Base, Brand::paper());
    palette.setColor(QPalette::AlternateBase, Brand::card());
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::Button, Brand::card());
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::BrightText, Brand::strikeInk());
    // Selections and a pop-up's chosen row: the fixed red fill in both appearances, so the cream
    // text on it reads at better than 5:1 (the dark appearance's red, #EF7A63, gives 2.5:1).
    palette.setColor(QPalette::Highlight, Brand::redFill());
    palette.setColor(QPalette::HighlightedText, QColor(255, 245, 223));
    palette.setColor(QPalette::Link, Brand::red());
    palette.setColor(QPalette::LinkVisited, Brand::red());
    palette.setColor(QPalette::ToolTipBase, Brand::toastFill());
    palette.setColor(QPalette::ToolTipText, Brand::toastText());
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Light, Brand::paper());
    palette.setColor(QPalette::Midlight, Brand::sidebarHover());
    palette.setColor(QPalette::Mid, Brand::line());
    palette.setColor(QPalette::Dark, Brand::stepStroke());
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    QApplication::setPalette(palette);
    (void)application;
}

void installTheme(QApplication& application)
{
    static bool installed = false;
    QuorinResources::registerFonts();
    installAccessibility();
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(new ThemeStyle(fusion));
    }
    QApplication::setFont(Typeface::body(13));
    applyPalette(application);
    if (installed) {
        return;
    }
    installed = true;
    Appearance::instance().followDesktop();
    QObject::connect(&Appearance::instance(), &Appearance::changed, &application, [&application] {
        applyPalette(application);
        // Our widgets read Brand colours as they paint; a repaint is all they need.
        for (QWidget* widget : QApplication::allWidgets()) {
            widget->update();
        }
    });
}

} // namespace tarnwell::ui
