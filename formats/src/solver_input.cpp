/*
 * Writes and reads the two fixed-column text files of a solver, a mesh input and a tool input.
 * Writing first checks that counts fit their five-column fields, then formats each record through
 * a `sysio::Format` layout into a `TextBuffer`. Any value that still overflows becomes a
 * `too_large` outcome naming its record. `write` encodes both files before either is touched, and
 * `write_bytes` stages both and commits them together. Reading loads a whole file, walks it line
 * by line with `LineSource`, and picks fields by 1-based column ranges with `Columns`. Each count
 * is checked against the lines left before anything is allocated, and the result is stored only if
 * the whole file parses.
 */
#include "formats/solver_input.hpp"

#include <cmath>
#include <cstdio>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/paired_commit.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::solver_input {

namespace {

using sysio::Format;

// Fortran-style edit descriptors, one per record kind, that fix the columns the parsers below
// read: in `head1`, TR1 then I5 puts the first integer in columns 2-6, TR2 then I5 the second in
// 9-13, and TR2 then D18.7 the first real in 16-33.
struct Layouts {
  Format text{"(A256)"};
  Format head1{"(TR1,I5,TR2,I5,TR2,D18.7,TR2,D18.7)"};
  Format head2{"(TR1,D18.7,4(TR2,D18.7))"};
  Format head3{"(TR1,D18.7,TR2,I5,TR2,D18.7,TR2,D18.7,TR2,I5,TR2,D18.7,TR2,I5)"};
  Format head4{"(TR1,I5,4(TR2,I5))"};
  Format head5{"(TR1,I5,2(TR2,I5))"};
  Format pair{"(TR1,I5,TR2,I5)"};
  Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  Format element{"(TR1,I5,2(TR4,I5),7(TR2,I5))"};
  Format one{"(TR1,I5)"};
  Format value{"(TR1,I5,TR4,F7.0)"};
  Format kinds{"(2(1X,I7))"};
  Format mark{"(1X,I7)"};
  Format tool_head{"(TR1,I5,2(TR2,I5),TR2,D18.11)"};
  Format tool_settings{"(TR1,D10.3,2(TR2,D10.3),3(TR2,D12.5),TR2,F8.4,3(TR2,D10.3))"};
  Format tool_node{"(TR1,I5,TR4,D18.11,2(TR2,D18.11))"};
  Format tool_facet{"(TR1,I5,TR4,I5,2(TR2,I5))"};
};

// Built once on first use as a function-local static, so every encoder shares the same parsed
// layouts.
const Layouts& L() {
  static const Layouts l;
  return l;
}

// Written unchanged as the last field of every tool header record.
constexpr double plate_constant = 293.0;

// Values whose magnitude is below `zero_below` are written as exact zero.
float snapped(float v) { return std::fabs(v) < zero_below ? 0.0f : v; }

Outcome too_large(std::string what) { return failed(Status::too_large, std::move(what)); }

// Reports the first record whose value overflowed its field, with that record's descriptor, and
// passes `error_record` as the outcome's line.
Outcome field_error(const sysio::TextBuffer& b, const char* file) {
  return failed(Status::too_large,
                std::string(file) + ": line " + std::to_string(b.error_record()) + ": a value does not fit its field " +
                    b.error_descriptor(),
                b.error_record());
}

}  // namespace

// Catches the usual overflows before any formatting, so the user gets a specific message instead
// of a generic field error.
Outcome check_widths(const ModelFileContent& m) {
  if (m.node_count > max_count || m.element_count > max_count) return too_large("more than 99999 nodes or elements");
  if (m.node_count < 0 || m.element_count < 0 || m.surface_node_count < 0 || m.surface_node_count > max_count ||
      m.coded_node_count < 0 || m.coded_node_count > max_count)
    return too_large("a count does not fit its five columns");
  // 256 matches the A256 layout of the path record.
  if (m.path.size() > 256) return too_large("the path line is longer than 256 characters");
  // The count follows from the welds' times and the weld time step: the step is what the user changes.
  if (m.header.time_step_count > max_count) {
    // The step is shown in milliseconds: a `time_step` of 0.0005 prints as "0.5 ms".
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.6g", static_cast<double>(m.header.time_step) * 1000.0);
    return too_large("more than 99999 time steps (the weld time step of " + std::string(ms) + " ms gives " +
                     std::to_string(m.header.time_step_count) + ")");
  }
  // Tool capacities only matter when at least one tool is written.
  if (m.tool_count > 0 && (m.facet_capacity > max_count || m.node_capacity > max_count))
    return too_large("a tool surface is larger than 99999 facets or points");
  return {};
}

// Record order is the one `parse_mesh` expects: path, five header records, the node and element
// counts, the list and value counts, then node, element, listed-node and nonzero-value records, a
// record repeating N, then N zero vectors, N kind records and N connection records.
Outcome encode_mesh(const ModelFileContent& m, std::string& out) {
  out.clear();
  if (Outcome o = check_widths(m); !o) return o;
  const Layouts& f = L();
  const ModelFileHeader& h = m.header;
  const int n = m.node_count, e = m.element_count;
  sysio::TextBuffer b;
  // Only a capacity hint from rough per-node and per-element record sizes; the output does not
  // depend on it.
  b.reserve(std::size_t(n) * 190 + std::size_t(e) * 76 + 4096);
  b.write(f.text, std::string_view(m.path));
  b.write(f.head1, h.header_2_1, h.time_step_count, h.time_step, h.header_2_4);
  b.write(f.head2, h.header_3_1, h.header_3_2, h.header_3_3, h.header_3_4, h.header_3_5);
  b.write(f.head3, h.header_4_1, h.header_4_2, h.header_4_3, h.header_4_4, h.header_4_5, h.header_4_6, h.header_4_7);
  b.write(f.head4, h.header_5_1, h.header_5_2, h.header_5_3, h.header_5_4, h.header_5_5);
  b.write(f.head5, h.header_6_1, h.second_save_interval, h.save_interval);
  b.write(f.pair, n, e);
  b.write(f.pair, m.surface_node_count, m.coded_node_count);  // the value count as read
  // The model's accessors are 1-based, as are the written record numbers.
  for (int k = 1; k <= n; ++k)
    b.write(f.node, k, snapped(m.coordinates(1, k)), snapped(m.coordinates(2, k)), snapped(m.coordinates(3, k)));
  for (int k = 1; k <= e; ++k)
    b.write(f.element, k, m.element_objects(k), std::span<const std::int32_t>(m.connectivity.entry(k), 8));
  for (int k = 1; k <= m.surface_node_count; ++k) b.write(f.one, m.surface_nodes(k));
  // Codes below `least_node_value` in magnitude get no record, so the reader leaves them at 0.
  for (int k = 1; k <= n; ++k)
    if (std::fabs(m.surface_codes(k)) >= least_node_value) b.write(f.value, k, m.surface_codes(k));
  // Ends the value records: at 6 characters it is shorter than a 17-character value record, which
  // is how `parse_mesh` finds it.
  b.write(f.one, n);
  if (n >= 1) {
    // The zero vectors differ only in their number: the rest of the record is formatted once.
    const std::string tail = sysio::format_record(f.node, 1, 0.0, 0.0, 0.0).substr(6);
    for (int k = 1; k <= n; ++k) b.write_text(sysio::i(k, 6) + tail);
  }
  for (int k = 1; k <= n; ++k) b.write(f.kinds, m.node_kinds(1, k), m.node_kinds(2, k));
  for (int k = 1; k <= n; ++k) b.write(f.mark, m.node_connections(k));
  // Overflows are only queried after all records, so `field_error` reports the first offending
  // record.
  if (b.has_field_error()) return field_error(b, "mesh input");
  out = b.release();
  return {};
}

// Writes the tool count, then the two capacities (0 0 when there are no tools), then for each tool
// a header, a settings line whose only nonzero value is the plate value, its point records and its
// facet records.
Outcome encode_tools(const ModelFileContent& m, std::string& out) {
  out.clear();
  if (Outcome o = check_widths(m); !o) return o;
  const Layouts& f = L();
  const int t_count = m.tool_count;
  sysio::TextBuffer b;
  b.write(f.one, t_count);
  if (t_count < 1) {
    b.write(f.pair, 0, 0);
  } else {
    b.write(f.pair, m.facet_capacity, m.node_capacity);
    for (int t = 1; t <= t_count; ++t) {
      const int nf = m.tool_facet_counts(t), np = m.tool_node_counts(t);
      // Facets come before points here, and `parse_tools` reads them in that order from columns
      // 9-13 and 16-20.
      b.write(f.tool_head, t, nf, np, plate_constant);
      const double z = 0.0;
      b.write(f.tool_settings, z, z, z, z, z, z, m.tool_plate_values(t), z, z, z);
      for (int l = 1; l <= np; ++l)
        b.write(f.tool_node, l, m.tool_nodes(t, l, 1), m.tool_nodes(t, l, 2), m.tool_nodes(t, l, 3));
      for (int l = 1; l <= nf; ++l)
        b.write(f.tool_facet, l, m.tool_facets(t, l, 1), m.tool_facets(t, l, 2), m.tool_facets(t, l, 3));
    }
  }
  if (b.has_field_error()) return field_error(b, "tool input");
  out = b.release();
  return {};
}

// Both encodings finish before either file is created, so an encoding failure leaves both files as
// they were.
Outcome write(const std::filesystem::path& mesh_path, const std::filesystem::path& tool_path,
              const ModelFileContent& model, std::string* failed_file) {
  std::string mesh, tools;
  if (Outcome o = encode_mesh(model, mesh); !o) return o;
  if (Outcome o = encode_tools(model, tools); !o) return o;
  return write_bytes(mesh_path, mesh, tool_path, tools, failed_file);
}

// Stages both files, then commits them as a pair; on failure the offending path goes to
// `failed_file` when it is non-null.
Outcome write_bytes(const std::filesystem::path& mesh_path, std::string_view mesh,
                    const std::filesystem::path& tool_path, std::string_view tools, std::string* failed_file) {
  auto refused = [failed_file](const sysio::IoStatus& st, const std::filesystem::path& path) {
    if (failed_file) *failed_file = path.string();
    return failed(Status::write_failed, sysio::write_failure_cause(st, path.string()));
  };
  sysio::AtomicFile files[2];
  const std::filesystem::path* paths[2] = {&mesh_path, &tool_path};
  const std::string_view texts[2] = {mesh, tools};
  for (int i = 0; i < 2; ++i) {
    sysio::IoStatus st = sysio::AtomicFile::create(*paths[i], files[i]);
    if (st.ok()) st = files[i].write(texts[i]);
    if (!st.ok()) return refused(st, *paths[i]);
  }
  const sysio::IoStatus st = sysio::commit_together(files[0], files[1]);
  // Only a failure whose path equals the tool file's target is blamed on the tool path; any other
  // failure is blamed on the mesh path.
  if (!st.ok()) return refused(st, st.path == files[1].target().string() ? tool_path : mesh_path);
  return {};
}

// --- Reading by columns ---------------------------------------------------------------------------------

namespace {

// One record's columns. A field past the end of the line is blank; a blank field reads as 0.
struct Columns {
  std::string_view line;
  // Inclusive 1-based range clipped to the line: `at(9, 13)` on a 10-character line gives columns
  // 9-10, and a range starting past the end gives an empty view.
  std::string_view at(int first, int last) const {
    const std::size_t b = std::size_t(first - 1);
    if (b >= line.size()) return {};
    return line.substr(b, std::min(line.size(), std::size_t(last)) - b);
  }
  // An empty view also counts as blank.
  bool blank(std::string_view s) const { return s.find_first_not_of(' ') == std::string_view::npos; }
  bool integer(int first, int last, std::int32_t& v) const {
    const std::string_view s = at(first, last);
    if (blank(s)) {
      v = 0;
      return true;
    }
    // False only when `parse_int` rejects non-blank text.
    return sysio::parse_int(s, v) == sysio::ReadStatus::Ok;
  }
  bool real(int first, int last, double& v) const {
    const std::string_view s = at(first, last);
    if (blank(s)) {
      v = 0;
      return true;
    }
    return sysio::parse_real(s, v) == sysio::ReadStatus::Ok;
  }
};

// Splits on '\n' and drops one trailing '\r'; a final line without a newline is still returned,
// and a trailing newline yields no extra empty line.
struct LineSource {
  std::string_view text;
  std::size_t pos = 0;
  // Lines consumed so far, so it is the 1-based number of the line last read, or 0 before the
  // first.
  std::int64_t number = 0;
  bool next(Columns& c) {
    if (pos >= text.size()) return false;
    const std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++number;
    c.line = line;
    return true;
  }
  // Lines left: a bound on the counts a file can ask for.
  std::int64_t lines_left() const {
    // Counts newlines from `pos` and adds one for an unterminated last line: "a\nb" from position
    // 0 gives 2.
    std::int64_t n = 0;
    for (std::size_t p = pos; p < text.size(); ++p) n += text[p] == '\n';
    return n + (pos < text.size() && text.back() != '\n' ? 1 : 0);
  }
};

// Reports the line last read, which is the one that failed or ran out.
Outcome damaged(const LineSource& s, std::string what) { return failed(Status::damaged, std::move(what), s.number); }

}  // namespace

Outcome parse_mesh(std::string_view text, MeshInput& out) {
  LineSource s{text};
  Columns c;
  MeshInput in;
  if (!s.next(c)) return damaged(s, "the path line is missing");
  // Only the first 256 characters are kept.
  in.path_line = std::string(c.line.substr(0, std::min<std::size_t>(256, c.line.size())));
  std::int32_t unused = 0;
  if (!s.next(c) || !c.integer(2, 6, unused) || !c.integer(9, 13, in.time_step_count) || !c.real(16, 33, in.time_step))
    return damaged(s, "the time step record cannot be read");
  // Header records 3 to 5 are skipped without being parsed.
  for (int r = 3; r <= 5; ++r)
    if (!s.next(c)) return damaged(s, "a header record is missing");
  if (!s.next(c) || !c.integer(2, 6, unused) || !c.integer(9, 13, in.second_save_interval) ||
      !c.integer(16, 20, in.save_interval))
    return damaged(s, "the save interval record cannot be read");
  if (!s.next(c) || !c.integer(2, 6, in.node_count) || !c.integer(9, 13, in.element_count))
    return damaged(s, "the node and element counts cannot be read");
  if (!s.next(c) || !c.integer(2, 6, in.node_list_count) || !c.integer(9, 13, in.node_value_count))
    return damaged(s, "the node list counts cannot be read");
  // Measured once, after the eight leading records.
  const std::int64_t left = s.lines_left();
  const std::int32_t n = in.node_count, e = in.element_count;
  // Each node needs four records (coordinates, zero vector, kind, mark), plus one per element, one
  // per listed node and the count record; value records are not counted. For example, N = 10, E =
  // 2 and 3 listed nodes need at least 46 lines left, and that check comes before any allocation.
  if (n < 0 || e < 0 || in.node_list_count < 0 || in.node_list_count > n || in.node_value_count < 0 ||
      in.node_value_count > n || 4 * std::int64_t(n) + e + in.node_list_count + 1 > left)
    return damaged(s, "a count is negative or larger than the file");
  in.coordinates.assign(3 * std::size_t(n), 0.0);
  in.element_objects.assign(std::size_t(e), 0);
  in.connectivity.assign(8 * std::size_t(e), 0);
  in.node_values.assign(std::size_t(n), 0.0);
  in.node_kinds.assign(2 * std::size_t(n), 0);
  in.node_marks.assign(std::size_t(n), 0);
  for (std::int32_t k = 1; k <= n; ++k) {
    std::int32_t i = 0;
    double* p = &in.coordinates[3 * std::size_t(k - 1)];
    if (!s.next(c) || !c.integer(2, 6, i) || i != k || !c.real(11, 28, p[0]) || !c.real(31, 48, p[1]) ||
        !c.real(51, 68, p[2]))
      return damaged(s, "a node record cannot be read or is out of order");
  }
  // Each connectivity field is five wide and seven apart (TR2 then I5), starting at column 20.
  static constexpr int element_columns[8] = {20, 27, 34, 41, 48, 55, 62, 69};
  for (std::int32_t k = 1; k <= e; ++k) {
    std::int32_t i = 0;
    if (!s.next(c) || !c.integer(2, 6, i) || i != k || !c.integer(11, 15, in.element_objects[std::size_t(k - 1)]))
      return damaged(s, "an element record cannot be read or is out of order");
    for (int j = 0; j < 8; ++j) {
      std::int32_t& v = in.connectivity[8 * std::size_t(k - 1) + std::size_t(j)];
      // A blank entry reads as 0 and so fails the range check.
      if (!c.integer(element_columns[j], element_columns[j] + 4, v) || v < 1 || v > n)
        return damaged(s, "an element names a node outside 1..N");
    }
  }
  for (std::int32_t k = 0; k < in.node_list_count; ++k) {
    std::int32_t v = 0;
    if (!s.next(c) || !c.integer(2, 6, v) || v < 1 || v > n) return damaged(s, "a listed node is outside 1..N");
    in.node_list.push_back(v);
  }
  // The value records run up to the record that repeats the node count.
  for (;;) {
    if (!s.next(c)) return damaged(s, "the file ends in the node values");
    std::int32_t i = 0;
    if (!c.integer(2, 6, i)) return damaged(s, "a node value record cannot be read");
    // Lines of at most 10 characters end the table. Value records may name any node 1..N in any
    // order; a repeated node keeps its last value, and nodes without a record stay 0.
    if (c.line.size() <= 10) {
      if (i != n) return damaged(s, "the node count record does not repeat the node count");
      break;
    }
    double v = 0;
    if (i < 1 || i > n || !c.real(11, 17, v)) return damaged(s, "a node value record cannot be read");
    in.node_values[std::size_t(i - 1)] = v;
  }
  // The zero vectors are skipped without being checked.
  for (std::int32_t k = 1; k <= n; ++k)
    if (!s.next(c)) return damaged(s, "the file ends in the zero vectors");
  for (std::int32_t k = 0; k < n; ++k)
    if (!s.next(c) || !c.integer(2, 8, in.node_kinds[2 * std::size_t(k)]) ||
        !c.integer(10, 16, in.node_kinds[2 * std::size_t(k) + 1]))
      return damaged(s, "a node kind record cannot be read");
  for (std::int32_t k = 0; k < n; ++k)
    if (!s.next(c) || !c.integer(2, 8, in.node_marks[std::size_t(k)]))
      return damaged(s, "a node record of the last table cannot be read");
  // `out` is only replaced once the whole file has parsed.
  out = std::move(in);
  return {};
}

// Reads what `encode_tools` writes. The tool count must lie in 0..`model_file_tool_slots`, and
// each surface must fit within both the stated maxima and the lines left after the maxima record.
Outcome parse_tools(std::string_view text, ToolInput& out) {
  LineSource s{text};
  Columns c;
  ToolInput in;
  std::int32_t t_count = 0;
  if (!s.next(c) || !c.integer(2, 6, t_count) || t_count < 0 || t_count > model_file_tool_slots)
    return damaged(s, "the tool count cannot be read or is outside 0..9");
  if (!s.next(c) || !c.integer(2, 6, in.facet_maximum) || !c.integer(9, 13, in.node_maximum) || in.facet_maximum < 0 ||
      in.node_maximum < 0)
    return damaged(s, "the tool maxima cannot be read");
  const std::int64_t left = s.lines_left();
  for (std::int32_t t = 1; t <= t_count; ++t) {
    ToolSurface ts;
    std::int32_t number = 0;
    if (!s.next(c) || !c.integer(2, 6, number) || number != t || !c.integer(9, 13, ts.facet_count) ||
        !c.integer(16, 20, ts.node_count))
      return damaged(s, "a tool header cannot be read or is out of order");
    if (ts.facet_count < 0 || ts.node_count < 0 || ts.facet_count > in.facet_maximum ||
        ts.node_count > in.node_maximum || std::int64_t(ts.facet_count) + ts.node_count > left)
      return damaged(s, "a tool surface is larger than its maximum or the file");
    // The plate value is the F8.4 field of the settings layout: after TR1, three D10.3 and three
    // D12.5 fields, each preceded by TR2, it starts at column 80.
    if (!s.next(c) || !c.real(80, 87, ts.plate_value)) return damaged(s, "a tool settings line cannot be read");
    ts.nodes.assign(3 * std::size_t(ts.node_count), 0.0);
    ts.facets.assign(3 * std::size_t(ts.facet_count), 0);
    for (std::int32_t k = 1; k <= ts.node_count; ++k) {
      std::int32_t i = 0;
      double* p = &ts.nodes[3 * std::size_t(k - 1)];
      if (!s.next(c) || !c.integer(2, 6, i) || i != k || !c.real(11, 28, p[0]) || !c.real(31, 48, p[1]) ||
          !c.real(51, 68, p[2]))
        return damaged(s, "a tool node cannot be read or is out of order");
    }
    for (std::int32_t k = 1; k <= ts.facet_count; ++k) {
      std::int32_t i = 0;
      std::int32_t* p = &ts.facets[3 * std::size_t(k - 1)];
      if (!s.next(c) || !c.integer(2, 6, i) || i != k || !c.integer(11, 15, p[0]) || !c.integer(18, 22, p[1]) ||
          !c.integer(25, 29, p[2]))
        return damaged(s, "a tool facet cannot be read or is out of order");
      // Corners index this surface's own points, 1..`node_count`.
      for (int j = 0; j < 3; ++j)
        if (p[j] < 1 || p[j] > ts.node_count) return damaged(s, "a tool facet names a node outside its surface");
    }
    in.tools.push_back(std::move(ts));
  }
  out = std::move(in);
  return {};
}

Outcome read_mesh(const std::filesystem::path& path, MeshInput& out) {
  std::string text;
  // The size limit is 256 << 20 = 268,435,456 bytes.
  if (Outcome o = detail::read_whole_file(path, text, std::int64_t{256} << 20); !o) return o;
  return parse_mesh(text, out);
}

Outcome read_tools(const std::filesystem::path& path, ToolInput& out) {
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, std::int64_t{256} << 20); !o) return o;
  return parse_tools(text, out);
}

}  // namespace formats::solver_input
