/*
 * Resizes per-object, per-element and per-node arrays to new counts while keeping their leading
 * entries. Each function works out how many entries to keep, rebuilds every array to the new
 * extent and gives new entries their defaults. resize_all_object_arrays and
 * resize_object_name_arrays take the old count from a reference array and return at once when it
 * already matches case_object_count. The reference array is rebuilt as well, so a repeated call
 * returns early.
 */
#include "core/object_table.hpp"

#include <algorithm>
#include <array>

namespace core {

namespace {

// Entries kept by a keeping resize: 1..min(old, new) when the reference array gave an old count;
// without one, every array keeps what it has up to the new count (rebuild clamps to its extent).
int kept_entries(bool have_old, int old_count, int new_count) {
  // Negative old counts count as 0. Example: old 5 and new 3 keep 3; old 2 and new 6 keep 2, so
  // entries 3..6 are new.
  return have_old ? std::min(std::max(old_count, 0), new_count) : new_count;
}

template <typename T>
void keep_resize_1(OneBased<T, 1>& a, int c, int keep, const T& value) {
  a.rebuild({c}, {keep}, value);
}

// k x n arrays whose entry index is the second one: new entries get `entry` (k values).
template <typename T, std::size_t K>
void keep_resize_k(OneBased<T, 2>& a, int c, int keep, const std::array<T, K>& entry) {
  // The old extent and existence are read before rebuild changes them.
  const int old_n = a.exists() ? a.extent(2) : 0;
  const int k = static_cast<int>(K);
  const bool existed = a.exists();
  a.rebuild({k, c}, {k, keep}, T{});
  // Columns after the kept ones are overwritten with entry. Example: old_n 4, keep 4, c 6 fills
  // columns 5 and 6. With no old count keep equals c, so columns past old_n still get entry rather
  // than T{}.
  const int first_new = existed ? std::min(keep, old_n) + 1 : 1;
  for (int j = first_new; j <= c; ++j)
    for (int i = 1; i <= k; ++i) a(i, j) = entry[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void resize_all_object_arrays(ObjectTable& t, std::int32_t max_movements, std::int32_t weld_count,
                              OneBased<std::int32_t, 3>& moved_object_flags) {
  // object_kind is the reference array, and a matching count means every array here is taken as
  // already sized.
  if (t.object_kind.exists() && t.object_kind.count() == t.case_object_count) return;
  const bool have_old = t.object_kind.exists();
  const int o = have_old ? t.object_kind.count() : 0;
  const int c = std::max(t.case_object_count, 0);
  const int keep = kept_entries(have_old, o, c);

  keep_resize_1(t.tabulated_data_file, c, keep, std::string());
  keep_resize_1(t.contact_mode, c, keep, 0);

  // Only the object extent of the movement flags changes; the tool slots stay at their index.
  {
    const int w = std::max(weld_count, 0), m = std::max(max_movements, 0);
    // Tool and movement extents are clamped to zero or more. The object extent is the object count
    // plus ten, and keep + 10 entries are kept.
    moved_object_flags.rebuild({w, m, c + 10}, {w, m, keep + 10}, 0);
  }

  keep_resize_1(t.object_kind, c, keep, object_kind_workpiece);
  keep_resize_1(t.cooling_kind, c, keep, 0);
  keep_resize_1(t.material_number, c, keep, default_material_number);
  keep_resize_1(t.uses_tabulated_data, c, keep, 0);
  keep_resize_1(t.coating_parent, c, keep, 0);
  // The object index comes first in this array, so keep_resize_k does not fit; new rows are 0.
  t.interface_objects.rebuild({c, 2}, {keep, 2}, 0);
  keep_resize_1(t.surface_condition, c, keep, default_surface_condition);
  keep_resize_1(t.layer_thickness, c, keep, 0.0f);
  keep_resize_k<float, 2>(t.squeeze_out_temperatures, c, keep, {0.0f, 0.0f});
  keep_resize_k<float, 6>(t.hill_coefficients, c, keep, {1.0f, 1.0f, 1.0f, 3.0f, 3.0f, 3.0f});
  keep_resize_k<float, 3>(t.cooling_settings, c, keep, {4.0f, 20.0f, 1.0f});

  // Created as 2 x 1 only when absent; its size does not follow the object count.
  if (!t.electrode_centres.exists()) t.electrode_centres.create(2, 1, 0.0f);
}

void resize_object_name_arrays(ObjectTable& t, ModelMesh& mesh) {
  // layer_links is the reference array here: it must have 5 rows and a count equal to
  // case_object_count.
  if (t.layer_links.exists() && t.layer_links.extent(1) == 5 && t.layer_links.count() == t.case_object_count) return;
  const bool have_old = t.layer_links.exists();
  const int o = have_old ? t.layer_links.count() : 0;
  const int c = std::max(t.case_object_count, 0);
  const int keep = kept_entries(have_old, o, c);

  keep_resize_1(t.category_name, c, keep, std::string(unidentified_object_name));
  keep_resize_1(t.object_name, c, keep, std::string(unidentified_object_name));
  keep_resize_k<std::int32_t, 5>(t.layer_links, c, keep, {0, 0, 0, 0, 0});
  keep_resize_1(t.object_origin, c, keep, object_origin_unset);
  keep_resize_1(t.join_partner, c, keep, 0);
  keep_resize_k<float, 3>(mesh.ObjectCentroids, c, keep, {0.0f, 0.0f, 0.0f});

  // A missing layer_settings gets the thickness only in its first entry.
  if (!mesh.layer_settings.exists()) {
    mesh.layer_settings.create(8, c, 0.0f);
    // Only object 1 of a new array gets the default thickness. For an existing array every new
    // column gets it in its eighth row.
    if (c >= 1) mesh.layer_settings(layer_setting_thickness, 1) = default_layer_thickness;
  } else {
    keep_resize_k<float, 8>(mesh.layer_settings, c, keep,
                            {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, default_layer_thickness});
  }

  mesh.ObjectBoxes.rebuild({3, 2, c}, {3, 2, keep}, 0.0f);
}

void resize_object_arrays(std::int32_t new_element_count, std::int32_t old_element_count, std::int32_t new_node_count,
                          std::int32_t old_node_count, ModelMesh& mesh, OneBased<std::int32_t, 1>& node_codes) {
  const int ne = std::max(new_element_count, 0);
  // Kept counts never exceed the new ones: old 100 and new 40 keep 40, and negative counts act as
  // 0.
  const int ke = std::min(std::max(old_element_count, 0), ne);
  const int nn = std::max(new_node_count, 0);
  const int kn = std::min(std::max(old_node_count, 0), nn);

  // New elements get object id 1 and every connectivity entry 1; new nodes get zeros.
  mesh.ElementObjectIds.rebuild({ne}, {ke}, 1);
  mesh.ElementConnectivity.rebuild({8, ne}, {8, ke}, 1);
  node_codes.rebuild({nn}, {kn}, 0);
  mesh.NodeKindPairs.rebuild({2, nn}, {2, kn}, 0);
  mesh.NodeCoordinates.rebuild({3, nn}, {3, kn}, 0.0f);
}

}  // namespace core
