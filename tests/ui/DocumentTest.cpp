/*
 * Follows the certificate and the overtime notice from their texts, through rendering and writing,
 * to the dashboard sheet that shows them. The file tests render PNG and PDF into a temporary
 * folder and compare pixels, page size and extracted text. The save tests put a fake chooser in
 * place of the save panel, first calling the exporter directly and then using keys and clicks on
 * the sheet. Rendered images hold two pixels per point, so the 1200 by 840 point page becomes 2400
 * by 1680 pixels.
 */
#include "FakeFileChooser.h"
#include "UiTest.h"
#include "ui/DashboardPages.h"
#include "ui/sheets/DocumentExporter.h"
#include "ui/sheets/DocumentPreview.h"
#include "ui/sheets/DocumentSheet.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/SheetHost.h"
#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using Kind = QuorinDocument::Kind;
namespace exporter = DocumentExporter;

// The issue date is fixed, so footers can be compared as literal text.
QuorinDocument document(Kind kind, std::int64_t count = 0)
{
    QuorinDocument result;
    result.kind = kind;
    result.count = count;
    result.issued = testing::at(2026, 12, 15, 9, 30);
    return result;
}

// Line breaks go as well as blanks, so a sentence wrapped over several lines still matches its
// one-line original.
QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

TEST(QuorinDocumentTest, TextsOfBothKinds)
{
    const struct
    {
        Kind kind;
        // The certificate has to ignore its 99. The notice prints a zero as it is, and 1234
        // without a thousands separator.
        std::int64_t count;
        QStringList texts;
    } cases[] = {
        {Kind::certificate,
         99,
         {"TARNWELL · LOCAL 001", "ETHICAL AI", "EMPLOYER",
          "This employer stands for fair working hours, proper breaks, and a life beyond the prompt.",
          "ISSUED DEC 15, 2026 · FICTIONAL QUORIN DOCUMENT"}},
        {Kind::overtimeNotice,
         0,
         {"TARNWELL · OFFICIAL NOTICE", "OVERTIME", "NOTICE",
          "Overtime requests turned away this week: 0. Respect the shift. Protect your sleep.",
          "ISSUED DEC 15, 2026 · FICTIONAL QUORIN DOCUMENT"}},
        {Kind::overtimeNotice,
         1234,
         {"TARNWELL · OFFICIAL NOTICE", "OVERTIME", "NOTICE",
          "Overtime requests turned away this week: 1234. Respect the shift. Protect your sleep.",
          "ISSUED DEC 15, 2026 · FICTIONAL QUORIN DOCUMENT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(document(c.kind, c.count).texts(), c.texts);
    }
    EXPECT_EQ(document(Kind::certificate).art(), "quorin-mascot");
    EXPECT_EQ(document(Kind::overtimeNotice).art(), "quorin-strike");

    // The date follows the document's locale and is upper-cased as a whole.
    QuorinDocument french = document(Kind::certificate);
    french.locale.dateOrder = uimodel::DateOrder::dayMonthYear;
    // Index 11 is December, as months count from zero. The accented letter shows that upper-casing
    // has to reach beyond ASCII: "déc." becomes "DÉC.".
    french.locale.monthShort[11] = "déc.";
    EXPECT_EQ(french.footer(), "ISSUED 15 DÉC. 2026 · FICTIONAL QUORIN DOCUMENT");
}

TEST(QuorinDocumentTest, TheSheetCountsWholeOvertimeAttempts)
{
    // Fractions are cut off, not rounded, so 3.9 gives 3. NaN becomes 0, and values beyond the
    // 64-bit range stop at its ends: 1e30 is far above the maximum of about 9.2e18. A plain cast
    // would be undefined behaviour for these, so the conversion has to test the range first.
    const struct
    {
        double violations;
        std::int64_t count;
    } cases[] = {
        {3.9, 3},
        {0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e30, std::numeric_limits<std::int64_t>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::min()},
    };
    uimodel::DashboardModel model = testing::baseModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.violations);
        model.activity.weekTotals.violations = c.violations;
        const QuorinDocument notice = DocumentSheet::documentFor(Kind::overtimeNotice, model);
        EXPECT_EQ(notice.count, c.count);
        // The date comes from the snapshot and not from the system clock.
        EXPECT_EQ(notice.issued, model.now);
    }
}

// The files as the save buttons write them, looked at with poppler's tools.
class DocumentFileTest : public ::testing::Test
{
protected:
    // Each test gets its own fixture object, so the folder and its files last for one test.
    QTemporaryDir folder;

    // Fonts have to be registered before the first rendering, or the text would be laid out in a
    // substitute font.
    static void SetUpTestSuite() { QuorinResources::registerFonts(); }

    // Runs a poppler tool; skips the test when it is not installed.
    static QByteArray run(const QString& tool, const QStringList& arguments)
    {
        // A missing tool gives an empty result here; the skip itself depends on havePoppler(),
        // which the test asks first.
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty()) {
            return {};
        }
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(tool);
        // A failing tool is recorded with its error output, but whatever it printed is still
        // returned.
        EXPECT_EQ(process.exitCode(), 0)
            << qPrintable(tool) << ": " << process.readAllStandardError().constData();
        return process.readAllStandardOutput();
    }

    // One missing tool is enough for false, since the PDF test uses all three.
    static bool havePoppler()
    {
        for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return false;
            }
        }
        return true;
    }

    // The path comes back even after a failure, because a fatal assertion can't be used in a
    // function that returns a value. The check of bytes before the write keeps an empty optional
    // from being dereferenced.
    QString write(const QuorinDocument& doc, exporter::Format format, const QString& name)
    {
        const auto bytes = exporter::render(doc, format);
        EXPECT_TRUE(bytes.has_value());
        QString path = folder.filePath(name);
        EXPECT_TRUE(bytes && exporter::write(path, *bytes));
        return path;
    }
};

TEST_F(DocumentFileTest, PNGIsTheCanvasAtTwoPixelsPerPointInTheLightLook)
{
    const auto light = exporter::render(document(Kind::overtimeNotice, 7), exporter::Format::png);
    ASSERT_TRUE(light.has_value());
    const QImage image = QImage::fromData(*light, "PNG");
    ASSERT_EQ(image.size(), QSize(2400, 1680));

    const QColor paper(244, 228, 195);
    const QColor red = Brand::color(BrandColor::redFill, AppearanceMode::light);
    // The points sit in the middle of each band. The outer border covers 34 to 40 pt, so 37 hits
    // it, 45 lies in the gap, and 51 is halfway through the inner border from 50 to 52. At the
    // bottom the border ends at 840 - 34 = 806 and starts at 800, hence 803.
    const struct
    {
        const char* where;
        QPoint point; // in points
        QColor color;
    } probes[] = {
        {"paper in the corner", {20, 20}, paper},
        {"the outer border, 6 pt inside its 34 pt inset", {37, 420}, red},
        {"paper between the borders", {45, 420}, paper},
        {"the inner border, 2 pt at 50 pt", {51, 420}, red},
        {"paper before the art", {75, 420}, paper},
        {"the outer border at the bottom", {600, 803}, red},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.where);
        // A point covers two pixels each way, and the added (1, 1) picks the second of them: {37,
        // 420} reads pixel (75, 841).
        EXPECT_TRUE(testing::near(image.pixelColor(probe.point * 2 + QPoint(1, 1)), probe.color, 3))
            << qPrintable(image.pixelColor(probe.point * 2).name());
    }

    // A dark desktop changes nothing.
    testing::ScopedAppearance dark(AppearanceMode::dark);
    const auto inDark = exporter::render(document(Kind::overtimeNotice, 7), exporter::Format::png);
    ASSERT_TRUE(inDark.has_value());
    // This comparison has no tolerance, so two renderings of the same document must also agree
    // pixel for pixel.
    EXPECT_EQ(QImage::fromData(*inDark, "PNG"), image);
}

TEST_F(DocumentFileTest, PDFIsOnePageOfRealTextThatLooksLikeThePNG)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    for (const Kind kind : {Kind::certificate, Kind::overtimeNotice}) {
        const QuorinDocument doc = document(kind, 1234);
        const QString name =
            kind == Kind::certificate ? QStringLiteral("certificate") : QStringLiteral("notice");
        SCOPED_TRACE(name.toStdString());
        const QString pdf = write(doc, exporter::Format::pdf, name + QStringLiteral(".pdf"));
        const QString png = write(doc, exporter::Format::png, name + QStringLiteral(".png"));

        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
        // The line break after the 1 keeps a count such as 10 from passing.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << qPrintable(info);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+1200 x 840 pts"))))
            << qPrintable(info);

        // Every text, letter for letter (no ligature glyphs); the spaces pdftotext guesses from the
        // letter spacing of the header are not the document's business.
        const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        for (const QString& shown : doc.texts()) {
            EXPECT_TRUE(withoutSpaces(text).contains(withoutSpaces(shown))) << qPrintable(shown) << "\nin\n"
                                                                            << qPrintable(text);
        }

        // The PDF drawn by poppler at 144 dpi against the PNG: the same picture up to antialiasing.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, folder.filePath(name + QStringLiteral("-pdf"))});
        // With -singlefile, pdftoppm adds no page number, which is why this exact name can be
        // loaded. The "-pdf" part keeps its output from overwriting the exporter's own PNG.
        const QImage fromPDF(folder.filePath(name + QStringLiteral("-pdf.png")));
        const QImage fromPNG(png);
        ASSERT_EQ(fromPDF.size(), QSize(2400, 1680));
        ASSERT_EQ(fromPNG.size(), QSize(2400, 1680));
        // These are pixels, not points: x = 74, 90 and 102 are 37, 45 and 51 pt, the same border,
        // gap and border as in the PNG test.
        const QPoint probes[] = {{40, 40}, {74, 840}, {90, 840}, {102, 840}, {280, 800}, {1200, 1606}};
        for (const QPoint& probe : probes) {
            EXPECT_TRUE(testing::near(fromPDF.pixelColor(probe), fromPNG.pixelColor(probe), 6))
                << probe.x() << "," << probe.y() << ": " << qPrintable(fromPDF.pixelColor(probe).name())
                << " vs " << qPrintable(fromPNG.pixelColor(probe).name());
        }
        // Over the whole page, and the headline in particular: edges may differ a little, shapes not
        // (a faked bold, drawn twice a few points apart, puts the headline at a mean of 6).
        const auto compare = [&](const QRect& area) {
            // Reads every second pixel in both directions, a quarter of the area. For the full
            // page that is 1200 x 840 = 1,008,000 samples. The area must lie inside both images
            // and must not be empty, as the sums are divided by total.
            long long different = 0;
            long long total = 0;
            double sum = 0;
            for (int y = area.top(); y <= area.bottom(); y += 2) {
                for (int x = area.left(); x <= area.right(); x += 2) {
                    const QColor a = fromPDF.pixelColor(x, y);
                    const QColor b = fromPNG.pixelColor(x, y);
                    // The largest difference of the three channels counts, so a shift in a single
                    // colour isn't averaged away.
                    const int worst = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                                std::abs(a.blue() - b.blue())});
                    sum += worst;
                    // The mean catches a slight difference spread over the area, while this share
                    // catches few but strong ones, such as a displaced shape.
                    different += worst > 96 ? 1 : 0;
                    ++total;
                }
            }
            return std::pair{sum / static_cast<double>(total),
                             static_cast<double>(different) / static_cast<double>(total)};
        };
        const auto [pageMean, pageShare] = compare(QRect(0, 0, 2400, 1680));
        EXPECT_LT(pageMean, 1.2);
        EXPECT_LT(pageShare, 0.004);
        // The headline needs its own check because the page dilutes it. Its 650 x 270 samples are
        // about 17 percent of the page, so a headline mean of 6 would add only about 1.04 to the
        // page mean, which alone stays under 1.2. Its limits are looser because letters fill much
        // of the area and bring more edges.
        const auto [headlineMean, headlineShare] = compare(QRect(920, 560, 1300, 540));
        EXPECT_LT(headlineMean, 2.0);
        EXPECT_LT(headlineShare, 0.01);
    }
}

TEST(DocumentPreviewTest, StaysTenBySevenInATallerBox)
{
    // There is no fixture here to register the fonts.
    QuorinResources::registerFonts();
    DocumentPreview preview;
    preview.setDocument(document(Kind::certificate));
    // The widget is laid out and painted as usual, but no window appears on the screen.
    preview.setAttribute(Qt::WA_DontShowOnScreen);
    preview.resize(300, 400);
    preview.show();
    testing::settle();
    const QImage image = preview.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Takes widget coordinates and scales them, because the grabbed image is larger than the
    // widget on a high-density display.
    const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
    // The 300 x 210 picture sits in the middle (y 95 to 305), not stretched over the box.
    const QColor paper(244, 228, 195);
    // At 300 wide the scale is a quarter, so the 34 pt margin is 8.5 units. Both paper probes lie
    // 5 units inside the picture's edge and so miss the border; the two after them lie above and
    // below the picture.
    EXPECT_TRUE(testing::near(at(150, 100), paper, 3));
    EXPECT_TRUE(testing::near(at(5, 300), paper, 3));
    EXPECT_FALSE(testing::near(at(150, 40), paper, 3));
    EXPECT_FALSE(testing::near(at(150, 360), paper, 3));
    // 600 x 840 / 1200 = 420.
    EXPECT_EQ(preview.heightForWidth(600), 420);
}

class DocumentSaveTest : public testing::UiTest
{
protected:
    QTemporaryDir folder;
    testing::FakeFileChooser chooser;
    // Messages in the order they arrive; a cancelled save must leave this empty.
    std::vector<QString> reports;

    static void SetUpTestSuite() { QuorinResources::registerFonts(); }

    // The tests look at reports and files right after this call, so a save has to be finished when
    // it returns.
    void save(Kind kind, exporter::Format format)
    {
        exporter::save(&chooser, document(kind, 3), format,
                       [this](const QString& message) { reports.push_back(message); });
    }
};

TEST_F(DocumentSaveTest, ProposesTheNameWritesTheChosenFileAndSaysSo)
{
    // The chosen name differs from the proposed one on purpose: the message and the file must
    // follow the user's choice.
    chooser.answer = folder.filePath(QStringLiteral("my certificate.png")).toStdString();
    save(Kind::certificate, exporter::Format::png);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].suggestedName, "tarnwell-certificate.png");
    EXPECT_EQ(chooser.requests[0].filterName, "PNG image");
    EXPECT_EQ(chooser.requests[0].extension, "png");
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Saved my certificate.png.")});
    // Reading the file back by its full size shows that a complete image was written.
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("my certificate.png"))).size(), QSize(2400, 1680));

    chooser.answer = folder.filePath(QStringLiteral("tarnwell-overtime-notice.pdf")).toStdString();
    save(Kind::overtimeNotice, exporter::Format::pdf);
    // Requests pile up in the chooser, so the second save is entry 1.
    EXPECT_EQ(chooser.requests[1].suggestedName, "tarnwell-overtime-notice.pdf");
    EXPECT_EQ(chooser.requests[1].filterName, "PDF document");
    EXPECT_EQ(chooser.requests[1].extension, "pdf");
    EXPECT_EQ(reports.back(), QStringLiteral("Saved tarnwell-overtime-notice.pdf."));
    QFile pdf(folder.filePath(QStringLiteral("tarnwell-overtime-notice.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    EXPECT_EQ(exporter::proposedName(Kind::certificate, exporter::Format::pdf), "tarnwell-certificate.pdf");
    EXPECT_EQ(exporter::proposedName(Kind::overtimeNotice, exporter::Format::png),
              "tarnwell-overtime-notice.png");
}

TEST_F(DocumentSaveTest, CancelSaysNothingAndAFailedWriteIsNeverSaved)
{
    // No value stands for a cancelled panel. Neither a message nor a file may come of it.
    chooser.answer.reset();
    save(Kind::certificate, exporter::Format::pdf);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A plain file takes the place of the folder in the next path, so "file/certificate.pdf" can't
    // be created, whatever rights the test runs with.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chooser.answer = folder.filePath(QStringLiteral("file/certificate.pdf")).toStdString();
    save(Kind::certificate, exporter::Format::pdf);
    // Exactly one entry: the cancelled save before it added none.
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("The file couldn’t be saved.")});

    // Nothing to write is not a file worth keeping.
    EXPECT_FALSE(exporter::write(folder.filePath(QStringLiteral("empty.pdf")), QByteArray()));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("empty.pdf"))));
}

class DocumentSheetTest : public testing::UiTest
{
protected:
    testing::FakeFileChooser chooser;
    // Declared after chooser and so destroyed before it, as the view's context holds a pointer to
    // the chooser.
    std::unique_ptr<DashboardView> view;
    QTemporaryDir folder;

    // Builds a dashboard with the fake chooser and opens one sheet in it. The chooser has to be in
    // the context before the view is created from it. The result is null if the sheet that opens
    // is not a DocumentSheet, so callers assert on it.
    DocumentSheet* open(uimodel::DashboardSheet sheet, const uimodel::DashboardModel& model)
    {
        ui::PageContext context = stage.context();
        context.fileChooser = &chooser;
        view = std::make_unique<DashboardView>(context, dashboardPages());
        view->setModel(model, stage.actions());
        showAt(view.get(), 1120, 870);
        view->activateWindow();
        // The key presses in the tests are sent to the window, and Qt shortcuts respond only in an
        // active one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        stage.ui->setSheet(sheet);
        // Lets pending events run, so that the sheet exists before it is looked up.
        testing::settle();
        return qobject_cast<DocumentSheet*>(view->sheetHost()->sheet());
    }
};

TEST_F(DocumentSheetTest, ShowsTheDocumentAndSavesWithReturnWithoutClosing)
{
    uimodel::DashboardModel model = testing::baseModel();
    // The fraction is dropped on the way to the notice, which is why the accessible name below
    // says 3.
    model.activity.weekTotals.violations = 3.9;
    DocumentSheet* sheet = open(uimodel::DashboardSheet::overtimeNotice, model);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), Kind::overtimeNotice);
    // The caption is centred on the taller buttons, so it reads after them.
    EXPECT_EQ(testing::visibleTexts(sheet),
              (QStringList{"Overtime notice", "Save PDF…", "Save PNG…",
                           "A fictional quorin document, for fun and sharing."}));
    // Half the canvas in both directions, so the picture keeps its ten to seven shape.
    EXPECT_EQ(sheet->preview()->size(), QSize(600, 420));
    // The preview is a painted picture, so its words reach a screen reader only through the
    // accessible name.
    EXPECT_TRUE(sheet->preview()->accessibleName().contains(
        QStringLiteral("Overtime requests turned away this week: 3.")));
    EXPECT_EQ(sheet->preview()->heightForWidth(300), 210);

    chooser.answer = folder.filePath(QStringLiteral("notice.png")).toStdString();
    // The key goes to the window and not to a button, which makes saving as PNG the sheet's
    // default action.
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].suggestedName, "tarnwell-overtime-notice.png");
    EXPECT_EQ(stage.ui->toast(), "Saved notice.png.");
    // A finished save leaves the sheet open, so the other format can be saved next.
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::overtimeNotice);

    chooser.answer.reset();
    QTest::mouseClick(testing::findButton(sheet, QStringLiteral("Save PDF…")), Qt::LeftButton);
    // The chooser records a request even when it answers nothing, so the count still rises to two.
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].suggestedName, "tarnwell-overtime-notice.pdf");
    EXPECT_EQ(stage.ui->toast(), "Saved notice.png."); // cancelled: unchanged

    QTest::keyClick(view.get(), Qt::Key_Escape);
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
}

TEST_F(DocumentSheetTest, CertificateDiffersOnlyInTitleAndKindAndFollowsTheSnapshot)
{
    // Both sheets must be registered with the dashboard pages, or asking for them could show
    // nothing.
    EXPECT_TRUE(dashboardPages().hasSheet(uimodel::DashboardSheet::certificate));
    EXPECT_TRUE(dashboardPages().hasSheet(uimodel::DashboardSheet::overtimeNotice));
    uimodel::DashboardModel model = testing::baseModel();
    DocumentSheet* sheet = open(uimodel::DashboardSheet::certificate, model);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), Kind::certificate);
    EXPECT_TRUE(testing::visibleTexts(sheet).contains(QStringLiteral("Employer certificate")));
    // The base model's time falls on this day.
    EXPECT_TRUE(sheet->preview()->document().footer().contains(QStringLiteral("MAR 4, 2026")));

    model.now = testing::at(2026, 3, 5, 8, 0);
    // The same sheet pointer is used again afterwards, so a new snapshot has to update the open
    // sheet in place. No events are run in between, so the new date must be there as soon as
    // setModel() returns.
    view->setModel(model, stage.actions());
    EXPECT_TRUE(sheet->preview()->document().footer().contains(QStringLiteral("MAR 5, 2026")));

    QTest::mouseClick(testing::findButton(sheet, QStringLiteral("Close")), Qt::LeftButton);
    testing::settle();
    // The Close button has to clear the stored sheet as well, just as Escape does in the test
    // above.
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
}

} // namespace

} // namespace tarnwell::testing
