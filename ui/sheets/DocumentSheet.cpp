/*
 * Shows one document, its kind fixed when the sheet is built, and saves it in either format. Each
 * snapshot goes through documentFor into the preview, the only place where the sheet keeps the
 * document; save copies it from there, so the file carries the values last shown. Until setModel
 * has run, the preview holds a default certificate with issue time 0, whatever the sheet's kind,
 * so a snapshot has to arrive before a save.
 */
#include "ui/sheets/DocumentSheet.h"

#include "ui-model/WholeNumbers.h"
#include "ui/sheets/DocumentPreview.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

// Every value other than overtimeNotice gives the certificate, so a new sheet value passed here
// would silently become one.
QuorinDocument::Kind kindOf(uimodel::DashboardSheet sheet)
{
    return sheet == uimodel::DashboardSheet::overtimeNotice ? QuorinDocument::Kind::overtimeNotice
                                                            : QuorinDocument::Kind::certificate;
}

} // namespace

// m_kind is declared first and so initialised before m_title, whose text depends on it. `context`
// is moved into the base, so later code reads it through context().
DocumentSheet::DocumentSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : SheetView(sheet, std::move(context), parent), m_kind(kindOf(sheet)),
      m_title(new TextLabel(m_kind == QuorinDocument::Kind::certificate
                                ? QStringLiteral("Employer certificate")
                                : QStringLiteral("Overtime notice"),
                            Typeface::display(34), BrandColor::ink, this)),
      m_preview(new DocumentPreview(this)),
      m_savePDF(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Save PDF…"), this)),
      m_savePNG(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Save PNG…"), this))
{
    QuorinResources::registerFonts();
    setObjectName(m_kind == QuorinDocument::Kind::certificate ? QStringLiteral("certificateSheet")
                                                              : QStringLiteral("overtimeNoticeSheet"));
    setFixedWidth(sheetWidth);
    m_title->setHeading(true);

    // The 600 points of width fit the 660 - 2 * 28 = 604 left between the margins; a larger
    // preview or margin needs a wider sheet.
    m_preview->setFixedSize(QuorinDocument::canvasWidth / 2, QuorinDocument::canvasHeight / 2);
    m_preview->setCornerRadius(4);
    auto* shadow = new QGraphicsDropShadowEffect(m_preview);
    shadow->setColor(QColor(0, 0, 0, 31)); // 12 %
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 3);
    m_preview->setGraphicsEffect(shadow);

    auto* caption = new TextLabel(QStringLiteral("A fictional quorin document, for fun and sharing."),
                                  Typeface::caption(12), BrandColor::muted, this);
    caption->setMaximumLines(1);
    m_savePDF->setObjectName(QStringLiteral("savePDF"));
    m_savePNG->setObjectName(QStringLiteral("savePNG"));
    connect(m_savePDF, &QAbstractButton::clicked, this, [this] { save(DocumentExporter::Format::pdf); });
    connect(m_savePNG, &QAbstractButton::clicked, this, [this] { save(DocumentExporter::Format::png); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(m_title);
    column->addWidget(m_preview, 0, Qt::AlignLeft);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(caption, 1, Qt::AlignVCenter);
    footer->addWidget(m_savePDF, 0, Qt::AlignVCenter);
    footer->addWidget(m_savePNG, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    addCloseButton();
}

QuorinDocument DocumentSheet::documentFor(QuorinDocument::Kind kind, const uimodel::DashboardModel& model)
{
    QuorinDocument document;
    document.kind = kind;
    document.count = uimodel::fractionDropped(model.activity.weekTotals.violations);
    document.issued = model.now;
    document.locale = model.locale;
    document.calendar = model.calendar;
    return document;
}

void DocumentSheet::setModel(const uimodel::DashboardModel& model,
                             const uimodel::DashboardActions& /*actions*/)
{
    // The issue time comes anew with each snapshot, yet the preview redraws only when a text
    // changes: a count going from 3 to 4 redraws the notice but not the certificate, whose texts
    // leave the count out.
    m_preview->setDocument(documentFor(m_kind, model));
}

QAbstractButton* DocumentSheet::defaultButton() const
{
    return m_savePNG;
}

void DocumentSheet::save(DocumentExporter::Format format)
{
    // Copies: the save panel runs a nested event loop, and nothing of this sheet is touched after
    // it returns (the UI state outlives every sheet).
    const QuorinDocument document = m_preview->document();
    uimodel::DashboardUIState* state = context().ui;
    // The callback captures the state pointer by value and never `this`. A null state only drops
    // the message; the save itself goes ahead.
    DocumentExporter::save(context().fileChooser, document, format, [state](const QString& message) {
        if (state != nullptr) {
            state->show(message.toStdString());
        }
    });
}

} // namespace tarnwell::ui
