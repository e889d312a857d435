#include "formats/gid_post.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/text_file.hpp"

namespace formats::gid_post {

namespace {

// A fixed line: one blank, then the text.
void line(sysio::TextBuffer& b, std::string_view text) {
  std::string s(1, ' ');
  s.append(text);
  b.write_text(s);
}

bool sizes_match(const GidContent& c) {
  const std::size_t n = std::size_t(std::max(c.node_count, 0)), e = std::size_t(std::max(c.element_count, 0));
  if (c.coords.size() != 3 * n || c.connectivity.size() != 8 * e || c.materials.size() != e) return false;
  if (c.force.size() != 3 * n || c.velocity.size() != 3 * n || c.temperature.size() != n ||
      c.strain_rate.size() != 8 * n || c.strain.size() != 7 * n || c.stress.size() != 8 * n || c.damage.size() != n ||
      c.current_density.size() != n || c.peak_temperature.size() != n)
    return false;
  for (const GidTool& t : c.tools)
    if (t.nodes.size() % 3 != 0 || t.triangles.size() % 3 != 0) return false;
  return c.tools.size() <= 9;
}

// The modulus of a vector in single precision. Where the squares leave the normal float range (a
// finite vector of more than about 1e19, or of less than about 1e-19), single precision would give
// infinity, and a refused export, or 0; the sum is then taken in double, and a length beyond the float
// range stays a double.
double modulus(float x, float y, float z) {
  const float s = x * x + y * y + z * z;
  if ((s >= std::numeric_limits<float>::min() && s <= std::numeric_limits<float>::max()) || std::isnan(s) ||
      (x == 0.0f && y == 0.0f && z == 0.0f))
    return std::sqrt(s);
  const double m = std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
  return m <= double(std::numeric_limits<float>::max()) ? double(float(m)) : m;
}

Outcome write_failed(const sysio::AtomicFile& f, const std::filesystem::path& path, const sysio::IoStatus& st) {
  return failed(Status::write_failed, (f.target().empty() ? path : f.target()).string() + ": " + st.message());
}

}  // namespace

std::int32_t step_number_of(std::string_view path) {
  const std::size_t u = path.rfind('_'), dot = path.rfind('.');
  if (u == std::string_view::npos || dot == std::string_view::npos || u + 4 >= dot) return 0;
  std::string_view t = sysio::trim(path.substr(u + 4, dot - u - 4));
  if (!t.empty() && t.back() == ',') t.remove_suffix(1);
  if (t.empty()) return 0;
  std::int64_t v = 0;
  std::size_t p = 0;
  const bool neg = t[0] == '-';
  if (t[0] == '-' || t[0] == '+') p = 1;
  if (p == t.size()) return 0;
  for (; p < t.size(); ++p) {
    if (t[p] < '0' || t[p] > '9') return 0;
    v = v * 10 + (t[p] - '0');
    if (v > 2147483647) return 0;
  }
  // The block headers give the step six columns: a number they cannot hold is no usable step number.
  if (neg ? v > 99999 : v > 999999) return 0;
  return static_cast<std::int32_t>(neg ? -v : v);
}

Outcome check(const GidContent& c) {
  if (!sizes_match(c)) return failed(Status::damaged, "the arrays do not match the counts");
  bool large = c.node_count > largest_number || c.element_count > largest_number;
  for (const GidTool& t : c.tools)
    large = large || t.nodes.size() / 3 > std::size_t(largest_number) ||
            t.triangles.size() / 3 > std::size_t(largest_number);
  if (large) return failed(Status::too_large, "more than 99999 nodes or elements");
  return {};
}

Outcome encode_mesh(const GidContent& c, std::string& out) {
  if (Outcome o = check(c); !o) return o;
  // The blank columns before a real or a record's own number are folded into its field, which gives the
  // same bytes: a single-precision real in E12.4 takes at most 11 columns, and the numbers fit I5 (I6 for
  // tools) after check(). Node numbers and materials keep their blanks, so a value too wide is refused.
  static const sysio::Format node{"(I6,E15.4,E14.4,E14.4)"};       // 1X,I5,3X,E12.4,2(2X,E12.4)
  static const sysio::Format element{"(I6,3X,8(I5,2X),1X,I5)"};    // 1X,I5,3X,8(I5,2X),1X,I5
  static const sysio::Format tool_node{"(I7,E15.4,E14.4,E14.4)"};  // 1X,I6,3X,E12.4,2(2X,E12.4)
  static const sysio::Format triangle{"(I7,3X,3(I6,2X),1X,I6)"};   // 1X,I6,3X,3(I6,2X),1X,I6
  // The exact size: node lines of 51 bytes, element lines of 72, tool node lines of 52, triangles of 43.
  std::size_t size = std::size_t(c.node_count) * 51 + std::size_t(c.element_count) * 72 + 1024;
  for (const GidTool& t : c.tools) size += t.nodes.size() / 3 * 52 + t.triangles.size() / 3 * 43 + 256;
  sysio::TextBuffer b;
  b.reserve(size);
  line(b, "# workpiece");
  line(b, "MESH \"workpiece\"  Dimension 3  Elemtype Hexahedra  Nnode 8");
  line(b, "# nodal coordinates");
  line(b, "coordinates");
  for (std::int32_t i = 1; i <= c.node_count; ++i)
    b.write(node, i, std::span<const float>(c.coords.data() + 3 * std::size_t(i - 1), 3));
  line(b, "end coordinates");
  line(b, "# topology and material number");
  line(b, "elements");
  for (std::int32_t e = 1; e <= c.element_count; ++e)
    b.write(element, e, std::span<const std::int32_t>(c.connectivity.data() + 8 * std::size_t(e - 1), 8),
            c.materials[std::size_t(e - 1)]);
  line(b, "end elements");
  line(b, "# dies");
  for (std::size_t k = 0; k < c.tools.size(); ++k) {
    const GidTool& t = c.tools[k];
    const std::int32_t base = 100000 * std::int32_t(k + 1);
    std::string mesh = "MESH \"die ";
    mesh += std::to_string(k + 1);
    mesh += "\"  Dimension 3  Elemtype Triangle  Nnode 3";
    line(b, mesh);
    line(b, "# nodal coordinates");
    line(b, "coordinates");
    for (std::size_t m = 0; m < t.nodes.size() / 3; ++m)
      b.write(tool_node, base + std::int32_t(m + 1), std::span<const float>(t.nodes.data() + 3 * m, 3));
    line(b, "end coordinates");
    line(b, "# topology and material number");
    line(b, "elements");
    for (std::size_t j = 0; j < t.triangles.size() / 3; ++j)
      b.write(triangle, base + std::int32_t(j + 1), base + t.triangles[3 * j], base + t.triangles[3 * j + 1],
              base + t.triangles[3 * j + 2], 1000 * std::int32_t(k + 1));
    line(b, "end elements");
  }
  if (b.has_field_error()) return failed(Status::too_large, "a value does not fit its field");
  out = b.release();
  return {};
}

namespace {

// One of the 14 result blocks: its header texts, its record layout and where its values lie (`count`
// entries from `at` of every node's `per`; a vector's line adds its modulus).
struct ResultBlock {
  const char* name;
  const char* kind;
  const char* components;  // quoted, separated by a comma and a blank
  int layout;              // index into layouts()
  std::vector<float> GidContent::*values;
  std::size_t per, at, count;
};

// Blank columns folded into the fields as in encode_mesh: a real in E12.4 (E10.3) takes at most 11
// (10) columns, and the node numbers fit after check().
const sysio::Format* layouts() {
  static const sysio::Format f[] = {
      sysio::Format{"(I7,E22.4,3E17.4)"},  // vector: 2X,I5,10X,E12.4,3(5X,E12.4)
      sysio::Format{"(I7,E22.4)"},         // the temperature: 2X,I5,10X,E12.4
      sysio::Format{"(I7,E16.4,5E14.4)"},  // matrix: 2X,I5,4X,E12.4,5(2X,E12.4)
      sysio::Format{"(I7,E16.4)"},         // scalar: 2X,I5,4X,E12.4
      sysio::Format{"(I7,E14.3)"},         // the effective strain: 2X,I5,4X,E10.3
      sysio::Format{"(I9,E14.4)"},         // tool nodes of the last block: 2X,I7,2X,E12.4
  };
  return f;
}
enum { vector_layout, temperature_layout, matrix_layout, scalar_layout, strain_layout, tool_layout };

const ResultBlock result_blocks[14] = {
    {"Applied Force", "Vector", "\"X-Force\", \"Y-Force\", \"Z-Force\", \"Module-Force\"", vector_layout,
     &GidContent::force, 3, 0, 3},
    {"Velocity", "Vector", "\"X-Velocity\", \"Y-Velocity\", \"Z-Velocity\", \"Module-Velocity\"", vector_layout,
     &GidContent::velocity, 3, 0, 3},
    {"Temperature", "Scalar", "\"Temperature\"", temperature_layout, &GidContent::temperature, 1, 0, 1},
    {"StrainRate Field", "Matrix",
     "\"X-StrainRate\", \"Y-StrainRate\", \"Z-StrainRate\", \"XY-StrainRate\", \"YZ-StrainRate\", \"XZ-StrainRate\"",
     matrix_layout, &GidContent::strain_rate, 8, 0, 6},
    {"Effective StrainRate", "Scalar", "\"Effective StrainRate\"", scalar_layout, &GidContent::strain_rate, 8, 6, 1},
    {"Volumetric StrainRate", "Scalar", "\"Volumetric StrainRate\"", scalar_layout, &GidContent::strain_rate, 8, 7, 1},
    {"Strain Field", "Matrix", "\"X-Strain\", \"Y-Strain\", \"Z-Strain\", \"XY-Strain\", \"YZ-Strain\", \"XZ-Strain\"",
     matrix_layout, &GidContent::strain, 7, 0, 6},
    {"Effective Strain", "Scalar", "\"Effective Strain\"", strain_layout, &GidContent::strain, 7, 6, 1},
    {"Stress Field", "Matrix", "\"X-Stress\", \"Y-Stress\", \"Z-Stress\", \"XY-Stress\", \"YZ-Stress\", \"XZ-Stress\"",
     matrix_layout, &GidContent::stress, 8, 0, 6},
    {"Effective Stress", "Scalar", "\"Effective Stress\"", scalar_layout, &GidContent::stress, 8, 6, 1},
    {"Average Stress", "Scalar", "\"Average Stress\"", scalar_layout, &GidContent::stress, 8, 7, 1},
    {"Ductile Damage", "Scalar", "\"Ductile Damage\"", scalar_layout, &GidContent::damage, 1, 0, 1},
    {"Current Density", "Scalar", "\"Current Density\"", scalar_layout, &GidContent::current_density, 1, 0, 1},
    {"Temperature All", "Scalar", "\"Temperature All\"", scalar_layout, &GidContent::peak_temperature, 1, 0, 1},
};

// The result file in pieces of about a megabyte, each formatted into one reused buffer: a large file is
// never held whole, and its memory stays warm in the cache between the formatting and the write.
class ResultPieces {
 public:
  ResultPieces(const GidContent& c, std::string step) : c_(c), step_(std::move(step)) {
    sink_.out.reserve(piece_bytes + 4096);
  }
  // The next piece, valid until the next call; empty after the last.
  std::string_view next() {
    sink_.out.clear();
    if (!started_) {
      text(" GiD Post Results File 1.0");
      started_ = true;
    }
    const std::size_t n = std::size_t(c_.node_count);
    while (block_ < 14 && sink_.out.size() < piece_bytes) {
      const ResultBlock& k = result_blocks[block_];
      if (!in_block_) {
        header(k);
        in_block_ = true;
      }
      const std::size_t end = std::min(n, node_ + 2048);
      lines(k, node_, end);
      node_ = end;
      if (node_ == n) {
        if (block_ == 13)  // the tools' nodes close the last block
          for (std::size_t t = 0; t < c_.tools.size(); ++t)
            for (std::size_t m = 0; m < c_.tools[t].nodes.size() / 3; ++m)
              sysio::format_into(sink_, layouts()[tool_layout], 100000 * std::int32_t(t + 1) + std::int32_t(m + 1),
                                 0.0f);
        text(" End Values");
        ++block_;
        node_ = 0;
        in_block_ = false;
      }
    }
    return sink_.out;
  }
  bool field_error() const { return sink_.error_record != 0; }

 private:
  static constexpr std::size_t piece_bytes = std::size_t(1) << 20;

  void text(std::string_view line) {
    sink_.out.append(line);
    sink_.out += sink_.record_end;
    ++sink_.records;
  }
  void header(const ResultBlock& k) {
    text("");
    std::string h = " Result \"";
    h.append(k.name).append("\" \"Tavrel3\" ").append(step_).append(" ").append(k.kind).append(" OnNodes");
    text(h);
    text(std::string(" ComponentNames ") + k.components);
    text(" Values");
  }
  void lines(const ResultBlock& k, std::size_t from, std::size_t to) {
    const sysio::Format& f = layouts()[k.layout];
    const float* v = (c_.*k.values).data();
    for (std::size_t i = from; i < to; ++i) {
      const float* p = v + k.per * i + k.at;
      const std::int32_t number = std::int32_t(i + 1);
      if (k.count == 1) {
        sysio::format_into(sink_, f, number, p[0]);
      } else if (k.count == 6) {
        sysio::format_into(sink_, f, number, std::span<const float>(p, 6));
      } else {
        const double m = modulus(p[0], p[1], p[2]);
        if (m <= double(std::numeric_limits<float>::max()) || !std::isfinite(m))
          sysio::format_into(sink_, f, number, p[0], p[1], p[2], float(m));
        else
          sysio::format_into(sink_, f, number, p[0], p[1], p[2], m);
      }
    }
  }

  const GidContent& c_;
  const std::string step_;
  sysio::RecordSink sink_;
  std::size_t block_ = 0, node_ = 0;
  bool started_ = false, in_block_ = false;
};

// Every real the result file writes is finite: then none of its fields can fail, and a refusal comes
// before any file of the pair is touched.
bool results_fit(const GidContent& c) {
  for (const std::vector<float>* v : {&c.force, &c.velocity, &c.temperature, &c.strain_rate, &c.strain, &c.stress,
                                      &c.damage, &c.current_density, &c.peak_temperature})
    for (float x : *v)
      if (!std::isfinite(x)) return false;
  return true;
}

Outcome step_field(const GidContent& c, std::string& step) {
  step.clear();
  if (!sysio::put_i(step, c.step, 6)) return failed(Status::too_large, "a value does not fit its field");
  return {};
}

}  // namespace

Outcome encode_results(const GidContent& c, std::string& out) {
  if (Outcome o = check(c); !o) return o;
  std::string step;
  if (Outcome o = step_field(c, step); !o) return o;
  // The exact size: 678 bytes of value lines per node over the 14 blocks, 25 per tool node.
  std::size_t size = std::size_t(c.node_count) * 678 + 8192;
  for (const GidTool& t : c.tools) size += t.nodes.size() / 3 * 25;
  std::string text;
  text.reserve(size);
  ResultPieces pieces(c, std::move(step));
  for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) text.append(piece);
  if (pieces.field_error()) return failed(Status::too_large, "a value does not fit its field");
  out = std::move(text);
  return {};
}

Outcome write(const std::filesystem::path& mesh, const std::filesystem::path& results, const GidContent& c) {
  // Everything that could refuse the pair is known before the mesh file is opened.
  if (Outcome o = check(c); !o) return o;
  std::string step;
  if (Outcome o = step_field(c, step); !o) return o;
  if (!results_fit(c)) return failed(Status::too_large, "a value does not fit its field");
  std::string text;
  if (Outcome o = encode_mesh(c, text); !o) return o;
  // The pair is replaced together: both files are written and synced beside their targets first, and
  // renamed only when both are whole.
  sysio::AtomicFile m, r;
  sysio::IoStatus st = sysio::AtomicFile::create(mesh, m);
  if (st.ok()) st = m.write(text);
  if (st.ok()) st = m.sync();
  if (!st.ok()) return write_failed(m, mesh, st);
  text = std::string();
  // The result file goes out piece by piece as it is formatted.
  st = sysio::AtomicFile::create(results, r);
  ResultPieces pieces(c, std::move(step));
  for (std::string_view piece = st.ok() ? pieces.next() : std::string_view(); st.ok() && !piece.empty();
       piece = pieces.next())
    st = r.write(piece);
  if (st.ok()) st = r.sync();
  if (!st.ok()) return write_failed(r, results, st);
  if (pieces.field_error()) return failed(Status::too_large, "a value does not fit its field");
  if (st = m.commit(); !st.ok()) return write_failed(m, mesh, st);
  if (st = r.commit(); !st.ok()) return write_failed(r, results, st);
  return {};
}

Outcome encode_workpiece_mesh(std::span<const double> xyz, std::span<const int> connectivity,
                              std::span<const int> objects, std::string& out) {
  const std::size_t n = xyz.size() / 3;
  const std::size_t m = objects.size();
  if (connectivity.size() != 8 * m) return failed(Status::too_large, "connectivity and object numbers differ");
  std::string s;
  s.reserve(200 + n * 73 + m * 104);
  s += " # workpiece\r\n";
  s += " MESH \"workpiece\"  Dimension 3  Elemtype Hexahedra  Nnode 8\r\n";
  s += " # nodal coordinates\r\n";
  s += " coordinates\r\n";
  bool fits = true;
  for (std::size_t i = 0; i < n; ++i) {
    s += "  ";
    fits &= sysio::put_i(s, (long long)i + 1, 5);
    s += "  ";
    for (int j = 0; j < 3; ++j) {
      s += "  ";
      fits &= sysio::put_e(s, xyz[3 * i + std::size_t(j)], 18, 7);
    }
    s += "\r\n";
  }
  if (!fits) return failed(Status::too_large, "a node number or coordinate does not fit its field");
  s += " end coordinates\r\n";
  s += " # topology and material number\r\n";
  s += " elements\r\n";
  for (std::size_t e = 0; e < m; ++e) {
    s += "  ";
    auto field = [&](long long v) {
      s += "     ";
      fits &= sysio::put_i(s, v, 5);
    };
    field((long long)e + 1);
    for (int j = 0; j < 8; ++j) field(connectivity[8 * e + std::size_t(j)]);
    field(objects[e]);
    s += "\r\n";
  }
  if (!fits) return failed(Status::too_large, "a number of an element record does not fit its five columns");
  s += " end elements\r\n";
  out = std::move(s);
  return {};
}

}  // namespace formats::gid_post
