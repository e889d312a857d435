#pragma once
// The wiring files' two routines each (see shell/wiring.hpp); the list of them is in wiring.cpp.

#include "shell/route_tables.hpp"
#include "editor/model_editor.hpp"
#include "shell/state.hpp"

namespace shell {

// shell.cpp: Exit, the image exports, About and its box; the repaints of the splash and the main view.
RouteTable shell_routes();
void wire_shell(AppState&);

// settings.cpp: Preferences, library paths, the database editor.
RouteTable settings_routes();
void wire_settings(AppState&);

// view.cpp: the camera's redraw and default view, the view frame commands, the Options dialog, the
// distance tool and the floating menu.
RouteTable view_routes();
void wire_view(AppState&);

// casefiles.cpp: the case file commands of the File and Input menus (they run through the wizard's slot).
RouteTable casefiles_routes();
void wire_casefiles(AppState&);

// meshgen.cpp: the building-block editor's pages, its slot and the repaint of its view.
RouteTable meshgen_routes();
void wire_meshgen(AppState&);

// wizard.cpp: the step dialogs and side dialogs, handle_wizard_action on the wizard's slot, the counts
// of the step dialogs, the repaints of the model view and the movement preview.
RouteTable wizard_routes();
void wire_wizard(AppState&);

// runs.cpp: the simulation start from the Simulation menu, the batch commands and the batch dialog.
RouteTable runs_routes();
void wire_runs(AppState&);

// library.cpp: the Libraries menu, the library dialogs and tools, the library's slot with the editors it
// hands objects to, the repaints of its views.
RouteTable library_routes();
void wire_library(AppState&);

// remesh.cpp: "Remesh...", the CAD surface page and the remesh wizard's pages, their slots and repaints.
RouteTable remesh_routes();
void wire_remesh(AppState&);

// editor.cpp: the model editor's context and its entry for the wizard.
RouteTable editor_routes();
void wire_editor(AppState&);
editor::EditorContext model_editor_context(AppState&);
int model_action(AppState&, int op);

// results.cpp: opening a result file, the Results menu's views and animation, the rebuild of the main view.
RouteTable results_routes();
void wire_results(AppState&);

// curves.cpp: the process-curve view, its dialog and exports; the nodal result curves dialog and the
// repaints of its views.
RouteTable curves_routes();
void wire_curves(AppState&);

}  // namespace shell
