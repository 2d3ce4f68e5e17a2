#include "ui/sheets/BadgesSheet.h"

#include "ui-model/Badge.h"
#include "ui-model/WholeNumbers.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/PinView.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

BadgesSheet::BadgesSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : SheetView(sheet, std::move(context), parent),
      m_summary(new TextLabel(QString(), Typeface::body(13), BrandColor::muted, this)),
      m_grid(new QGridLayout),
      m_done(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Done"), this))
{
    QuorinResources::registerFonts();
    setObjectName(QStringLiteral("badgesSheet"));
    // 720 wide where the window has room; a smaller window gets a narrower sheet rather than one
    // whose trailing padding is cut off.
    setMaximumWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(16);

    auto* title = new TextLabel(QStringLiteral("Quorin pins"), Typeface::display(38), BrandColor::ink, this);
    title->setHeading(true);
    m_summary->setWordWrap(true);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(title);
    header->addWidget(m_summary);
    column->addLayout(header);

    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(20);
    for (int i = 0; i < columns; ++i) {
        m_grid->setColumnStretch(i, 1);
        m_grid->setColumnMinimumWidth(i, 10);
    }
    column->addLayout(m_grid);

    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QAbstractButton::clicked, this, &SheetView::dismiss);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_done);
    column->addLayout(footer);
}

QSize BadgesSheet::sizeHint() const
{
    return {sheetWidth, heightForWidth(sheetWidth)};
}

QString BadgesSheet::summary(const std::vector<uimodel::Badge>& badges)
{
    const auto earned =
        std::count_if(badges.begin(), badges.end(), [](const uimodel::Badge& badge) { return badge.earned; });
    return QStringLiteral("Earned from your recorded activity. ") +
           QString::fromStdString(uimodel::decimal(static_cast<std::int64_t>(earned))) +
           QStringLiteral(" of ") +
           QString::fromStdString(uimodel::decimal(static_cast<std::int64_t>(badges.size()))) +
           QStringLiteral(" so far.");
}

void BadgesSheet::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& /*actions*/)
{
    const std::vector<uimodel::Badge> badges = uimodel::Badge::all(model);
    m_summary->setText(summary(badges));
    // The catalogue has a fixed length: the pins are made on the first snapshot and updated after.
    for (std::size_t i = 0; i < badges.size(); ++i) {
        if (i < m_pins.size()) {
            m_pins[i]->setBadge(badges[i]);
            m_pins[i]->show();
            continue;
        }
        auto* pin = new PinView(badges[i], 80, true, this);
        // Columns as narrow as 10 if need be; the pin's own minimum (its texts wrapped at the art's
        // width) would make the sheet as tall as that everywhere.
        pin->setMinimumSize(10, 1);
        const int index = static_cast<int>(i);
        m_grid->addWidget(pin, index / columns, index % columns, Qt::AlignTop);
        m_pins.push_back(pin);
    }
    for (std::size_t i = badges.size(); i < m_pins.size(); ++i) {
        m_pins[i]->hide();
    }
}

QAbstractButton* BadgesSheet::defaultButton() const
{
    return m_done;
}

} // namespace tarnwell::ui
