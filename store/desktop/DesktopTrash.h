#pragma once
// The user's Trash, as the freedesktop Trash specification lays it out (Qt's moveToTrash):
// $XDG_DATA_HOME/Trash for the home volume, a per-volume trash folder elsewhere.

#include "store/Platform.h"

namespace tarnwell::store {

class DesktopTrash final : public Trash
{
public:
    [[nodiscard]] bool moveToTrash(const std::string& path) override;
};

} // namespace tarnwell::store
