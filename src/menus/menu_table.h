#pragma once

#include <cstdint>
#include <initializer_list>

class QMainWindow;
class QToolBar;

namespace tarnvik {

class menu_item;

// One item as a menu declares it: the values its create sets, every other
// one as a new item has it.
struct item_spec {
    const char* name;
    const char* text;
    int32_t shortcut = 0;
    const char* microhelp = "";
    const char* picture = "";
    // The picture beside the entry where it is not the toolbar picture; ""
    // for none.
    const char* menu_image = nullptr;
    const char* toolbar_text = "";
    const char* tag = "";
    bool enabled = true;
    bool visible = true;
    bool toolbar_visible = true;
    int16_t toolbar_space = 0;
    int16_t toolbar_order = 0;
    int16_t item_type = 0;
    bool checked = false;
    // The check is the program's: a click leaves it as it is.
    bool check_by_program = false;
};

// A drop-down menu of `bar` with its title.
menu_item* add_menu(menu_item* bar, const char* name, const char* text);
// The items of a drop-down, in menu order.
void add_items(menu_item* menu, std::initializer_list<item_spec> specs);

// Fills `window` with `menu`: its menu bar, a toolbar (object name
// "toolbar") with the buttons in toolbar order, and the keys of items hidden
// in the menu on the window. Keys act while the window is the active one.
// The menu's common look: Tahoma 8 pt at normal weight on the bar, every
// drop-down and the toolbar, whose buttons show their picture with the
// toolbar text's tip (its label where it has no tip) as tool tip.
QToolBar& populate_main_window(const menu_item& menu, QMainWindow& window);

}  // namespace tarnvik
