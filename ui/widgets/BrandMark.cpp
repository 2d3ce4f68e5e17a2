/*
 * Passes one fixed artwork name to the base and keeps width and height equal.
 */
#include "ui/widgets/BrandMark.h"

namespace tarnwell::ui {

BrandMark::BrandMark(int size, QWidget* parent) : ArtImage(QStringLiteral("app-mark"), parent)
{
    setSide(size);
}

void BrandMark::setSide(int size)
{
    setFixedSize(size, size);
}

} // namespace tarnwell::ui
