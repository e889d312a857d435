// Shared inside the library object routines.
#pragma once

#include "casefiles/library_object.hpp"

namespace casefiles::detail {

// Mirrors the mesh in x, then y, then z for the flags set.
void flip_library_mesh(LibraryMesh& m, Flips flips);

}  // namespace casefiles::detail
