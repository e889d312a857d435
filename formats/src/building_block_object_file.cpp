/*
 * Reads and writes the building-block part of an object file: an optional revision line, a mesh
 * type, the block count and selected block, then one system per block, 22 points of x, y, z per
 * block, and three rows of three mesh-control values per block. parse_owned deals with the
 * revision line and the mesh type, then hands its reader to parse_body. parse_body is public, so a
 * caller holding a reader positioned at the counts can use it directly. parse_body validates into
 * a temporary set and moves its arrays into `set` only once everything has been read. encode
 * checks the array shapes against block_count before formatting.
 */
#include "formats/building_block_object_file.hpp"

#include <array>
#include <span>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats::building_block_object {

namespace {

Outcome damaged(std::string detail, std::int64_t line) { return failed(Status::damaged, std::move(detail), line); }

Outcome from_read(const sysio::ReadResult& r, const char* what) {
  return damaged(std::string(r.status == sysio::ReadStatus::Eof ? "file ends in " : "bad value in ") + what, r.line);
}

// Every array must exist and be shaped for n blocks (one system, 3 x 22 point coordinates and 3 x
// 3 control values per block), so that encode's indexed loops stay inside them.
bool arrays_hold(const core::BuildingBlockSet& s, int n) {
  return s.block_system.exists() && s.block_system.count() == n && s.block_points.exists() &&
         s.block_points.extent(1) == 3 && s.block_points.extent(2) == 22 && s.block_points.count() == n &&
         s.block_mesh_control.exists() && s.block_mesh_control.extent(1) == 3 && s.block_mesh_control.extent(2) == 3 &&
         s.block_mesh_control.count() == n;
}

Outcome parse_owned(std::string text, core::BuildingBlockSet& set) {
  sysio::ListReader in{std::move(text)};
  // A first line of at least four characters (blanks around them left out) is a revision line.
  sysio::TextLine first = in.line(256);
  if (first.status != sysio::ReadStatus::Ok) return damaged("empty file", 1);
  // A line of "  4.00" trims to four characters and counts as a revision; a lone "   1" trims to
  // one character and does not.
  const bool has_revision = sysio::trim(first.text).size() >= 4;
  in = sysio::ListReader(in.text());
  sysio::ReadResult r;
  if (has_revision) {
    float revision = 0;
    r = in.read(revision);
    // The revision value is read only to step past it and is not kept.
    if (!r) return from_read(r, "the revision line");
  }
  std::int32_t mesh_type = 0;
  r = in.read(mesh_type);
  // The mesh type is read and not stored or checked.
  if (!r) return from_read(r, "the mesh type");

  return parse_body(in, set);
}

}  // namespace

Outcome parse_body(sysio::ListReader& in, core::BuildingBlockSet& set, bool allow_no_blocks) {
  sysio::ReadResult r;
  std::int32_t n = 0, selected = 0;
  r = in.read(n, selected);
  if (!r) return from_read(r, "the block counts");
  // The count is bounded before the arrays are created, so a damaged count cannot make a huge
  // allocation; 0 passes only when allow_no_blocks is set.
  if (n < (allow_no_blocks ? 0 : 1) || n > core::max_building_blocks)
    return damaged(allow_no_blocks ? "block count outside 0..999" : "block count outside 1..999", r.line);

  core::BuildingBlockSet tmp;
  tmp.block_count = n;
  // For example, with n = 5 a selection of 0 becomes 1 and a selection of 7 becomes 5; with no
  // blocks it is 1.
  tmp.selected_block = selected < 1 || n < 1 ? 1 : (selected > n ? n : selected);
  tmp.block_system.create(n, 1);
  tmp.block_points.create(3, 22, n, 0.0f);
  tmp.block_mesh_control.create(3, 3, n, 0);
  for (int b = 1; b <= n; ++b) {
    r = in.read(tmp.block_system(b));
    if (!r) return from_read(r, "a block system");
    if (tmp.block_system(b) < 1 || tmp.block_system(b) > 3) return damaged("block system outside 1..3", r.line);
  }
  for (int b = 1; b <= n; ++b)
    for (int j = 1; j <= 22; ++j) {
      // The span of three from (1, j, b) relies on the first index varying fastest, so x, y, z of
      // point j lie side by side.
      std::span<float> p(&tmp.block_points(1, j, b), 3);
      r = in.read(p);
      if (!r) return from_read(r, "a block point");
    }
  for (int b = 1; b <= n; ++b)
    for (int what = 1; what <= 3; ++what) {
      std::array<std::int32_t, 3> v{};
      std::span<std::int32_t> values(v);
      r = in.read(values);
      if (!r) return from_read(r, "the mesh control");
      for (int d = 1; d <= 3; ++d) {
        const std::int32_t x = v[std::size_t(d - 1)];
        // The row block_concentration must hold kinds 1..4; the other two rows need values of at
        // least 1, with no upper bound checked here.
        if (what == core::block_concentration && (x < 1 || x > 4))
          return damaged("concentration kind outside 1..4", r.line);
        if (what != core::block_concentration && x < 1)
          return damaged("element divisions or density factor below 1", r.line);
        // The three values of one record go across the first index, one per direction d.
        tmp.block_mesh_control(d, what, b) = x;
      }
    }
  // Reached only after every block has been read and checked, so a failure anywhere leaves `set`
  // as it was.
  set.block_count = tmp.block_count;
  set.selected_block = tmp.selected_block;
  set.block_system = std::move(tmp.block_system);
  set.block_points = std::move(tmp.block_points);
  set.block_mesh_control = std::move(tmp.block_mesh_control);
  return {};
}

Outcome parse(std::string_view text, core::BuildingBlockSet& set) { return parse_owned(std::string(text), set); }

Outcome read(const std::filesystem::path& path, core::BuildingBlockSet& set) {
  // The body is small, but an object file may carry its mesh of up to 99,999 nodes and elements.
  constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text, max_file_bytes);
  if (st.kind == sysio::IoKind::NotFound) return failed(Status::missing, path.string());
  if (!st) return failed(Status::damaged, st.message());
  return parse_owned(std::move(text), set);
}

Outcome encode(const core::BuildingBlockSet& set, std::string& out) {
  const int n = set.block_count;
  // More blocks than allowed is too_large; a negative count or arrays of the wrong shape is
  // damaged.
  if (n > core::max_building_blocks) return failed(Status::too_large, "more than 999 blocks");
  if (n < 0 || !arrays_hold(set, n)) return failed(Status::damaged, "the block arrays do not hold the block count");
  static const sysio::Format kType{"(1X,I3)"};
  static const sysio::Format kCounts{"(2(1X,I3))"};
  static const sysio::Format kPoint{"(1X,3(1X,E16.9))"};
  static const sysio::Format kControl{"(1X,3(1X,I5))"};
  sysio::TextBuffer text;
  // The first record holds only the mesh type, written as 1; trimmed it is shorter than four
  // characters, so parse_owned does not take it for a revision line.
  text.write(kType, 1);
  text.write(kCounts, n, int(set.selected_block));
  for (int b = 1; b <= n; ++b) text.write(kType, int(set.block_system(b)));
  for (int b = 1; b <= n; ++b)
    for (int j = 1; j <= 22; ++j)
      text.write(kPoint, set.block_points(1, j, b), set.block_points(2, j, b), set.block_points(3, j, b));
  for (int b = 1; b <= n; ++b)
    for (int what = 1; what <= 3; ++what)
      text.write(kControl, int(set.block_mesh_control(1, what, b)), int(set.block_mesh_control(2, what, b)),
                 int(set.block_mesh_control(3, what, b)));
  // An overflowing field refuses the whole encoding and leaves `out` untouched.
  if (text.has_field_error())
    return failed(Status::too_large, "a value does not fit its " + text.error_descriptor() + " field",
                  text.error_record());
  out = text.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const core::BuildingBlockSet& set) {
  std::string text;
  Outcome o = encode(set, text);
  if (!o) return o;
  // encode has already succeeded, so a refused set never reaches the file.
  sysio::IoStatus st = sysio::write_file_atomically(path, text);
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::building_block_object
