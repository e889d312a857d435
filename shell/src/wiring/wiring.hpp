#pragma once
// The wiring files' two routines each (see shell/wiring.hpp); the list of them is in wiring.cpp.

#include "shell/route_tables.hpp"
#include "shell/state.hpp"

namespace shell {

// shell.cpp: the main window's menus, the dialogs reached through handler slots, the shell's repaints.
RouteTable shell_routes();
void wire_shell(AppState&);

// settings.cpp: Preferences, library paths, the database editor.
RouteTable settings_routes();
void wire_settings(AppState&);

// view.cpp: the camera's redraw and default view, the view frame commands.
RouteTable view_routes();
void wire_view(AppState&);

// casefiles.cpp: the case files (their commands run through the wizard's slot).
RouteTable casefiles_routes();
void wire_casefiles(AppState&);

// meshgen.cpp: the building-block editor's slot and the repaint of its view.
RouteTable meshgen_routes();
void wire_meshgen(AppState&);

// wizard.cpp: handle_wizard_action on the wizard's slot, the counts of the step dialogs.
RouteTable wizard_routes();
void wire_wizard(AppState&);

// library.cpp: the object library's slot, with the editors it hands objects to.
RouteTable library_routes();
void wire_library(AppState&);

}  // namespace shell
