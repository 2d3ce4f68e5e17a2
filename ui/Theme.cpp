/*
 * Gives the application its look: fonts, accessibility, the Fusion style, the default font and a
 * palette made from the Brand colours. The palette holds copies of those colours, so
 * installTheme() also listens for Appearance changes, builds the palette again and repaints the
 * widgets. Calling it again repeats the setup but does not connect a second time.
 */
#include "ui/Theme.h"

#include "ui/Accessibility.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/QuorinResources.h"
#include "ui/Typeface.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace tarnwell::ui {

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
    palette.setColor(QPalette::Highlight, Brand::red());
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
    // Setting a role without naming a group sets it for the disabled group too, so this loop must
    // come after the ink colours above or they would overwrite the muted text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    QApplication::setPalette(palette);
    (void)application;
}

void installTheme(QApplication& application)
{
    static bool installed = false;
    // Comes before the application font is set below, so the compiled-in families are known by
    // then.
    QuorinResources::registerFonts();
    installAccessibility();
    // The factory returns null for a style it does not have, and the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setFont(Typeface::body(13));
    applyPalette(application);
    // A second connection would rebuild the palette and ask for repaints twice on each change.
    if (installed) {
        return;
    }
    installed = true;
    Appearance::instance().followDesktop();
    // With the application as context object, Qt drops the connection when it is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(&Appearance::instance(), &Appearance::changed, &application, [&application] {
        applyPalette(application);
        // Our widgets read Brand colours as they paint; a repaint is all they need.
        for (QWidget* widget : QApplication::allWidgets()) {
            widget->update();
        }
    });
}

} // namespace tarnwell::ui
