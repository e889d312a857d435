// Adding layers from dialog 111 and attaching them to their surfaces.

#include "editor/layer_operations.hpp"

#include "core/boundary_faces.hpp"
#include "editor/surface_layers.hpp"

namespace editor {

void attach_layers(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  // A list left over from before a deletion would name elements and nodes that are gone.
  if (m.boundary_faces_valid == 0) {
    core::extract_boundary_faces(m.ElementConnectivity, m.boundary_faces, m.element_count);
    m.boundary_faces_valid = 1;
  }
  attach_layers_to_surfaces(cx.case_data.objects, m);
}

}  // namespace editor
