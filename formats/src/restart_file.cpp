#include "formats/restart_file.hpp"

#include <cmath>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::restart_file {

namespace {

using sysio::ListItem;

// Free-form records with the outcome of the first fault, naming its line.
class Records {
 public:
  explicit Records(std::string text) : size_(text.size()) { in_ = sysio::ListReader(std::move(text)); }

  sysio::ListReader& reader() { return in_; }

  // One record of the given items; false (and the fault kept) when it does not read.
  bool read(std::initializer_list<ListItem> items, const char* what) {
    sysio::ReadResult r = in_.read_items(items.begin(), items.size());
    if (r) return true;
    fault_ = failed(
        Status::damaged,
        std::string(what) + (r.status == sysio::ReadStatus::Eof ? ": the file ends early" : ": not a number"), r.line);
    return false;
  }

  // A count that cannot be negative and must leave room for its lines (each value takes at least
  // two bytes), so a damaged count never asks for a huge allocation.
  bool count_ok(int count, int values_per_line, const char* what) {
    if (count >= 0 && double(count) * values_per_line * 2 <= double(size_)) return true;
    fault_ = failed(Status::damaged, std::string(what) + ": count " + std::to_string(count) + " is not possible",
                    in_.line_number());
    return false;
  }

  // The number a line starts with: within 1..n and not met before in its block.
  bool number_ok(int k, int n, std::vector<char>& seen, const char* what) {
    if (k >= 1 && k <= n && !seen[std::size_t(k)]) {
      seen[std::size_t(k)] = 1;
      return true;
    }
    fault_ = failed(Status::damaged,
                    std::string(what) + ": number " + std::to_string(k) +
                        (k >= 1 && k <= n ? " repeated" : " outside 1.." + std::to_string(n)),
                    in_.line_number());
    return false;
  }

  bool reference_ok(int node, int n, const char* what) {
    if (node >= 1 && node <= n) return true;
    fault_ = failed(Status::damaged,
                    std::string(what) + ": node " + std::to_string(node) + " outside 1.." + std::to_string(n),
                    in_.line_number());
    return false;
  }

  bool fail(const std::string& what) {
    fault_ = failed(Status::damaged, what, in_.line_number());
    return false;
  }

  Outcome fault() const { return fault_; }

 private:
  sysio::ListReader in_;
  std::size_t size_;
  Outcome fault_;
};

ListItem I(int& v) { return {ListItem::Int32, &v, 1}; }
ListItem R(double& v) { return {ListItem::Double, &v, 1}; }
ListItem Rs(double* v, std::size_t n) { return {ListItem::Double, v, n}; }
ListItem Is(int* v, std::size_t n) { return {ListItem::Int32, v, n}; }

// A block of `count` lines "number, n reals" stored as column k of a (n x count) array.
bool read_real_rows(Records& in, int count, int n, core::OneBased<double, 2>& rows, const char* what) {
  rows.create({n, count}, 0.0);
  std::vector<char> seen(std::size_t(count) + 1, 0);
  double v[9];
  for (int line = 0; line < count; ++line) {
    int k = 0;
    if (!in.read({I(k), Rs(v, std::size_t(n))}, what)) return false;
    if (!in.number_ok(k, count, seen, what)) return false;
    std::copy(v, v + n, rows.entry(k));
  }
  return true;
}

bool read_count(Records& in, int& count, int values_per_line, const char* what) {
  return in.read({I(count)}, what) && in.count_ok(count, values_per_line, what);
}

bool zero_or(Records& in, int count, int expected, const char* what) {
  if (count == 0 || count == expected) return true;
  return in.fail(std::string(what) + ": count " + std::to_string(count) + " is neither 0 nor the element count");
}

}  // namespace

double parse_format_version(std::string_view title) {
  if (title.size() > title_width) title = title.substr(0, title_width);
  std::size_t u = title.find('_'), d = title.find('.');
  // Positions count from 1, 0 when absent.
  std::size_t up = u == std::string_view::npos ? 0 : u + 1, dp = d == std::string_view::npos ? 0 : d + 1;
  if (up < 4 || up != dp + 3) return 0.0;
  double v = 0.0;
  if (sysio::parse_real(title.substr(0, up - 1), v) != sysio::ReadStatus::Ok) return 0.0;
  return v;
}

namespace {
Outcome read_workpiece_records(std::string text, Workpiece& out, ReadOptions options);
Outcome read_tools_records(std::string text, ToolSet& out);
}  // namespace

Outcome read_workpiece_text(std::string_view text, Workpiece& out, ReadOptions options) {
  return read_workpiece_records(std::string(text), out, options);
}

Outcome read_tools_text(std::string_view text, ToolSet& out) { return read_tools_records(std::string(text), out); }

namespace {

Outcome read_workpiece_records(std::string text, Workpiece& out, ReadOptions options) {
  Records in(std::move(text));
  Workpiece w;
  sysio::TextLine t = in.reader().line(title_width);
  if (t.status != sysio::ReadStatus::Ok) return failed(Status::damaged, "no title", 1);
  w.title = t.text;
  w.title.resize(title_width, ' ');
  const double version = parse_format_version(w.title);
  if (!(version >= lowest_version))
    return failed(Status::unsupported,
                  version == 0.0 ? "the title holds no format version" : "format version below 1.179", 1);

  Header& h = w.header;
  if (!in.read({I(h.h1_int_1), I(h.h1_int_2), R(h.h1_real_1), R(h.h1_real_2)}, "header 1") ||
      !in.read({Rs(h.h2_real.data(), 5)}, "header 2") ||
      !in.read(
          {R(h.h3_real_1), I(h.h3_int_1), R(h.h3_real_2), R(h.h3_real_3), I(h.h3_int_2), R(h.h3_real_4), I(h.h3_int_3)},
          "header 3") ||
      !in.read({I(h.nodes_per_element), Is(h.h4_int.data(), 4)}, "header 4") ||
      !in.read({Is(h.h5_int.data(), 3)}, "header 5") || !in.read({I(h.node_count), I(h.element_count)}, "header 6") ||
      !in.read({I(h.surface_node_count), I(h.coded_node_count)}, "header 7"))
    return in.fault();
  if (h.nodes_per_element != 8)
    return failed(Status::damaged, "nodes per element " + std::to_string(h.nodes_per_element) + " is not 8", 5);
  const int N = h.node_count, E = h.element_count;
  if (!in.count_ok(N, 4, "node count") || !in.count_ok(E, 10, "element count") ||
      !in.count_ok(h.surface_node_count, 1, "surface node count") ||
      !in.count_ok(h.coded_node_count, 2, "coded node count"))
    return in.fault();

  if (!read_real_rows(in, N, 3, w.nodes, "nodes")) return in.fault();

  w.element_group.create({E}, 0);
  w.elements.create({8, E}, 0);
  {
    std::vector<char> seen(std::size_t(E) + 1, 0);
    int row[9];
    for (int line = 0; line < E; ++line) {
      int k = 0;
      if (!in.read({I(k), Is(row, 9)}, "elements") || !in.number_ok(k, E, seen, "elements")) return in.fault();
      for (int j = 1; j <= 8; ++j)
        if (!in.reference_ok(row[j], N, "elements")) return in.fault();
      w.element_group(k) = row[0];
      std::copy(row + 1, row + 9, w.elements.entry(k));
    }
  }
  if (options.elements_only) {
    w.stopped_after_elements = true;
    out = std::move(w);
    return {};
  }

  w.surface_nodes.create({h.surface_node_count}, 0);
  for (int s = 1; s <= h.surface_node_count; ++s)
    if (!in.read({I(w.surface_nodes(s))}, "surface nodes") || !in.reference_ok(w.surface_nodes(s), N, "surface nodes"))
      return in.fault();

  w.boundary_code.create({N}, 0.0);
  {
    std::vector<char> seen(std::size_t(N) + 1, 0);
    for (int line = 0; line < h.coded_node_count; ++line) {
      int k = 0;
      double code = 0;
      if (!in.read({I(k), R(code)}, "boundary codes") || !in.number_ok(k, N, seen, "boundary codes")) return in.fault();
      w.boundary_code(k) = code;
    }
  }

  if (!read_count(in, w.node_vector_count, 4, "node vectors") ||
      !read_real_rows(in, w.node_vector_count, 3, w.node_vectors, "node vectors") ||
      !read_real_rows(in, E, 9, w.element_values, "element values"))
    return in.fault();
  {
    core::OneBased<double, 2> scalars;
    if (!read_real_rows(in, N, 1, scalars, "node scalars")) return in.fault();
    w.node_scalars.create({N}, 0.0);
    std::copy(scalars.begin(), scalars.end(), w.node_scalars.begin());
  }

  if (!in.read({I(w.link_count), I(w.link_kind)}, "link table")) return in.fault();
  if (w.link_kind == 1 || w.link_kind == 2) {
    const int width = w.link_kind == 1 ? 6 : 7;
    if (!in.count_ok(w.link_count, width + 1, "link table")) return in.fault();
    w.links.create({width, w.link_count}, 0);
    std::vector<char> seen(std::size_t(w.link_count) + 1, 0);
    int row[7];
    for (int line = 0; line < w.link_count; ++line) {
      int k = 0;
      if (!in.read({I(k), Is(row, std::size_t(width))}, "link table") ||
          !in.number_ok(k, w.link_count, seen, "link table"))
        return in.fault();
      std::copy(row, row + width, w.links.entry(k));
    }
  } else if (w.link_count < 0) {
    in.fail("link table: negative count");
    return in.fault();
  }

  int count = 0;
  if (!read_count(in, count, 5, "vector records") || !read_real_rows(in, count, 4, w.vector_records, "vector records"))
    return in.fault();

  if (!read_count(in, count, 3, "scalar records")) return in.fault();
  w.scalar_record_reals.create({count}, 0.0);
  w.scalar_record_ints.create({count}, 0);
  {
    std::vector<char> seen(std::size_t(count) + 1, 0);
    for (int line = 0; line < count; ++line) {
      int k = 0, iv = 0;
      double rv = 0;
      if (!in.read({I(k), R(rv), I(iv)}, "scalar records") || !in.number_ok(k, count, seen, "scalar records"))
        return in.fault();
      w.scalar_record_reals(k) = rv;
      w.scalar_record_ints(k) = iv;
    }
  }

  if (!read_count(in, count, 6, "point records")) return in.fault();
  w.point_record_ints.create({count}, 0);
  w.point_record_reals.create({5, count}, 0.0);
  for (int k = 1; k <= count; ++k)
    if (!in.read({I(w.point_record_ints(k)), Rs(w.point_record_reals.entry(k), 5)}, "point records")) return in.fault();

  if (!read_count(in, count, 2, "element flags") || !zero_or(in, count, E, "element flags")) return in.fault();
  w.element_flags.create({count}, 0);
  {
    std::vector<char> seen(std::size_t(count) + 1, 0);
    for (int line = 0; line < count; ++line) {
      int k = 0, v = 0;
      if (!in.read({I(k), I(v)}, "element flags") || !in.number_ok(k, count, seen, "element flags")) return in.fault();
      w.element_flags(k) = v;
    }
  }

  if (!read_count(in, count, 9, "gauss values") || !zero_or(in, count, E, "gauss values") ||
      !read_real_rows(in, count, 8, w.gauss_values, "gauss values"))
    return in.fault();
  {
    core::OneBased<double, 2> extra;
    if (!read_count(in, count, 2, "element extra") || !zero_or(in, count, E, "element extra") ||
        !read_real_rows(in, count, 1, extra, "element extra"))
      return in.fault();
    w.element_extra.create({count}, 0.0);
    std::copy(extra.begin(), extra.end(), w.element_extra.begin());
  }

  if (!read_count(in, w.tensor_count, 20, "tensor pairs") ||
      !read_real_rows(in, w.tensor_count, 9, w.tensors_1, "tensor pairs") ||
      !read_real_rows(in, w.tensor_count, 9, w.tensors_2, "tensor pairs"))
    return in.fault();

  out = std::move(w);
  return {};
}

Outcome read_tools_records(std::string text, ToolSet& out) {
  Records in(std::move(text));
  ToolSet ts;
  int count = 0;
  if (!in.read({I(count)}, "tool count") || !in.count_ok(count, 14, "tool count") ||
      !in.read({I(ts.facet_max), I(ts.node_max)}, "tool header") || !in.count_ok(ts.facet_max, 4, "facet maximum") ||
      !in.count_ok(ts.node_max, 4, "node maximum"))
    return in.fault();
  ts.tools.resize(std::size_t(count));
  std::vector<char> seen(std::size_t(count) + 1, 0);
  for (int n = 0; n < count; ++n) {
    int t = 0, fc = 0, nc = 0;
    double value = 0;
    if (!in.read({I(t), I(fc), I(nc), R(value)}, "tool record") || !in.number_ok(t, count, seen, "tool record"))
      return in.fault();
    if (fc < 0 || fc > ts.facet_max || nc < 0 || nc > ts.node_max)
      return failed(Status::damaged,
                    "tool " + std::to_string(t) + ": facet or node count beyond the maxima of the tool header",
                    in.reader().line_number());
    Tool& tool = ts.tools[std::size_t(t - 1)];
    tool.facet_count = fc;
    tool.node_count = nc;
    tool.value = value;
    if (!in.read({Rs(tool.parameters.data(), 10)}, "tool parameters") ||
        !read_real_rows(in, nc, 3, tool.nodes, "tool nodes"))
      return in.fault();
    tool.facets.create({3, fc}, 0);
    std::vector<char> fseen(std::size_t(fc) + 1, 0);
    int c[3];
    for (int line = 0; line < fc; ++line) {
      int k = 0;
      if (!in.read({I(k), Is(c, 3)}, "tool facets") || !in.number_ok(k, fc, fseen, "tool facets")) return in.fault();
      for (int j = 0; j < 3; ++j)
        if (!in.reference_ok(c[j], nc, "tool facets")) return in.fault();
      std::copy(c, c + 3, tool.facets.entry(k));
    }
  }
  out = std::move(ts);
  return {};
}

}  // namespace

namespace {

// At most 99,999 nodes and elements with their tool data: a larger file is not a restart file.
constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;

double snapped(double c) { return std::fabs(c) < 0.001 ? 0.0 : c; }

int extent2(const core::OneBased<double, 2>& a) { return a.exists() ? a.extent(2) : 0; }
int extent1(const core::OneBased<double, 1>& a) { return a.exists() ? a.extent(1) : 0; }
int extent1(const core::OneBased<int, 1>& a) { return a.exists() ? a.extent(1) : 0; }

Outcome field_fault(const sysio::TextBuffer& buf) {
  return failed(Status::too_large, "a value does not fit its field " + buf.error_descriptor(), buf.error_record());
}

}  // namespace

Outcome read_workpiece(const std::filesystem::path& path, Workpiece& out, ReadOptions options) {
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return read_workpiece_records(std::move(text), out, options);
}

Outcome read_tools(const std::filesystem::path& path, ToolSet& out) {
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return read_tools_records(std::move(text), out);
}

void snap_small_coordinates(Workpiece& w) {
  for (double& c : w.nodes) c = snapped(c);
}

void write_header(sysio::TextBuffer& buf, const Header& h, int node_count, int element_count, int listed_count,
                  int coded_count) {
  static const sysio::Format h1{"(TR1,I5,TR2,I5,TR2,D18.7,TR2,D18.7)"};
  static const sysio::Format h2{"(TR1,D18.7,4(TR2,D18.7))"};
  static const sysio::Format h3{"(TR1,D18.7,TR2,I5,TR2,D18.7,TR2,D18.7,TR2,I5,TR2,D18.7,TR2,I5)"};
  static const sysio::Format h4{"(TR1,I5,4(TR2,I5))"};
  static const sysio::Format h5{"(TR1,I5,2(TR2,I5))"};
  static const sysio::Format pair{"(TR1,I5,TR2,I5)"};
  buf.write(h1, h.h1_int_1, h.h1_int_2, h.h1_real_1, h.h1_real_2);
  buf.write(h2, h.h2_real);
  buf.write(h3, h.h3_real_1, h.h3_int_1, h.h3_real_2, h.h3_real_3, h.h3_int_2, h.h3_real_4, h.h3_int_3);
  buf.write(h4, h.nodes_per_element, h.h4_int);
  buf.write(h5, h.h5_int);
  buf.write(pair, node_count, element_count);
  buf.write(pair, listed_count, coded_count);
}

Outcome encode_workpiece(const Workpiece& w, Profile profile, std::string& out) {
  out.clear();
  static const sysio::Format pair{"(TR1,I5,TR2,I5)"};
  static const sysio::Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  static const sysio::Format element{"(TR1,I5,TR4,I5,TR4,I5,7(TR2,I5))"};
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format code{"(TR1,I5,TR4,F7.0)"};
  static const sysio::Format values{"(TR1,I5,TR4,D12.4,8(TR2,D12.4))"};
  static const sysio::Format scalar{"(TR1,I5,TR1,D18.7)"};
  static const sysio::Format link1{"(7(TR1,I5))"};
  static const sysio::Format link2{"(8(TR1,I5))"};
  static const sysio::Format vec4{"(TR1,I5,4(TR1,D18.7))"};
  static const sysio::Format scalar_int{"(TR1,I5,TR1,D18.7,TR1,I5)"};
  static const sysio::Format point{"(TR1,I5,5(TR1,D18.7))"};
  static const sysio::Format gauss7{"(TR1,I5,8(TR1,D18.7))"};
  static const sysio::Format gauss11{"(TR1,I5,8(TR1,D18.11))"};
  static const sysio::Format extra11{"(TR1,I5,TR1,D18.11)"};
  static const sysio::Format tensor{"(TR1,I5,9(TR1,D18.7))"};

  const Header& h = w.header;
  const int N = extent2(w.nodes), E = w.elements.exists() ? w.elements.extent(2) : 0;
  sysio::TextBuffer buf;
  // Room for the usual line lengths of every block, so the text is not copied while it grows.
  buf.reserve(4096 + std::size_t(N) * 170 + std::size_t(E) * 210 + std::size_t(extent2(w.gauss_values)) * 220 +
              std::size_t(extent1(w.element_extra)) * 40);
  std::string title = w.title;
  title.resize(title_width, ' ');
  buf.write_text(" " + title);
  int coded = 0;
  for (int k = 1; k <= extent1(w.boundary_code); ++k)
    if (std::trunc(w.boundary_code(k)) != 0) ++coded;
  write_header(buf, h, N, E, extent1(w.surface_nodes), coded);
  for (int k = 1; k <= N; ++k)
    buf.write(node, k, snapped(w.nodes(1, k)), snapped(w.nodes(2, k)), snapped(w.nodes(3, k)));
  for (int k = 1; k <= E; ++k) {
    const int* e = w.elements.entry(k);
    buf.write(element, k, w.element_group(k), e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
  }
  for (int s = 1; s <= extent1(w.surface_nodes); ++s) buf.write(one, w.surface_nodes(s));
  for (int k = 1; k <= extent1(w.boundary_code); ++k) {
    double c = std::trunc(w.boundary_code(k));
    if (c != 0) buf.write(code, k, c == 10000 ? 0.0 : w.boundary_code(k));
  }
  const int nv = extent2(w.node_vectors);
  buf.write(one, nv);
  for (int k = 1; k <= nv; ++k) buf.write(node, k, w.node_vectors(1, k), w.node_vectors(2, k), w.node_vectors(3, k));
  for (int k = 1; k <= extent2(w.element_values); ++k)
    buf.write(values, k, std::span<const double>(w.element_values.entry(k), 9));
  for (int k = 1; k <= extent1(w.node_scalars); ++k) buf.write(scalar, k, w.node_scalars(k));

  buf.write(pair, w.link_count, w.link_kind);
  if (w.link_kind == 1 || w.link_kind == 2) {
    const int width = w.link_kind == 1 ? 6 : 7;
    for (int k = 1; k <= w.link_count; ++k)
      buf.write(w.link_kind == 1 ? link1 : link2, k, std::span<const int>(w.links.entry(k), std::size_t(width)));
  }
  const int nvr = extent2(w.vector_records);
  buf.write(one, nvr);
  for (int k = 1; k <= nvr; ++k) buf.write(vec4, k, std::span<const double>(w.vector_records.entry(k), 4));
  const int nsr = extent1(w.scalar_record_reals);
  buf.write(one, nsr);
  for (int k = 1; k <= nsr; ++k) buf.write(scalar_int, k, w.scalar_record_reals(k), w.scalar_record_ints(k));
  const int npr = extent1(w.point_record_ints);
  buf.write(one, npr);
  for (int k = 1; k <= npr; ++k)
    buf.write(point, w.point_record_ints(k), std::span<const double>(w.point_record_reals.entry(k), 5));
  const int nf = extent1(w.element_flags);
  buf.write(one, nf);
  for (int k = 1; k <= nf; ++k) buf.write(pair, k, w.element_flags(k));
  const bool transfer = profile == Profile::transfer;
  const int ng = extent2(w.gauss_values);
  buf.write(one, ng);
  for (int k = 1; k <= ng; ++k)
    buf.write(transfer ? gauss11 : gauss7, k, std::span<const double>(w.gauss_values.entry(k), 8));
  const int nx = extent1(w.element_extra);
  buf.write(one, nx);
  for (int k = 1; k <= nx; ++k) buf.write(transfer ? extra11 : scalar, k, w.element_extra(k));
  const int nt = extent2(w.tensors_1);
  buf.write(one, nt);
  for (int k = 1; k <= nt; ++k) buf.write(tensor, k, std::span<const double>(w.tensors_1.entry(k), 9));
  for (int k = 1; k <= nt; ++k) buf.write(tensor, k, std::span<const double>(w.tensors_2.entry(k), 9));

  if (buf.has_field_error()) return field_fault(buf);
  out = buf.release();
  return {};
}

Outcome encode_tools(const ToolSet& ts, std::string& out) {
  out.clear();
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format header{"(TR1,I5,TR4,I5)"};
  static const sysio::Format record{"(TR1,I5,TR4,I5,TR4,I5,TR2,D18.7)"};
  static const sysio::Format parameters{"(TR1,D18.7,5(TR2,D18.7),TR2,F8.4,3(TR2,D18.7))"};
  static const sysio::Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  static const sysio::Format facet{"(TR1,I5,TR4,I5,TR2,I5,TR2,I5)"};
  sysio::TextBuffer buf;
  buf.write(one, int(ts.tools.size()));
  buf.write(header, ts.facet_max, ts.node_max);
  for (std::size_t t = 0; t < ts.tools.size(); ++t) {
    const Tool& tool = ts.tools[t];
    const int nc = extent2(tool.nodes), fc = tool.facets.exists() ? tool.facets.extent(2) : 0;
    buf.write(record, int(t + 1), fc, nc, tool.value);
    buf.write(parameters, tool.parameters);
    for (int k = 1; k <= nc; ++k) buf.write(node, k, tool.nodes(1, k), tool.nodes(2, k), tool.nodes(3, k));
    for (int k = 1; k <= fc; ++k) buf.write(facet, k, tool.facets(1, k), tool.facets(2, k), tool.facets(3, k));
  }
  if (buf.has_field_error()) return field_fault(buf);
  out = buf.release();
  return {};
}

Outcome write_workpiece(const std::filesystem::path& path, Workpiece& w, Profile profile) {
  snap_small_coordinates(w);
  std::string bytes;
  if (Outcome o = encode_workpiece(w, profile, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes));
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

Outcome write_tools(const std::filesystem::path& path, const ToolSet& t) {
  std::string bytes;
  if (Outcome o = encode_tools(t, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes));
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::restart_file
