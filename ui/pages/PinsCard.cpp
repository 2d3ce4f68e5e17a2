/*
 * Shows up to four badges as pins in a row of equal shares, with a line below that counts the
 * earned ones. The constructor creates all four pins up front with placeholder badges; setModel
 * orders the badges, fills as many pins as there are badges and hides the others. The row computes
 * its own width hint from the pins not hidden, so the hint follows what setModel shows.
 */
#include "ui/pages/PinsCard.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/PinView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

using uimodel::Badge;

namespace {

// The row of pins. The pins share its width evenly, so it asks for as many times the widest
// pin's width as there are pins (a name then never has to break inside a word).
class PinsRow final : public QWidget
{
public:
    using QWidget::QWidget;

    // Four pins, the widest 70, ask for 14 + 14 + 4 * 70 + 3 * 6 = 326. The layout's own hint is
    // the lower bound, and its height is used as it is.
    [[nodiscard]] QSize sizeHint() const override
    {
        const QSize natural = QWidget::sizeHint();
        const auto pins = findChildren<PinView*>(Qt::FindDirectChildrenOnly);
        int widest = 0;
        int shown = 0;
        for (const PinView* pin : pins) {
            // isHidden() is true only for pins hidden explicitly. isVisible() would be false for
            // all of them until the window is shown, and the hint would come out too small.
            if (!pin->isHidden()) {
                widest = std::max(widest, pin->sizeHint().width());
                ++shown;
            }
        }
        const QMargins margins = layout()->contentsMargins();
        // The max keeps a row without pins from subtracting a gap.
        const int width =
            margins.left() + margins.right() + shown * widest + std::max(0, shown - 1) * layout()->spacing();
        return {std::max(natural.width(), width), natural.height()};
    }
};

} // namespace

PinsCard::PinsCard(QWidget* parent)
    : HomeCard(QStringLiteral("Quorin pins"), "seal", QStringLiteral("All pins"), minimumCardWidth, parent),
      m_count(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted))
{
    setObjectName(QStringLiteral("pinsCard"));
    auto* pins = new PinsRow(this);
    auto* row = new QHBoxLayout(pins);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(6);
    for (std::size_t i = 0; i < shownCount; ++i) {
        m_pins[i] = new PinView(Badge{static_cast<int>(i), {}, {}, false}, pinSize, false, pins);
        // Top-aligned, so the art stays in line when one name takes two lines.
        row->addWidget(m_pins[i], 1, Qt::AlignTop);
    }
    body()->addWidget(pins);
    auto* footer = new QWidget(this);
    auto* countRow = new QHBoxLayout(footer);
    countRow->setContentsMargins(18, 0, 18, 14);
    m_count->setParent(footer);
    countRow->addWidget(m_count);
    body()->addWidget(footer);
}

std::vector<Badge> PinsCard::shownPins(const std::vector<Badge>& badges)
{
    std::vector<Badge> ordered = badges;
    // Stable, so each group keeps its order: A, B earned, C, D earned becomes B, D, A, C. It must
    // come before the cut, or an earned badge in fifth place would be lost.
    std::stable_partition(ordered.begin(), ordered.end(), [](const Badge& badge) { return badge.earned; });
    if (ordered.size() > shownCount) {
        ordered.resize(shownCount);
    }
    return ordered;
}

void PinsCard::setModel(const uimodel::DashboardModel& model)
{
    const std::vector<Badge> all = Badge::all(model);
    const std::vector<Badge> shown = shownPins(all);
    for (std::size_t i = 0; i < shownCount; ++i) {
        // With three badges the fourth pin is hidden and shown[3] is not read.
        m_pins[i]->setVisible(i < shown.size());
        if (i < shown.size()) {
            m_pins[i]->setBadge(shown[i]);
        }
    }
    // Counts over all badges, not the four shown, so the total can exceed the number of pins.
    const auto earned =
        std::count_if(all.begin(), all.end(), [](const Badge& badge) { return badge.earned; });
    m_count->setText(QString::number(earned) + QStringLiteral(" of ") + QString::number(all.size()) +
                     QStringLiteral(" earned"));
}

} // namespace tarnwell::ui
