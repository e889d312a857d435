#pragma once
// The model pane of the wizard: a scene just built shown there.

#include "editor/model_editor.hpp"

namespace editor {

// Lights set, the pane (or the main area when there is none) cleared and the current scene drawn
// with the editor's camera.
void redraw_model_pane(EditorContext& cx);

}  // namespace editor
