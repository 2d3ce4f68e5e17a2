#pragma once
// The window layer's own files, compiled into the program as Qt resources under
// ":/tarnwell/ui": the fonts ("Fonts/<name>.ttf", registered once per run) and the illustrations
// ("Art/<name>.svg", loaded by name and kept, and their drawings optionally kept on disk between
// runs). A missing font is skipped and a missing picture gives no renderer, so nothing here can
// stop a view from drawing. Main thread only.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QSvgRenderer;

namespace tarnwell::ui::QuorinResources {

// The fonts in the order they are registered: Barlow Condensed 700 and 800, Open Sans Regular
// and Semibold, then the symbol font.
inline constexpr const char* fontNames[] = {"BarlowCondensed-700", "BarlowCondensed-800", "OpenSans-Regular",
                                            "OpenSans-Semibold", "MaterialIcons-Regular"};

// The resource path of a file: ":/tarnwell/ui/<subfolder>/<name>.<ext>", whether or not it
// exists (its absence shows when it is opened).
[[nodiscard]] QString url(const QString& name, const QString& ext, const QString& subfolder);

// Starts reading the system's font configuration (fontconfig's files and caches, most of the
// font database's first filling) on a thread of its own, while the application's connection to
// the display is made; the program calls it before it creates the QGuiApplication, once.
// registerFonts waits for it.
void prepareFonts();
// Registers the fonts with the application, once per run; later calls do nothing, also when the
// first found nothing. Needs the QGuiApplication. All at once, before anything is measured: each
// registration empties Qt's cache of font engines, which the window's texts would then make again.
void registerFonts();
// How many font files the first call registered (for tests).
[[nodiscard]] int registeredFontCount();

// The illustration of that name, loaded once and kept for the run; no value (and nothing kept)
// when it is missing or unreadable, so the next call looks again. Folders added with
// addArtFolder are searched before the compiled-in art.
[[nodiscard]] QSvgRenderer* art(const QString& name);
// The illustration drawn to fit `size` (device pixels, aspect ratio kept, centred, transparent
// around it), optionally in grey. Cached by name, size and greyness. Null image when missing.
[[nodiscard]] QImage artImage(const QString& name, QSize size, bool grey = false);
// A folder of "<name>.svg" files searched before the compiled-in art (tests and art previews).
void addArtFolder(const QString& folder);
// A folder where artImage keeps what it draws from now on, for later runs, and where it looks
// before drawing; an empty name stops both. A kept drawing is read only for the same picture, size
// and greyness, application version and Qt version, and replaces older drawings of the picture at
// its size. The application keeps the pictures of its first frame.
void setArtCacheFolder(const QString& folder);
// Forgets the drawn pictures held in memory, so that artImage looks in the cache folder or draws
// again (tests and art previews).
void forgetDrawnArt();

} // namespace tarnwell::ui::QuorinResources
