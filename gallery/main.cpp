// Renders every registered scene in the light and the dark appearance at each of its sizes to
// PNG files, and writes an index.html that shows them side by side. Runs on the offscreen
// platform, in New York time, with animations off, so the pictures are the same on every run.
//
// Usage: tarnwell-gallery <output folder> [name filter]
#include "Gallery.h"
#include "testsupport/qt/WidgetProbe.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using tarnwell::ui::AppearanceMode;

// One scene at one size. The picture names carry no folder, since the index links to them from
// beside them.
struct Rendered
{
    QString scene;
    QString size;
    QString light;
    QString dark;
};

// The suffix keeps the sizes of a scene apart: "settings-update-pending" at "narrow" in dark gives
// "settings-update-pending-narrow-dark.png", while an empty suffix gives
// "settings-update-pending-dark.png". Two sizes of one scene with equal suffixes would overwrite
// each other.
QString fileName(const tarnwell::gallery::Scene& scene, const tarnwell::gallery::Size& size,
                 AppearanceMode mode)
{
    QString name = QString::fromStdString(scene.name);
    if (!size.suffix.empty()) {
        name += QLatin1Char('-') + QString::fromStdString(size.suffix);
    }
    return name + (mode == AppearanceMode::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
}

// Builds the scene anew for each picture, so nothing done to one widget shows in the next. Returns
// false when the builder gives no widget or the file cannot be saved.
bool render(const tarnwell::gallery::Scene& scene, const tarnwell::gallery::Size& size, AppearanceMode mode,
            const QString& path)
{
    // The appearance is shared by the whole process and stays forced after the call, so it is set
    // before anything is built.
    tarnwell::ui::Appearance::instance().setForced(mode);
    // Declared before the widget so that it outlives it, on the early return too.
    tarnwell::gallery::Stage stage;
    std::unique_ptr<QWidget> widget(scene.build(stage, size));
    if (!widget) {
        return false;
    }
    // Must come before show(): the widget is then laid out and counts as shown without a window
    // appearing.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    if (size.width > 0) {
        widget->resize(size.width, size.height);
    } else {
        widget->adjustSize();
    }
    widget->show();
    // Work a scene queues while it is built, such as the zero-delay timer that gives a button the
    // focus, has to run before the picture is taken.
    tarnwell::testing::settle();
    if (size.width == 0) {
        // A board is as wide as it says and as tall as its content at that width.
        const int width = std::min(widget->sizeHint().width(), widget->maximumWidth());
        // Wrapped text grows taller as it gets narrower, so the height is asked for at the final
        // width. With a hint of 900 and a maximum of 760, that is the height at 760.
        const int height =
            widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
        widget->resize(width, height);
        tarnwell::testing::settle();
    }
    const QImage image = widget->grab().toImage();
    // The image holds its own pixels, so the widget can go now, while the stage still exists.
    widget.reset();
    tarnwell::testing::settle();
    return image.save(path);
}

void writeIndex(const QString& folder, const std::vector<Rendered>& rendered, const QStringList& files)
{
    QFile file(folder + QStringLiteral("/index.html"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    // Declared after the file, so it is destroyed first and flushes its text while the file is
    // still open.
    QTextStream out(&file);
    out << "<!doctype html>\n<meta charset=\"utf-8\">\n<title>Tarnwell gallery</title>\n"
           "<style>body{font-family:sans-serif;background:#ece3d0;color:#28271f;margin:24px}"
           "h2{margin:32px 0 8px;font-size:18px}table{border-spacing:12px}td{vertical-align:top}"
           "img{max-width:560px;border:1px solid #cbbd9f;background:#fff}"
           "figcaption{font-size:12px;color:#5f5646}</style>\n<h1>Tarnwell gallery</h1>\n";
    for (const Rendered& entry : rendered) {
        out << "<h2>" << entry.scene.toHtmlEscaped();
        if (!entry.size.isEmpty()) {
            out << " (" << entry.size.toHtmlEscaped() << ")";
        }
        out << "</h2>\n<table><tr>";
        for (const QString& image : {entry.light, entry.dark}) {
            out << "<td><figure><a href=\"" << image << "\"><img src=\"" << image << "\"></a><figcaption>"
                << image << "</figcaption></figure></td>";
        }
        out << "</tr></table>\n";
    }
    if (!files.isEmpty()) {
        out << "<h2>Files</h2>\n<ul>";
        for (const QString& name : files) {
            out << "<li><a href=\"" << name << "\">" << name.toHtmlEscaped() << "</a></li>";
        }
        out << "</ul>\n";
    }
}

} // namespace

// The environment, locale, theme and motion are set up first, as every scene depends on them; then
// come the pictures, the other files and last the index that lists both.
int main(int argc, char** argv)
{
    // Set before anything asks for local time; tzset makes the C library read the new value.
    setenv("TZ", "America/New_York", 1);
    tzset();
    // A platform chosen by the caller is kept. The variable has to be set before the QApplication
    // is constructed, which reads it.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    tarnwell::ui::installTheme(application);
    tarnwell::ui::Motion::setEnabled(false);

    // Qt has already taken its own options out of this list, so the folder and the filter keep
    // their places.
    const QStringList arguments = QApplication::arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("gallery");
    const QString filter = arguments.size() > 2 ? arguments.at(2) : QString();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tarnwell-gallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    std::vector<Rendered> rendered;
    int failures = 0;
    for (const auto& scene : tarnwell::gallery::scenes()) {
        // The filter matches part of a name, with case: "rail" picks both "shell-rail" and
        // "shell-attention-rail". An empty filter keeps everything.
        if (!filter.isEmpty() && !QString::fromStdString(scene.name).contains(filter)) {
            continue;
        }
        for (const auto& size : scene.sizes) {
            Rendered entry{QString::fromStdString(scene.name), QString::fromStdString(size.suffix), {}, {}};
            for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
                const QString name = fileName(scene, size, mode);
                if (!render(scene, size, mode, folder + QLatin1Char('/') + name)) {
                    std::fprintf(stderr, "tarnwell-gallery: could not render %s\n", qPrintable(name));
                    // A failure is only counted, so one broken scene does not stop the rest.
                    ++failures;
                }
                (mode == AppearanceMode::light ? entry.light : entry.dark) = name;
            }
            rendered.push_back(entry);
        }
    }
    QStringList files;
    for (const auto& artifact : tarnwell::gallery::artifacts()) {
        // An artifact's name is the whole file name; unlike a scene's, it gets no size or
        // appearance added.
        const QString name = QString::fromStdString(artifact.name);
        if (!filter.isEmpty() && !name.contains(filter)) {
            continue;
        }
        if (!artifact.write(folder + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "tarnwell-gallery: could not write %s\n", qPrintable(name));
            ++failures;
        }
        files << name;
    }
    writeIndex(folder, rendered, files);
    std::printf("tarnwell-gallery: %zu pictures and %lld files in %s/index.html\n", rendered.size() * 2,
                static_cast<long long>(files.size()), qPrintable(folder));
    // A single failure makes the exit status 1, but only after everything else has been tried.
    return failures == 0 ? 0 : 1;
}
