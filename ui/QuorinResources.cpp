#include "ui/QuorinResources.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>
#include <unordered_map>

namespace tarnwell::ui::QuorinResources {

namespace {

bool g_registered = false;
int g_registeredCount = 0;

QStringList& artFolders()
{
    static QStringList folders;
    return folders;
}

// Renderers only grow: a picture once loaded stays for the run.
std::unordered_map<QString, std::unique_ptr<QSvgRenderer>>& renderers()
{
    static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> cache;
    return cache;
}

QHash<QString, QImage>& images()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QString artFile(const QString& name)
{
    for (const QString& folder : artFolders()) {
        QString path = folder + QLatin1Char('/') + name + QStringLiteral(".svg");
        if (QFile::exists(path)) {
            return path;
        }
    }
    return url(name, QStringLiteral("svg"), QStringLiteral("Art"));
}

} // namespace

QString url(const QString& name, const QString& ext, const QString& subfolder)
{
    return QStringLiteral(":/tarnwell/ui/") + subfolder + QLatin1Char('/') + name + QLatin1Char('.') + ext;
}

void registerFonts()
{
    if (g_registered) {
        return;
    }
    // Set first, so a registration that fails is not tried again during the run.
    g_registered = true;
    // Fontconfig lists the installed fonts when Qt's font database first fills; a file added
    // before that loses to an installed font of the same family and style (Open Sans, or a
    // Material Icons webfont that takes long to unpack), so the database fills first and the
    // files compiled in here are the ones the views draw with.
    (void)QFontDatabase::families();
    for (const char* name : fontNames) {
        const QString path = url(QString::fromLatin1(name), QStringLiteral("ttf"), QStringLiteral("Fonts"));
        if (!QFile::exists(path)) {
            continue;
        }
        if (QFontDatabase::addApplicationFont(path) >= 0) {
            ++g_registeredCount;
        }
    }
}

int registeredFontCount()
{
    return g_registeredCount;
}

QSvgRenderer* art(const QString& name)
{
    auto& cache = renderers();
    if (const auto found = cache.find(name); found != cache.end()) {
        return found->second.get();
    }
    if (name.isEmpty()) {
        return nullptr;
    }
    const QString path = artFile(name);
    if (!QFile::exists(path)) {
        return nullptr;
    }
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid()) {
        return nullptr;
    }
    renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    QSvgRenderer* result = renderer.get();
    cache.emplace(name, std::move(renderer));
    return result;
}

QImage artImage(const QString& name, QSize size, bool grey)
{
    if (size.isEmpty()) {
        return {};
    }
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + (grey ? QStringLiteral("g") : QString());
    auto& cache = images();
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    QSvgRenderer* renderer = art(name);
    if (renderer == nullptr) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QSizeF natural =
            renderer->defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer->defaultSize());
        QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0,
                            fitted.width(), fitted.height());
        renderer->render(&painter, target);
    }
    if (grey) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = line[x];
                const int value = qGray(pixel);
                const int alpha = qAlpha(pixel);
                // Premultiplied: the grey cannot exceed the alpha.
                const int g = std::min(value, alpha);
                line[x] = qRgba(g, g, g, alpha);
            }
        }
    }
    cache.insert(key, image);
    return image;
}

void addArtFolder(const QString& folder)
{
    artFolders().prepend(folder);
}

} // namespace tarnwell::ui::QuorinResources
