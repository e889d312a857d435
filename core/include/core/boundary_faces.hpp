#pragma once
// The outer surface of a hexahedral mesh: the element faces no other element shares.
//
// Every face is written in the node order of the hexahedron's face table, rotated so that it
// starts at its smallest node number (the first of equal smallest numbers). Two faces are the
// same when their first and third nodes agree (for the per-object list, also their objects).
// Faces are taken in order of element, then face 1..6; each pairs with the first later face of
// the same key that is still unpaired, and the paired faces are dropped; so of k faces sharing a
// key, the last remains when k is odd. A face whose first node is 0 never pairs and never
// remains. The remaining faces keep their order; the owner of each is the lowest-numbered element
// (of the same object, for the per-object list) having the face's first and third node as the
// ends of one of its twelve face diagonals.
//
// The work is linear in the element count: faces are bucketed by first node and paired inside
// a bucket; owners come from one ascending scan of the elements' diagonals.

#include <cstdint>

#include "core/boundary_face_list.hpp"
#include "core/one_based.hpp"

namespace core {

// Fills `list` with the boundary faces of elements 1..element_count; grows its arrays to room for
// the faces found (at least one) when they are smaller. Entries past face_count are not defined.
void extract_boundary_faces(const OneBased<std::int32_t, 2>& element_connectivity, BoundaryFaceList& list,
                            std::int32_t element_count);

// The same for the mesh of a loaded result step.
void extract_result_boundary_faces(const OneBased<std::int32_t, 2>& element_connectivity, BoundaryFaceList& list,
                                   std::int32_t element_count);

// Boundary faces object by object: only faces of elements of the same object pair off, and the
// owner is searched among the elements of the face's object. A face between two objects remains
// once for each.
void flag_boundary_faces(const OneBased<std::int32_t, 1>& element_object_ids,
                         const OneBased<std::int32_t, 2>& element_connectivity, BoundaryFaceList& list,
                         std::int32_t element_count);

// The kernel on plain arrays (0-based storage of the 1-based data): connectivity holds 8 node
// numbers per element, object_ids one object per element or nullptr for a whole-mesh list.
// Writes 4 node numbers per face to faces and one element number per face to owners (room for
// 6 * element_count each) and returns the face count.
std::int32_t boundary_faces_kernel(const std::int32_t* connectivity, const std::int32_t* object_ids,
                                   std::int32_t element_count, std::int32_t* faces, std::int32_t* owners);

}  // namespace core
