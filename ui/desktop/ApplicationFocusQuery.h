#pragma once
// Whether the user is looking at Tarnwell: the application is active and one of its windows has
// the focus.

#include "ui-model/Desktop.h"

namespace tarnwell::ui {

class ApplicationFocusQuery final : public uimodel::FocusQuery
{
public:
    [[nodiscard]] bool applicationHasFocus() const override;
};

} // namespace tarnwell::ui
