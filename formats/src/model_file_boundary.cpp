/*
 * Reads and writes a text model file: a padded title line, then a part shared with restart files
 * (header records, nodes, elements, a boundary list, codes and node vectors), then two optional
 * sections, objects with tools and tool surfaces, then any remaining text. Reading goes through
 * one Reading value whose helpers set `what` before returning false, and every count is checked
 * against the text size before anything is allocated. parse_boundary_step fills a local model and
 * hands it over only on success, keeping bytes after the last complete section in `rest`.
 * encode_boundary_step writes the same layout in fixed columns, takes its counts from the arrays
 * and appends `rest` unchanged.
 */
#include "formats/model_file_boundary.hpp"

#include <cmath>
#include <span>

#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::model_file {

namespace {

// Largest text, in bytes, that read_boundary_step accepts from read_whole_file: 128 MiB.
constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;

using sysio::ListReader;

// The reader's state: the text, and the fault of the shared part naming its line.
struct Reading {
  // The whole text; where it stands after each section decides what becomes `rest`.
  ListReader in;
  // Byte length of the text, the bound that count_ok measures counts against.
  std::size_t size = 0;
  // Fault message; parse_boundary_step adds the line number from the reader.
  std::string what;

  // Forwards to the list reader and names the record in `what` on failure; the optional sections
  // call `in.read` directly, since their faults are not reported.
  template <class... Items>
  bool read(const char* record, Items&&... items) {
    if (in.read(std::forward<Items>(items)...)) return true;
    what = record;
    return false;
  }
  // Counts are never negative and must leave room for their lines (two bytes a value at least),
  // so a damaged count never asks for a huge allocation.
  bool count_ok(int count, int values_per_line, const char* record) {
    // Example: 1000 nodes at four values a line need at least 8000 bytes, so a 5000-byte text
    // rejects that count; the product is formed in double so a large count cannot overflow int.
    if (count >= 0 && double(count) * values_per_line * 2 <= double(size)) return true;
    what = std::string(record) + ": count " + std::to_string(count) + " is not possible";
    return false;
  }
  bool number_ok(int k, int n, std::vector<char>& seen, const char* record) {
    // `seen` has n+1 entries so numbers index it directly from 1; the comma expression marks the
    // number and yields true.
    if (k >= 1 && k <= n && !seen[std::size_t(k)]) return seen[std::size_t(k)] = 1, true;
    what = std::string(record) + ": number " + std::to_string(k) + " outside 1.." + std::to_string(n) + " or repeated";
    return false;
  }
};

// `count` lines of a number and three reals, each stored at its number.
bool read_xyz_lines(Reading& r, int count, core::OneBased<double, 2>& xyz, const char* record) {
  // Lines may come in any order: the line numbered 3 fills column 3. With `count` distinct numbers
  // from 1..count, every column is written once.
  xyz.create({3, count}, 0.0);
  std::vector<char> seen(std::size_t(count) + 1, 0);
  for (int line = 0; line < count; ++line) {
    int k = 0;
    double x = 0, y = 0, z = 0;
    if (!r.read(record, k, x, y, z) || !r.number_ok(k, count, seen, record)) return false;
    xyz(1, k) = x;
    xyz(2, k) = y;
    xyz(3, k) = z;
  }
  return true;
}

// Records 2 to 13: everything the file shares with a restart. False names the fault in r.what.
bool read_shared_part(Reading& r, BoundaryStepModel& m) {
  restart_file::Header& h = m.header;
  // Spans over the fixed-size header arrays make each read fill the arrays' full length.
  std::span<double> h2(h.h2_real);
  std::span<int> h4(h.h4_int), h5(h.h5_int);
  if (!r.read("header 1", h.h1_int_1, h.h1_int_2, h.h1_real_1, h.h1_real_2) || !r.read("header 2", h2) ||
      !r.read("header 3", h.h3_real_1, h.h3_int_1, h.h3_real_2, h.h3_real_3, h.h3_int_2, h.h3_real_4, h.h3_int_3) ||
      !r.read("header 4", h.nodes_per_element, h4) || !r.read("header 5", h5) ||
      !r.read("header 6", h.node_count, h.element_count) ||
      !r.read("header 7", h.surface_node_count, h.coded_node_count))
    return false;
  const int N = h.node_count, E = h.element_count;
  // Minimum values a line: four for a node (number and three reals), ten for an element (number,
  // object, eight corners), two for a code.
  if (!r.count_ok(N, 4, "node count") || !r.count_ok(E, 10, "element count") ||
      !r.count_ok(h.surface_node_count, 1, "list count") || !r.count_ok(h.coded_node_count, 2, "coded node count"))
    return false;
  if (!read_xyz_lines(r, N, m.nodes, "nodes")) return false;

  // Element k's object goes to element_objects(k) and its eight corners to column k of `elements`.
  m.element_objects.create({E}, 0);
  m.elements.create({8, E}, 0);
  std::vector<char> seen(std::size_t(E) + 1, 0);
  for (int line = 0; line < E; ++line) {
    int k = 0, object = 0;
    int row[8];
    std::span<int> corners(row);
    if (!r.read("elements", k, object, corners) || !r.number_ok(k, E, seen, "elements")) return false;
    // Each corner must be an existing node, 1..N; the comma expression sets the message and yields
    // false.
    for (int c : row)
      if (c < 1 || c > N) return r.what = "elements: node " + std::to_string(c) + " outside the mesh", false;
    m.element_objects(k) = object;
    std::copy(row, row + 8, m.elements.entry(k));
  }
  // The list and the codes read are dropped: the step computes both anew.
  for (int s = 0; s < h.surface_node_count; ++s)
    if (!r.read("boundary list", sysio::Discard<std::int32_t>{1})) return false;
  for (int s = 0; s < h.coded_node_count; ++s)
    if (!r.read("codes", sysio::Discard<std::int32_t>{1}, sysio::Discard<double>{1})) return false;
  // The node vector count is read and dropped: one vector line per node follows, N lines, and the
  // writer puts N there.
  return r.read("node vector count", sysio::Discard<std::int32_t>{1}) &&
         read_xyz_lines(r, N, m.node_vectors, "node vectors");
}

// Reads the objects-and-tools section; any fault returns false without a message, and the caller
// then leaves the section out.
bool read_objects(Reading& r, BoundaryStepModel& m) {
  int o = 0, xy = 0, yz = 0, zx = 0, t = 0;
  if (!r.in.read(o, xy, yz, zx, t)) return false;
  // Set as soon as the first record parses, before its counts are checked, so the symmetry flags
  // survive a later fault.
  m.objects_record_read = true;
  m.symmetry_xy = xy;
  m.symmetry_yz = yz;
  m.symmetry_zx = zx;
  // An object takes at least 13 values over its link and settings lines (5 plus 8), a tool at
  // least 3.
  if (!r.count_ok(o, 13, "objects") || !r.count_ok(t, 3, "tools")) return false;
  m.object_count = o;
  m.tool_count = t;
  // Records come in this order: five links per object, then a connection and two widths per tool,
  // then eight settings per object.
  m.object_links.create({5, o}, 0);
  for (int k = 1; k <= o; ++k) {
    std::span<int> links(m.object_links.entry(k), 5);
    if (!r.in.read(links)) return false;
  }
  m.tool_connections.create({t}, 0);
  m.tool_widths.create({2, t}, 0.0);
  for (int k = 1; k <= t; ++k)
    if (!r.in.read(m.tool_connections(k), m.tool_widths(1, k), m.tool_widths(2, k))) return false;
  m.object_settings.create({8, o}, 0.0);
  for (int k = 1; k <= o; ++k) {
    std::span<double> settings(m.object_settings.entry(k), 8);
    if (!r.in.read(settings)) return false;
  }
  return true;
}

// Reads the tool surfaces: a count, the two maxima only when at least one surface exists, then per
// surface a head, ten settings, its nodes and its facets.
bool read_surfaces(Reading& r, BoundaryStepModel& m) {
  int count = 0;
  if (!r.in.read(count) || !r.count_ok(count, 14, "tool surfaces")) return false;
  if (count >= 1 && !r.in.read(m.facet_max, m.node_max)) return false;
  m.surfaces.resize(std::size_t(count));
  for (BoundaryStepSurface& s : m.surfaces) {
    double settings[10];
    std::span<double> ten(settings);
    // The head's leading integer and trailing real are dropped; the writer puts the surface's
    // position and a fixed real there.
    if (!r.in.read(sysio::Discard<std::int32_t>{1}, s.facet_count, s.node_count, sysio::Discard<double>{1}) ||
        !r.count_ok(s.facet_count, 4, "tool facets") || !r.count_ok(s.node_count, 4, "tool nodes") || !r.in.read(ten))
      return false;
    // Only the seventh setting is kept, as kind 1 when below 0.5 and 2 otherwise; the writer emits
    // 0.0 or 1.0 for it and zeros for the other nine.
    s.kind = settings[6] < 0.5 ? 1 : 2;
    if (!read_xyz_lines(r, s.node_count, s.nodes, "tool nodes")) return false;
    s.facets.create({3, s.facet_count}, 0);
    std::vector<char> seen(std::size_t(s.facet_count) + 1, 0);
    for (int line = 0; line < s.facet_count; ++line) {
      int k = 0, a = 0, b = 0, c = 0;
      if (!r.in.read(k, a, b, c) || !r.number_ok(k, s.facet_count, seen, "tool facets")) return false;
      for (int v : {a, b, c})
        if (v < 1 || v > s.node_count) return false;
      s.facets(1, k) = a;
      s.facets(2, k) = b;
      s.facets(3, k) = c;
    }
  }
  return true;
}

// Magnitudes below 0.001 are written as zero: 0.0004 becomes 0.0, while -0.002 is kept.
double snapped(double c) { return std::fabs(c) < 0.001 ? 0.0 : c; }

template <class T, int R>
int extent_last(const core::OneBased<T, R>& a) {
  return a.exists() ? a.extent(R) : 0;
}

}  // namespace

// `out` is assigned only on success, so a damaged text leaves it as it was.
Outcome parse_boundary_step(std::string text, BoundaryStepModel& out) {
  Reading r;
  r.size = text.size();
  r.in = ListReader(std::move(text));
  BoundaryStepModel m;
  // The title line is read up to title_width characters and then padded with blanks to that width.
  sysio::TextLine t = r.in.line(restart_file::title_width);
  if (t.status != sysio::ReadStatus::Ok) return failed(Status::damaged, "no path line", 1);
  m.title = t.text;
  m.title.resize(restart_file::title_width, ' ');
  // The message comes from r.what, the line number from where the reader stopped.
  if (!read_shared_part(r, m)) return failed(Status::damaged, r.what, r.in.line_number());

  // The optional sections: a fault leaves the section out, and its bytes stay in the rest.
  std::size_t kept_up_to = r.in.position();
  if (read_objects(r, m)) {
    m.objects_complete = true;
    kept_up_to = r.in.position();
    if (read_surfaces(r, m)) {
      m.surfaces_complete = true;
      kept_up_to = r.in.position();
    } else {
      // A partly read surfaces section is dropped from the model; its bytes stay in `rest`.
      m.surfaces.clear();
      m.facet_max = m.node_max = 0;
    }
  } else {
    // The flags, once read, count all the same: they are the step's planes.
    m.object_count = m.tool_count = 0;
    m.object_links = {};
    m.tool_connections = {};
    m.tool_widths = {};
    m.object_settings = {};
  }
  // Everything from kept_up_to on is carried verbatim and re-emitted by the encoder.
  m.rest = r.in.text().substr(kept_up_to);
  out = std::move(m);
  return {};
}

Outcome read_boundary_step(const std::filesystem::path& path, BoundaryStepModel& out) {
  std::string text;
  // The byte limit is handed to read_whole_file, and its failing outcome is returned as is.
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return parse_boundary_step(std::move(text), out);
}

Outcome encode_boundary_step(const BoundaryStepModel& m, std::string& out) {
  // The formats are built once, on the first call.
  static const sysio::Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  static const sysio::Format element{"(TR1,I5,TR4,I5,TR4,I5,7(TR2,I5))"};
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format code{"(TR1,I5,TR4,F7.0)"};
  static const sysio::Format objects{"(TR1,I5,4(TR1,I2))"};
  static const sysio::Format links{"(5(TR1,I2))"};
  static const sysio::Format tool{"(TR1,I2,2(TR1,D12.5))"};
  static const sysio::Format settings{"(8(TR1,D12.5))"};
  static const sysio::Format sizes{"(TR1,I5,TR2,I5)"};
  static const sysio::Format surface_head{"(TR1,I5,2(TR2,I5),TR2,D18.11)"};
  static const sysio::Format surface_settings{"(TR1,D10.3,2(TR2,D10.3),3(TR2,D12.5),TR2,F8.4,3(TR2,D10.3))"};
  static const sysio::Format surface_node{"(TR1,I5,TR4,D18.11,2(TR2,D18.11))"};
  static const sysio::Format facet{"(TR1,I5,TR4,I5,2(TR2,I5))"};

  // Counts come from the arrays rather than from m.header, so the header written matches the
  // records written after it.
  const int N = extent_last(m.nodes), E = extent_last(m.elements), L = extent_last(m.surface_nodes);
  // Counts codes whose truncated value is nonzero, the same test that decides below which codes
  // get a line.
  int coded = 0;
  for (int k = 1; k <= extent_last(m.boundary_code); ++k)
    if (std::trunc(m.boundary_code(k)) != 0) ++coded;

  sysio::TextBuffer buf;
  // Room estimate only: roughly 150 bytes a node and 70 an element, plus `rest`.
  buf.reserve(4096 + std::size_t(N) * 150 + std::size_t(E) * 70 + m.rest.size());
  std::string title = m.title;
  title.resize(restart_file::title_width, ' ');
  buf.write_text(" " + title);
  restart_file::write_header(buf, m.header, N, E, L, coded);
  for (int k = 1; k <= N; ++k)
    buf.write(node, k, snapped(m.nodes(1, k)), snapped(m.nodes(2, k)), snapped(m.nodes(3, k)));
  for (int k = 1; k <= E; ++k) {
    const int* e = m.elements.entry(k);
    buf.write(element, k, m.element_objects(k), e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
  }
  for (int s = 1; s <= L; ++s) buf.write(one, m.surface_nodes(s));
  for (int k = 1; k <= extent_last(m.boundary_code); ++k) {
    const double c = std::trunc(m.boundary_code(k));
    // Example: a code of 10000.4 truncates to 10000 and is written as 0.0; 3.5 is written as 3.5;
    // 0.9 truncates to 0 and gets no line.
    if (c != 0) buf.write(code, k, c == 10000 ? 0.0 : m.boundary_code(k));
  }
  // The count written is N, while the loop below writes as many vectors as node_vectors holds.
  buf.write(one, N);
  for (int k = 1; k <= extent_last(m.node_vectors); ++k)
    buf.write(node, k, m.node_vectors(1, k), m.node_vectors(2, k), m.node_vectors(3, k));

  // The objects section is written only when it was read whole, and surfaces only inside it, as
  // parse reads them.
  if (m.objects_complete) {
    buf.write(objects, m.object_count, m.symmetry_xy, m.symmetry_yz, m.symmetry_zx, m.tool_count);
    for (int k = 1; k <= m.object_count; ++k) buf.write(links, std::span<const int>(m.object_links.entry(k), 5));
    for (int k = 1; k <= m.tool_count; ++k)
      buf.write(tool, m.tool_connections(k), m.tool_widths(1, k), m.tool_widths(2, k));
    for (int k = 1; k <= m.object_count; ++k)
      buf.write(settings, std::span<const double>(m.object_settings.entry(k), 8));
    if (m.surfaces_complete) {
      const int count = int(m.surfaces.size());
      buf.write(one, count);
      // Maxima only with at least one surface, as read_surfaces expects.
      if (count >= 1) buf.write(sizes, m.facet_max, m.node_max);
      for (int s = 1; s <= count; ++s) {
        const BoundaryStepSurface& f = m.surfaces[std::size_t(s - 1)];
        const double z = 0.0;
        buf.write(surface_head, s, f.facet_count, f.node_count, 293.0);
        // Of the ten settings only the seventh carries the kind: 0.0 for kind 1, 1.0 otherwise.
        buf.write(surface_settings, z, z, z, z, z, z, f.kind == 1 ? 0.0 : 1.0, z, z, z);
        for (int k = 1; k <= f.node_count; ++k) buf.write(surface_node, k, f.nodes(1, k), f.nodes(2, k), f.nodes(3, k));
        for (int k = 1; k <= f.facet_count; ++k) buf.write(facet, k, f.facets(1, k), f.facets(2, k), f.facets(3, k));
      }
    }
  }
  // Field faults are checked once, after all records; on one, `out` is left unchanged.
  if (buf.has_field_error())
    return failed(Status::too_large, "a value does not fit its field " + buf.error_descriptor(), buf.error_record());
  out = buf.release();
  // The unparsed rest follows the last record written.
  out += m.rest;
  return {};
}

}  // namespace formats::model_file
