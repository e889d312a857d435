#pragma once
// A small model for the layer tests: boxes of hexahedra appended as objects to a model mesh and an
// object table, the way the editor holds them.

#include <cstdint>
#include <string>

#include "core/boundary_faces.hpp"
#include "core/object_boxes.hpp"
#include "core/model_mesh.hpp"
#include "core/object_groups.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"

namespace layer_model {

struct Model {
  core::ModelMesh m;
  core::ObjectTable o;
  core::OneBased<std::int32_t, 1> codes{1};

  Model() {
    std::int32_t a = 0, b = 0;
    core::init_model_mesh(m, a, b);
    o.symmetry_xy = o.symmetry_yz = o.symmetry_zx = 0;
  }

  // Appends an nx x ny x nz box of cells h wide from (x, y, z) as a new object of `kind`; `skew`
  // lifts every node by skew * x, so that the faces are not level.
  std::int32_t add_box(int nx, int ny, int nz, float x, float y, float z, float h = 1.0f,
                       std::int32_t kind = core::object_kind_workpiece, float skew = 0.0f) {
    const std::int32_t nn = m.node_count, ne = m.element_count;
    const std::int32_t object = o.case_object_count + 1;
    m.node_count += (nx + 1) * (ny + 1) * (nz + 1);
    m.element_count += nx * ny * nz;
    core::resize_object_arrays(m.element_count, ne, m.node_count, nn, m, codes);
    auto id = [&](int i, int j, int k) { return nn + 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          const std::int32_t n = id(i, j, k);
          m.NodeCoordinates(1, n) = x + h * static_cast<float>(i);
          m.NodeCoordinates(2, n) = y + h * static_cast<float>(j);
          m.NodeCoordinates(3, n) = z + h * static_cast<float>(k) + skew * (x + h * static_cast<float>(i));
        }
    std::int32_t e = ne;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          ++e;
          const std::int32_t v[8] = {
              id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
              id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          for (int c = 1; c <= 8; ++c) m.ElementConnectivity(c, e) = v[c - 1];
          m.ElementObjectIds(e) = object;
        }
    o.case_object_count = object;
    core::resize_object_name_arrays(o, m);
    core::OneBased<std::int32_t, 3> slots(1, 1, 11);
    core::resize_all_object_arrays(o, 1, 1, slots);
    o.object_kind(object) = kind;
    o.object_origin(object) = core::object_origin_solid;
    m.layer_settings(core::layer_setting_thickness, object) = core::default_layer_thickness;
    refresh();
    return object;
  }

  // Centroids, boxes and the face list of the mesh as it stands.
  void refresh() {
    core::compute_object_centroids(m.element_count, o.case_object_count, m.node_count, m.ElementObjectIds,
                                   m.ElementConnectivity, m.ObjectCentroids, m.NodeCoordinates);
    core::compute_object_boxes(m.element_count, o.case_object_count, m.node_count, m.ElementObjectIds,
                               m.ElementConnectivity, m.NodeCoordinates, m.ObjectBoxes);
    core::extract_boundary_faces(m.ElementConnectivity, m.boundary_faces, m.element_count);
    m.boundary_faces_valid = 1;
  }
};

// Sheets 1 (z 0..1) and 2 (z 1..2) over 0..6 in x and y; electrodes 3 (z 2..4) and 4 (z -2..0) over
// 2..4; every object of the given material.
inline Model stacked_model(std::int32_t material) {
  Model lm;
  lm.add_box(6, 6, 1, 0, 0, 0);
  lm.add_box(6, 6, 1, 0, 0, 1);
  lm.add_box(2, 2, 2, 2, 2, 2, 1.0f, core::object_kind_electrode);
  lm.add_box(2, 2, 2, 2, 2, -2, 1.0f, core::object_kind_electrode);
  for (int k = 1; k <= 4; ++k) {
    lm.o.object_name(k) = "object " + std::to_string(k);
    lm.o.material_number(k) = material;
  }
  lm.o.object_groups = core::OneBased<std::int32_t, 1>(5);
  core::number_object_groups(4, lm.o.interface_objects, lm.o.object_kind, lm.o.join_partner, lm.o.object_groups,
                             lm.o.coating_parent);
  return lm;
}

}  // namespace layer_model
