// What a shareable document costs to make. Prints, as ratios of medians measured side by side in
// one run on the offscreen platform, against making an empty image of the same size (2400 x 1680
// pixels at two pixels per point, filled and opened and closed by a painter):
//   - drawing the certificate into that image (paintDocument alone);
//   - the certificate as PNG bytes (drawing and encoding);
//   - the certificate as PDF bytes (one page of 1200 x 840 pt).
// Usage: tarnwell-document-bench [iterations]  (default 40)
#include "Measure.h"
#include "ui/sheets/DocumentExporter.h"
#include "ui/sheets/QuorinDocument.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

using tarnwell::bench::median;
using tarnwell::bench::seconds;
namespace exporter = tarnwell::ui::DocumentExporter;
using tarnwell::ui::QuorinDocument;

QImage canvasImage()
{
    QImage image(QuorinDocument::canvasWidth * exporter::pngScale,
                 QuorinDocument::canvasHeight * exporter::pngScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(exporter::pngScale);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Freed images stay with the process: otherwise each 16 MB image comes back from the kernel as
    // fresh pages, and whichever run happens to follow a release pays tens of milliseconds of page
    // faults that have nothing to do with drawing.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    tarnwell::ui::installTheme(application);
    tarnwell::ui::QuorinResources::registerFonts();

    const int iterations = argc > 1 ? static_cast<int>(std::max(5L, std::strtol(argv[1], nullptr, 10))) : 40;
    QuorinDocument document;
    document.kind = QuorinDocument::Kind::certificate;
    document.issued = 1797343500;

    // Once before measuring: fonts, art and glyph caches warm, as after the first save.
    (void)exporter::render(document, exporter::Format::png);
    (void)exporter::render(document, exporter::Format::pdf);

    std::vector<double> empty;
    std::vector<double> drawn;
    std::vector<double> png;
    std::vector<double> pdf;
    qsizetype pngBytes = 0;
    qsizetype pdfBytes = 0;
    for (int i = 0; i < iterations; ++i) {
        empty.push_back(seconds([] {
            QImage image = canvasImage();
            QPainter painter(&image);
        }));
        drawn.push_back(seconds([&] {
            QImage image = canvasImage();
            QPainter painter(&image);
            tarnwell::ui::paintDocument(painter, document);
        }));
        png.push_back(seconds([&] {
            pngBytes = exporter::render(document, exporter::Format::png).value_or(QByteArray()).size();
        }));
        pdf.push_back(seconds([&] {
            pdfBytes = exporter::render(document, exporter::Format::pdf).value_or(QByteArray()).size();
        }));
    }

    const double base = median(empty);
    std::printf("certificate, %d iterations, against an empty 2400x1680 image (%.2f ms)\n", iterations,
                base * 1e3);
    std::printf("draw into the image : empty image   %6.1f  (%.1f ms)\n", median(drawn) / base,
                median(drawn) * 1e3);
    std::printf("PNG bytes           : empty image   %6.1f  (%.1f ms, %lld bytes)\n", median(png) / base,
                median(png) * 1e3, static_cast<long long>(pngBytes));
    std::printf("PDF bytes           : empty image   %6.1f  (%.1f ms, %lld bytes)\n", median(pdf) / base,
                median(pdf) * 1e3, static_cast<long long>(pdfBytes));
    return pngBytes > 0 && pdfBytes > 0 ? 0 : 1;
}
