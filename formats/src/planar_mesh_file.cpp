/*
 * Reads a planar quadrilateral mesh from list-formatted text: a node count with two coordinates
 * per node, then an element count with four corner nodes and an object number per element. Each
 * count is first checked against the lines left, so a damaged count fails before any storage is
 * sized. Every corner must name an existing node, and the object numbers must run from 1 to their
 * highest with no gap. The mesh is built in a local and moved into the caller's only when every
 * check passes, so a failure leaves the output as it was.
 */
#include "formats/planar_mesh_file.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "sysio/list_reader.hpp"
#include "whole_file.hpp"

namespace formats::planar_mesh {

namespace {

// Larger files are taken as damaged rather than read: a mesh of the sister program is far smaller.
constexpr std::int64_t max_file_bytes = std::int64_t(1) << 31;

Outcome damaged(std::string detail, std::int64_t line) { return failed(Status::damaged, std::move(detail), line); }

Outcome from_read(const sysio::ReadResult& r, const char* what) {
  // The reader's status picks the wording: an early end of text against a value that does not
  // parse, both reported at the reader's line.
  return damaged(std::string(r.status == sysio::ReadStatus::Eof ? "file ends in " : "bad value in ") + what, r.line);
}

std::int64_t lines_left(const std::string& text, std::int64_t consumed) {
  // Counts line ends and adds one for a last line without its own end: "a\nb" holds 2 lines. The
  // lines already consumed are then taken off.
  std::int64_t total = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++total;
  return total - consumed;
}

Outcome parse_owned(std::string text, PlanarMesh& out) {
  sysio::ListReader in{std::move(text)};
  PlanarMesh mesh;
  std::int32_t n = 0;
  sysio::ReadResult r = in.read(n);
  if (!r) return from_read(r, "the node count");
  // Every group takes at least one line: a damaged count cannot ask for more than the file holds.
  if (n < 0 || n > lines_left(in.text(), in.line_number()))
    return damaged("node count does not match the file", r.line);
  // Two rows by n columns, indexed from 1 as the loop below uses them.
  mesh.coordinates.create(2, n, 0.0f);
  for (int k = 1; k <= n; ++k) {
    std::int32_t number = 0;
    // The node's own number is read and dropped: nodes are numbered by their order in the file.
    r = in.read(number, mesh.coordinates(1, k), mesh.coordinates(2, k));
    if (!r) return from_read(r, "a node");
  }
  std::int32_t e = 0;
  r = in.read(e);
  if (!r) return from_read(r, "the element count");
  if (e < 0 || e > lines_left(in.text(), in.line_number()))
    return damaged("element count does not match the file", r.line);
  // A count of zero passes the range check, but a mesh needs at least one element.
  if (e == 0) return damaged("the mesh has no element", r.line);
  mesh.corners.create(4, e, 0);
  mesh.object_ids.create(e, 0);
  std::int32_t highest = 0;
  for (int k = 1; k <= e; ++k) {
    std::int32_t number = 0, c[4] = {}, object = 0;
    float value = 0;
    r = in.read(number, c[0], c[1], c[2], c[3], object, value);
    if (!r) return from_read(r, "an element");
    for (int j = 0; j < 4; ++j) {
      // Corners are 1-based node positions, so 0 or anything above n refers to no node.
      if (c[j] < 1 || c[j] > n) return damaged("element corner outside the nodes", r.line);
      mesh.corners(j + 1, k) = c[j];
    }
    // There can be no more objects than elements, since each object must own at least one; this
    // also bounds the size of the used table below.
    if (object < 1 || object > e) return damaged("object number outside 1 to the element count", r.line);
    mesh.object_ids(k) = object;
    highest = std::max(highest, object);
  }
  // The objects must be 1..K without a gap.
  std::vector<char> used(std::size_t(highest) + 1, 0);
  for (int k = 1; k <= e; ++k) used[std::size_t(mesh.object_ids(k))] = 1;
  for (std::int32_t j = 1; j <= highest; ++j)
    if (!used[std::size_t(j)]) return damaged("object " + std::to_string(j) + " has no element", 0);
  mesh.object_count = highest;
  out = std::move(mesh);
  return {};
}

}  // namespace

// The view is copied because the list reader owns its text.
Outcome parse(std::string_view text, PlanarMesh& out) { return parse_owned(std::string(text), out); }

Outcome read(const std::filesystem::path& path, PlanarMesh& out) {
  std::string text;
  Outcome o = detail::read_whole_file(path, text, max_file_bytes);
  if (!o) return o;
  return parse_owned(std::move(text), out);
}

}  // namespace formats::planar_mesh
