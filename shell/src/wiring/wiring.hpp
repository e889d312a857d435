#pragma once
// The wiring files' two routines each (see shell/wiring.hpp); the list of them is in wiring.cpp.

#include "shell/route_tables.hpp"
#include "editor/model_editor.hpp"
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

// runs.cpp: the simulation start from the Simulation menu.
RouteTable runs_routes();
void wire_runs(AppState&);

// library.cpp: the object library's slot, with the editors it hands objects to.
RouteTable library_routes();
void wire_library(AppState&);

// remesh.cpp: the CAD surface page's slot, its save result for the library, the repaint of its view.
RouteTable remesh_routes();
void wire_remesh(AppState&);

// editor.cpp: the model editor's context and its entry for the wizard.
RouteTable editor_routes();
void wire_editor(AppState&);
editor::EditorContext model_editor_context(AppState&);
int model_action(AppState&, int op);

// results.cpp: opening a result file, the mesh view and the rebuild of the main view.
RouteTable results_routes();
void wire_results(AppState&);

// curves.cpp: the process-curve view, its dialog's slots and the repaint of its diagram; the nodal result
// curves dialog on its slot.
RouteTable curves_routes();
void wire_curves(AppState&);

}  // namespace shell
