// The Schedule page: the default schedule, an overnight shift with values outside the presets,
// everything switched off, no working day chosen, and saved settings that could not be read (the
// page shows the defaults while the status asks for attention), at the wide and the narrow size;
// a daily-limit picker open, and a typed start time that could not be read.
#include "Gallery.h"
#include "ui/pages/ScheduleEditor.h"
#include "ui/pages/ScheduleView.h"
#include "ui/shell/DashboardView.h"
#include "ui/widgets/PresetPicker.h"
#include "ui/widgets/TimeField.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

DashboardModel defaults()
{
    return testing::modelFor(StatusKind::working);
}

DashboardModel overnight()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.schedule.start = "22:00";
    model.schedule.end = "06:30";
    model.schedule.days = {0, 1, 2, 3, 4, 5, 6};
    model.schedule.dailyLimit = 90;
    model.schedule.breakEvery = 45;
    model.schedule.breakLength = 7;
    return model;
}

DashboardModel allOff()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.schedule.workingEnabled = false;
    model.schedule.limitEnabled = false;
    model.schedule.breaksEnabled = false;
    return model;
}

DashboardModel noDays()
{
    DashboardModel model = testing::modelFor(StatusKind::offShift);
    model.schedule.days.clear();
    return model;
}

DashboardModel unreadable()
{
    DashboardModel model = testing::modelFor(StatusKind::attention);
    model.settingsWarning = "Your saved settings could not be read. They have been preserved. Review your "
                            "schedule and save a setting to replace them safely.";
    return model;
}

// Draws a picker's choices open, as a click shows them: the list is a window of its own and never
// part of the window's picture. Covers the window, lets clicks through, and follows its size.
class OpenPicker final : public QWidget
{
public:
    OpenPicker(QWidget* window, tarnwell::ui::PresetPicker* picker) : QWidget(window), m_picker(picker)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QWidget* list = m_picker->view()->window();
        if (!list->isVisible()) {
            m_picker->showPopup();
        }
        QPainter painter(this);
        const QPoint at = mapFromGlobal(list->mapToGlobal(QPoint(0, 0)));
        // A soft shadow as the desktop would draw under a pop-up.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int spread = 6; spread > 0; spread -= 2) {
            painter.setBrush(QColor(0, 0, 0, 10));
            painter.drawRoundedRect(
                QRect(at, list->size()).adjusted(-spread / 2, -spread / 4, spread / 2, spread), 4, 4);
        }
        list->render(&painter, at);
    }

private:
    tarnwell::ui::PresetPicker* m_picker;
};

tarnwell::ui::ScheduleEditor* editorOf(tarnwell::ui::DashboardView* window)
{
    return qobject_cast<tarnwell::ui::ScheduleView*>(window->page())->editor();
}

void scheduleScenes()
{
    const std::pair<const char*, DashboardModel (*)()> states[] = {
        {"schedule-default", defaults}, {"schedule-overnight", overnight},   {"schedule-all-off", allOff},
        {"schedule-no-days", noDays},   {"schedule-unreadable", unreadable},
    };
    for (const auto& [name, make] : states) {
        gallery::addScene({name, gallery::windowSizes, [make = make](Stage& stage, const Size&) {
                               return stage.shell(DashboardSection::schedule, make());
                           }});
    }
    gallery::addScene({"schedule-picker-open", gallery::windowSizes, [](Stage& stage, const Size&) {
                           tarnwell::ui::DashboardView* window =
                               stage.shell(DashboardSection::schedule, defaults());
                           new OpenPicker(window, editorOf(window)->dailyLimitPicker());
                           return window;
                       }});
    gallery::addScene({"schedule-time-unreadable", gallery::windowSizes, [](Stage& stage, const Size&) {
                           tarnwell::ui::DashboardView* window =
                               stage.shell(DashboardSection::schedule, defaults());
                           // As Tab after typing "25:99" into Start says.
                           emit editorOf(window)->startField()->timeUnreadable(QStringLiteral("25:99"));
                           return window;
                       }});
}

} // namespace

TW_GALLERY_SCENES(scheduleScenes)
