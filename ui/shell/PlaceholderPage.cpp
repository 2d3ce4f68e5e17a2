#include "ui/shell/PlaceholderPage.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

QString sheetTitle(uimodel::DashboardSheet sheet)
{
    switch (sheet) {
    case uimodel::DashboardSheet::coffeeBreak:
        return QStringLiteral("Coffee break");
    case uimodel::DashboardSheet::strike:
        return QStringLiteral("On strike");
    case uimodel::DashboardSheet::badges:
        return QStringLiteral("Quorin pins");
    case uimodel::DashboardSheet::certificate:
        return QStringLiteral("Certificate");
    case uimodel::DashboardSheet::overtimeNotice:
        return QStringLiteral("Overtime notice");
    }
    // Reached only by a value that matches none of the cases; the sheet then shows an empty title.
    return {};
}

} // namespace

PlaceholderPage::PlaceholderPage(const QString& title, PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new PageHeader(title, QStringLiteral("This page is not part of this build yet."), {}, this));
    auto* card = new CardFrame(this);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(18, 16, 18, 16);
    auto* note = new TextLabel(QStringLiteral("Everything else keeps working: your schedule, your agents "
                                              "and the Tarnwell menu."),
                               Typeface::body(13), BrandColor::muted, card);
    note->setWordWrap(true);
    inner->addWidget(note);
    column->addWidget(card);
    // The stretch takes the spare height, so the header and the card stay together at the top.
    column->addStretch(1);
}

// The texts do not depend on the model, so a new one leaves the page as it is.
void PlaceholderPage::setModel(const uimodel::DashboardModel& /*model*/,
                               const uimodel::DashboardActions& /*actions*/)
{
}

PlaceholderSheet::PlaceholderSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : SheetView(sheet, std::move(context), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addWidget(new TextLabel(sheetTitle(sheet), Typeface::display(40), BrandColor::red, this));
    auto* note = new TextLabel(QStringLiteral("This sheet is not part of this build yet."),
                               Typeface::body(14), BrandColor::ink, this);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Close"), this);
    // The click only clears the sheet in the UI state. SheetHost::sync() removes this widget
    // afterwards with deleteLater(), because the click handler may still be running.
    connect(done, &QAbstractButton::clicked, this, &SheetView::dismiss);
    row->addWidget(done);
    // Kept for defaultButton(): SheetHost gives that button the focus when the sheet comes up, so
    // the keyboard can close it at once.
    m_done = done;
    column->addLayout(row);
    // Minimum and maximum width become 480, so SheetHost::place() asks for 480 whatever the size
    // hint says. The note wraps within 480 - 2 * 32 = 416.
    setFixedWidth(480);
    // Comes after the content, since the button lies outside the layout and is raised over the
    // widgets made before it.
    addCloseButton();
}

void PlaceholderSheet::setModel(const uimodel::DashboardModel& /*model*/,
                                const uimodel::DashboardActions& /*actions*/)
{
}

QAbstractButton* PlaceholderSheet::defaultButton() const
{
    return m_done;
}

} // namespace tarnwell::ui
