/*
 * Builds the editor and a column of fixed texts once, then hands both to an adaptive layout that
 * decides whether they stand side by side. The editor is the only part that depends on the model,
 * so setModel just forwards to it. The schedule callback is moved into the editor and not kept
 * here.
 */
#include "ui/onboarding/BoundariesStep.h"

#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/pages/ScheduleEditor.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

// A row needs 480 + 36 + 280 = 796 pixels inside the layout's margins; below that the texts go
// under the editor. At 1000 the editor gets 1000 - 36 - 280 = 684.
constexpr int editorMinimum = 480;
constexpr int sideWidth = 280;
constexpr int columnGap = 36;

} // namespace

BoundariesStep::BoundariesStep(std::function<core::QuorinSchedule()> currentSchedule, QWidget* parent)
    : QWidget(parent), m_editor(new ScheduleEditor(true, std::move(currentSchedule), this))
{
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* headline = new TextLabel(QStringLiteral("Make room for life beyond the prompt."),
                                   Typeface::display(28), BrandColor::ink, side);
    headline->setWordWrap(true);
    column->addWidget(headline);
    auto* text =
        new TextLabel(QStringLiteral("Start with the balanced preset, or adjust anything on the left. "
                                     "Schedules follow this computer’s time zone, including overnight "
                                     "shifts."),
                      Typeface::body(13), BrandColor::muted, side);
    text->setWordWrap(true);
    text->setLineSpacing(2);
    column->addWidget(text);
    auto* saved = new QHBoxLayout;
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(6);
    saved->addWidget(new SymbolView("checkmark.circle.fill", 12, BrandColor::green, side), 0,
                     Qt::AlignVCenter);
    saved->addWidget(new TextLabel(QStringLiteral("Changes save automatically."), Typeface::strong(12),
                                   BrandColor::green, side),
                     0, Qt::AlignVCenter);
    // Takes the spare width, so the symbol and its text stay together at the leading edge.
    saved->addStretch(1);
    column->addLayout(saved);
    // Takes any spare height, so the texts stay at the top instead of spreading apart.
    column->addStretch(1);

    // The main column beside the panel, or the panel under it at the full width.
    m_columns = new AdaptiveBoxLayout(columnGap, columnGap, this);
    m_columns->setFill(true);
    m_columns->addWidget(m_editor, AdaptiveBoxLayout::RowWidth::rest, editorMinimum);
    m_columns->addWidget(side, AdaptiveBoxLayout::RowWidth::fixed, sideWidth);
}

void BoundariesStep::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    m_editor->setModel(model, actions);
}

} // namespace tarnwell::ui
