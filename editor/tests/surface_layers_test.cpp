// Surface layers: which faces get a layer (range, intervals, symmetry planes), the new object's
// nodes, elements, links, centroid and box, the refusals that leave the model as it was, and the
// attachment of interfaces, the fast search against the plain one on generated models.

#include "editor/surface_layers.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/hex_jacobians.hpp"
#include "core/object_boxes.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "layer_model.hpp"
#include "surface_layers_literal.hpp"

namespace {

using editor::LayerStatus;
using layer_model::Model;

class SurfaceLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::headless::clear_records();
  }
  static std::string last_box() {
    const auto& b = kit::headless::boxes();
    return b.empty() ? std::string() : b.back().title + " | " + b.back().text;
  }
};

void set_range(Model& md, std::int32_t object, float range, float thickness) {
  md.m.layer_settings(core::layer_setting_face_range, object) = range;
  md.m.layer_settings(core::layer_setting_thickness, object) = thickness;
}

TEST_F(SurfaceLayers, UpperLayerOnABlock) {
  Model md;
  const std::int32_t b = md.add_box(2, 2, 1, 0, 0, 0);
  set_range(md, b, 0.0f, 0.2f);
  md.m.active_object = b;
  ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::added);
  EXPECT_EQ(md.o.case_object_count, 2);
  EXPECT_EQ(md.m.active_object, 2);
  EXPECT_EQ(md.m.element_count, 4 + 4);
  EXPECT_EQ(md.m.node_count, 18 + 9);
  EXPECT_EQ(md.o.layer_links(core::layer_link_below, 2), 1);
  EXPECT_EQ(md.o.layer_links(core::layer_link_above, 1), 2);
  EXPECT_EQ(md.o.object_origin(2), core::object_origin_layer);
  for (std::int32_t n = 19; n <= 27; ++n) EXPECT_FLOAT_EQ(md.m.NodeCoordinates(3, n), 1.2f);
  for (std::int32_t e = 5; e <= 8; ++e) {
    EXPECT_EQ(md.m.ElementObjectIds(e), 2);
    EXPECT_GT(core::min_hex_corner_jacobian(core::hex_points(md.m.ElementConnectivity, md.m.NodeCoordinates, e)), 0);
  }
  // The box spans the layer's thickness, from the base face to the new nodes, as the box computed from
  // the elements does; the centroid is the mean over base and new nodes.
  EXPECT_FLOAT_EQ(md.m.ObjectBoxes(3, 1, 2), 1.0f);
  EXPECT_FLOAT_EQ(md.m.ObjectBoxes(3, 2, 2), 1.2f);
  EXPECT_FLOAT_EQ(md.m.ObjectBoxes(1, 1, 2), 0.0f);
  EXPECT_FLOAT_EQ(md.m.ObjectBoxes(1, 2, 2), 2.0f);
  EXPECT_FLOAT_EQ(md.m.ObjectCentroids(3, 2), 1.1f);
  EXPECT_FLOAT_EQ(md.m.ObjectCentroids(1, 2), 1.0f);
  EXPECT_EQ(md.o.object_name.count(), 2);
  EXPECT_TRUE(kit::headless::boxes().empty());
  // The same box as the elements give; the layer's volume is its thickness over the face.
  auto boxes = md.m.ObjectBoxes;
  core::compute_object_boxes(md.m.element_count, md.o.case_object_count, md.m.node_count, md.m.ElementObjectIds,
                             md.m.ElementConnectivity, md.m.NodeCoordinates, boxes);
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 2; ++k) EXPECT_FLOAT_EQ(boxes(a, k, 2), md.m.ObjectBoxes(a, k, 2)) << a << k;
}

TEST_F(SurfaceLayers, RangeOfFacesAndSides) {
  // One cube; the faces taken by range and side: the top, the top and the four sides, and so on.
  struct Case {
    float range;
    int side;
    std::int32_t elements;
  } cases[] = {
      {0.0f, editor::layer_side_upper, 1},  {89.0f, editor::layer_side_upper, 1},
      {90.0f, editor::layer_side_upper, 5}, {179.0f, editor::layer_side_upper, 5},
      {0.0f, editor::layer_side_lower, 1},  {179.0f, editor::layer_side_lower, 5},
  };
  for (const Case& c : cases) {
    Model md;
    const std::int32_t b = md.add_box(1, 1, 1, 0, 0, 0);
    set_range(md, b, c.range, 0.1f);
    md.m.active_object = b;
    ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, c.side), LayerStatus::added) << c.range;
    EXPECT_EQ(md.m.element_count - 1, c.elements) << c.range << " side " << c.side;
    EXPECT_TRUE(
        core::all_corner_jacobians_positive(md.m.ElementConnectivity, md.m.NodeCoordinates, 2, md.m.element_count));
  }
}

TEST_F(SurfaceLayers, RangeZeroIsOneDegree) {
  // Top faces tilted by 0.9 and 1.1 degrees about y.
  for (const auto& [deg, taken] : {std::pair{0.9f, true}, std::pair{1.1f, false}}) {
    Model md;
    const float skew = std::tan(deg * 3.14159265f / 180.0f);
    const std::int32_t b = md.add_box(1, 1, 1, 0, 0, 0, 1.0f, core::object_kind_workpiece, skew);
    set_range(md, b, 0.0f, 0.1f);
    md.m.active_object = b;
    EXPECT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper) == LayerStatus::added, taken)
        << deg;
  }
}

TEST_F(SurfaceLayers, IntervalEdgesAndSymmetryPlanes) {
  // Top face centres of a 3 x 1 strip lie at x = 0.5, 1.5, 2.5.
  struct Case {
    float from, to;
    std::int32_t elements;
  } cases[] = {{0.5f + 0.9e-5f, 2.5f - 0.9e-5f, 3}, {0.5f + 2e-5f, 2.5f, 2}, {1.0f, 2.0f, 1}, {3.0f, 4.0f, 0}};
  for (const Case& c : cases) {
    Model md;
    const std::int32_t b = md.add_box(3, 1, 1, 0, 0, 0);
    set_range(md, b, 0.0f, 0.1f);
    md.o.layer_links(core::layer_link_limit_x, b) = 1;
    md.m.layer_settings(core::layer_setting_x_from, b) = c.from;
    md.m.layer_settings(core::layer_setting_x_to, b) = c.to;
    md.m.active_object = b;
    const LayerStatus s = editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper);
    EXPECT_EQ(s == LayerStatus::added ? md.m.element_count - 3 : 0, c.elements) << c.from;
  }
  // A lower layer on the plane z = 0 with the xy plane a symmetry plane: refused, model kept.
  Model md;
  const std::int32_t b = md.add_box(2, 1, 1, 0, 0, 0);
  md.o.symmetry_xy = 1;
  set_range(md, b, 0.0f, 0.1f);
  md.m.active_object = b;
  const Model before = md;
  EXPECT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_lower), LayerStatus::no_face);
  EXPECT_EQ(last_box(),
            "Add lower layer... | No lower layer was added, because no surface meets the specifications. Try to "
            "increase range of faces [deg.] or remove eventual limitations in x, y or z");
  EXPECT_EQ(kit::headless::boxes().back().icon, kit::bi_information);
  EXPECT_EQ(md.o, before.o);
  EXPECT_EQ(md.m.NodeCoordinates.storage(), before.m.NodeCoordinates.storage());
  EXPECT_EQ(md.m.element_count, before.m.element_count);
  EXPECT_EQ(md.m.active_object, b);
  // The upper side of the same object is free.
  EXPECT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::added);
}

TEST_F(SurfaceLayers, BendsShareNodes) {
  // A 2 x 1 x 1 strip with the -x and -y sides on symmetry planes: the top, the +x side and the +y
  // side get the layer; the nodes along the edges are shared and move along the mean normal.
  Model md;
  const std::int32_t b = md.add_box(2, 1, 1, 0, 0, 0);
  md.o.symmetry_yz = 1;
  md.o.symmetry_zx = 1;
  set_range(md, b, 90.0f, 0.1f);
  md.m.active_object = b;
  const std::int32_t nodes = md.m.node_count;
  ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::added);
  EXPECT_EQ(md.m.element_count, 2 + 5);
  EXPECT_TRUE(core::all_corner_jacobians_positive(md.m.ElementConnectivity, md.m.NodeCoordinates, 3, 7));
  // Every old node with a copy: the copy lies along the normalised sum of its faces' normals.
  const float r2 = 0.1f / std::sqrt(2.0f), r3 = 0.1f / std::sqrt(3.0f);
  int corner = 0, edge = 0;
  for (std::int32_t n = nodes + 1; n <= md.m.node_count; ++n) {
    const float x = md.m.NodeCoordinates(1, n), y = md.m.NodeCoordinates(2, n), z = md.m.NodeCoordinates(3, n);
    if (std::fabs(x - (2 + r3)) < 1e-6f && std::fabs(y - (1 + r3)) < 1e-6f && std::fabs(z - (1 + r3)) < 1e-6f) ++corner;
    if (std::fabs(x - (2 + r2)) < 1e-6f && std::fabs(y) < 1e-6f && std::fabs(z - (1 + r2)) < 1e-6f) ++edge;
  }
  EXPECT_EQ(corner, 1);
  EXPECT_EQ(edge, 1);
}

TEST_F(SurfaceLayers, ConcaveBendTighterThanTheLayerIsRefused) {
  // A step: a column two cells high at x 0..1 beside a floor of two cells at x 1..3. The floor meets
  // the column's side in a concave edge, whose nodes move along the 45-degree mean normal; a layer
  // thicker than the floor cells allow folds over there.
  for (const auto& [thickness, ok] : {std::pair{0.1f, true}, std::pair{2.0f, false}}) {
    Model md;
    const std::int32_t b = md.add_box(3, 1, 2, 0, 0, 0);
    md.m.element_count = 4;  // the two upper cells over the floor go
    md.refresh();
    set_range(md, b, 179.0f, thickness);
    md.m.active_object = b;
    const Model before = md;
    const LayerStatus s = editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper);
    if (ok) {
      EXPECT_EQ(s, LayerStatus::added);
      EXPECT_TRUE(
          core::all_corner_jacobians_positive(md.m.ElementConnectivity, md.m.NodeCoordinates, 3, md.m.element_count));
      continue;
    }
    EXPECT_EQ(s, LayerStatus::inverted);
    EXPECT_EQ(last_box(),
              "Add upper layer... | No upper layer was added, because its elements would be inverted at a bend. "
              "Reduce the thickness or the range of faces [deg.]");
    EXPECT_EQ(md.o, before.o);
    EXPECT_EQ(md.m.node_count, before.m.node_count);
    EXPECT_EQ(md.m.element_count, before.m.element_count);
    EXPECT_EQ(md.m.ElementConnectivity.storage(), before.m.ElementConnectivity.storage());
    EXPECT_EQ(md.m.active_object, b);
  }
}

TEST_F(SurfaceLayers, SecondUpperLayerAndObjectLimit) {
  Model md;
  const std::int32_t b = md.add_box(1, 1, 1, 0, 0, 0);
  set_range(md, b, 0.0f, 0.1f);
  md.m.active_object = b;
  ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::added);
  md.m.active_object = b;
  ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::added);
  EXPECT_EQ(md.o.layer_links(core::layer_link_above, b), 3);  // the newer layer
  EXPECT_EQ(md.o.layer_links(core::layer_link_below, 2), b);  // the older keeps its link
  EXPECT_EQ(md.o.layer_links(core::layer_link_below, 3), b);
  md.m.active_object = b;
  ASSERT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_lower), LayerStatus::added);
  EXPECT_EQ(md.o.layer_links(core::layer_link_below, b), 4);
  EXPECT_EQ(md.o.layer_links(core::layer_link_above, 4), b);

  // Object 100 is refused before anything is built.
  md.o.case_object_count = editor::max_model_objects;
  md.m.active_object = b;
  EXPECT_EQ(editor::add_surface_layer(md.o, md.m, md.codes, editor::layer_side_upper), LayerStatus::too_large);
  EXPECT_EQ(last_box(), "Add upper layer... | The model cannot have more than 99 objects.");
}

// --- attachment ----------------------------------------------------------------------------------

// An interface of kind -1 on `base`, as the layer operation leaves it.
std::int32_t add_interface(Model& md, std::int32_t base, int side, float thickness = 0.1f, float range = 0.0f) {
  set_range(md, base, range, thickness);
  md.m.active_object = base;
  if (editor::add_surface_layer(md.o, md.m, md.codes, side) != LayerStatus::added) return 0;
  md.m.boundary_faces_valid = 0;  // as the layer operation leaves it
  const std::int32_t l = md.o.case_object_count;
  core::OneBased<std::int32_t, 3> slots(1, 1, l + 10);
  core::resize_all_object_arrays(md.o, 1, 1, slots);
  md.o.object_kind(l) = core::object_kind_interface;
  md.o.interface_objects(l, 1) = base;
  md.o.interface_objects(l, 2) = base;
  return l;
}

void attach_both(Model& md, core::OneBased<std::int32_t, 2>& fast, core::OneBased<std::int32_t, 2>& plain) {
  fast = md.o.interface_objects;
  plain = md.o.interface_objects;
  const auto& m = md.m;
  editor::attach_layers_to_surfaces(m.boundary_faces.face_count, md.o.case_object_count, m.node_count, fast,
                                    md.o.layer_links, md.o.object_kind, m.ElementObjectIds, m.boundary_faces,
                                    m.ObjectCentroids, m.NodeCoordinates);
  literal::attach_layers_to_surfaces(m.boundary_faces.face_count, md.o.case_object_count, m.node_count, plain,
                                     md.o.layer_links, md.o.object_kind, m.ElementObjectIds, m.boundary_faces,
                                     m.ObjectCentroids, m.NodeCoordinates);
}

TEST_F(SurfaceLayers, AttachmentRaysCentroidsAndManualChoice) {
  Model md;
  const std::int32_t sheet = md.add_box(4, 4, 1, 0, 0, 0);
  const std::int32_t cap = md.add_box(2, 2, 2, 1, 1, 3, 1.0f, core::object_kind_electrode);
  const std::int32_t far = md.add_box(4, 4, 1, 0, 0, 8);
  const std::int32_t l = add_interface(md, sheet, editor::layer_side_upper);
  // Right after the layer the face list is the old one: the layer has no faces, the centroid rule
  // picks the nearest centroid above (the cap, not the far sheet).
  editor::attach_layers_to_surfaces(md.o, md.m);
  EXPECT_EQ(md.o.interface_objects(l, 1), sheet);
  EXPECT_EQ(md.o.interface_objects(l, 2), cap);
  // With the faces of the layer, rays: the nodes under the cap meet it first.
  md.refresh();
  md.o.interface_objects(l, 2) = sheet;
  editor::attach_layers_to_surfaces(md.o, md.m);
  EXPECT_EQ(md.o.interface_objects(l, 2), cap);
  // Without the cap and the far sheet above, the opposing object is the base.
  md.o.interface_objects(l, 2) = 1;
  md.m.ObjectCentroids(3, cap) = -5.0f;
  md.m.ObjectCentroids(3, far) = -6.0f;
  core::BoundaryFaceList only_layer = md.m.boundary_faces;
  only_layer.face_count = 0;
  editor::attach_layers_to_surfaces(0, md.o.case_object_count, md.m.node_count, md.o.interface_objects,
                                    md.o.layer_links, md.o.object_kind, md.m.ElementObjectIds, only_layer,
                                    md.m.ObjectCentroids, md.m.NodeCoordinates);
  EXPECT_EQ(md.o.interface_objects(l, 2), sheet);
  // A hand-chosen opposing object (negative) stays.
  md.o.interface_objects(l, 1) = 0;
  md.o.interface_objects(l, 2) = -far;
  editor::attach_layers_to_surfaces(md.o, md.m);
  EXPECT_EQ(md.o.interface_objects(l, 1), sheet);
  EXPECT_EQ(md.o.interface_objects(l, 2), -far);
}

TEST_F(SurfaceLayers, AttachmentOfALayerLinkedOnBothSides) {
  // A lower layer under a sheet, and a lower layer under that layer: the first names an object on
  // both sides; its stored base decides the side (the sheet above: search down, where the second
  // layer's bottom lies nearest).
  Model md;
  const std::int32_t floor = md.add_box(3, 3, 1, 0, 0, -4);
  const std::int32_t sheet = md.add_box(3, 3, 1, 0, 0, 0);
  const std::int32_t lower = add_interface(md, sheet, editor::layer_side_lower);
  md.m.active_object = lower;
  const std::int32_t second = add_interface(md, lower, editor::layer_side_lower, 0.05f);
  ASSERT_NE(second, 0);
  EXPECT_NE(md.o.layer_links(core::layer_link_below, lower), 0);
  EXPECT_NE(md.o.layer_links(core::layer_link_above, lower), 0);
  md.refresh();
  core::OneBased<std::int32_t, 2> fast, plain;
  attach_both(md, fast, plain);
  EXPECT_EQ(fast.storage(), plain.storage());
  EXPECT_EQ(fast(lower, 1), sheet);
  EXPECT_EQ(fast(lower, 2), second);
  EXPECT_EQ(fast(second, 2), floor);
  // A stored base that is neither link keeps both entries.
  md.o.interface_objects(lower, 1) = floor;
  md.o.interface_objects(lower, 2) = 3;
  attach_both(md, fast, plain);
  EXPECT_EQ(fast(lower, 1), floor);
  EXPECT_EQ(fast(lower, 2), 3);
}

// Generated models: stacks of boxes of random sizes and offsets (on a grid of halves, so rays run
// through edges and corners of the faces above; equal gaps give ties), some skewed, with upper and
// lower layers, compared with the plain search.
TEST_F(SurfaceLayers, FastAttachmentMatchesThePlainOne) {
  std::mt19937 rng(20261213);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int compared = 0, ray_found = 0;
  for (int round = 0; round < 60; ++round) {
    Model md;
    const int stacks = pick(1, 3);
    std::vector<std::int32_t> solids;
    for (int s = 0; s < stacks; ++s) {
      float z = static_cast<float>(pick(-4, 0));
      const float x0 = 0.5f * static_cast<float>(pick(0, 12)), y0 = 0.5f * static_cast<float>(pick(0, 12));
      for (int level = 0, levels = pick(2, 4); level < levels; ++level) {
        const int n = pick(1, round < 50 ? 6 : 18);
        const float h = 0.5f * static_cast<float>(pick(1, 2));
        const float skew = pick(0, 5) == 0 ? 0.05f : 0.0f;
        const float x = x0 + 0.5f * static_cast<float>(pick(-2, 2)), y = y0 + 0.5f * static_cast<float>(pick(-2, 2));
        solids.push_back(md.add_box(n, pick(1, n), 1, x, y, z, h, core::object_kind_workpiece, skew));
        z += h + 0.5f * static_cast<float>(pick(0, 3));
      }
    }
    for (std::int32_t base : solids)
      if (pick(0, 2) != 0)
        add_interface(md, base, pick(0, 1) ? editor::layer_side_upper : editor::layer_side_lower, 0.1f, 10.0f);
    if (md.m.element_count > 8000) continue;
    md.refresh();
    for (std::int32_t k = 1; k <= md.o.case_object_count; ++k)
      if (md.o.object_kind(k) == core::object_kind_interface && pick(0, 5) == 0) md.o.interface_objects(k, 2) = -1;
    core::OneBased<std::int32_t, 2> fast, plain;
    attach_both(md, fast, plain);
    ASSERT_EQ(fast.storage(), plain.storage()) << "round " << round;
    for (std::int32_t k = 1; k <= md.o.case_object_count; ++k)
      if (md.o.object_kind(k) == core::object_kind_interface) {
        ++compared;
        if (fast(k, 2) != fast(k, 1) && fast(k, 2) > 0) ++ray_found;
      }
  }
  EXPECT_GT(compared, 60);
  EXPECT_GT(ray_found, 20);
}

}  // namespace
