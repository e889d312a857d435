#pragma once
// The operations of dialog 111 around the surface layers: adding an upper or a lower layer to the
// active object, and attaching the layer objects to the surfaces they lie on.

#include <utility>

#include "editor/model_editor.hpp"
#include "formats/material_database.hpp"

namespace editor {

// The material whose melting point gives a new layer's squeeze-out temperatures.
inline constexpr int layer_squeeze_out_material = 24;

// The squeeze-out pair of a new layer: minus the melting point of the table's first material 24 and
// minus 1.8 times it; (0, 0) when the table has no material 24.
std::pair<float, float> layer_squeeze_out(const formats::MaterialTable& table);

// Op 10 (side 1, upper) and op 11 (side 2, lower).
void add_layer(EditorContext& cx, int side);

// Op 18: the face list is rebuilt first when it no longer matches the mesh.
void attach_layers(EditorContext& cx);

}  // namespace editor
