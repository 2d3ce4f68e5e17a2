#pragma once
// The save panel: the desktop's file dialog, starting in the user's Documents folder with the
// suggested name, filtered to the one kind, and adding the extension when the user left it out.

#include "ui-model/Desktop.h"

#include <QPointer>

class QWidget;

namespace tarnwell::ui {

class DialogFileChooser final : public uimodel::FileChooser
{
public:
    explicit DialogFileChooser(QWidget* parent = nullptr);
    void setParent(QWidget* parent);

    std::optional<std::string> saveFile(const std::string& title, const std::string& suggestedName,
                                        const std::string& filterName, const std::string& extension) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tarnwell::ui
