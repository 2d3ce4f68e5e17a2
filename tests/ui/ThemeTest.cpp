/*
 * Checks the look of the user interface: brand colours in both appearances, standard icons,
 * bundled fonts, vector pictures and symbols. Colours, names and sizes are compared with fixed
 * tables, while pictures and symbols are painted into images whose pixels are then read. Much of
 * the state is shared by the whole process, such as the current appearance, the art folders, the
 * pictures already drawn, the drawing cache folder and the application version. Tests that change
 * the appearance, cache folder or version put it back, but added art folders stay, so the pictures
 * made here carry names of their own. The installed font test starts this same program again as a
 * child process, because the child needs another font configuration from its start.
 */
#include "UiTest.h"
#include "testsupport/Fifo.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/BrandMark.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProxyStyle>
#include <QRawFont>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;

// Every token in both appearances, from the design's table, so a swapped pair (pressed and tile
// share a dark value, toastText and cream differ by one unit) or a fixed colour that drifts shows.
TEST(Brand, EveryTokenInBothAppearances)
{
    // The colours are written as 0xRRGGBB with no alpha byte.
    struct Row
    {
        BrandColor token;
        QRgb light;
        QRgb dark;
    };
    const Row rows[] = {
        {BrandColor::cream, 0xF7EEDC, 0x1C1916},
        {BrandColor::paper, 0xFFF8E9, 0x221E1A},
        {BrandColor::card, 0xFCF5E7, 0x26211D},
        {BrandColor::sidebar, 0xF0E5CF, 0x211D19},
        {BrandColor::sidebarSelected, 0xE6D4B4, 0x3A3027},
        {BrandColor::sidebarHover, 0xE9DCC2, 0x2E2721},
        {BrandColor::red, 0xAC3528, 0xEF7A63},
        {BrandColor::ink, 0x28271F, 0xF4E8D0},
        {BrandColor::muted, 0x5F5646, 0xB9AB92},
        {BrandColor::line, 0xDFD2B9, 0x3D352D},
        {BrandColor::green, 0x416B64, 0x86B8A9},
        {BrandColor::amber, 0x8A5A12, 0xE2A85C},
        {BrandColor::tile, 0xF5E7CD, 0x332B23},
        {BrandColor::pressed, 0xEDDFC4, 0x332B23},
        {BrandColor::aside, 0xEFDFBF, 0x2C261F},
        {BrandColor::noticeText, 0x7C2C22, 0xF2A898},
        {BrandColor::noticeFill, 0xF0DCCB, 0x3A211C},
        {BrandColor::noticeStroke, 0xBA7C63, 0x7A3A2E},
        {BrandColor::toastFill, 0x292C22, 0xF4E8D0},
        {BrandColor::toastText, 0xF7EDDB, 0x1C1916},
        {BrandColor::doneFill, 0xE2E7D7, 0x2B3A31},
        {BrandColor::doneStroke, 0xA5B499, 0x5E7A68},
        {BrandColor::doneMark, 0x355237, 0xA9D1B6},
        {BrandColor::stepStroke, 0xB8A78A, 0x6B5E4C},
        {BrandColor::redFill, 0xAC3528, 0xAC3528},
        {BrandColor::redPressed, 0x912B20, 0x912B20},
        {BrandColor::strikeInk, 0xF4E0B9, 0xF4E0B9},
        {BrandColor::strikeRed, 0xE0563F, 0xE0563F},
    };
    // A token added to the brand table without a row here stops the test at once, so a new colour
    // can't go unchecked.
    ASSERT_EQ(std::size(rows), Brand::table.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Brand::name(row.token)));
        // QColor built from a QRgb ignores the top byte and is opaque, so 0xF7EEDC becomes red
        // 247, green 238, blue 220 with alpha 255.
        EXPECT_EQ(Brand::color(row.token, AppearanceMode::light), QColor(QRgb(row.light)));
        EXPECT_EQ(Brand::color(row.token, AppearanceMode::dark), QColor(QRgb(row.dark)));
        EXPECT_EQ(Brand::color(row.token, AppearanceMode::light).alpha(), 255);
    }
}

TEST(Appearance, PortalValuesNamesAndForcing)
{
    // Of the portal's numbers, 1 alone means dark; 0, 2 and the unknown 7 all fall back to light.
    EXPECT_EQ(Appearance::fromColorScheme(1), AppearanceMode::dark);
    EXPECT_EQ(Appearance::fromColorScheme(0), AppearanceMode::light); // no preference
    EXPECT_EQ(Appearance::fromColorScheme(2), AppearanceMode::light);
    EXPECT_EQ(Appearance::fromColorScheme(7), AppearanceMode::light);
    // Spaces around the name and its letter case don't matter, but an unknown name gives no value
    // instead of a default, so the caller can tell the two apart.
    EXPECT_EQ(Appearance::fromName(QStringLiteral(" Dark ")), AppearanceMode::dark);
    EXPECT_EQ(Appearance::fromName(QStringLiteral("light")), AppearanceMode::light);
    EXPECT_EQ(Appearance::fromName(QStringLiteral("sepia")), std::nullopt);

    int changes = 0;
    const auto connection =
        QObject::connect(&Appearance::instance(), &Appearance::changed, [&changes] { ++changes; });
    {
        // The scope forces dark and gives the former appearance back when it ends. The last check
        // of the test expects the light red again, so the test relies on starting in light.
        testing::ScopedAppearance dark(AppearanceMode::dark);
        EXPECT_TRUE(Appearance::instance().isDark());
        EXPECT_EQ(Brand::red(), QColor(0xEF, 0x7A, 0x63));
        // The fill red is the same in both appearances, while the plain red changes.
        EXPECT_EQ(Brand::redFill(), QColor(0xAC, 0x35, 0x28));
        Appearance::instance().setForced(AppearanceMode::dark); // same mode: no signal
    }
    // Disconnecting after the block lets the change back to light be counted, and it must come
    // before the test returns because the lambda holds a reference to the local counter.
    QObject::disconnect(connection);
    // One change into dark and one back; forcing dark a second time in between adds none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Brand::red(), QColor(0xAC, 0x35, 0x28));
}

// The theme's style is Fusion; the menu bar's extension icon, made with every menu bar, is decoded
// only when drawn, and then shows Fusion's picture, as every other standard icon does.
TEST(Theme, StandardIconsAreFusionsAndTheExtensionIconWaitsUntilDrawn)
{
    // The factory hands ownership to the caller, hence the unique_ptr. This separate Fusion style
    // is the reference for the pictures below.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    QStyle* style = QApplication::style();
    auto* proxy = qobject_cast<QProxyStyle*>(style);
    ASSERT_NE(proxy, nullptr);
    // The proxy wraps a Fusion object of its own, so the names are compared and not the pointers.
    EXPECT_EQ(proxy->baseStyle()->name(), fusion->name());
    // Asking for a pixmap is what makes an icon draw, so a picture that waits until drawn is
    // decoded here.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_DialogOkButton, QStyle::SP_ArrowDown}) {
        SCOPED_TRACE(static_cast<int>(which));
        const QIcon icon = style->standardIcon(which);
        // Asked before the first drawing: an icon that still waits to be decoded must already say
        // that it is not null.
        EXPECT_FALSE(icon.isNull());
        const QImage expected = picture(fusion->standardIcon(which));
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(picture(icon), expected);
        EXPECT_EQ(icon.availableSizes(), fusion->standardIcon(which).availableSizes());
    }
}

// The fonts are compiled in and answer to the names the styles use, in pixels.
TEST(Typeface, StylesResolveToTheBundledFontsAtPixelSizes)
{
    struct Row
    {
        const char* name;
        QFont font;
        const char* family;
        int weight;
        int pixels;
    };
    const Row rows[] = {
        {"display", Typeface::display(54), "Barlow Condensed", QFont::ExtraBold, 54},
        {"heading", Typeface::heading(21), "Barlow Condensed", QFont::Bold, 21},
        {"body", Typeface::body(13), "Open Sans", QFont::Normal, 13},
        {"strong", Typeface::strong(13), "Open Sans", QFont::DemiBold, 13},
        {"eyebrow", Typeface::eyebrow(10), "Open Sans", QFont::DemiBold, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // QFontInfo tells which font was really matched, while QFont would only repeat the
        // request, so a substitute font shows up here.
        const QFontInfo info(row.font);
        EXPECT_EQ(info.family(), QString::fromLatin1(row.family));
        EXPECT_EQ(info.weight(), row.weight);
        EXPECT_EQ(info.pixelSize(), row.pixels);
    }
    EXPECT_EQ(QFontInfo(Typeface::symbol(16)).family(), QStringLiteral("Material Icons"));
}

TEST(QuorinResources, FontsRegisterOnceAndArtIsLookedUpUntilFound)
{
    // Other code in the process may have registered the fonts already, so the count is taken after
    // this call and must not grow with the next one.
    QuorinResources::registerFonts();
    const int first = QuorinResources::registeredFontCount();
    EXPECT_EQ(first, 5);
    QuorinResources::registerFonts();
    EXPECT_EQ(QuorinResources::registeredFontCount(), first);
    // The address is put together from folder, name and extension, here for a name that stands for
    // no real font.
    EXPECT_EQ(QuorinResources::url(QStringLiteral("missing"), QStringLiteral("ttf"), QStringLiteral("Fonts")),
              QStringLiteral(":/tarnwell/ui/Fonts/missing.ttf"));

    // Missing art is not remembered: once the file exists, the next call finds it.
    const QString name = QStringLiteral("test-only-square");
    EXPECT_EQ(QuorinResources::art(name), nullptr);
    EXPECT_EQ(QuorinResources::art(name), nullptr);
    QTemporaryDir folder;
    QFile file(folder.filePath(name + QStringLiteral(".svg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
               "<rect width='20' height='10' fill='#0000ff'/></svg>");
    // Closing writes out QFile's buffer; without it the renderer could read an empty or partial
    // file.
    file.close();
    QuorinResources::addArtFolder(folder.path());
    QSvgRenderer* renderer = QuorinResources::art(name);
    ASSERT_NE(renderer, nullptr);
    // Once found, the same renderer is handed out again. It stays with QuorinResources, so callers
    // must not delete it.
    EXPECT_EQ(QuorinResources::art(name), renderer);

    // A wide picture is fitted inside a square: blue in the middle, clear above and below.
    const QImage image = QuorinResources::artImage(name, QSize(40, 40));
    // The 20 by 10 picture doubles to 40 by 20 and sits in rows 10 to 29 of the square, so row 20
    // is blue and row 2 is empty.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(20, 2).alpha(), 0);
}

// Drawings kept on disk are read back in place of drawing the picture again, but only for the same
// picture, size, greyness and versions; a damaged file is drawn again, and without a cache folder
// nothing is kept.
TEST(QuorinResources, DrawingsAreKeptOnDiskForTheSamePictureOnly)
{
    // Pictures and kept drawings have separate folders, so counting the files in the cache counts
    // drawings alone.
    QTemporaryDir art;
    QTemporaryDir cache;
    ASSERT_TRUE(art.isValid() && cache.isValid());
    const QString name = QStringLiteral("test-only-kept");
    const QString unplain = QStringLiteral("test only kept");
    for (const QString& file : {name, unplain}) {
        QFile svg(art.filePath(file + QStringLiteral(".svg")));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                  "<rect width='20' height='10' fill='#0000ff'/></svg>");
    }
    QuorinResources::addArtFolder(art.path());
    const QDir kept(cache.path());
    const auto files = [&kept] { return kept.entryList(QDir::Files, QDir::Name); };
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);

    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), blue);
    EXPECT_TRUE(files().isEmpty());
    // Drawings are also held in memory. Forgetting them makes the next call go to the cache
    // folder, and the same step comes before each later check of what is on disk.
    QuorinResources::forgetDrawnArt();
    QuorinResources::setArtCacheFolder(cache.path());
    // The guard also runs when an ASSERT leaves the test early. It is declared after the temporary
    // folders, so it runs before they are deleted and later tests don't write to a folder that is
    // gone.
    const auto cleanUp = qScopeGuard([] {
        QuorinResources::setArtCacheFolder({});
        QuorinResources::forgetDrawnArt();
    });
    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), blue);
    EXPECT_EQ(QuorinResources::artImage(unplain, QSize(20, 10)).pixelColor(10, 5), blue);
    // Two pictures were drawn but one file exists: the name with spaces is drawn correctly, yet
    // not kept.
    ASSERT_EQ(files().size(), 1) << files().join(u' ').toStdString();
    const QString drawn = kept.filePath(files().constFirst());
    EXPECT_TRUE(files().constFirst().startsWith(name + QStringLiteral("@20x10@")));

    // A later run reads the kept drawing: painted red on disk, it comes back red.
    const auto paintKept = [&drawn](QRgb colour) {
        QFile file(drawn);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        for (qsizetype at = 16; at + 4 <= bytes.size(); at += 4) {
            std::memcpy(bytes.data() + at, &colour, 4);
        }
        // readAll left the position at the end, so without this the new bytes would be appended
        // and the old pixels kept.
        file.seek(0);
        file.write(bytes);
    };
    paintKept(qRgb(255, 0, 0));
    QuorinResources::forgetDrawnArt();
    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), red);

    // Another size and the grey drawing are drawn and kept beside it.
    EXPECT_FALSE(QuorinResources::artImage(name, QSize(40, 20)).isNull());
    EXPECT_FALSE(QuorinResources::artImage(name, QSize(20, 10), true).isNull());
    // The three files are 20 by 10, 40 by 20 and the grey 20 by 10.
    EXPECT_EQ(files().size(), 3);

    // A damaged drawing is drawn again and kept anew.
    {
        QFile file(drawn);
        // A hundred bytes leave the header and 21 of the 200 pixels, so a reader that checked the
        // header alone would accept it.
        ASSERT_TRUE(file.resize(100));
    }
    QuorinResources::forgetDrawnArt();
    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), blue);
    // The file is whole again: 16 + 800 = 816 bytes.
    EXPECT_EQ(QFileInfo(drawn).size(), 16 + 20 * 10 * 4);

    // Another version of the application draws the picture again and replaces the old drawing.
    paintKept(qRgb(255, 0, 0));
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(version + QStringLiteral(".1"));
    QuorinResources::forgetDrawnArt();
    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), blue);
    // The version goes back right after the drawing, because the last part of the test needs the
    // first file name to be looked up again.
    QCoreApplication::setApplicationVersion(version);
    // Still three: the new drawing took the place of the old one, and the other two sizes of the
    // former version were left alone.
    EXPECT_EQ(files().size(), 3);
    EXPECT_FALSE(QFileInfo::exists(drawn));

    // Without the folder nothing more is kept.
    QuorinResources::setArtCacheFolder({});
    // A size not asked for before can't come from memory, so it has to be drawn.
    EXPECT_FALSE(QuorinResources::artImage(name, QSize(60, 30)).isNull());
    EXPECT_EQ(files().size(), 3);

    // A FIFO in a kept drawing's place is never waited on: the picture is drawn again.
    QuorinResources::setArtCacheFolder(cache.path());
    QuorinResources::forgetDrawnArt();
    // The drawing's path is free, since the version change removed the file, so the FIFO can be
    // made there. Opening a FIFO to read normally blocks until someone writes, which would hang
    // the interface.
    tarnwell::testing::FifoTrap fifo(drawn.toStdString());
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(QuorinResources::artImage(name, QSize(20, 10)).pixelColor(10, 5), blue);
    EXPECT_FALSE(fifo.stop()) << "the drawing was waited for";
}

// The "head" table of a font file (empty when the file has none).
QByteArray headTable(const QByteArray& font)
{
    // Font files store numbers with the highest byte first. The cast to an unsigned byte matters
    // where char is signed: 0x80 would otherwise spread ones over the upper bits. The caller must
    // make sure that the bytes lie inside the file.
    const auto number = [&font](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | static_cast<quint8>(font.at(at + i));
        }
        return value;
    };
    // The fixed header takes 12 bytes, and the table count is read from it below.
    if (font.size() < 12) {
        return {};
    }
    const auto tables = static_cast<qsizetype>(number(4, 2));
    // The whole 16-byte record must fit, so a file of 28 bytes can hold one record, and a table
    // count too large for the file ends the loop early.
    for (qsizetype i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) == "head") {
            // The record gives the table's offset at byte 8 and its length at byte 12. mid() cuts
            // a range that runs past the end, so a damaged record gives a short or empty table.
            return font.mid(static_cast<qsizetype>(number(record + 8, 4)),
                            static_cast<qsizetype>(number(record + 12, 4)));
        }
    }
    return {};
}

// An installed font of the same family and style as a compiled-in one (a system Open Sans, a
// Material Icons webfont) never takes its place. A run of this test in a child process has copies
// of three compiled-in fonts installed through fontconfig, each a newer revision, and checks that
// the views draw with the compiled-in files.
TEST(QuorinResources, CompiledInFontsWinOverInstalledCopies)
{
    struct Row
    {
        // Folder and name without extension; the compiled-in address and the installed copy's file
        // name are both made from it.
        const char* file;
        QFont font;
    };
    const Row rows[] = {
        {"Fonts/BarlowCondensed-700", Typeface::heading(21)},
        {"Fonts/OpenSans-Regular", Typeface::body(13)},
        {"Fonts/MaterialIcons-Regular", Typeface::symbol(16)},
    };
    // "Fonts/OpenSans-Regular" is split at the slash into folder and name. A file that can't be
    // opened gives empty bytes, which the checks on the head table then catch.
    const auto compiledIn = [](const char* file) {
        const QString name = QString::fromLatin1(file);
        QFile font(
            QuorinResources::url(name.section(u'/', 1), QStringLiteral("ttf"), name.section(u'/', 0, 0)));
        return font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
    };
    // The variable marks the child. It must return from this branch, or each child would start
    // another.
    if (qEnvironmentVariableIsSet("TW_INSTALLED_FONT_COPIES")) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.file);
            const QByteArray head = headTable(compiledIn(row.file));
            ASSERT_FALSE(head.isEmpty());
            // The copies differ from the compiled-in fonts in the revision inside this table, so
            // equal tables mean that the compiled-in file is in use. Hex text keeps a failure
            // readable.
            EXPECT_EQ(QRawFont::fromFont(row.font).fontTable("head").toHex().toStdString(),
                      head.toHex().toStdString());
        }
        return;
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir().mkpath(folder.filePath(QStringLiteral("fonts")));
    for (const Row& row : rows) {
        QByteArray copy = compiledIn(row.file);
        const QByteArray head = headTable(copy);
        // Bytes 4 to 7 are replaced below, so the table must hold at least eight.
        ASSERT_GE(head.size(), 8) << row.file;
        // fontRevision, the head table's second field: 99.0.
        const qsizetype at = copy.indexOf(head) + 4;
        // The number has 16 bits before the point and 16 after: 0x0063 is 99. Four bytes replace
        // four, so the offsets of all tables stay valid.
        copy.replace(at, 4, QByteArray::fromHex("00630000"));
        QFile file(folder.filePath(QStringLiteral("fonts/") + QString::fromLatin1(row.file).section(u'/', 1) +
                                   QStringLiteral(".ttf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(copy);
    }
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The system's configuration is included where it exists, so the copies compete beside the
    // usual fonts, and the font cache stays inside the temporary folder.
    config.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig>"
                                "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                "<dir>%1</dir><cachedir>%2</cachedir></fontconfig>")
                     .arg(folder.filePath(QStringLiteral("fonts")), folder.filePath(QStringLiteral("cache")))
                     .toUtf8());
    config.close();

    QProcess child;
    // The child inherits the whole environment and gets two more variables, so it runs under the
    // same display settings as this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    environment.insert(QStringLiteral("TW_INSTALLED_FONT_COPIES"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's own suite and name and must be changed with them.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QuorinResources.CompiledInFontsWinOverInstalledCopies")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A filter that matches nothing also exits with 0, so the output must say that one test really
    // ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(QuorinResources, EveryPictureTheViewsNameIsBundled)
{
    // EXPECT goes on after a failure, so one run lists all the pictures that are absent.
    for (const char* name :
         {"app-mark", "quorin-working", "quorin-strike", "quorin-mascot", "quorin-offshift", "quorin-limit",
          "quorin-breakdue", "pin-1", "pin-2", "pin-3", "pin-4", "pin-5", "pin-6", "pin-7", "pin-8"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(QuorinResources::art(QString::fromLatin1(name)), nullptr);
    }
}

// Adds nothing to UiTest; it gives the tests that paint pictures a suite name of their own.
class ArtTest : public UiTest
{
};

// A tall picture is drawn the same, pixel for pixel, whether it is shown at its own size (drawn in
// bands), placed between pixels or scaled, with and without fading.
TEST_F(ArtTest, TallPicturesAreDrawnWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("test-only-tall");
    QFile svg(folder.filePath(name + QStringLiteral(".svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    // The gradient changes from row to row, so a band drawn at the wrong height shows. It is
    // partly transparent towards the bottom, so rows painted twice where bands meet would come out
    // darker.
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='300'>"
              "<defs><linearGradient id='g' x2='0' y2='1'><stop offset='0' stop-color='#ff0000'/>"
              "<stop offset='1' stop-color='#0000ff' stop-opacity='0.5'/></linearGradient></defs>"
              "<rect width='100' height='300' fill='url(#g)'/><circle cx='50' cy='150' r='40' "
              "fill='#00ff00'/></svg>");
    svg.close();
    QuorinResources::addArtFolder(folder.path());

    struct Case
    {
        const char* what;
        QRectF box;
        qreal opacity;
    };
    const Case cases[] = {
        {"own size", QRectF(10, 7, 100, 300), 1.0},
        {"own size, faded", QRectF(3, 0, 100, 300), 0.45},
        {"between pixels", QRectF(10.5, 7.25, 100, 300), 1.0},
        {"scaled", QRectF(0, 0, 60, 200), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage drawn(140, 320, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            ArtImage::paint(painter, c.box, name, false, c.opacity);
        }
        // The reference is the whole picture drawn in one call, with the fading set on the
        // painter.
        QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setOpacity(c.opacity);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Sizes are rounded up to whole pixels; the position's fraction plays no part, so the
            // box at 10.5, 7.25 still asks for 100 by 300.
            const QSize pixels(static_cast<int>(std::ceil(c.box.width())),
                               static_cast<int>(std::ceil(c.box.height())));
            painter.drawImage(c.box, QuorinResources::artImage(name, pixels));
        }
        EXPECT_EQ(drawn, expected);
        // Two blank images would also be equal. This point lies inside the picture in all four
        // cases, even the scaled one, which fills rows 10 to 189.
        EXPECT_NE(drawn.pixel(40, 150), qRgb(255, 255, 255));
    }
}

TEST_F(ArtTest, MissingArtShowsTheRedHandAndTheMarkKeepsItsSquare)
{
    ArtImage missing(QStringLiteral("no-such-picture"));
    showAt(&missing, 60, 60);
    const QImage image = missing.grab().toImage();
    int red = 0;
    // The loops use the size of the grabbed image, which can be larger than the widget on a scaled
    // display.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            red += testing::near(image.pixelColor(x, y), Brand::red(), 10) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 200);

    BrandMark mark(34);
    EXPECT_EQ(mark.size(), QSize(34, 34));
    // Equal minimum and maximum sizes keep a layout from stretching or squeezing the mark.
    EXPECT_EQ(mark.minimumSize(), QSize(34, 34));
    EXPECT_EQ(mark.maximumSize(), QSize(34, 34));
}

// Every symbol the presentation layer and the shell can ask for has a glyph that the bundled
// symbol font really contains (or a shape of our own), and drawing it leaves ink.
TEST(Symbols, EveryNameTheModelCanProduceHasAGlyph)
{
    // The names are copied into strings of their own. A name may come from several sources and is
    // then simply checked twice.
    std::vector<std::string> names;
    names.reserve(64);
    for (uimodel::DashboardSection section : uimodel::allDashboardSections) {
        names.emplace_back(uimodel::symbol(section));
    }
    for (uimodel::AgentID agent : uimodel::allAgentIDs) {
        names.emplace_back(uimodel::symbol(agent));
    }
    using Kind = uimodel::StatusAction::Kind;
    // Sections and agents come from complete lists, but these kinds are written out by hand, so a
    // new kind has to be added here to be checked.
    for (Kind kind :
         {Kind::startBreak, Kind::resume, Kind::pause, Kind::endBreak, Kind::snooze, Kind::overtimeMenu,
          Kind::endOvertime, Kind::resetActivity, Kind::revealData, Kind::editSchedule}) {
        names.emplace_back(uimodel::StatusAction(kind).symbol());
    }
    // The tones, the shell's own and those the pages name literally.
    for (const char* name :
         {"checkmark.seal.fill", "hourglass", "circle.dashed", "exclamationmark.triangle.fill",
          "questionmark.circle", "sidebar.left", "exclamationmark.circle.fill", "hand.raised.fill",
          "arrow.right", "seal", "exclamationmark.bubble.fill", "xmark", "arrow.clockwise",
          "xmark.octagon.fill", "ellipsis.circle", "arrow.triangle.2.circlepath", "hammer.fill",
          "moon.zzz.fill", "cup.and.saucer"}) {
        names.emplace_back(name);
    }
    for (std::string_view name : Symbols::names()) {
        names.emplace_back(name);
    }

    // The font is opened straight from its file, so no fallback font can supply a character that
    // it lacks.
    const QRawFont font(QStringLiteral(":/tarnwell/ui/Fonts/MaterialIcons-Regular.ttf"), 24);
    ASSERT_TRUE(font.isValid());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto glyph = Symbols::glyph(name);
        // The glyph is dereferenced next, so an unknown name ends the test here.
        ASSERT_TRUE(glyph.has_value());
        // Codepoint 0 marks a shape drawn without the font, so there is no character to look for.
        if (glyph->codepoint != 0) {
            EXPECT_TRUE(font.supportsCharacter(QChar(glyph->codepoint)));
        }
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which would be counted as ink below.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 32, 32), name, Qt::black, 16);
        painter.end();
        int inked = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A pixel counts when it is more than half opaque. Over 12 of the 1024 is a low
                // bar that thin symbols pass and an empty drawing does not.
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 12);
    }
    // An unknown name must give no glyph; otherwise the has_value() check in the loop would prove
    // nothing.
    EXPECT_FALSE(Symbols::glyph("no.such.symbol").has_value());
}

} // namespace

} // namespace tarnwell::testing
