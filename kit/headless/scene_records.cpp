// Short answers about the 3D scene for tests.
#include "kit/headless_gfx.hpp"

namespace kit::headless {

// Reads the current scene once and puts the kept counts beside the requested ones and the dropped
// facets, so tests can compare what was asked for with what was kept.
SceneSummary summarize_scene() {
  const auto s = current_scene();
  SceneSummary out;
  out.vertices = vertex_count(*s);
  out.facets = facet_count(*s);
  out.materials = material_count();
  out.dropped_facets = s->dropped_facets;
  out.requested_vertices = s->requested_vertices;
  out.requested_facets = s->requested_facets;
  out.requested_materials = s->requested_materials;
  out.revision = s->revision;
  return out;
}

// Returns nullopt both for a target never drawn and for a picture with no 3D frame.
std::optional<Frame3d> last_draw(const Target& t) {
  const TargetPicture* p = find_picture(t);
  if (!p || !p->frame) return std::nullopt;
  return p->frame;
}

}  // namespace kit::headless
