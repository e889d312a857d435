#pragma once
// Menus by id: the main menu bar and floating menus, both built from menu resources. Every call accepts an
// unknown id silently (items come and go during a run). States apply to items and to whole popups.
#include <string_view>

namespace kit {

enum class MenuPlace { end_of_popup, after_item };

void set_menu_enabled(int id, bool on);  // items and popups (whole popup), both menus; unknown id: nothing
// Holds an item or popup greyed whatever set_menu_enabled asks meanwhile; releasing the hold shows the state
// last asked for. Unknown id: nothing.
void set_menu_held(int id, bool hold);
bool menu_held(int id);  // held itself or inside a held popup
bool menu_enabled(int id);               // as shown: false for an unknown id
void set_menu_checked(int id, bool on);  // check marks persist per id
void set_menu_text(int id, std::string_view);
// end_of_popup: appended to the popup `anchor`; after_item: placed right after the item `anchor` in its popup.
void insert_menu_item(int anchor, MenuPlace, int id, std::string_view text);
void delete_menu_item(int id);  // an item, or a popup with all it holds; unknown id: nothing
bool menu_has_item(int id);
void popup_menu(int menu_id, int window, int x, int y);  // returns at once; the choice arrives as msg_menu

}  // namespace kit
