#pragma once
// Whether views animate (the sidebar's slide, the status title's stamp). Tests and the gallery
// switch animation off so every frame they look at is final; TARNWELL_REDUCE_MOTION=1 does too.

namespace tarnwell::ui::Motion {

[[nodiscard]] bool enabled();
void setEnabled(bool enabled);

} // namespace tarnwell::ui::Motion
