#pragma once

#include <string>
#include <string_view>
#include <vector>

// A menu as kept in resources/menus: popups holding items and separators.
struct MenuEntry {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    int id = 0;       // command id of an item
    std::string text; // as it stands, "\t" included
    std::vector<MenuEntry> children;
};

// One key of the accelerator table.
struct AcceleratorEntry {
    int id = 0;
    std::string key; // "Ctrl+C", "Keypad+Plus", "Shift+F6"
};

// The menu files are built into the program; a fault in them is reported with
// its line so that a build with a broken file fails its tests at once.
bool ParseMenu(std::string_view text, std::vector<MenuEntry>& menu, std::string* error = nullptr);
bool ParseAccelerators(std::string_view text, std::vector<AcceleratorEntry>& keys,
                       std::string* error = nullptr);

// Every command id of a menu, in menu order, repeats included.
std::vector<int> MenuCommandIds(const std::vector<MenuEntry>& menu);
