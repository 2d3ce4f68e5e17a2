#include "ui/theme/Theme.h"

#include "ui/theme/Appearance.h"
#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"

#include <QApplication>
#include <QIconEngine>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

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

// Fusion, but the extension button's icon, which only an overflowing menu bar or toolbar shows, is
// decoded when it first shows: every menu bar asks for it when it is made, and decoding it then
// loads every image format plugin before the window's first frame.
class ThemeStyle final : public QProxyStyle
{
public:
    explicit ThemeStyle(QStyle* fusion) : QProxyStyle(fusion) {}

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
