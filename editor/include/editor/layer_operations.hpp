#pragma once
// The operations of dialog 111 around the surface layers: adding an upper or a lower layer to the
// active object, and attaching the layer objects to the surfaces they lie on.

#include "editor/model_editor.hpp"

namespace editor {

// Op 10 (side 1, upper) and op 11 (side 2, lower).
void add_layer(EditorContext& cx, int side);

// Op 18: the face list is rebuilt first when it no longer matches the mesh.
void attach_layers(EditorContext& cx);

}  // namespace editor
