#pragma once
// The certificate and overtime-notice sheets: the title, the document at half size (600 x 420,
// corners rounded, a soft shadow), a caption and the two save buttons, "Save PDF…" and
// "Save PNG…" (Return). Saving goes through DocumentExporter and shows its message as the toast;
// the sheet stays open, so both formats can be saved one after the other. Escape and the close
// button close it. The document follows every snapshot: this week's count of overtime requests
// turned away and the snapshot's moment as the issue date.

#include "ui/sheets/DocumentExporter.h"
#include "ui/shell/SheetView.h"

namespace tarnwell::ui {

class DocumentPreview;
class TextLabel;

class DocumentSheet : public SheetView
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 660;

    DocumentSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;
    [[nodiscard]] bool closesOnEscape() const override { return true; }

    [[nodiscard]] QuorinDocument::Kind kind() const { return m_kind; }
    [[nodiscard]] DocumentPreview* preview() const { return m_preview; }

    // The document a sheet of this kind shows for the snapshot: the week's overtime attempts
    // turned away with the fraction dropped (NaN as 0, out-of-range values clamped) and the
    // snapshot's moment, locale and calendar.
    [[nodiscard]] static QuorinDocument documentFor(QuorinDocument::Kind kind,
                                                    const uimodel::DashboardModel& model);

private:
    void save(DocumentExporter::Format format);

    QuorinDocument::Kind m_kind;
    TextLabel* m_title;
    DocumentPreview* m_preview;
    QAbstractButton* m_savePDF;
    QAbstractButton* m_savePNG;
};

} // namespace tarnwell::ui
