#include "formats/gid_post.hpp"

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

// An output file for another program: written in place, straight from the text, with every write and
// the close checked.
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

Outcome write_one(const std::filesystem::path& path, const std::string& text) {
  if (sysio::IoStatus st = sysio::write_file_atomically(path, text, sysio::WriteMode::InPlace); !st.ok())
    return failed(Status::write_failed, path.string() + ": " + st.message());
  return {};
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

Outcome encode_results(const GidContent& c, std::string& out) {
  if (Outcome o = check(c); !o) return o;
  // Blank columns folded into the fields as in encode_mesh: a real in E12.4 (E10.3) takes at most 11
  // (10) columns, and the node numbers fit after check().
  static const sysio::Format vector{"(I7,E22.4,3E17.4)"};  // 2X,I5,10X,E12.4,3(5X,E12.4)
  static const sysio::Format scalar_wide{"(I7,E22.4)"};    // 2X,I5,10X,E12.4
  static const sysio::Format matrix{"(I7,E16.4,5E14.4)"};  // 2X,I5,4X,E12.4,5(2X,E12.4)
  static const sysio::Format scalar{"(I7,E16.4)"};         // 2X,I5,4X,E12.4
  static const sysio::Format scalar_short{"(I7,E14.3)"};   // 2X,I5,4X,E10.3
  static const sysio::Format tool_node{"(I9,E14.4)"};      // 2X,I7,2X,E12.4
  std::string step;
  if (!sysio::put_i(step, c.step, 6)) return failed(Status::too_large, "a value does not fit its field");
  // The exact size: 678 bytes of value lines per node over the 14 blocks, 25 per tool node.
  std::size_t size = std::size_t(c.node_count) * 678 + 8192;
  for (const GidTool& t : c.tools) size += t.nodes.size() / 3 * 25;
  sysio::TextBuffer b;
  b.reserve(size);
  line(b, "GiD Post Results File 1.0");
  const auto header = [&](std::string_view name, std::string_view kind, std::string_view components) {
    b.write_text("");
    std::string h = " Result \"";
    h.append(name).append("\" \"Tavrel3\" ").append(step).append(" ").append(kind).append(" OnNodes");
    b.write_text(h);
    std::string names = "ComponentNames ";
    names.append(components);
    line(b, names);
    line(b, "Values");
  };
  const std::size_t n = std::size_t(c.node_count);
  const auto vector_block = [&](std::string_view name, std::string_view components, const std::vector<float>& v) {
    header(name, "Vector", components);
    for (std::size_t i = 0; i < n; ++i) {
      const float x = v[3 * i], y = v[3 * i + 1], z = v[3 * i + 2];
      const double m = modulus(x, y, z);
      if (m <= double(std::numeric_limits<float>::max()) || !std::isfinite(m))
        b.write(vector, std::int32_t(i + 1), x, y, z, float(m));
      else
        b.write(vector, std::int32_t(i + 1), x, y, z, m);
    }
    line(b, "End Values");
  };
  const auto matrix_block = [&](std::string_view name, std::string_view components, const std::vector<float>& v,
                                std::size_t per) {
    header(name, "Matrix", components);
    for (std::size_t i = 0; i < n; ++i)
      b.write(matrix, std::int32_t(i + 1), std::span<const float>(v.data() + per * i, 6));
    line(b, "End Values");
  };
  const auto scalar_block = [&](std::string_view name, const sysio::Format& f, const std::vector<float>& v,
                                std::size_t per, std::size_t at, bool end = true) {
    std::string quoted = "\"";
    quoted.append(name).append("\"");
    header(name, "Scalar", quoted);
    for (std::size_t i = 0; i < n; ++i) b.write(f, std::int32_t(i + 1), v[per * i + at]);
    if (end) line(b, "End Values");
  };
  vector_block("Applied Force", "\"X-Force\", \"Y-Force\", \"Z-Force\", \"Module-Force\"", c.force);
  vector_block("Velocity", "\"X-Velocity\", \"Y-Velocity\", \"Z-Velocity\", \"Module-Velocity\"", c.velocity);
  scalar_block("Temperature", scalar_wide, c.temperature, 1, 0);
  matrix_block("StrainRate Field",
               "\"X-StrainRate\", \"Y-StrainRate\", \"Z-StrainRate\", \"XY-StrainRate\", \"YZ-StrainRate\", "
               "\"XZ-StrainRate\"",
               c.strain_rate, 8);
  scalar_block("Effective StrainRate", scalar, c.strain_rate, 8, 6);
  scalar_block("Volumetric StrainRate", scalar, c.strain_rate, 8, 7);
  matrix_block("Strain Field", "\"X-Strain\", \"Y-Strain\", \"Z-Strain\", \"XY-Strain\", \"YZ-Strain\", \"XZ-Strain\"",
               c.strain, 7);
  scalar_block("Effective Strain", scalar_short, c.strain, 7, 6);
  matrix_block("Stress Field", "\"X-Stress\", \"Y-Stress\", \"Z-Stress\", \"XY-Stress\", \"YZ-Stress\", \"XZ-Stress\"",
               c.stress, 8);
  scalar_block("Effective Stress", scalar, c.stress, 8, 6);
  scalar_block("Average Stress", scalar, c.stress, 8, 7);
  scalar_block("Ductile Damage", scalar, c.damage, 1, 0);
  scalar_block("Current Density", scalar, c.current_density, 1, 0);
  scalar_block("Temperature All", scalar, c.peak_temperature, 1, 0, false);
  for (std::size_t k = 0; k < c.tools.size(); ++k)
    for (std::size_t m = 0; m < c.tools[k].nodes.size() / 3; ++m)
      b.write(tool_node, 100000 * std::int32_t(k + 1) + std::int32_t(m + 1), 0.0f);
  line(b, "End Values");
  if (b.has_field_error()) return failed(Status::too_large, "a value does not fit its field");
  out = b.release();
  return {};
}

Outcome write(const std::filesystem::path& mesh, const std::filesystem::path& results, const GidContent& c) {
  std::string text;
  if (Outcome o = encode_mesh(c, text); !o) return o;
  if (Outcome o = write_one(mesh, text); !o) return o;
  if (Outcome o = encode_results(c, text); !o) return o;
  return write_one(results, text);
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
