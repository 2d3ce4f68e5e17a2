#pragma once
// The gallery's scene registry. Each scene file registers its scenes from its own .cpp (every
// .cpp in gallery/ is built in), so adding a page's scenes needs no edit elsewhere:
//
//     static void homeScenes()
//     {
//         for (StatusKind kind : testing::allStatusKinds) {
//             gallery::addScene({"home-" + gallery::kindName(kind), gallery::windowSizes,
//                                [kind](gallery::Stage& stage, const gallery::Size&) {
//                                    return stage.shell(DashboardSection::home, testing::modelFor(kind));
//                                }});
//         }
//     }
//     TW_GALLERY_SCENES(homeScenes)
//
// Every scene is rendered in the light and the dark appearance at each of its sizes, to
// "<name>[-<size suffix>]-<light|dark>.png" in the output folder, with an index.html.

#include "testsupport/qt/UiFixture.h"
#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"
#include "ui/shell/DashboardView.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace tarnwell::gallery {

struct Size
{
    std::string suffix; // "" for the default, "narrow" ...
    int width = 0;      // 0: the widget's own size hint
    int height = 0;
};

inline const Size wide{"", 1120, 870};
inline const Size narrow{"narrow", 760, 640};
inline const std::vector<Size> windowSizes{wide, narrow};
// The smallest window content the dashboard allows.
inline const Size minimum{"minimum", 760, 600};
// The window sizes and the smallest, for sheets that must fit in every window.
inline const std::vector<Size> sheetSizes{wide, narrow, minimum};
// A component board at its own size.
inline const std::vector<Size> naturalSize{Size{"", 0, 0}};

// What a scene builds on: the test stage (UI state, recorded actions, fixed clock).
class Stage : public testing::UiStage
{
public:
    using testing::UiStage::UiStage;
    // The whole dashboard at a section with the snapshot (the gallery sizes it).
    ui::DashboardView* shell(uimodel::DashboardSection section, const uimodel::DashboardModel& model);
};

struct Scene
{
    std::string name; // "<page>-<state>", e.g. "home-strike"
    std::vector<Size> sizes = windowSizes;
    // A new top-level widget; the gallery shows, grabs and deletes it.
    std::function<QWidget*(Stage& stage, const Size& size)> build;
};

void addScene(Scene scene);
[[nodiscard]] const std::vector<Scene>& scenes();

// A file written beside the pictures, such as an exported document: its file name and what
// writes it to the full path given (false when it could not).
struct Artifact
{
    std::string name;
    std::function<bool(const QString& path)> write;
};

void addArtifact(Artifact artifact);
[[nodiscard]] const std::vector<Artifact>& artifacts();

// "attention", "paused", "onBreak", ... as scene-name words: "attention", "strike", "break",
// "overtime", "offshift", "limit", "breakdue", "working".
[[nodiscard]] std::string kindName(uimodel::StatusKind kind);

// A plain board for components: a title and rows of labelled examples on the page background.
class Board : public QWidget
{
public:
    explicit Board(const QString& title, int width = 960);
    // A caption and one widget (or a row of widgets) under it.
    void addRow(const QString& caption, const std::vector<QWidget*>& widgets);
    void addRow(const QString& caption, QWidget* widget) { addRow(caption, std::vector<QWidget*>{widget}); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwell::gallery

#define TW_GALLERY_CONCAT_INNER(a, b) a##b
#define TW_GALLERY_CONCAT(a, b) TW_GALLERY_CONCAT_INNER(a, b)
#define TW_GALLERY_SCENES(function)                                                                          \
    namespace {                                                                                              \
    [[maybe_unused]] const bool TW_GALLERY_CONCAT(twGalleryScenes, __LINE__) = (function(), true);           \
    }
