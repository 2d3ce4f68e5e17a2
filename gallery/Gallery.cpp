/*
 * Keeps two process-wide lists, one of scenes and one of artifacts, and supplies the widgets that
 * scenes are built from. Scene files append to the lists while static initialisation runs, and the
 * accessors later hand out the same lists in registration order. Nothing is built on registration:
 * a scene's callback runs when the gallery asks for it, and may then call Stage::shell for a whole
 * dashboard or fill a Board row by row.
 */
#include "Gallery.h"

#include "ui/DashboardPages.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwell::gallery {

namespace {

std::vector<Scene>& registry()
{
    // Created on the first call, so a scene file whose initialiser runs before this file's still
    // finds a constructed list.
    static std::vector<Scene> list;
    return list;
}

std::vector<Artifact>& artifactRegistry()
{
    static std::vector<Artifact> list;
    return list;
}

} // namespace

void addScene(Scene scene)
{
    registry().push_back(std::move(scene));
}

const std::vector<Scene>& scenes()
{
    // This is the live list, not a copy: an addScene during iteration may reallocate it and
    // invalidate the iterators.
    return registry();
}

void addArtifact(Artifact artifact)
{
    artifactRegistry().push_back(std::move(artifact));
}

const std::vector<Artifact>& artifacts()
{
    return artifactRegistry();
}

ui::DashboardView* Stage::shell(uimodel::DashboardSection section, const uimodel::DashboardModel& model)
{
    // The section is chosen before the view exists, so the view starts on it. The view has no
    // parent and belongs to the caller.
    ui->navigate(section);
    auto* view = new ui::DashboardView(context(), ui::dashboardPages());
    view->setModel(model, actions());
    return view;
}

std::string kindName(uimodel::StatusKind kind)
{
    using uimodel::StatusKind;
    // With no default branch, a compiler can warn when a new kind lacks a word. The words end up
    // in scene names, so changing one renames pictures.
    switch (kind) {
    case StatusKind::attention:
        return "attention";
    case StatusKind::paused:
        return "strike";
    case StatusKind::onBreak:
        return "break";
    case StatusKind::overtime:
        return "overtime";
    case StatusKind::offShift:
        return "offshift";
    case StatusKind::limit:
        return "limit";
    case StatusKind::breakDue:
        return "breakdue";
    case StatusKind::working:
        return "working";
    }
    return "unknown";
}

Board::Board(const QString& title, int width)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 32);
    column->setSpacing(14);
    auto* heading = new ui::TextLabel(title, ui::Typeface::display(30), ui::BrandColor::ink, this);
    column->addWidget(heading);
}

void Board::addRow(const QString& caption, const std::vector<QWidget*>& widgets)
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (!caption.isEmpty()) {
        auto* label =
            new ui::TextLabel(caption.toUpper(), ui::Typeface::eyebrow(10), ui::BrandColor::muted, this);
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        label->setFont(font);
        column->addSpacing(6);
        column->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    for (QWidget* widget : widgets) {
        // The board takes ownership, so callers can pass widgets made without a parent.
        widget->setParent(this);
        row->addWidget(widget, 0, Qt::AlignTop);
    }
    // Takes up the leftover width, keeping the widgets packed to the left.
    row->addStretch(1);
    column->addLayout(row);
}

void Board::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), ui::Brand::cream());
}

} // namespace tarnwell::gallery
