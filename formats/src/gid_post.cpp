#include "formats/gid_post.hpp"

#include "sysio/fields.hpp"

namespace formats::gid_post {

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
