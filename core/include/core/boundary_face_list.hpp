#pragma once
// The boundary quadrilaterals of a hexahedral mesh with their owner elements. The caller gives
// `faces` room for 6 * E faces (4 node numbers each) and `owners` room for 6 * E entries; the
// first `face_count` of each are in use.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

struct BoundaryFaceList {
  OneBased<std::int32_t, 2> faces;   // 4 x capacity
  OneBased<std::int32_t, 1> owners;  // capacity
  std::int32_t face_count = 0;
};

}  // namespace core
