// Conversion of a user's STL surface into a triangle surface file (the converted variant).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/stl.hpp"
#include "formats/tri_surface.hpp"
#include "remesh/point_extremes.hpp"
#include "remesh/surface_preview.hpp"
#include "sysio/fsutil.hpp"

namespace remesh {

// Merge targets of the 3T corners (index 0 is corner 1): 0 for a corner that keeps its own number,
// else the number (from 1) of the corner it is replaced by. Two corners lie together when all
// three coordinate differences are below 0.001 (single precision, strict). Corners are taken in
// order; one without a target when reached claims every later corner near it, replacing the
// target that corner had. So each corner ends up on the highest-numbered earlier such corner
// near it. This one finds them on a grid of the claiming corners.
std::vector<std::int32_t> merge_coincident_corners(std::span<const float> corners);
// The same into `target` (one per corner).
void merge_coincident_corners(std::span<const float> corners, std::span<std::int32_t> target);
// The same on `threads` threads with space cut into slabs along `axis` (0 x, 1 y, 2 z) at the given
// cells (ascending: the first cell of each slab after the first; cells are 0.01 wide, cell c from
// c / 100), whatever the count of corners: the targets do not depend on the cuts. The form above
// takes this way for large inputs on more than one conversion thread, with cuts from a sample.
void merge_coincident_corners_in_slabs(std::span<const float> corners, std::span<std::int32_t> target, int threads,
                                       int axis, std::span<const std::int32_t> cuts);
// The same by comparing every pair: quadratic, kept as the reference for the grid.
std::vector<std::int32_t> merge_coincident_corners_pairwise(std::span<const float> corners);

// The surface of the converted file: all 3T corners as vertices, facet t as triangle t with its
// corners replaced by their merge targets.
formats::tri_surface::Surface surface_from_facets(const formats::stl::Facets& facets);

// The surface a conversion wrote, as reading the file gives it, with the stamp of the file just
// written: loading takes it instead of reading the file again while the file is still that one.
struct ConvertedSurface {
  bool held = false;
  sysio::FileStamp stamp;
  formats::tri_surface::Surface surface;
  // Measured beside the writing: the extremes of the vertices as they stand (known with the surface),
  // and the first preview's scene arrays, which its loading takes.
  PointExtremes extremes;
  SceneArrays scene;
};

// Reads the STL file at `stl_path`, writes the surface file at `surface_path` (both trimmed of
// trailing blanks) and returns 0; on a refused STL file or a failed write shows the message and
// returns 1, with nothing written. With `keep`, the written surface is held there (or nothing, after
// a failure or when the stamp cannot be taken).
int convert_stl_to_surface_mesh(std::string_view stl_path, std::string_view surface_path,
                                ConvertedSurface* keep = nullptr);

// Threads of the conversion: the corner merge runs beside the writing of the vertex block, and the
// file's text is made in pieces on the others. 0 (the default): one per core it may run on, at
// most 8; 1: all in the calling thread. The file's bytes do not depend on it.
void set_conversion_threads(int n);
int conversion_threads();

// The held surface when the file at `path` is the very one the conversion wrote and unchanged since;
// else null (the file is then read).
const formats::tri_surface::Surface* held_surface(const ConvertedSurface* c, std::string_view path);

// The second message line for a damaged file: where and what.
std::string place_line(const formats::Outcome& o);

}  // namespace remesh
