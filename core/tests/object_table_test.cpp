/*
 * Tests how resize_object_name_arrays and resize_all_object_arrays bring every object-indexed
 * array of an ObjectTable and a ModelMesh, plus the moved-object flags, to the table's
 * case_object_count. Case builds a table of a given size whose arrays are stamped from far-apart
 * bases, so table_check::expect_kept can tell kept entries from new-entry defaults after a resize.
 * Each resize test sets the new count first, then calls the name resize and then the full resize.
 * Further tests cover the no-op when the count already matches, zero objects, arrays that never
 * existed, surface_condition_factor, and resize_object_arrays for the element and node arrays.
 */
#include "core/object_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "table_check.hpp"

using namespace core;
using table_check::all;
using table_check::expect_kept;
using table_check::Index;
using table_check::stamp;

namespace {

// A case with o objects whose every per-object value is distinct from the new-entry values, two
// welds and three movement slots.
struct Case {
  ObjectTable t;
  ModelMesh mesh;
  OneBased<std::int32_t, 3> flags;
  int o = 0;
  // Flags are created welds × movements × (objects + 10); the last 10 slots lie beyond the
  // objects.
  static constexpr int welds = 2, movements = 3;

  // Creates every array at o objects, except electrode_centres, which has its own 2 × 3 shape.
  // Names get distinct texts such as "object 2" so kept names can be recognised.
  explicit Case(int objects) : o(objects) {
    t.case_object_count = o;
    t.category_name.create(o);
    t.object_name.create(o);
    t.tabulated_data_file.create(o);
    for (int i = 1; i <= o; ++i) {
      t.category_name(i) = "category " + std::to_string(i);
      t.object_name(i) = "object " + std::to_string(i);
      t.tabulated_data_file(i) = "table " + std::to_string(i);
    }
    t.interface_objects.create(o, 2);
    t.layer_links.create(5, o);
    for (auto* a : {&t.object_kind, &t.surface_condition, &t.contact_mode, &t.object_origin, &t.join_partner,
                    &t.cooling_kind, &t.material_number, &t.uses_tabulated_data, &t.coating_parent})
      a->create(o);
    t.hill_coefficients.create(6, o);
    t.squeeze_out_temperatures.create(2, o);
    t.layer_thickness.create(o);
    t.cooling_settings.create(3, o);
    t.electrode_centres.create(2, 3);
    std::int32_t a, b;
    // The two integer outputs of init_model_mesh are not used here.
    init_model_mesh(mesh, a, b);
    mesh.ObjectCentroids.create(3, o);
    mesh.layer_settings.create(8, o);
    mesh.ObjectBoxes.create(3, 2, o);
    // Created in the same order of extents that resize_all_object_arrays produces: welds,
    // movements, then objects + 10.
    flags.create(welds, movements, o + 10);
    stamp_all();
  }

  // Base values far apart so that no array's stamps reach another's or a default.
  void stamp_all() {
    stamp(t.interface_objects, 1000);
    stamp(t.layer_links, 2000);
    stamp(t.object_kind, 3000);
    stamp(t.surface_condition, 4000);
    stamp(t.contact_mode, 5000);
    stamp(t.object_origin, 6000);
    stamp(t.join_partner, 7000);
    stamp(t.cooling_kind, 8000);
    stamp(t.material_number, 9000);
    stamp(t.uses_tabulated_data, 10000);
    stamp(t.coating_parent, 11000);
    stamp(t.hill_coefficients, 12000);
    stamp(t.squeeze_out_temperatures, 13000);
    stamp(t.layer_thickness, 14000);
    stamp(t.cooling_settings, 15000);
    stamp(t.electrode_centres, 16000);
    stamp(mesh.ObjectCentroids, 17000);
    stamp(mesh.layer_settings, 18000);
    stamp(mesh.ObjectBoxes, 19000);
    stamp(flags, 20000);
  }
};

// Builds the expected new-entry value of a two-dimensional array from its first index alone. For
// example, entry<float, 6>({1, 1, 1, 3, 3, 3}) gives 3 for row 4 of every new object.
template <typename T, std::size_t K>
std::function<T(const Index<2>&)> entry(std::array<T, K> v) {
  return [v](const Index<2>& i) { return v[static_cast<std::size_t>(i[0] - 1)]; };
}

}  // namespace

TEST(ObjectTable, KeepingResizeOfEveryArray) {
  struct Step {
    int o, c;
  };
  // The steps grow, shrink, grow further, go to zero objects and start from zero objects.
  for (const Step s : {Step{1, 2}, Step{3, 2}, Step{2, 5}, Step{2, 0}, Step{0, 2}}) {
    SCOPED_TRACE(std::to_string(s.o) + " -> " + std::to_string(s.c) + " objects");
    Case k(s.o);
    // m is the number of objects whose entries survive; for example, 3 -> 2 keeps objects 1 and 2.
    const int o = s.o, c = s.c, m = std::min(o, c);
    // The new count goes into the table before the resize calls, which take it from there.
    k.t.case_object_count = c;
    resize_object_name_arrays(k.t, k.mesh);
    resize_all_object_arrays(k.t, Case::movements, Case::welds, k.flags);
    ObjectTable& t = k.t;

    // Names: kept, then the unidentified name; tabulated files: kept, then blank.
    ASSERT_EQ(t.category_name.count(), c);
    ASSERT_EQ(t.object_name.count(), c);
    ASSERT_EQ(t.tabulated_data_file.count(), c);
    for (int i = 1; i <= c; ++i) {
      EXPECT_EQ(t.category_name(i), i <= m ? "category " + std::to_string(i) : unidentified_object_name);
      EXPECT_EQ(t.object_name(i), i <= m ? "object " + std::to_string(i) : unidentified_object_name);
      EXPECT_EQ(t.tabulated_data_file(i), i <= m ? "table " + std::to_string(i) : "");
    }

    using I = std::int32_t;
    // As used here, the arguments are the new extents, the old extents, the box of entries that
    // must keep their stamps, the stamp base, the value expected everywhere else, and a name for
    // messages.
    expect_kept<I, 2>(t.interface_objects, {c, 2}, {o, 2}, {m, 2}, 1000, all<I, 2>(0), "interface_objects");
    expect_kept<I, 2>(t.layer_links, {5, c}, {5, o}, {5, m}, 2000, all<I, 2>(0), "layer_links");
    // New objects default to kind 2, surface condition 250 and material 25.
    expect_kept<I, 1>(t.object_kind, {c}, {o}, {m}, 3000, all<I, 1>(2), "object_kind");
    expect_kept<I, 1>(t.surface_condition, {c}, {o}, {m}, 4000, all<I, 1>(250), "surface_condition");
    expect_kept<I, 1>(t.contact_mode, {c}, {o}, {m}, 5000, all<I, 1>(0), "contact_mode");
    expect_kept<I, 1>(t.object_origin, {c}, {o}, {m}, 6000, all<I, 1>(0), "object_origin");
    expect_kept<I, 1>(t.join_partner, {c}, {o}, {m}, 7000, all<I, 1>(0), "join_partner");
    expect_kept<I, 1>(t.cooling_kind, {c}, {o}, {m}, 8000, all<I, 1>(0), "cooling_kind");
    expect_kept<I, 1>(t.material_number, {c}, {o}, {m}, 9000, all<I, 1>(25), "material_number");
    expect_kept<I, 1>(t.uses_tabulated_data, {c}, {o}, {m}, 10000, all<I, 1>(0), "uses_tabulated_data");
    expect_kept<I, 1>(t.coating_parent, {c}, {o}, {m}, 11000, all<I, 1>(0), "coating_parent");
    // New objects get Hill coefficients 1, 1, 1, 3, 3, 3 and cooling settings 4, 20, 1, taken row
    // by row.
    expect_kept<float, 2>(t.hill_coefficients, {6, c}, {6, o}, {6, m}, 12000, entry<float, 6>({1, 1, 1, 3, 3, 3}),
                          "hill_coefficients");
    expect_kept<float, 2>(t.squeeze_out_temperatures, {2, c}, {2, o}, {2, m}, 13000, all<float, 2>(0.0f),
                          "squeeze_out_temperatures");
    expect_kept<float, 1>(t.layer_thickness, {c}, {o}, {m}, 14000, all<float, 1>(0.0f), "layer_thickness");
    expect_kept<float, 2>(t.cooling_settings, {3, c}, {3, o}, {3, m}, 15000, entry<float, 3>({4, 20, 1}),
                          "cooling_settings");
    // Not indexed by object: never resized here.
    expect_kept<float, 2>(t.electrode_centres, {2, 3}, {2, 3}, {2, 3}, 16000, all<float, 2>(0.0f), "electrode_centres");
    expect_kept<float, 2>(k.mesh.ObjectCentroids, {3, c}, {3, o}, {3, m}, 17000, all<float, 2>(0.0f),
                          "ObjectCentroids");
    expect_kept<float, 2>(k.mesh.layer_settings, {8, c}, {8, o}, {8, m}, 18000,
                          entry<float, 8>({0, 0, 0, 0, 0, 0, 0, 0.05f}), "layer_settings");
    expect_kept<float, 3>(k.mesh.ObjectBoxes, {3, 2, c}, {3, 2, o}, {3, 2, m}, 19000, all<float, 3>(0.0f),
                          "ObjectBoxes");
    // Movement flags: slots 1..min + 10 keep their index (tool slots are not moved here).
    expect_kept<I, 3>(k.flags, {Case::welds, Case::movements, c + 10}, {Case::welds, Case::movements, o + 10},
                      {Case::welds, Case::movements, m + 10}, 20000, all<I, 3>(0), "moved_object_flags");
  }
}

TEST(ObjectTable, NothingChangesWhileTheReferenceArrayHasTheCount) {
  // Count 2 already matches object_kind and the name arrays. So neither call changes anything: not
  // contact_mode of extent 5, not ObjectBoxes with 4 objects, and not the flags, even when 7 welds
  // and 7 movements are asked for.
  Case k(2);
  // Arrays of other lengths are not brought into line when the reference array already fits.
  k.t.contact_mode.create(5, 9);
  k.mesh.ObjectBoxes.create(3, 2, 4, 9.0f);
  // Copies taken before the calls, so whole arrays can be compared afterwards.
  const ObjectTable before = k.t;
  const ModelMesh mesh_before = k.mesh;
  const auto flags_before = k.flags;
  resize_all_object_arrays(k.t, 7, 7, k.flags);
  resize_object_name_arrays(k.t, k.mesh);
  EXPECT_EQ(k.t.contact_mode, before.contact_mode);
  EXPECT_EQ(k.t.object_kind, before.object_kind);
  EXPECT_EQ(k.t.category_name, before.category_name);
  EXPECT_EQ(k.mesh.ObjectBoxes, mesh_before.ObjectBoxes);
  EXPECT_EQ(k.flags, flags_before);
}

TEST(ObjectTable, ZeroObjectsKeepsTenMovementSlots) {
  // With zero objects every object dimension becomes 0, while the flags keep their 10 extra slots
  // and electrode_centres is left as it was.
  Case k(2);
  k.t.case_object_count = 0;
  resize_all_object_arrays(k.t, Case::movements, Case::welds, k.flags);
  EXPECT_EQ(k.t.object_kind.count(), 0);
  EXPECT_EQ(k.t.hill_coefficients.extents(), (std::array<int, 2>{6, 0}));
  EXPECT_EQ(k.flags.extents(), (std::array<int, 3>{2, 3, 10}));
  EXPECT_EQ(k.t.electrode_centres.extents(), (std::array<int, 2>{2, 3}));
}

TEST(ObjectTable, MissingArraysAreCreatedWithNewEntryValues) {
  // Arrays that never existed are created at the count and filled with the new-entry values.
  ObjectTable t;
  ModelMesh mesh;  // never set up: no arrays at all
  OneBased<std::int32_t, 3> flags;
  t.case_object_count = 3;
  resize_object_name_arrays(t, mesh);
  // Movements 2, welds 1 and 3 objects give flags of extent 1 × 2 × 13: welds first, then
  // movements, then objects + 10.
  resize_all_object_arrays(t, 2, 1, flags);

  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t.object_kind(i), 2);
    EXPECT_EQ(t.material_number(i), 25);
    EXPECT_EQ(t.object_name(i), unidentified_object_name);
    EXPECT_EQ(t.hill_coefficients(4, i), 3.0f);
    EXPECT_EQ(t.cooling_settings(2, i), 20.0f);
  }
  EXPECT_EQ(flags.extents(), (std::array<int, 3>{1, 2, 13}));
  // electrode_centres is created as the single pair (0, 0).
  EXPECT_EQ(t.electrode_centres.extents(), (std::array<int, 2>{2, 1}));
  // A missing layer_settings gets the thickness 0.05 in its first entry only.
  ASSERT_EQ(mesh.layer_settings.extents(), (std::array<int, 2>{8, 3}));
  EXPECT_EQ(mesh.layer_settings(8, 1), 0.05f);
  EXPECT_EQ(mesh.layer_settings(8, 2), 0.0f);
  EXPECT_EQ(mesh.layer_settings(8, 3), 0.0f);
}

TEST(ObjectTable, FirstObjectOfANewCaseTakesOverItsEntry) {
  // A new case: count 0 while every array holds one entry; the first object added finds nothing
  // to do once the count is 1.
  Case k(1);
  // A one-object table already matches count 1, so both calls leave the names and coefficients as
  // they were.
  k.t.case_object_count = 1;
  const ObjectTable before = k.t;
  resize_object_name_arrays(k.t, k.mesh);
  resize_all_object_arrays(k.t, Case::movements, Case::welds, k.flags);
  EXPECT_EQ(k.t.object_name, before.object_name);
  EXPECT_EQ(k.t.hill_coefficients, before.hill_coefficients);
}

TEST(ObjectTable, SurfaceConditionFactor) {
  // 250 gives a factor of 1. Below 250 the factor is 0.0036 per step plus 0.1, so 249 gives 0.9964
  // and 0 gives 0.1. 500 gives 10.
  EXPECT_FLOAT_EQ(surface_condition_factor(250), 1.0f);
  EXPECT_FLOAT_EQ(surface_condition_factor(249), 0.0036f * 249 + 0.1f);
  EXPECT_FLOAT_EQ(surface_condition_factor(0), 0.1f);
  EXPECT_FLOAT_EQ(surface_condition_factor(500), 10.0f);
}

TEST(ModelMeshResize, ElementAndNodeArraysFollowTheCounts) {
  struct Step {
    int e0, e1, n0, n1;
  };
  // resize_object_arrays takes the new and old element counts, then the new and old node counts.
  // New element arrays default to 1 and new node arrays to 0.
  for (const Step s : {Step{8, 16, 27, 45}, Step{8, 8, 27, 27}, Step{8, 3, 27, 12}, Step{2, 0, 12, 0}}) {
    SCOPED_TRACE(std::to_string(s.e0) + "->" + std::to_string(s.e1) + " elements, " + std::to_string(s.n0) + "->" +
                 std::to_string(s.n1) + " nodes");
    ModelMesh mesh;
    std::int32_t a, b;
    init_model_mesh(mesh, a, b);
    OneBased<std::int32_t, 1> node_codes(s.n0);
    mesh.ElementObjectIds.create(s.e0);
    mesh.ElementConnectivity.create(8, s.e0);
    mesh.NodeKindPairs.create(2, s.n0);
    mesh.NodeCoordinates.create(3, s.n0);
    stamp(mesh.ElementObjectIds, 100);
    stamp(mesh.ElementConnectivity, 200);
    stamp(node_codes, 300);
    stamp(mesh.NodeKindPairs, 400);
    stamp(mesh.NodeCoordinates, 500);
    resize_object_arrays(s.e1, s.e0, s.n1, s.n0, mesh, node_codes);
    // ke and kn are the elements and nodes whose stamps must survive; for example, 8 -> 3 elements
    // keeps 3.
    const int ke = std::min(s.e0, s.e1), kn = std::min(s.n0, s.n1);
    using I = std::int32_t;
    expect_kept<I, 1>(mesh.ElementObjectIds, {s.e1}, {s.e0}, {ke}, 100, all<I, 1>(1), "ElementObjectIds");
    expect_kept<I, 2>(mesh.ElementConnectivity, {8, s.e1}, {8, s.e0}, {8, ke}, 200, all<I, 2>(1),
                      "ElementConnectivity");
    expect_kept<I, 1>(node_codes, {s.n1}, {s.n0}, {kn}, 300, all<I, 1>(0), "node_codes");
    expect_kept<I, 2>(mesh.NodeKindPairs, {2, s.n1}, {2, s.n0}, {2, kn}, 400, all<I, 2>(0), "NodeKindPairs");
    expect_kept<float, 2>(mesh.NodeCoordinates, {3, s.n1}, {3, s.n0}, {3, kn}, 500, all<float, 2>(0.0f),
                          "NodeCoordinates");
  }
}
