// Shared pieces of the remesh wizard's tests: small surfaces and meshes, the wizard opened as the
// menu opens it, and fake step programs made of shell lines that record the control file they were
// given and leave a chosen status in their own slot.
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cad_surface_fixture.hpp"
#include "formats/tri_surface.hpp"
#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "remesh/remesh_wizard.hpp"
#include "scenario/program.hpp"

namespace wizard_fixture {

namespace fs = std::filesystem;
constexpr int P1 = remesh::remesh_model_page;
constexpr int P2 = remesh::remesh_object_page;

// A closed box of 12 triangles from `lo` to `hi`, every triangle of object `object`, in the layout
// the surface extraction writes.
inline std::string box_surface(double lo, double hi, int object) {
  formats::tri_surface::Surface s;
  s.vertices = core::OneBased<double, 2>(3, 8);
  s.triangles = core::OneBased<int, 2>(3, 12);
  s.objects = core::OneBased<int, 1>(12);
  for (int n = 0; n < 8; ++n) {
    s.vertices(1, n + 1) = (n & 1) ? hi : lo;
    s.vertices(2, n + 1) = (n & 2) ? hi : lo;
    s.vertices(3, n + 1) = (n & 4) ? hi : lo;
  }
  const int t[12][3] = {{1, 3, 2}, {2, 3, 4}, {5, 6, 7}, {6, 8, 7}, {1, 2, 5}, {2, 6, 5},
                        {3, 7, 4}, {4, 7, 8}, {1, 5, 3}, {3, 5, 7}, {2, 4, 6}, {4, 8, 6}};
  for (int k = 0; k < 12; ++k) {
    for (int a = 0; a < 3; ++a) s.triangles(a + 1, k + 1) = t[k][a];
    s.objects(k + 1) = object;
  }
  std::string out;
  formats::tri_surface::encode(s, formats::tri_surface::Variant::extracted, out);
  return out;
}

// The records of a file, line ends removed.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// Where each program keeps its own status: record and item.
struct Slot {
  int record, item;
};
inline Slot slot_of(const std::string& program) {
  if (program == "pelimo3") return {10, 1};
  if (program == "dorvax3") return {10, 2};
  if (program == "fendor3") return {11, 2};
  if (program == "kestrun3") return {12, 1};
  if (program == "wobrin3") return {12, 2};
  if (program == "sarnix3") return {13, 1};
  return {13, 2};  // ulmeta3
}

// A fake step program in the program folder: notes where it ran, keeps the control file it was
// given as sent_<program>.dat, runs `body` in the working folder, then writes `status` into its slot.
inline void install_step(scenario::Program& p, const std::string& program, int status, const std::string& body = "") {
  const Slot slot = slot_of(program);
  char code[8];
  std::snprintf(code, sizeof code, " %3d", status);
  std::string script = "#!/bin/sh\npwd > '" + p.path("ran_" + program + ".txt") + "'\ncp dorvax3.dat '" +
                       p.path("sent_" + program + ".dat") + "'\n" + body + "\n";
  script += "sed -i '" + std::to_string(slot.record) + "s/^\\(.\\{" + std::to_string((slot.item - 1) * 4) +
            "\\}\\).\\{4\\}/\\1" + code + "/' dorvax3.dat\n";
  p.write_file(program, script);
  fs::permissions(p.path(program), fs::perms::owner_all);
}

// Shell lines that set record `record` of dorvax3.dat to `text`.
inline std::string set_record(int record, const std::string& text) {
  return "sed -i '" + std::to_string(record) + "s/.*/" + text + "\\r/' dorvax3.dat";
}

// The surface extraction of a model of `objects` objects: its surfaces copied from the program
// folder, the object count and the cell-count list set.
inline void install_extraction(scenario::Program& p, int objects, const std::string& cell_list, int status = 0) {
  p.write_file("surface_all.tri.msh", box_surface(0, 4, 1));
  std::string body = "cp '" + p.path("surface_all.tri.msh") + "' fem3_srf.tri.msh\n";
  for (int k = 1; k <= objects; ++k) {
    p.write_file("surface_" + std::to_string(k) + ".tri.msh", box_surface(k, k + 2, k));
    body +=
        "cp '" + p.path("surface_" + std::to_string(k) + ".tri.msh") + "' obj" + std::to_string(k) + "_srf.tri.msh\n";
  }
  char rec2[32];
  std::snprintf(rec2, sizeof rec2, "   0   1 %3d   0", objects);
  body += set_record(2, rec2) + "\n" + set_record(21, "1-2") + "\n" + set_record(22, cell_list);
  install_step(p, "pelimo3", status, body);
}

// The remesher: `status`, the counts 8 and 1, both flags as given, and (when `mesh` is set) one
// hexahedron written under the target's name.
inline void install_remesher(scenario::Program& p, int status, bool mesh = true, int edges = 1, int test = 1) {
  p.write_file("hexahedron.gen", cad_fixture::one_hex_mesh());
  char rec8[48];
  std::snprintf(rec8, sizeof rec8, " %7d %7d %3d %3d", 8, 1, edges, test);
  std::string body = set_record(8, rec8);
  if (mesh)
    body += "\ncp '" + p.path("hexahedron.gen") + "' \"$(head -n 1 dorvax3.dat | tr -d '\\r' | sed 's/ *$//')\"";
  install_step(p, "dorvax3", status, body);
}

// "Remesh..." as the menu gives it (the item is made available first).
inline void open_wizard(scenario::Program& p) {
  kit::set_menu_enabled(40054, true);
  p.menu(40054);
}

// "Load and extract surface..." on `restart` (below the program folder).
inline void load_restart(scenario::Program& p, const std::string& restart) {
  p.answer_file(p.path(restart));
  p.click(P1, 1452);
}

// The spin 1531 moved to `object`.
inline void select_object(scenario::Program& p, int object) {
  const int now = kit::DialogRef{P1}.get_integer(1531).value_or(0);
  kit::headless::step_spin(P1, 1531, object - now);
  p.run();
}

}  // namespace wizard_fixture
