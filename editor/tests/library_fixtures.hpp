#pragma once
// Library objects for the editor's tests: a box of hexahedra as the companion mesh, and the object
// file's text written as the files carry it (revision line, mesh type, the type's records).

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "formats/generated_mesh_file.hpp"

namespace library_fixtures {

// nx x ny x nz cells of size h from (x, y, z), nodes numbered x fastest.
inline formats::generated_mesh::GeneratedMesh box_mesh(int nx, int ny, int nz, float x, float y, float z,
                                                       float h = 1.0f, float hz = -1.0f) {
  if (hz <= 0.0f) hz = h;
  formats::generated_mesh::GeneratedMesh g;
  g.title = "box";
  const int nn = (nx + 1) * (ny + 1) * (nz + 1), ne = nx * ny * nz;
  g.coordinates = core::OneBased<float, 2>(3, nn);
  g.connectivity = core::OneBased<std::int32_t, 2>(8, ne);
  g.object_ids = core::OneBased<std::int32_t, 1>(ne);
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        g.coordinates(1, id(i, j, k)) = x + h * static_cast<float>(i);
        g.coordinates(2, id(i, j, k)) = y + h * static_cast<float>(j);
        g.coordinates(3, id(i, j, k)) = z + hz * static_cast<float>(k);
      }
  int e = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        ++e;
        const int v[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        for (int c = 1; c <= 8; ++c) g.connectivity(c, e) = v[c - 1];
        g.object_ids(e) = 1;
      }
  return g;
}

inline void write_text(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// "<folder>/<name>.mob" with `mob` as its text, and the mesh beside it as "<name>.gen" (or with the
// extension `gen_ext`).
inline void write_object(const std::filesystem::path& folder, std::string_view name, std::string_view mob,
                         const formats::generated_mesh::GeneratedMesh& mesh, std::string_view mob_ext = ".mob",
                         std::string_view gen_ext = ".gen") {
  write_text(folder / (std::string(name) + std::string(mob_ext)), mob);
  std::string bytes;
  formats::generated_mesh::encode(mesh, bytes);
  write_text(folder / (std::string(name) + std::string(gen_ext)), bytes);
}

// The text of a mesh-type 3..6 or 8 object of revision 4.00 with cooling nodes `cooled` (of a mesh
// of `nodes` nodes).
inline std::string mob_text(int type, std::initializer_list<int> cooled = {}, int nodes = 0,
                            std::string_view revision = " 4.00") {
  std::string t = std::string(revision) + "\r\n";
  t += "   " + std::to_string(type) + "\r\n";
  t += "       " + std::to_string(cooled.size()) + "\r\n";
  if (cooled.size() > 0) {
    t += "       " + std::to_string(nodes) + "\r\n";
    for (int c : cooled) t += "       " + std::to_string(c) + "\r\n";
  }
  return t;
}

// A CAD-surface object (type 2) with its meshed, edge and element-test flags.
inline std::string surface_mob_text(int meshed, int edges, int elements) {
  std::string t = " 4.00\r\n   2\r\n";
  t += "    1000     125      64\r\n";
  t += "   1  " + std::to_string(meshed) + "\r\n";
  t += "   3   3\r\n";
  t += "   " + std::to_string(edges) + "   " + std::to_string(elements) + "   1\r\n";
  t += "   1   0   0   0   0\r\n";
  t += "     0.0000000E+00\r\n";
  t += "  30.0  20.0\r\n";
  t += "       0\r\n";
  return t;
}

}  // namespace library_fixtures
