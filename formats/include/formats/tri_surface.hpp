// Triangle surface files ("*.tri.msh"): a header line, a block of numbered vertices and a block of
// numbered triangles, in two written variants:
//  - converted: every line from column 1, vertices I7,3(1X,E12.4), triangles I7,3(1X,I7);
//  - extracted: every line after one blank, vertices TR1,I5,TR3,3(E12.4,TR2), triangles
//    TR1,I5,TR3,4(I5,TR2) with the object number of each triangle as the fifth field.
// Both are read alike; the element layout (0: four numbers per triangle line, 1: a fifth, the
// object number) comes from the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"
#include "sysio/atomic_file.hpp"

namespace formats::tri_surface {

enum class Variant { converted, extracted };

struct Surface {
  core::OneBased<double, 2> vertices;  // 3 x N: x, y, z in mm
  core::OneBased<int, 2> triangles;    // 3 x T: vertex numbers
  core::OneBased<int, 1> objects;      // T object numbers (1 when the layout has none)
  int vertex_count() const { return vertices.exists() ? vertices.extent(2) : 0; }
  int triangle_count() const { return triangles.exists() ? triangles.extent(2) : 0; }
};

// Reads a surface. The first line is not interpreted; the vertex block starts after the line that
// is "Coordinates" or "coordinates" once blanks around it are ignored, the triangle block after
// "Elements" or "elements". Each block is read in free form (a short line continues on the next)
// up to the first record that does not read as numbers; that line is not looked at again.
// Coordinates are read as single-precision reals, and one whose magnitude is below 0.001 becomes 0.
// Damaged: a missing block start, fewer than 4 triangles, vertex numbers outside 1..N or repeated,
// triangle numbers outside 1..T or repeated, corners outside 1..N, a layout other than 0 or 1.
// On any failure `out` is left as it was.
Outcome read(const std::filesystem::path& path, int element_layout, Surface& out);
Outcome read_text(std::string_view text, int element_layout, Surface& out);
// The same through sysio's list reader alone: slow, the reference the fast pass is checked against.
Outcome read_text_reference(std::string_view text, int element_layout, Surface& out);

// The exact bytes of the variant (CR LF ends). Refused with Status::too_large before anything is
// produced when a number does not fit its field (I7 or I5), a coordinate is not finite, or an
// object number does not fit I5 (extracted variant).
Outcome encode(const Surface& s, Variant v, std::string& out);

// encode, then the file: replaced atomically (default) or written in place with checked writes.
Outcome write(const std::filesystem::path& path, const Surface& s, Variant v,
              sysio::WriteMode mode = sysio::WriteMode::Replace);

// The converted variant from flat arrays, for surfaces too large to hold as a Surface as well:
// `vertices` holds x, y, z of vertex 1, 2, ..., `triangles` the three vertex numbers of triangle
// 1, 2, .... The bytes are those of encode() of the same surface (the coordinates widened to
// double). Everything that could refuse the file is checked before it is touched; the text is then
// produced and written a chunk at a time.
// The text is made in pieces on `threads` threads (0: one per core it may run on, at most 8),
// written in order: the bytes do not depend on the count.
Outcome encode_converted(std::span<const float> vertices, std::span<const std::int32_t> triangles, std::string& out,
                         int threads = 1);
// With `as_read`, a written file of 4 triangles or more also gives the surface read() with element
// layout 0 makes of it, without reading it back (the coordinates as their E12.4 texts read).
Outcome write_converted(const std::filesystem::path& path, std::span<const float> vertices,
                        std::span<const std::int32_t> triangles, sysio::WriteMode mode = sysio::WriteMode::Replace,
                        Surface* as_read = nullptr);
// What the writing threads have made, shown to the caller range by range as it is made (from any of
// them, each range once, in no set order), for work that can go on beside the writing: the
// coordinates read() takes from the vertex lines of vertices first .. first + count - 1 (from 0; 3
// per vertex), and the corners of triangles first .. first + count - 1 (3 per triangle). Only where
// the surface is given back (`as_read`); a file that is not written may have shown some ranges.
struct MadeRanges {
  std::function<void(std::size_t first, std::size_t count, const double* xyz)> vertices;
  std::function<void(std::size_t first, std::size_t count, const std::int32_t* corners)> triangles;
};
// The same on `threads` threads, with the triangles possibly still being made while the vertex block
// is written: `triangles_ready` (when set) is called once, from any thread, before the triangles are
// read, and returns false when they could not be made. In Replace mode the triangles are then
// checked and a refusal drops the file, keeping the old one; in place they are waited for and
// checked before anything is written.
Outcome write_converted(const std::filesystem::path& path, std::span<const float> vertices,
                        std::span<const std::int32_t> triangles, const std::function<bool()>& triangles_ready,
                        sysio::WriteMode mode, Surface* as_read, int threads, const MadeRanges& made = {});

}  // namespace formats::tri_surface
