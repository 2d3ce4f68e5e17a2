#pragma once
// Turns what the dashboard shows into files the user keeps or shares: the certificate and the
// overtime notice as PNG (2400 x 1680 pixels, two per point) or PDF (one page of 1200 x 840 pt),
// and the weekly report as JSON. Each save asks for a destination through the FileChooser, writes
// the file atomically (QSaveFile: an existing file stays untouched unless the new one is complete)
// and reports one sentence for the dashboard's toast:
//   - "Saved <file name>." when the file was written;
//   - "The file couldn’t be saved." (documents) or "The report couldn’t be saved." (the report)
//     when nothing could be rendered, the rendering came out empty, or the write failed;
//   - nothing at all when the user cancelled the save panel.
// Nothing is remembered between saves. Main thread only; the chooser is modal.

#include "ui-model/Desktop.h"
#include "ui-model/Models.h"
#include "ui/sheets/QuorinDocument.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace tarnwell::ui::DocumentExporter {

enum class Format
{
    png,
    pdf
};

// Receives the message of a save; called at most once, after the chooser closed.
using Report = std::function<void(const QString& message)>;

inline constexpr int pngScale = 2; // pixels per point

// The document as file bytes: a PNG of 2400 x 1680 pixels or a one-page PDF of 1200 x 840 pt,
// both drawn by paintDocument in the light look. No value when nothing could be made.
[[nodiscard]] std::optional<QByteArray> render(const QuorinDocument& document, Format format);

// The name the save panel proposes: "tarnwell-certificate.png", "tarnwell-overtime-notice.pdf" ...
[[nodiscard]] QString proposedName(QuorinDocument::Kind kind, Format format);

// Writes the bytes to `path` atomically with the default permissions. Empty bytes are refused
// (false, nothing written): an empty PNG, PDF or report is never a file worth keeping.
[[nodiscard]] bool write(const QString& path, const QByteArray& bytes);

// The whole save flow of one document.
void save(uimodel::FileChooser* chooser, const QuorinDocument& document, Format format, const Report& report);

// The whole save flow of the weekly report ("tarnwell-weekly-report.json") of this snapshot.
void saveReport(uimodel::FileChooser* chooser, const uimodel::DashboardModel& model, const Report& report);

} // namespace tarnwell::ui::DocumentExporter
