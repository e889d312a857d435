/*
 * Reads and writes library object files, which hold an optional revision line, a mesh type record
 * and a body that depends on the type. Type 1 carries a body parsed by building_block_object. When
 * mesh_in_object_file accepts the revision, the node, element and cooling node records follow.
 * Types 2 to 8 other than 7 carry surface settings for type 2 and a cooling block when the mesh is
 * in the file. Any other type has nothing after its type record. Parsing checks counts against the
 * unread lines before sizing arrays, and encode writes the same records in the same order.
 */
#include "formats/library_object_file.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "formats/building_block_object_file.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats::library_object {

namespace {

// Every read failure in this file is reported as damaged, along with the line where it was found.
Outcome damaged(std::string detail, std::int64_t line) { return failed(Status::damaged, std::move(detail), line); }

// An end of file and an unreadable value are told apart in the message, for example "file ends in
// a node record".
Outcome from_read(const sysio::ReadResult& r, const char* what) {
  return damaged(std::string(r.status == sysio::ReadStatus::Eof ? "file ends in " : "bad value in ") + what, r.line);
}

// A last line without a newline still counts, so "a\nb" has 2 lines and "a\nb\n" also has 2.
std::int64_t line_count(const std::string& text) {
  std::int64_t n = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

// Counts are checked against the lines still unread, so a damaged count never sizes an array.
bool fits(std::int64_t records, const sysio::ListReader& in, std::int64_t lines) {
  return records <= lines - in.line_number();
}

// Each node must lie in 1..limit and appear only once. seen has limit + 1 flags, so a node number
// indexes it directly. On failure, nodes is left partly filled.
Outcome read_cooling_nodes(sysio::ListReader& in, std::int32_t c, std::int32_t limit, const char* limit_name,
                           core::OneBased<std::int32_t, 1>& nodes) {
  nodes.create(c, 0);
  std::vector<char> seen(std::size_t(limit) + 1, 0);
  for (int i = 1; i <= c; ++i) {
    sysio::ReadResult r = in.read(nodes(i));
    if (!r) return from_read(r, "a cooling node record");
    const std::int32_t k = nodes(i);
    if (k < 1 || k > limit) return damaged(std::string("cooling node outside 1..") + limit_name, r.line);
    if (seen[std::size_t(k)]) return damaged("cooling node given twice", r.line);
    seen[std::size_t(k)] = 1;
  }
  return {};
}

// Reads the counts of nodes n, elements e and cooling nodes c, then the node, element and cooling
// records in that order.
Outcome read_type1_mesh(sysio::ListReader& in, std::int64_t lines, LibraryObject& o) {
  std::int32_t n = 0, e = 0, c = 0;
  sysio::ReadResult r = in.read(n, e, c);
  if (!r) return from_read(r, "the mesh count record");
  if (n < 0 || e < 0 || c < 0) return damaged("negative mesh count", r.line);
  // The sum is taken in 64 bits, so three large int32 counts cannot overflow before the
  // comparison.
  if (!fits(std::int64_t(n) + e + c, in, lines)) return damaged("more mesh records than the file has lines", r.line);
  // Cooling nodes are distinct numbers in 1..n, so more than n of them cannot be valid.
  if (c > n) return damaged("more cooling nodes than nodes", r.line);
  o.coordinates.create(3, n, 0.0f);
  o.connectivity.create(8, e, 0);
  o.object_ids.create(e, 0);
  // One flag per number, sized for the larger of n and e, so the same vector serves the nodes and
  // then, once cleared, the elements.
  std::vector<char> seen(std::size_t(std::max(n, e)) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    std::int32_t k = 0;
    std::array<float, 3> p{};
    std::span<float> ps(p);
    r = in.read(k, ps);
    if (!r) return from_read(r, "a node record");
    // Node records may come in any order. n distinct numbers in 1..n set every node exactly once.
    if (k < 1 || k > n) return damaged("node number outside 1..N", r.line);
    if (seen[std::size_t(k)]) return damaged("node number given twice", r.line);
    seen[std::size_t(k)] = 1;
    for (int d = 1; d <= 3; ++d) o.coordinates(d, k) = p[std::size_t(d - 1)];
  }
  std::fill(seen.begin(), seen.end(), 0);
  for (int i = 1; i <= e; ++i) {
    // An element record holds ten integers: the element number, its object id and its eight corner
    // nodes.
    std::array<std::int32_t, 10> v{};
    std::span<std::int32_t> vs(v);
    r = in.read(vs);
    if (!r) return from_read(r, "an element record");
    const std::int32_t k = v[0];
    if (k < 1 || k > e) return damaged("element number outside 1..E", r.line);
    if (seen[std::size_t(k)]) return damaged("element number given twice", r.line);
    seen[std::size_t(k)] = 1;
    o.object_ids(k) = v[1];
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t node = v[std::size_t(j + 1)];
      if (node < 1 || node > n) return damaged("corner node outside 1..N", r.line);
      o.connectivity(j, k) = node;
    }
  }
  o.has_mesh = true;
  return read_cooling_nodes(in, c, n, "N", o.cooling_nodes);
}

// Seven records in a fixed order, each filling one fixed-size array or value of SurfaceSettings.
Outcome read_surface_settings(sysio::ListReader& in, SurfaceSettings& s) {
  std::span<std::int32_t> counts(s.counts), state(s.state), repair(s.edge_repair), result(s.result),
      symmetry(s.symmetry);
  std::span<float> angles(s.edge_angles);
  sysio::ReadResult r;
  if (!(r = in.read(counts))) return from_read(r, "the surface counts record");
  if (!(r = in.read(state))) return from_read(r, "the surface state record");
  if (!(r = in.read(repair))) return from_read(r, "the edge repair record");
  if (!(r = in.read(result))) return from_read(r, "the surface result record");
  if (!(r = in.read(symmetry))) return from_read(r, "the surface symmetry record");
  if (!(r = in.read(s.symmetry_angle))) return from_read(r, "the surface angle record");
  if (!(r = in.read(angles))) return from_read(r, "the edge angles record");
  return {};
}

Outcome read_cooling_block(sysio::ListReader& in, std::int64_t lines, LibraryObject& o) {
  std::int32_t c = 0;
  sysio::ReadResult r = in.read(c);
  if (!r) return from_read(r, "the cooling count record");
  if (c < 0) return damaged("negative cooling count", r.line);
  // The size record is counted only when c > 0, because a zero count has no size record.
  if (!fits(std::int64_t(c) + (c > 0 ? 1 : 0), in, lines))
    return damaged("more cooling records than the file has lines", r.line);
  o.cooling_size = 0;
  if (c == 0) {
    o.cooling_nodes.create(0, 0);
    return {};
  }
  r = in.read(o.cooling_size);
  if (!r) return from_read(r, "the cooling size record");
  if (o.cooling_size < 1 || o.cooling_size > max_count) return damaged("cooling size outside 1..9999999", r.line);
  if (c > o.cooling_size) return damaged("more cooling nodes than nodes", r.line);
  return read_cooling_nodes(in, c, o.cooling_size, "the cooling size", o.cooling_nodes);
}

// The first line, read with a 256 limit, only decides whether a revision is present. The reader is
// then rebuilt over the same text, so the first value read is the revision, or else the mesh type.
// The object is built locally and moved into out only once the whole file is accepted.
Outcome parse_owned(std::string text, LibraryObject& out) {
  const std::int64_t lines = line_count(text);
  sysio::ListReader in{std::move(text)};
  sysio::TextLine first = in.line(256);
  if (first.status != sysio::ReadStatus::Ok) return damaged("empty file", 1);
  LibraryObject o;
  o.has_revision = is_revision_line(first.text);
  in = sysio::ListReader(in.text());
  sysio::ReadResult r;
  if (o.has_revision) {
    r = in.read(o.revision);
    if (!r) return from_read(r, "the revision line");
  }
  r = in.read(o.mesh_type);
  if (!r) return from_read(r, "the mesh type record");
  const bool mesh_in_file = mesh_in_object_file(o.revision);
  const bool other_type = o.mesh_type >= 2 && o.mesh_type <= 8 && o.mesh_type != 7;
  if (o.mesh_type == 1) {
    Outcome body = building_block_object::parse_body(in, o.blocks, true);
    if (!body) return body;
    if (mesh_in_file) {
      Outcome mesh = read_type1_mesh(in, lines, o);
      if (!mesh) return mesh;
    }
  } else if (other_type) {
    if (o.mesh_type == 2) {
      Outcome s = read_surface_settings(in, o.surface);
      if (!s) return s;
    }
    if (mesh_in_file) {
      Outcome c = read_cooling_block(in, lines, o);
      if (!c) return c;
    }
  }
  // Every accepted object has a cooling node array, which is empty when the file gave none.
  if (!o.cooling_nodes.exists()) o.cooling_nodes.create(0, 0);
  out = std::move(o);
  return {};
}

// Checks the mesh array shapes only when cooling nodes exist and a mesh was read: three coordinate
// rows, eight corner rows, and object ids whose count equals the connectivity count.
bool holds(const LibraryObject& o) {
  if (!o.cooling_nodes.exists()) return true;
  if (!o.has_mesh) return true;
  return o.coordinates.exists() && o.coordinates.extent(1) == 3 && o.connectivity.exists() &&
         o.connectivity.extent(1) == 8 && o.object_ids.exists() && o.object_ids.count() == o.connectivity.count();
}

}  // namespace

// A revision line is one whose trimmed text has at least four characters. " 4.00" is a revision
// line, while " 1" is taken as a mesh type.
bool is_revision_line(std::string_view first_line) {
  // One trailing CR (a CR LF file read line by line) is not part of the line.
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  return sysio::trim(first_line).size() >= 4;
}

Outcome parse(std::string_view text, LibraryObject& out) { return parse_owned(std::string(text), out); }

// A file that is not found gives missing with its path. Any other read error gives damaged.
Outcome read(const std::filesystem::path& path, LibraryObject& out) {
  // A type-1 file may carry its mesh in seven-digit fields; the cap keeps a stray huge file out.
  constexpr std::int64_t max_file_bytes = std::int64_t{256} << 20;
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text, max_file_bytes);
  if (st.kind == sysio::IoKind::NotFound) return failed(Status::missing, path.string());
  if (!st) return failed(Status::damaged, st.message());
  return parse_owned(std::move(text), out);
}

Outcome encode(const LibraryObject& o, std::string& out) {
  if (!holds(o)) return failed(Status::damaged, "the mesh arrays do not hold the counts");
  static const sysio::Format kRevision{"(1X,F5.2)"};
  static const sysio::Format kType{"(1X,I3)"};
  static const sysio::Format kMeshCounts{"(1X,3(1X,I7))"};
  static const sysio::Format kNode{"(1X,I7,3(1X,E16.9))"};
  static const sysio::Format kElement{"(10(1X,I7))"};
  static const sysio::Format kCooling{"(1X,I7)"};
  static const sysio::Format kI7x3{"(3(1X,I7))"};
  static const sysio::Format kI3x2{"(2(1X,I3))"};
  static const sysio::Format kI3x3{"(3(1X,I3))"};
  static const sysio::Format kI3x5{"(5(1X,I3))"};
  static const sysio::Format kAngle{"(1X,E18.7)"};
  static const sysio::Format kEdgeAngles{"(2(1X,F5.1))"};
  sysio::TextBuffer head, text;
  std::string body;
  if (o.has_revision) head.write(kRevision, o.revision);
  // Without a revision line, 0.0 is passed to mesh_in_object_file.
  const bool mesh_in_file = mesh_in_object_file(o.has_revision ? o.revision : 0.0f);
  const bool other_type = o.mesh_type >= 2 && o.mesh_type <= 8 && o.mesh_type != 7;
  // Types that are neither 1 nor 2 to 8 other than 7 write only the type record, just as parsing
  // reads nothing more for them.
  if (!other_type && o.mesh_type != 1) {
    head.write(kType, int(o.mesh_type));  // no body of its own
  } else if (o.mesh_type == 1) {
    head.write(kType, int(o.mesh_type));
    Outcome b = building_block_object::encode(o.blocks, body);
    if (!b) return b;
    // That encoder starts with its own mesh type record; the body follows its first line.
    body.erase(0, body.find('\n') + 1);
    if (mesh_in_file) {
      const int n = o.node_count(), e = o.element_count();
      text.write(kMeshCounts, n, e, o.cooling_count());
      for (int k = 1; k <= n; ++k) text.write(kNode, k, o.coordinates(1, k), o.coordinates(2, k), o.coordinates(3, k));
      for (int k = 1; k <= e; ++k)
        text.write(kElement, k, int(o.object_ids(k)), int(o.connectivity(1, k)), int(o.connectivity(2, k)),
                   int(o.connectivity(3, k)), int(o.connectivity(4, k)), int(o.connectivity(5, k)),
                   int(o.connectivity(6, k)), int(o.connectivity(7, k)), int(o.connectivity(8, k)));
      for (int i = 1; i <= o.cooling_count(); ++i) text.write(kCooling, int(o.cooling_nodes(i)));
    }
  } else {
    head.write(kType, int(o.mesh_type));
    if (o.mesh_type == 2) {
      const SurfaceSettings& s = o.surface;
      text.write(kI7x3, s.counts[0], s.counts[1], s.counts[2]);
      text.write(kI3x2, s.state[0], s.state[1]);
      text.write(kI3x2, s.edge_repair[0], s.edge_repair[1]);
      text.write(kI3x3, s.result[0], s.result[1], s.result[2]);
      text.write(kI3x5, s.symmetry[0], s.symmetry[1], s.symmetry[2], s.symmetry[3], s.symmetry[4]);
      text.write(kAngle, s.symmetry_angle);
      text.write(kEdgeAngles, s.edge_angles[0], s.edge_angles[1]);
    }
    if (mesh_in_file) {
      const int c = o.cooling_count();
      // short_cooling_count selects the three-digit field for the count instead of the seven-digit
      // one.
      if (o.short_cooling_count)
        text.write(kType, c);
      else
        text.write(kCooling, c);
      if (c > 0) {
        text.write(kCooling, int(o.cooling_size));
        for (int i = 1; i <= c; ++i) text.write(kCooling, int(o.cooling_nodes(i)));
      }
    }
  }
  // An overflow in either buffer refuses the whole encode, and out is left unchanged.
  for (const sysio::TextBuffer* t : {&head, &text})
    if (t->has_field_error())
      return failed(Status::too_large, "a value does not fit its " + t->error_descriptor() + " field");
  // Head, building-block body, then mesh or surface records, the order in which parse_owned reads
  // them.
  out = head.release() + body + text.release();
  return {};
}

// Encodes in full before writing, so a refused object writes nothing.
Outcome write(const std::filesystem::path& path, const LibraryObject& object) {
  std::string text;
  Outcome o = encode(object, text);
  if (!o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, text);
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::library_object
