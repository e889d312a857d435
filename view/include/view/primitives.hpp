#pragma once
// Small bodies that the builders of 3D scenes share: the sphere of node and point markers and the
// cylinder of an existing weld or shunt. Both add to the kit's current scene in the material the caller
// made current.

#include <array>

namespace view {

// A sphere of the given radius about the current origin of the scene (callers translate to the marker's
// centre first and back afterwards): a semicircle profile of n / 2 intervals from the bottom pole to the
// top, revolved in n segments. n = 8 gives 26 vertices and 32 facets. Fewer than 2 segments add nothing.
void draw_sphere_marker(float radius, int n);

// An existing connection: axis x, y, z; centre x, y, z; diameter; height; temperature (unused).
using ConnectionRecord = std::array<float, 9>;

// A closed 40-sided cylinder along the connection's axis (turned to point upwards; a zero axis is z),
// centred on its centre: 80 vertices, numbered on from `vertex_count`, which grows by 80, then 40 side
// facets and two caps. `reversed` turns every facet the other way round. The kit's transformation is
// the same afterwards.
void add_connection_cylinder(const ConnectionRecord& connection, int& vertex_count, bool reversed);

// Vertices and facets one connection cylinder adds, for the scene sizing of its callers.
inline constexpr int cylinder_vertices = 80;
inline constexpr int cylinder_facets = 42;

}  // namespace view
