#pragma once
// The few things only the window layer can do: ask the user a question in a dialog, choose where
// to save a file, open an address in the desktop's default program, and tell whether the
// application has the user's focus. The store, the updater and the move to ~/Applications use
// them through these interfaces (they link no GUI library); the window layer fills them with
// message boxes and file dialogs, and tests with preset answers. Main thread only.

#include <optional>
#include <string>
#include <vector>

namespace tarnwell::uimodel {

class Prompter
{
public:
    enum class Icon
    {
        information,
        warning,
        critical
    };

    // A modal question. Texts are shown as plain text.
    struct Alert
    {
        std::string message;     // the bold first line
        std::string informative; // the explanation under it
        // Left to right as the desktop orders them; empty means one "OK" button.
        std::vector<std::string> buttons;
        int defaultButton = 0;                // chosen by Return
        std::optional<int> cancelButton;      // chosen by Escape and by closing the dialog
        std::optional<int> destructiveButton; // drawn as destructive
        std::optional<std::string> checkBox;  // a check box with this title, initially off
        Icon icon = Icon::information;
    };

    struct Answer
    {
        int button = 0; // index into Alert::buttons (0 for the lone "OK")
        bool checkBoxOn = false;
    };

    virtual ~Prompter() = default;
    // Shows the alert and waits for the answer.
    virtual Answer ask(const Alert& alert) = 0;
    // The application's About panel: its name, version and a plain-text description.
    virtual void about(const std::string& title, const std::string& text) = 0;
};

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // Asks where to save a file. `filterName` names the kind ("PNG image") and `extension` its
    // suffix without the dot ("png"). No value when the user cancelled.
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& suggestedName,
                                                const std::string& filterName,
                                                const std::string& extension) = 0;
};

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Opens a URL (https: or file:) in the desktop's default program. False when nothing opened it.
    virtual bool open(const std::string& url) = 0;
};

class FocusQuery
{
public:
    virtual ~FocusQuery() = default;
    // The application is active and one of its windows has the focus.
    [[nodiscard]] virtual bool applicationHasFocus() const = 0;
};

} // namespace tarnwell::uimodel
