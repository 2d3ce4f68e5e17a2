#pragma once
// The application's mark ("app-mark") in a square of a fixed side, hidden from assistive
// technology (the name beside it says it).

#include "ui/theme/ArtImage.h"

namespace tarnwell::ui {

class BrandMark : public ArtImage
{
    Q_OBJECT

public:
    explicit BrandMark(int size, QWidget* parent = nullptr);
    void setSide(int size);
};

} // namespace tarnwell::ui
