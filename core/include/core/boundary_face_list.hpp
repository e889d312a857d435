#pragma once
// The boundary quadrilaterals of a hexahedral mesh with their owner elements: `faces` holds 4 node
// numbers per face and `owners` one element per face, with room for at least `face_count` faces
// (the routines that fill the list grow it to the faces they find); the first `face_count` of each
// are in use.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

struct BoundaryFaceList {
  OneBased<std::int32_t, 2> faces;   // 4 x capacity
  OneBased<std::int32_t, 1> owners;  // capacity
  std::int32_t face_count = 0;
};

}  // namespace core
