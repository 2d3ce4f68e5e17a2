// The certificate and overtime-notice sheets over the dashboard, and the two documents written as
// PDF and PNG files beside the pictures, exactly as the save buttons write them.
#include "Gallery.h"
#include "ui/sheets/DocumentExporter.h"
#include "ui/sheets/DocumentSheet.h"
#include "ui/shell/DashboardView.h"

#include <QFile>

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::ui::DocumentSheet;
using tarnwell::ui::QuorinDocument;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::DashboardSheet;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;
namespace exporter = tarnwell::ui::DocumentExporter;

// The sheet scenes and the exported files both take their model from here, so a document in the
// pictures and its written copy show the same figures.
tarnwell::uimodel::DashboardModel sheetModel()
{
    auto model = testing::modelFor(StatusKind::working);
    // Only this weekly total is replaced; the rest stays as modelFor gives it for the working
    // state.
    model.activity.weekTotals.violations = 17;
    return model;
}

void documentScenes()
{
    const std::pair<const char*, DashboardSheet> sheets[] = {
        {"sheet-certificate", DashboardSheet::certificate},
        {"sheet-overtime-notice", DashboardSheet::overtimeNotice},
    };
    for (const auto& [name, sheet] : sheets) {
        // The binding is copied into the capture because the registry keeps the lambda after this
        // function and its local array are gone.
        gallery::addScene({name, gallery::sheetSizes, [sheet = sheet](Stage& stage, const Size&) {
                               auto* view = stage.shell(DashboardSection::settings, sheetModel());
                               // Set last, once shell() has chosen the section and filled the
                               // view, so the sheet opens over a complete dashboard.
                               stage.ui->setSheet(sheet);
                               return view;
                           }});
    }

    const std::pair<const char*, QuorinDocument::Kind> documents[] = {
        {"document-certificate", QuorinDocument::Kind::certificate},
        {"document-overtime-notice", QuorinDocument::Kind::overtimeNotice},
    };
    for (const auto& [name, kind] : documents) {
        // Two kinds in two formats make four files, such as document-certificate.pdf and
        // document-certificate.png.
        for (const auto& [extension, format] :
             {std::pair{".pdf", exporter::Format::pdf}, std::pair{".png", exporter::Format::png}}) {
            gallery::addArtifact(
                {std::string(name) + extension, [kind = kind, format = format](const QString& path) {
                     // A failed render ends the && before the result is dereferenced, so nothing
                     // is written and the artifact reports false.
                     const auto bytes =
                         exporter::render(DocumentSheet::documentFor(kind, sheetModel()), format);
                     return bytes && exporter::write(path, *bytes);
                 }});
        }
    }
}

} // namespace

TW_GALLERY_SCENES(documentScenes)
