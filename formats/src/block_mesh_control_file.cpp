/*
 * Reads and writes a block mesh control file: a mesh path line, a count record, then the block
 * records, the coordinate-system records, the point records, and for each block a divisions record
 * followed by three element-length lists. parse_owned reads in exactly that order into a local
 * object and moves it into `out` only at the end, so any failure leaves `out` untouched. encode
 * formats the same records with fixed Fortran-style formats and turns a value that overflows its
 * field into too_large. write encodes fully before it touches the file.
 */
#include "formats/block_mesh_control_file.hpp"

#include <algorithm>
#include <span>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats::block_mesh_control {

namespace {

Outcome damaged(std::string detail, std::int64_t line) { return failed(Status::damaged, std::move(detail), line); }

// An end of file becomes "file ends in …" and any other read failure becomes "bad value in …",
// both with the reader's line.
Outcome from_read(const sysio::ReadResult& r, const char* what) {
  return damaged(std::string(r.status == sysio::ReadStatus::Eof ? "file ends in " : "bad value in ") + what, r.line);
}

// Counts lines as line feeds, plus one when the last line has none; for "a\nb" with 1 line
// consumed, 1 remains.
std::int64_t lines_after(const std::string& text, std::int64_t consumed_lines) {
  std::int64_t total = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++total;
  return total - consumed_lines;
}

Outcome parse_owned(std::string text, BlockMeshControl& out) {
  sysio::ListReader in{std::move(text)};
  BlockMeshControl c;
  sysio::TextLine a = in.line(path_width);
  if (a.status != sysio::ReadStatus::Ok) return damaged("no mesh path line", 1);
  c.mesh_path = std::move(a.text);
  std::span<std::int32_t> counts(c.counts);
  sysio::ReadResult r = in.read(counts);
  if (!r) return from_read(r, "the counts");
  const std::int32_t n = c.counts[0], points = c.counts[1], m = c.counts[2];
  // Each block needs at least its block record and its divisions record, and each system and each
  // point needs one line. Counts that cannot fit in the remaining lines are refused before any
  // resize allocates. The sum is taken in 64 bits so that 2 * n cannot overflow.
  if (n < 0 || points < 0 || m < 0 || std::int64_t(n) * 2 + m + points > lines_after(in.text(), in.line_number()))
    return damaged("block, point or system count does not match the file", r.line);

  c.blocks.resize(std::size_t(n));
  for (auto& b : c.blocks) {
    std::span<std::int32_t> v(b);
    r = in.read(v);
    if (!r) return from_read(r, "a block record");
  }
  c.systems.resize(std::size_t(m));
  for (auto& s : c.systems) {
    std::span<float> v(s.values);
    r = in.read(s.k, v);
    if (!r) return from_read(r, "a system record");
  }
  c.points.resize(std::size_t(points));
  for (auto& p : c.points) {
    std::span<float> v(p.xyz);
    r = in.read(p.system, p.number, v);
    if (!r) return from_read(r, "a point record");
  }
  c.lists.resize(std::size_t(n));
  for (auto& l : c.lists) {
    std::span<std::int32_t> d(l.divisions);
    r = in.read(l.block, d);
    if (!r) return from_read(r, "a block's divisions");
    for (int k = 0; k < 3; ++k) {
      const std::int32_t count = l.divisions[std::size_t(k)];
      // The count is bounded before `assign` sizes the list, so a negative or huge count never
      // allocates; the read below then fills exactly `count` values.
      if (count < 1 || count > max_list_value) return damaged("divisions outside 1..999", r.line);
      l.lengths[std::size_t(k)].assign(std::size_t(count), 0);
      r = in.read(l.lengths[std::size_t(k)]);
      if (!r) return from_read(r, "an element-length list");
    }
  }
  // Reached only when every record has been read.
  out = std::move(c);
  return {};
}

}  // namespace

// The view is copied because the reader owns its text.
Outcome parse(std::string_view text, BlockMeshControl& out) { return parse_owned(std::string(text), out); }

Outcome read(const std::filesystem::path& path, BlockMeshControl& out) {
  // At most 499 blocks of 20 points: well under a megabyte.
  constexpr std::int64_t max_file_bytes = std::int64_t{16} << 20;
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text, max_file_bytes);
  // Only a missing file is reported as missing; any other read failure counts as damaged.
  if (st.kind == sysio::IoKind::NotFound) return failed(Status::missing, path.string());
  if (!st) return failed(Status::damaged, st.message());
  return parse_owned(std::move(text), out);
}

Outcome encode(const BlockMeshControl& c, std::string& out) {
  // The path is checked before anything is formatted, and a line break would split the path
  // record.
  if (c.mesh_path.size() > path_width) return failed(Status::too_large, "mesh path longer than 256 bytes");
  if (c.mesh_path.find_first_of("\r\n") != std::string::npos)
    return failed(Status::too_large, "mesh path holds a line break");
  // Function-local statics, so each format is built once per process.
  static const sysio::Format kPath{"(A256)"};
  static const sysio::Format kCounts{"(4(1X,I4))"};
  static const sysio::Format kBlock{"(22(1X,I4))"};
  static const sysio::Format kSystem{"(1X,I3,3(1X,E16.9))"};
  static const sysio::Format kPoint{"(2(1X,I4),3(1X,E16.9))"};
  static const sysio::Format kDivisions{"(4(1X,I3))"};
  static const sysio::Format kList{"(100(1X,I3))"};
  sysio::TextBuffer text;
  text.write(kPath, c.mesh_path);
  text.write(kCounts, c.counts);
  for (const auto& b : c.blocks) text.write(kBlock, b);
  for (const auto& s : c.systems) text.write(kSystem, int(s.k), s.values);
  for (const auto& p : c.points) text.write(kPoint, int(p.system), int(p.number), p.xyz);
  for (const auto& l : c.lists) {
    text.write(kDivisions, int(l.block), l.divisions);
    for (const auto& list : l.lengths) text.write(kList, list);
  }
  // The buffer goes on writing past a field overflow; the descriptor and record it recorded go
  // into the refusal, and nothing reaches `out`.
  if (text.has_field_error())
    return failed(Status::too_large, "a value does not fit its " + text.error_descriptor() + " field",
                  text.error_record());
  out = text.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const BlockMeshControl& c) {
  std::string text;
  Outcome o = encode(c, text);
  if (!o) return o;
  // The file is written in place and not replaced; encoding has already succeeded by this point.
  sysio::IoStatus st = sysio::write_file_atomically(path, text, sysio::WriteMode::InPlace);
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::block_mesh_control
