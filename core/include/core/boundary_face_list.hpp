#pragma once
// The boundary quadrilaterals of a hexahedral mesh with their owner elements. The caller gives
// `faces` room for 6 * E faces (4 node numbers each) and `owners` room for 6 * E entries; the
// first `face_count` of each are in use.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

struct BoundaryFaceList {
  OneBased<std::int32_t, 2> faces;  // 4 x capacity
  OneBased<std::int32_t, 1> owners;  // capacity
  std::int32_t face_count = 0;
};

// Gives the list room for the faces of `element_count` elements (6 per element, at least one).
inline void reserve_boundary_faces(BoundaryFaceList& list, int element_count) {
  const int capacity = element_count > 0 ? 6 * element_count : 1;
  if (list.faces.extent(2) < capacity || !list.faces.exists()) list.faces.create(4, capacity, 0);
  if (list.owners.extent(1) < capacity || !list.owners.exists()) list.owners.create(capacity, 0);
}

}  // namespace core
