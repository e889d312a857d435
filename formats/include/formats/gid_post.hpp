#pragma once
// GiD post-processing meshes: text files that GiD's post-processor opens.
//
// The assembled model of the remeshing chain ("fem3_rs3.post.msh"): one hexahedral mesh named
// "workpiece" and no results, records
//   " # workpiece"
//   ' MESH "workpiece"  Dimension 3  Elemtype Hexahedra  Nnode 8'
//   " # nodal coordinates", " coordinates"
//   one line per node        number, x, y, z                        (2X,I5,4X,E18.7,2(2X,E18.7))
//   " end coordinates", " # topology and material number", " elements"
//   one line per element     number, 8 node numbers, object number  (2X,10(5X,I5))
//   " end elements"
#include <span>
#include <string>

#include "formats/outcome.hpp"

namespace formats::gid_post {

// `xyz` holds x, y, z of node n at 3 (n - 1); `connectivity` 8 node numbers per element; `objects`
// one number per element. The exact bytes (CR LF records); too_large when a number does not fit
// its five columns or a coordinate is not finite; `out` is untouched then.
Outcome encode_workpiece_mesh(std::span<const double> xyz, std::span<const int> connectivity,
                              std::span<const int> objects, std::string& out);

}  // namespace formats::gid_post
