/*
 * Drives the message box prompter and the URL opener through their public calls. Since ask()
 * blocks in a nested event loop, the prompter test queues an inspection before each call, and that
 * inspection checks the open box and then clicks or presses Escape to let ask() return. The opener
 * is given only addresses it has to refuse.
 */
#include "UiTest.h"
#include "ui/desktop/DesktopUrlOpener.h"
#include "ui/desktop/MessageBoxPrompter.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

// Runs `inspect` on the message box once it is up (the prompter waits inside exec()).
void whenShown(const std::function<void(QMessageBox&)>& inspect)
{
    // A zero timer fires only once an event loop runs, here the one inside ask(), so whenShown()
    // has to come first. The function is captured by copy because the caller's temporary is gone
    // by then.
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box";
            return;
        }
        inspect(*box);
    });
}

// Returns null when no title matches.
QPushButton* buttonTitled(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        if (stripMnemonic(button->text()) == title) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

TEST(MessageBoxPrompter, PlainTextButtonsRolesAndCheckBox)
{
    MessageBoxPrompter prompter;
    uimodel::Prompter::Alert alert;
    // The tags must show up as typed; a label guessing at rich text would swallow them.
    alert.message = "<b>Uninstall</b> Tarnwell?";
    alert.informative = "Hooks & data <i>stay</i>.";
    alert.buttons = {"Cancel", "Save & Uninstall"};
    // These are indexes into buttons: 0 is Cancel, which serves as both default and escape, and 1
    // is the destructive one.
    alert.defaultButton = 0;
    alert.cancelButton = 0;
    alert.destructiveButton = 1;
    alert.checkBox = "Don’t ask again";
    alert.icon = uimodel::Prompter::Icon::warning;

    whenShown([](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), QStringLiteral("<b>Uninstall</b> Tarnwell?"));
        EXPECT_EQ(box.informativeText(), QStringLiteral("Hooks & data <i>stay</i>."));
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text() == box.informativeText()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
        QPushButton* cancel = buttonTitled(box, QStringLiteral("Cancel"));
        QPushButton* uninstall = buttonTitled(box, QStringLiteral("Save & Uninstall"));
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(uninstall, nullptr);
        // A bare "&" in a Qt button text marks a shortcut and disappears from view, so it has to
        // be escaped.
        EXPECT_TRUE(QKeySequence::mnemonic(uninstall->text()).isEmpty());
        EXPECT_EQ(box.defaultButton(), cancel);
        EXPECT_EQ(box.escapeButton(), cancel);
        EXPECT_EQ(box.buttonRole(uninstall), QMessageBox::DestructiveRole);
        ASSERT_NE(box.checkBox(), nullptr);
        EXPECT_EQ(stripMnemonic(box.checkBox()->text()), QStringLiteral("Don’t ask again"));
        box.checkBox()->setChecked(true);
        // The box has to be ticked before this click, which ends ask().
        uninstall->click();
    });
    const auto answer = prompter.ask(alert);
    EXPECT_EQ(answer.button, 1);
    EXPECT_TRUE(answer.checkBoxOn);

    // Escape picks the cancel button; no check box was asked for.
    alert.checkBox.reset();
    whenShown([](QMessageBox& box) {
        EXPECT_EQ(box.checkBox(), nullptr);
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    const auto escaped = prompter.ask(alert);
    EXPECT_EQ(escaped.button, 0);
    EXPECT_FALSE(escaped.checkBoxOn);

    // No buttons given: one "OK".
    whenShown([](QMessageBox& box) {
        ASSERT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(stripMnemonic(box.buttons().front()->text()), QStringLiteral("OK"));
        box.buttons().front()->click();
    });
    // The fallback button counts as index 0, although no list was given.
    EXPECT_EQ(prompter
                  .ask(uimodel::Prompter::Alert{
                      "Saved.", {}, {}, 0, {}, {}, {}, uimodel::Prompter::Icon::information})
                  .button,
              0);
}

TEST(DesktopUrlOpener, RefusesAddressesThatAreNotWebOrFiles)
{
    DesktopUrlOpener opener;
    // In turn: a script scheme, a well-formed address with an unsupported scheme, and text with no
    // scheme.
    EXPECT_FALSE(opener.open("javascript:alert(1)"));
    EXPECT_FALSE(opener.open("ssh://example.invalid"));
    EXPECT_FALSE(opener.open("not a url at all %%"));
}

} // namespace

} // namespace tarnwell::testing
