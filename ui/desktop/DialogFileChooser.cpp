/*
 * Asks where to save and returns the chosen path; writing the file is left to the caller. The call
 * blocks until the dialog closes, and the parent is read anew each time, so setParent() affects
 * the next dialog.
 */
#include "ui/desktop/DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace tarnwell::ui {

DialogFileChooser::DialogFileChooser(QWidget* parent) : m_parent(parent) {}

void DialogFileChooser::setParent(QWidget* parent)
{
    m_parent = parent;
}

std::optional<std::string> DialogFileChooser::saveFile(const std::string& title,
                                                       const std::string& suggestedName,
                                                       const std::string& filterName,
                                                       const std::string& extension)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    const QString suffix = QString::fromStdString(extension);
    QWidget* parent = m_parent.data();
    // The guarded pointer is null once the parent is deleted. With no visible parent the dialog
    // opens as a window of its own.
    QFileDialog dialog(parent != nullptr && parent->isVisible() ? parent->window() : nullptr,
                       QString::fromStdString(title), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The extension is given without its dot: "Report" and "csv" make "Report (*.csv)".
    dialog.setNameFilter(QString::fromStdString(filterName) + QStringLiteral(" (*.") + suffix +
                         QLatin1Char(')'));
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QString::fromStdString(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

} // namespace tarnwell::ui
