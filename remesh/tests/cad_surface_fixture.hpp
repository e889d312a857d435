// Shared pieces of the CAD surface page's tests: STL surfaces written by the test, a small mesh, the
// page opened for an object as the library opens it, and fake remeshers.
#pragma once

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/handler_table.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "kit/dialog.hpp"
#include "remesh/cad_surface_dialog.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"

namespace cad_fixture {

namespace fs = std::filesystem;

struct V {
  float x, y, z;
};
using Tri = std::array<V, 3>;

// A closed cylinder about the z axis, outward facets.
inline std::vector<Tri> capped_cylinder(float r, float z0, float z1, int sectors = 24) {
  std::vector<Tri> t;
  const float pi = std::acos(-1.0f);
  for (int j = 0; j < sectors; ++j) {
    const float a = 2 * pi * float(j) / float(sectors), b = 2 * pi * float(j + 1) / float(sectors);
    const V p0{r * std::cos(a), r * std::sin(a), z0}, p1{r * std::cos(b), r * std::sin(b), z0};
    const V q0{p0.x, p0.y, z1}, q1{p1.x, p1.y, z1};
    t.push_back({p0, p1, q1});
    t.push_back({p0, q1, q0});
    t.push_back({V{0, 0, z0}, p1, p0});
    t.push_back({V{0, 0, z1}, q0, q1});
  }
  return t;
}

inline std::string ascii_stl(const std::vector<Tri>& tris) {
  std::string s = "solid tip\n";
  char buf[160];
  for (const Tri& t : tris) {
    s += "  facet normal 0 0 0\n    outer loop\n";
    for (const V& v : t) {
      std::snprintf(buf, sizeof buf, "      vertex %.6e %.6e %.6e\n", double(v.x), double(v.y), double(v.z));
      s += buf;
    }
    s += "    endloop\n  endfacet\n";
  }
  return s + "endsolid tip\n";
}

inline std::string binary_stl(const std::vector<Tri>& tris) {
  std::string s(80, ' ');
  const auto put = [&](const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); };
  const std::uint32_t n = std::uint32_t(tris.size());
  put(&n, 4);
  for (const Tri& t : tris) {
    const float normal[3] = {0, 0, 0};
    put(normal, 12);
    for (const V& v : t) put(&v, 12);
    const std::uint16_t attr = 0;
    put(&attr, 2);
  }
  return s;
}

// One hexahedron, 1 mm on a side.
inline std::string one_hex_mesh() {
  formats::generated_mesh::GeneratedMesh m;
  m.title = "one";
  m.coordinates = core::OneBased<float, 2>(3, 8);
  m.connectivity = core::OneBased<std::int32_t, 2>(8, 1);
  m.object_ids = core::OneBased<std::int32_t, 1>(1);
  const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int n = 1; n <= 8; ++n)
    for (int a = 1; a <= 3; ++a) m.coordinates(a, n) = c[n - 1][a - 1];
  for (int k = 1; k <= 8; ++k) m.connectivity(k, 1) = k;
  m.object_ids(1) = 1;
  std::string out;
  formats::generated_mesh::encode(m, out);
  return out;
}

// The page for a new object at `object` (below the program folder), as the library opens it.
inline void open_page(scenario::Program& p, const std::string& object) {
  fs::create_directories(fs::path(p.path(object)).parent_path());
  p.app().paths.object_file = p.path(object);
  kit::select_dialog(remesh::cad_dialog_id);
  shell::call_handler(p.app(), core::Handler::cad_surface, 7);
  const kit::DialogRef page{remesh::cad_dialog_id};
  page.set_field_state(1371, kit::fs_enabled);
  page.show(15, 70);
}

// Loads the STL file `stl` (below the program folder) through "(*.stl)" and the load button.
inline void load_stl(scenario::Program& p, const std::string& stl) {
  p.click(remesh::cad_dialog_id, 1482);
  p.answer_file(p.path(stl));
  p.click(remesh::cad_dialog_id, 1371);
}

// The control file a remesher answers with: the page's reset values, this status, these counts.
inline std::string reply(int status, int nodes, int elements, int edges, int test) {
  formats::remesh_control::Control c = remesh::cad_reset_control();
  c.target_path = "tip.gen";
  c.status_remesh = status;
  c.generated_node_count = nodes;
  c.generated_element_count = elements;
  c.edges_reproduced = edges;
  c.element_test_passed = test;
  std::string out;
  formats::remesh_control::encode(c, out);
  return out;
}

// A remesher in the program folder made of shell lines; it notes where it ran and keeps a copy of the
// control file it was given.
inline void install_remesher(scenario::Program& p, const std::string& body) {
  const std::string script = "#!/bin/sh\npwd > '" + p.path("ran_in.txt") + "'\ncp dorvax3.dat '" + p.path("sent.dat") +
                             "' 2>/dev/null\n" + body + "\n";
  p.write_file("dorvax3", script);
  fs::permissions(p.path("dorvax3"), fs::perms::owner_all);
}

}  // namespace cad_fixture
