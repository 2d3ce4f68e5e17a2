/*
 * Turns a document or the weekly report into bytes and stores them under a path the user picks.
 * save() and saveReport() follow the same order: ask for the path, build the whole content in
 * memory, hand it to write(), then report one message. Because the content is complete before the
 * target is opened, a failed rendering leaves an existing file as it was. A missing chooser or a
 * cancelled dialog ends the call without a report.
 */
#include "ui/sheets/DocumentExporter.h"

#include "ui-model/WeeklyReport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace tarnwell::ui::DocumentExporter {

namespace {

const QString fileFailure = QStringLiteral("The file couldn’t be saved.");
const QString reportFailure = QStringLiteral("The report couldn’t be saved.");

// Shows the file name without its folder: "/tmp/week.json" gives "Saved week.json."
QString savedMessage(const std::string& path)
{
    return QStringLiteral("Saved ") + QFileInfo(QString::fromStdString(path)).fileName() + QLatin1Char('.');
}

std::optional<QByteArray> renderPDF(const QuorinDocument& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    {
        // The inner block ends the lives of the painter and then the writer before the buffer is
        // closed and its bytes are used. The painter is declared after the writer so that it is
        // destroyed first.
        QPdfWriter writer(&buffer);
        // One point per unit: the painter's window is the canvas, 1200 x 840.
        writer.setResolution(72);
        // ExactMatch keeps Qt from replacing the canvas size with a standard paper size that is
        // nearly the same.
        writer.setPageSize(QPageSize(QSizeF(QuorinDocument::canvasWidth, QuorinDocument::canvasHeight),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch));
        // Without margins the painter's origin is the corner of the page, so the drawing is
        // neither shifted nor cut.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        // begin() and end() are called explicitly because their results show whether the PDF could
        // be started and finished; the painter's constructor and destructor return nothing.
        if (!painter.begin(&writer)) {
            return std::nullopt;
        }
        paintDocument(painter, document);
        if (!painter.end()) {
            return std::nullopt;
        }
    }
    buffer.close();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> renderPNG(const QuorinDocument& document)
{
    QImage image(QuorinDocument::canvasWidth * pngScale, QuorinDocument::canvasHeight * pngScale,
                 QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be allocated.
    if (image.isNull()) {
        return std::nullopt;
    }
    // Must be set before the painter starts. It lets paintDocument() draw in the same canvas units
    // as for the PDF, while the image holds pngScale times as many pixels each way.
    image.setDevicePixelRatio(pngScale);
    // A new QImage has uninitialised pixels, so it must be filled before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the image is
        // converted.
        QPainter painter(&image);
        paintDocument(painter, document);
    }
    // The paper covers the whole canvas, so the file needs no alpha channel.
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(opaque) || bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> render(const QuorinDocument& document, Format format)
{
    return format == Format::pdf ? renderPDF(document) : renderPNG(document);
}

QString proposedName(QuorinDocument::Kind kind, Format format)
{
    const QString stem = kind == QuorinDocument::Kind::certificate
                             ? QStringLiteral("tarnwell-certificate")
                             : QStringLiteral("tarnwell-overtime-notice");
    return stem + (format == Format::pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
}

// Replaces the target completely or not at all: QSaveFile writes to a temporary file and moves it
// over the target only in commit(). Returns false if any step fails.
bool write(const QString& path, const QByteArray& bytes)
{
    // Refusing empty content keeps a failed export from replacing an existing file with an empty
    // one.
    if (bytes.isEmpty() || path.isEmpty()) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        // After a short write the partial data is discarded, and a file already at the path stays
        // unchanged.
        file.cancelWriting();
        return false;
    }
    // The result matters, since the final flush or rename can still fail after a complete write.
    return file.commit();
}

void save(uimodel::FileChooser* chooser, const QuorinDocument& document, Format format, const Report& report)
{
    if (chooser == nullptr) {
        return;
    }
    const bool pdf = format == Format::pdf;
    const std::string title =
        document.kind == QuorinDocument::Kind::certificate ? "Save Certificate" : "Save Overtime Notice";
    const std::optional<std::string> path =
        chooser->saveFile(title, proposedName(document.kind, format).toStdString(),
                          pdf ? "PDF document" : "PNG image", pdf ? "pdf" : "png");
    if (!path || path->empty()) {
        return;
    }
    const std::optional<QByteArray> bytes = render(document, format);
    // If rendering failed, write() is not called, and the user gets the same failure message as
    // for a file that could not be written.
    const bool saved = bytes && write(QString::fromStdString(*path), *bytes);
    // The callback is optional; without one the file is still saved.
    if (report) {
        report(saved ? savedMessage(*path) : fileFailure);
    }
}

void saveReport(uimodel::FileChooser* chooser, const uimodel::DashboardModel& model, const Report& report)
{
    if (chooser == nullptr) {
        return;
    }
    const std::optional<std::string> path =
        chooser->saveFile("Export Weekly Report", uimodel::WeeklyReport::exportFileName, "JSON", "json");
    if (!path || path->empty()) {
        return;
    }
    // Built only after a path was chosen, so a cancelled dialog costs no export.
    const std::string json = uimodel::WeeklyReport::exportJSON(model);
    // The size is passed explicitly, so the byte count does not depend on a terminating zero. An
    // empty export is refused by write() and reported as a failure.
    const bool saved =
        write(QString::fromStdString(*path), QByteArray(json.data(), static_cast<qsizetype>(json.size())));
    if (report) {
        report(saved ? savedMessage(*path) : reportFailure);
    }
}

} // namespace tarnwell::ui::DocumentExporter
