/*
 * Shows modal message boxes and turns the user's choice into an index into the caller's button
 * list. ask() builds the box from the alert, keeps the buttons in the order of their titles, runs
 * it, and then looks up the clicked one by pointer. about() shares the parent and plain-text
 * handling but reports nothing back.
 */
#include "ui/desktop/MessageBoxPrompter.h"

#include "ui/widgets/PlainText.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace tarnwell::ui {

namespace {

// QMessageBox applies its text format to the main text only; the informative text would still be
// read as markup when it looks like some.
void makeInformativePlain(QMessageBox& box)
{
    // Qt creates this label when the informative text is set, so the function must run after
    // setInformativeText(). It is found by Qt's internal object name; if no label has that name,
    // nothing changes.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("qt_msgbox_informativelabel")) {
            label->setTextFormat(Qt::PlainText);
        }
    }
}

// A hidden or deleted parent gives null, so the box does not attach to a window the user cannot
// see.
QWidget* visibleParent(QWidget* parent)
{
    return parent != nullptr && parent->isVisible() ? parent->window() : nullptr;
}

} // namespace

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}

void MessageBoxPrompter::setParent(QWidget* parent)
{
    m_parent = parent;
}

uimodel::Prompter::Answer MessageBoxPrompter::ask(const Alert& alert)
{
    QMessageBox box(visibleParent(m_parent.data()));
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QStringLiteral("Tarnwell"));
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informative));
    makeInformativePlain(box);
    switch (alert.icon) {
    case Icon::information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }

    // With no buttons added, QMessageBox would supply one of its own that is not in our list, so
    // an empty list becomes a single "OK" at index 0.
    std::vector<std::string> titles = alert.buttons;
    if (titles.empty()) {
        titles.emplace_back("OK");
    }
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const int index = static_cast<int>(i);
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        // The destructive role wins when one index is both destructive and cancel;
        // setEscapeButton() below still ties Escape to that button.
        if (alert.destructiveButton == index) {
            role = QMessageBox::DestructiveRole;
        } else if (alert.cancelButton == index) {
            role = QMessageBox::RejectRole;
        }
        buttons.push_back(box.addButton(escapeMnemonic(QString::fromStdString(titles[i])), role));
    }
    // Returns null for an index outside the list, so a default of -1 leaves the choice of default
    // button to Qt.
    const auto at = [&buttons](int index) -> QPushButton* {
        return index >= 0 && index < static_cast<int>(buttons.size())
                   ? buttons[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    if (QPushButton* button = at(alert.defaultButton)) {
        box.setDefaultButton(button);
    }
    if (alert.cancelButton) {
        box.setEscapeButton(at(*alert.cancelButton));
    }
    QCheckBox* check = nullptr;
    if (alert.checkBox) {
        // The box owns the check box and destroys it on return, so its state is read before then.
        check = new QCheckBox(escapeMnemonic(QString::fromStdString(*alert.checkBox)), &box);
        box.setCheckBox(check);
    }

    box.exec();

    Answer answer;
    answer.checkBoxOn = check != nullptr && check->isChecked();
    const auto* clicked = box.clickedButton();
    // The answer when the clicked button is not one of ours: cancel if there is one, otherwise the
    // default. With "Delete" at 0 and cancel "Keep" at 1, it starts as 1 and a click on "Delete"
    // makes it 0.
    answer.button = alert.cancelButton.value_or(alert.defaultButton);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) {
            answer.button = static_cast<int>(i);
        }
    }
    return answer;
}

void MessageBoxPrompter::about(const std::string& title, const std::string& text)
{
    QMessageBox box(visibleParent(m_parent.data()));
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(title));
    box.setInformativeText(QString::fromStdString(text));
    makeInformativePlain(box);
    box.setIconPixmap(QIcon(QStringLiteral(":/tarnwell/ui/Art/app-mark.svg")).pixmap(64, 64));
    box.addButton(QMessageBox::Ok);
    box.exec();
}

} // namespace tarnwell::ui
