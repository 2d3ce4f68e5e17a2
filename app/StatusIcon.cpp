#include "app/StatusIcon.h"

#include "ui/theme/QuorinResources.h"
#include "ui/theme/Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>

namespace tarnwell::app {

using uimodel::MenuTint;

namespace {

// Pictures drawn when first asked for, at the size asked for: a start draws only what shows.
class DrawnEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
};

// The application's mark, the same in every mode: the menu's header row shows it although the
// row cannot be chosen.
class MarkEngine final : public DrawnEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        if (QSvgRenderer* mark = ui::QuorinResources::art(QStringLiteral("app-mark"))) {
            mark->setAspectRatioMode(Qt::KeepAspectRatio);
            mark->render(painter, QRectF(rect));
        }
    }
    [[nodiscard]] QIconEngine* clone() const override { return new MarkEngine(*this); }
};

// A status's symbol on a disc of its colour. The colours are the light appearance's: deep
// enough for a light symbol on them, and distinct from both light and dark panels.
class StatusEngine final : public DrawnEngine
{
public:
    explicit StatusEngine(core::QuorinStatus status) : m_status(status) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        const QColor disc =
            ui::Brand::color(tintColor(uimodel::statusTint(m_status)), ui::AppearanceMode::light);
        const QColor symbol = ui::Brand::color(ui::BrandColor::paper, ui::AppearanceMode::light);
        const qreal side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side,
                            side);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(disc);
        const qreal inset = side / 32.0;
        painter->drawEllipse(square.adjusted(inset, inset, -inset, -inset));
        const qreal glyph = side * 0.62;
        const QRectF box(square.x() + (side - glyph) / 2, square.y() + (side - glyph) / 2, glyph, glyph);
        ui::Symbols::paint(*painter, box, uimodel::statusSymbol(m_status), symbol, static_cast<int>(glyph));
        painter->restore();
    }
    // The sizes tray hosts are offered (they pick one; nothing is drawn before).
    [[nodiscard]] QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
    [[nodiscard]] QIconEngine* clone() const override { return new StatusEngine(*this); }

private:
    core::QuorinStatus m_status;
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new MarkEngine);
}

QIcon desktopIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/tarnwell/app/icons/tarnwell-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

ui::BrandColor tintColor(MenuTint tint)
{
    switch (tint) {
    case MenuTint::none:
        return ui::BrandColor::ink;
    case MenuTint::green:
        return ui::BrandColor::green;
    case MenuTint::amber:
        return ui::BrandColor::amber;
    case MenuTint::red:
        return ui::BrandColor::red;
    }
    return ui::BrandColor::ink;
}

QIcon statusIcon(core::QuorinStatus status)
{
    return QIcon(new StatusEngine(status));
}

} // namespace tarnwell::app
