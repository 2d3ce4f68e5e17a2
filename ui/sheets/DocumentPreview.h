#pragma once
// A document shown whole at the width it is given: the 1200 x 840 canvas scaled uniformly by
// width / 1200 from the top-left corner, always 10 : 7 (height for width), with the corners
// rounded by `cornerRadius`. The picture is drawn by paintDocument and kept until the document's
// texts or the size change, so the dashboard's 3-second snapshots cost no redraw. Read by
// assistive technology as one image named by the document's texts.

#include "ui/sheets/QuorinDocument.h"

#include <QImage>
#include <QWidget>

namespace tarnwell::ui {

class DocumentPreview : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentPreview(QWidget* parent = nullptr);

    void setDocument(const QuorinDocument& document);
    [[nodiscard]] const QuorinDocument& document() const { return m_document; }
    void setCornerRadius(qreal radius);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuorinDocument m_document;
    qreal m_cornerRadius = 0;
    QImage m_cache;
};

} // namespace tarnwell::ui
