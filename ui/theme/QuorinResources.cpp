#include "ui/theme/QuorinResources.h"

#include "core/FileUtil.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QResource>
#include <QSaveFile>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>
#include <unordered_map>

namespace tarnwell::ui::QuorinResources {

namespace {

bool g_registered = false;
int g_registeredCount = 0;

// Registered from the compiled-in bytes themselves (stored uncompressed), which the font database
// and every font engine of the font then share: nothing is copied or unpacked, and FreeType reads
// only the tables it needs. A resource that is compressed after all is unpacked once.
void registerFontFile(const char* name)
{
    const QResource file(url(QString::fromLatin1(name), QStringLiteral("ttf"), QStringLiteral("Fonts")));
    if (!file.isValid() || file.size() <= 0) {
        return;
    }
    const QByteArray data =
        file.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), file.size())
            : file.uncompressedData();
    if (QFontDatabase::addApplicationFontFromData(data) >= 0) {
        ++g_registeredCount;
    }
}

// The thread prepareFonts starts; joined by registerFonts, or at exit by a program that never
// drew (a second instance that hands over to the first).
struct FontPreparation
{
    std::thread thread;
    FontPreparation() = default;
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;
    ~FontPreparation() { wait(); }
    void wait()
    {
        if (thread.joinable()) {
            thread.join();
        }
    }
};

FontPreparation& fontPreparation()
{
    static FontPreparation preparation;
    return preparation;
}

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

QString& artCacheFolder()
{
    static QString folder;
    return folder;
}

// A kept drawing: this header (the format's mark, the width and the height), then the pixels as
// the drawing holds them, premultiplied ARGB, row after row.
constexpr std::array<char, 8> cacheMark{'T', 'W', 'A', 'R', 'T', '1', '\0', '\0'};
constexpr qint64 cacheHeaderSize = 16;

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_';
    });
}

// Where the drawing of `name` at `size` is kept: "<name>@<w>x<h>[+grey]@<digest>.argb" in the cache
// folder, the digest taken over the picture's SVG, the application's version and Qt's, so that a
// changed picture, or a newer way of drawing it, is never read from an old drawing. `others`
// receives the pattern of every drawing of the picture at that size. Empty when no cache folder is
// set, the name is no plain file name or the picture is missing.
QString cachedArtPath(const QString& name, QSize size, bool grey, QString& others)
{
    const QString& folder = artCacheFolder();
    if (folder.isEmpty() || !isPlainName(name)) {
        return {};
    }
    QFile source(artFile(name));
    if (!source.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(source.readAll());
    digest.addData(QCoreApplication::applicationVersion().toUtf8());
    digest.addData(QByteArrayView(qVersion()));
    // "@" never appears in a plain name, so no other picture's drawings match the pattern.
    const QString stem = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                         QString::number(size.height()) + (grey ? QStringLiteral("+grey") : QString()) +
                         QLatin1Char('@');
    others = stem + QStringLiteral("*.argb");
    return folder + QLatin1Char('/') + stem + QString::fromLatin1(digest.result().toHex().left(16)) +
           QStringLiteral(".argb");
}

// The kept drawing, or a null image when there is none or the file is not one of `size`. Read
// through core's read: a FIFO or anything else that is no regular file in its place is never
// waited on, and no more than one drawing's bytes are read.
QImage readCachedArt(const QString& path, QSize size)
{
    const qint64 pixels = static_cast<qint64>(size.width()) * size.height() * 4;
    const auto bytes =
        core::FileUtil::readFile(path.toStdString(), static_cast<std::size_t>(cacheHeaderSize + pixels));
    if (!bytes || static_cast<qint64>(bytes->size()) != cacheHeaderSize + pixels) {
        return {};
    }
    std::array<quint32, 2> dimensions{};
    if (std::memcmp(bytes->data(), cacheMark.data(), cacheMark.size()) != 0) {
        return {};
    }
    std::memcpy(dimensions.data(), bytes->data() + cacheMark.size(), sizeof(dimensions));
    if (dimensions[0] != static_cast<quint32>(size.width()) ||
        dimensions[1] != static_cast<quint32>(size.height())) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != static_cast<qsizetype>(size.width()) * 4) {
        return {};
    }
    std::memcpy(image.bits(), bytes->data() + cacheHeaderSize, static_cast<std::size_t>(pixels));
    return image;
}

// Keeps the drawing, in place of older drawings of the picture at its size. A drawing that cannot
// be kept is drawn again next time.
void writeCachedArt(const QString& path, const QString& others, const QImage& image)
{
    const QFileInfo target(path);
    QDir folder(target.absolutePath());
    if (!folder.mkpath(QStringLiteral("."))) {
        return;
    }
    for (const QString& old : folder.entryList({others}, QDir::Files)) {
        if (old != target.fileName()) {
            folder.remove(old);
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    const std::array<quint32, 2> dimensions{static_cast<quint32>(image.width()),
                                            static_cast<quint32>(image.height())};
    QByteArray header(cacheHeaderSize, '\0');
    std::memcpy(header.data(), cacheMark.data(), cacheMark.size());
    std::memcpy(header.data() + cacheMark.size(), dimensions.data(), sizeof(dimensions));
    file.write(header);
    file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    file.commit();
}

} // namespace

QString url(const QString& name, const QString& ext, const QString& subfolder)
{
    return QStringLiteral(":/tarnwell/ui/") + subfolder + QLatin1Char('/') + name + QLatin1Char('.') + ext;
}

void prepareFonts()
{
    FontPreparation& preparation = fontPreparation();
    if (!preparation.thread.joinable()) {
        // Qt's font database starts with the same call, which finds the configuration read; the
        // configuration is fontconfig's to share between threads.
        preparation.thread = std::thread([] { static_cast<void>(FcInit()); });
    }
}

void registerFonts()
{
    if (g_registered) {
        return;
    }
    // Set first, so a registration that fails is not tried again during the run.
    g_registered = true;
    fontPreparation().wait();
    // Fontconfig lists the installed fonts when Qt's font database first fills; a file added
    // before that loses to an installed font of the same family and style (Open Sans, or a
    // Material Icons webfont that takes long to unpack), so the database fills first and the
    // files compiled in here are the ones the views draw with.
    (void)QFontDatabase::families();
    for (const char* name : fontNames) {
        registerFontFile(name);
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
    QString others;
    const QString kept = cachedArtPath(name, size, grey, others);
    if (!kept.isEmpty()) {
        if (QImage image = readCachedArt(kept, size); !image.isNull()) {
            cache.insert(key, image);
            return image;
        }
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
    if (!kept.isEmpty()) {
        writeCachedArt(kept, others, image);
    }
    return image;
}

void addArtFolder(const QString& folder)
{
    artFolders().prepend(folder);
}

void setArtCacheFolder(const QString& folder)
{
    artCacheFolder() = folder;
}

void forgetDrawnArt()
{
    images().clear();
}

} // namespace tarnwell::ui::QuorinResources
