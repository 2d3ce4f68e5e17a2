// A menu row as trays read it over dbusmenu: texts literal (an "_" is no mnemonic there, an "&" is
// just a character), the same text for screen readers, key hints by the names GTK trays know.

#include "app/TrayIcon.h"

#include "app/TrayBusTypes.h"

#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::app;

namespace {

using uimodel::MenuRow;
using uimodel::MenuSlot;

TEST(TrayIcon, MenuRowsAsTraysReadThem)
{
    struct Case
    {
        const char* name;
        MenuRow row;
        // The complete expected map. The comparison covers all of it, so a property too many fails
        // as well, such as a "shortcut" on a row without a key.
        QVariantMap properties;
    };
    // Builds a shortcut of one key press: Control together with the named key.
    const auto shortcut = [](const char* key) {
        return QVariant::fromValue(DBusMenuShortcut{{QStringLiteral("Control"), QString::fromLatin1(key)}});
    };
    // The slot is the same for each row made here, so the differences between the results come
    // from the title, the key and the enabled flag.
    const auto row = [](const char* title, const char* key, bool enabled = true) {
        MenuRow made;
        made.slot = MenuSlot::settings;
        made.title = title;
        made.key = key;
        made.enabled = enabled;
        return made;
    };
    MenuRow divider;
    divider.slot = MenuSlot::appDivider;
    divider.separator = true;
    // The key "," is sent as "comma" and "p" as "P". In the label "2.0_beta" becomes "2.0__beta",
    // since a single underscore would mark a mnemonic, while the text for screen readers keeps one
    // underscore. The divider carries neither a label nor an enabled state.
    const Case cases[] = {
        {"a comma",
         row("Settings", ","),
         {{"label", "Settings"},
          {"accessible-desc", "Settings"},
          {"enabled", true},
          {"visible", true},
          {"shortcut", shortcut("comma")}}},
        {"a letter",
         row("Pause all agents", "p"),
         {{"label", "Pause all agents"},
          {"accessible-desc", "Pause all agents"},
          {"enabled", true},
          {"visible", true},
          {"shortcut", shortcut("P")}}},
        {"no key, off",
         row("9:00 AM – 10:00 PM", "", false),
         {{"label", "9:00 AM – 10:00 PM"},
          {"accessible-desc", "9:00 AM – 10:00 PM"},
          {"enabled", false},
          {"visible", true}}},
        {"underscores and ampersands",
         row("Update to 2.0_beta & <b>more</b>", ""),
         {{"label", "Update to 2.0__beta & <b>more</b>"},
          {"accessible-desc", "Update to 2.0_beta & <b>more</b>"},
          {"enabled", true},
          {"visible", true}}},
        {"a divider", divider, {{"type", "separator"}, {"visible", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty second argument stands for no icon, so no "icon-data" is expected in these
        // maps.
        EXPECT_EQ(TrayIcon::menuProperties(c.row, {}), c.properties);
    }
    // With icon bytes given, they are passed on unchanged as a byte array.
    EXPECT_EQ(TrayIcon::menuProperties(row("Settings", ","), "png").value(QStringLiteral("icon-data")),
              QVariant(QByteArray("png")));
}

} // namespace

} // namespace tarnwell::testing
