#pragma once
// Opens https: and file: addresses in the desktop's default program. Other schemes are refused,
// so a link from outside data cannot start an arbitrary handler.

#include "ui-model/Desktop.h"

namespace tarnwell::ui {

class DesktopUrlOpener final : public uimodel::UrlOpener
{
public:
    bool open(const std::string& url) override;
};

} // namespace tarnwell::ui
