#pragma once
// A text button with an arrow that leads from a card to another page: no chrome, the label and
// the arrow in Brand red, Open Sans Semibold 13.

#include "ui/widgets/QuorinButton.h"

namespace tarnwell::ui {

class LinkButton : public QuorinButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);
};

} // namespace tarnwell::ui
