#pragma once
// One badge drawn as an enamel pin: its art in a square of `size`, its name under it (Open Sans
// Semibold 12, centred, at most two lines) and, when asked for, its criteria (Open Sans 12,
// muted, wrapping without limit). An earned pin is in full colour with a soft brown shadow; one
// not yet earned is grey at 38 % opacity without shadow, its name muted. The pin takes the whole
// width it is given and centres its content. The criteria are always its tooltip, and assistive
// technology reads the pin as one element: "<name>, earned. <criteria>" (or "not yet earned").
// Used on the Home page's pins card and in the badges sheet.

#include "ui-model/Badge.h"

#include <QWidget>

class QSpacerItem;

namespace tarnwell::ui {

class TextLabel;

class PinView : public QWidget
{
    Q_OBJECT

public:
    PinView(const uimodel::Badge& badge, int size, bool showsCriteria, QWidget* parent = nullptr);

    // Updates art, texts, tooltip and accessible name in place.
    void setBadge(const uimodel::Badge& badge);
    [[nodiscard]] const uimodel::Badge& badge() const { return m_badge; }
    [[nodiscard]] int artSize() const { return m_size; }
    [[nodiscard]] bool showsCriteria() const { return m_criteria != nullptr; }

    [[nodiscard]] TextLabel* nameLabel() const { return m_name; }
    // Null when the pin does not show its criteria.
    [[nodiscard]] TextLabel* criteriaLabel() const { return m_criteria; }
    // Where the art is drawn, in the pin's coordinates.
    [[nodiscard]] QRect artRect() const;

    // "<name>, earned. <criteria>" or "<name>, not yet earned. <criteria>".
    [[nodiscard]] static QString accessibleText(const uimodel::Badge& badge);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uimodel::Badge m_badge;
    int m_size;
    QSpacerItem* m_artSlot;
    TextLabel* m_name;
    TextLabel* m_criteria = nullptr;
};

} // namespace tarnwell::ui
