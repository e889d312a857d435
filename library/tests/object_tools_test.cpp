// The object tools' own work without the dialogs: loading a library object for editing (layouts,
// revisions, old block meshes, damage), writing it back byte for byte, the cooling search on electrode
// meshes made here, and scaling with its field coupling, its settled rules and its failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "electrode_meshes.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "library/object_tools.hpp"
#include "sysio/atomic_file.hpp"

namespace fs = std::filesystem;
namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;
namespace em = electrode_meshes;
using library::EditedLibraryObject;

namespace {

class Folder {
 public:
  Folder() {
    static int serial = 0;
    path_ = fs::path(::testing::TempDir()) /
            ("object_tools_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A unit cube (or a cube of `size`) hexahedron in the ".gen" list order.
constexpr float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

std::string gen_text(float size = 1.0f, int block = 1) {
  std::string t = "cube\r\n8 1\r\n";
  for (int k = 0; k < 8; ++k)
    t += std::to_string(k + 1) + " " + std::to_string(size * cube[k][0]) + " " + std::to_string(size * cube[k][1]) +
         " " + std::to_string(size * cube[k][2]) + "\r\n";
  t += "1 " + std::to_string(block) + " 1 2 3 4 5 6 7 8\r\n";
  return t;
}

// The building-block body of one block, origin and angles given.
std::string block_body(float ox, float oy, float oz, float az) {
  std::string t = "   1   1\r\n   1\r\n";
  for (int p = 0; p < 20; ++p) t += " 0 0 0\r\n";
  t += " " + std::to_string(ox) + " " + std::to_string(oy) + " " + std::to_string(oz) + "\r\n";
  t += " 0 0 " + std::to_string(az) + "\r\n";
  for (int d = 0; d < 3; ++d) t += "     1     1     1\r\n";
  return t;
}

// A full-layout object of the unit cube with its node records in the given order.
std::string full_layout(const std::string& revision, std::vector<int> order, const std::string& cooling = "") {
  std::string t = revision + "\r\n   1\r\n" + block_body(0, 0, 0, 0);
  int c = 0;
  for (char ch : cooling) c += ch == '\n' ? 1 : 0;
  t += "8 1 " + std::to_string(c) + "\r\n";
  for (int k : order)
    t += std::to_string(k) + " " + std::to_string(cube[k - 1][0]) + " " + std::to_string(cube[k - 1][1]) + " " +
         std::to_string(cube[k - 1][2]) + "\r\n";
  t += "1 7 1 2 3 4 5 6 7 8\r\n" + cooling;
  return t;
}

struct Loaded {
  formats::Outcome outcome;
  EditedLibraryObject object;
  int mesh_type = 0;
};

Loaded load(const std::string& mob, int mesh_type) {
  Loaded l;
  l.mesh_type = mesh_type;
  l.outcome = library::load_library_object_for_edit(mob, l.mesh_type, l.object);
  return l;
}

TEST(LoadForEdit, LayoutsAndRevisions) {
  struct Case {
    const char* what;
    std::string mob;
    std::string gen;  // empty: no ".gen"
    float revision;
    bool from_companion;
    float x7;  // x of node 7 after loading
    int cooling;
  };
  const std::vector<Case> cases = {
      {"a revision line 4.00 and the mesh in the object file", full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}), "",
       4.0f, false, 1.0f, 0},
      {"nodes in any order land at their numbers", full_layout("  4.00", {8, 3, 1, 7, 2, 6, 4, 5}, "   7\r\n"), "",
       4.0f, false, 1.0f, 1},
      {"revision 2.55 is a new one", full_layout(" 2.55", {1, 2, 3, 4, 5, 6, 7, 8}), "", 2.55f, false, 1.0f, 0},
      {"revision 2.549 is an old one: the mesh from the .gen", " 2.549\r\n   1\r\n" + block_body(0, 0, 0, 0),
       gen_text(2.0f), 2.549f, true, 2.0f, 0},
      {"\"   1\" is no revision line: the mesh type of an old file", "   1\r\n" + block_body(0, 0, 0, 0),
       gen_text(3.0f), 0.0f, true, 3.0f, 0},
      {"an old block turned 90 degrees about z and moved", "   1\r\n" + block_body(10, 0, 5, 90), gen_text(), 0.0f,
       true, 9.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    spit(f / "Cap.mob", c.mob);
    if (!c.gen.empty()) spit(f / "Cap.gen", c.gen);
    const Loaded l = load(f / "Cap.mob", 1);
    ASSERT_TRUE(l.outcome.ok()) << l.outcome.detail;
    EXPECT_TRUE(l.object.complete);
    EXPECT_EQ(l.mesh_type, 1);
    EXPECT_FLOAT_EQ(l.object.head.revision, c.revision);
    EXPECT_EQ(l.object.mesh_from_companion, c.from_companion);
    EXPECT_EQ(l.object.node_count, 8);
    EXPECT_EQ(l.object.element_count, 1);
    EXPECT_NEAR(l.object.x(7), c.x7, 1e-5f);
    int marks = 0;
    for (int k = 1; k <= 8; ++k) marks += l.object.cooling_marks(k);
    EXPECT_EQ(marks, c.cooling);
    EXPECT_EQ(l.object.faces.face_count, 6);
  }
}

TEST(LoadForEdit, OldBlockMeshesArePlacedAndMerged) {
  // Two blocks side by side, each one element in its own frame; the second block sits at x = 1 and is
  // turned 90 degrees about z, so its node (0, 1) lands at x = 0 of its frame... and joins the first.
  Folder f;
  std::string mob = "   1\r\n   2   1\r\n   1\r\n   1\r\n";
  const float origin[2][3] = {{0, 0, 0}, {2, 0, 0}}, turn[2] = {0, 90};
  for (int b = 0; b < 2; ++b) {
    for (int p = 0; p < 20; ++p) mob += " 0 0 0\r\n";
    mob += " " + std::to_string(origin[b][0]) + " 0 0\r\n 0 0 " + std::to_string(turn[b]) + "\r\n";
  }
  for (int d = 0; d < 6; ++d) mob += "     1     1     1\r\n";
  spit(f / "Two.mob", mob);
  std::string gen = "two\r\n16 2\r\n";
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < 8; ++k)
      gen += std::to_string(8 * b + k + 1) + " " + std::to_string(cube[k][0]) + " " + std::to_string(cube[k][1]) + " " +
             std::to_string(cube[k][2]) + "\r\n";
  gen += "1 1 1 2 3 4 5 6 7 8\r\n2 2 9 10 11 12 13 14 15 16\r\n";
  spit(f / "Two.gen", gen);
  const Loaded l = load(f / "Two.mob", 1);
  ASSERT_TRUE(l.outcome.ok()) << l.outcome.detail;
  // Block 2 turned: (x, y) -> (-y, x), then moved by 2 in x: it covers x 1..2, sharing the face x = 1.
  EXPECT_EQ(l.object.node_count, 12);
  float hi = -1e9f;
  for (int k = 1; k <= l.object.node_count; ++k) hi = std::max(hi, l.object.x(k));
  EXPECT_NEAR(hi, 2.0f, 1e-5f);
  EXPECT_EQ(l.object.faces.face_count, 10);
}

TEST(LoadForEdit, DamagedObjectsLoadNothing) {
  struct Case {
    const char* what;
    int mesh_type;
    std::string mob, gen;
  };
  const std::vector<Case> cases = {
      {"cooling node N + 1", 1, full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}, "   9\r\n"), ""},
      {"a cooling node twice", 1, full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}, "   2\r\n   2\r\n"), ""},
      {"a node twice", 1, full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 7}), ""},
      {"an element twice", 1,
       [] {
         std::string t = full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8});
         t.replace(t.find("8 1 0"), 5, "8 2 0");
         return t + "1 1 1 2 3 4 5 6 7 8\r\n";
       }(),
       ""},
      {"an old block mesh in block 2 of 1", 1, "   1\r\n" + block_body(0, 0, 0, 0), gen_text(1.0f, 2)},
      {"a short cooling list for 9 nodes beside a mesh of 8", 6,
       "  4.00\r\n   6\r\n       1\r\n       9\r\n       3\r\n", gen_text()},
      {"a short cooling node outside the mesh", 6, "  4.00\r\n   6\r\n       1\r\n       8\r\n       9\r\n",
       gen_text()},
      {"no companion mesh", 6, "  4.00\r\n   6\r\n       0\r\n", ""},
      {"a negative count", 1, "  4.00\r\n   1\r\n" + block_body(0, 0, 0, 0) + "-8 1 0\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    spit(f / "Bad.mob", c.mob);
    if (!c.gen.empty()) spit(f / "Bad.gen", c.gen);
    const Loaded l = load(f / "Bad.mob", c.mesh_type);
    EXPECT_FALSE(l.outcome.ok());
    EXPECT_FALSE(l.object.complete);
    EXPECT_EQ(l.object.node_count, 0);
  }
}

TEST(LoadForEdit, ACutAfterAnyRecordLoadsNothing) {
  const std::string whole = full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}, "   3\r\n   5\r\n");
  std::vector<std::size_t> ends;
  for (std::size_t p = whole.find('\n'); p != std::string::npos; p = whole.find('\n', p + 1)) ends.push_back(p + 1);
  ends.pop_back();  // the whole file
  for (std::size_t end : ends) {
    Folder f;
    spit(f / "Cut.mob", whole.substr(0, end));
    const Loaded l = load(f / "Cut.mob", 1);
    EXPECT_FALSE(l.object.complete) << "cut after byte " << end;
  }
  // The same for the companion of a short-layout object.
  const std::string gen = gen_text();
  std::vector<std::size_t> gen_ends;
  for (std::size_t p = gen.find('\n'); p != std::string::npos; p = gen.find('\n', p + 1)) gen_ends.push_back(p + 1);
  gen_ends.pop_back();
  for (std::size_t end : gen_ends) {
    Folder f;
    spit(f / "Cut.mob", "  4.00\r\n   6\r\n       0\r\n");
    spit(f / "Cut.gen", gen.substr(0, end));
    EXPECT_FALSE(load(f / "Cut.mob", 6).object.complete) << "cut after byte " << end;
  }
}

TEST(LoadForEdit, TypesWithoutAReaderLoadNothing) {
  for (int t : {0, 7, 12}) {
    Folder f;
    spit(f / "X.mob", "  4.00\r\n  " + std::to_string(t) + "\r\n");
    spit(f / "X.gen", gen_text());
    const Loaded l = load(f / "X.mob", t == 12 ? 6 : t);
    EXPECT_EQ(l.outcome.status, formats::Status::unsupported) << t;
    EXPECT_FALSE(l.object.complete) << t;
  }
}

// ---- writing back --------------------------------------------------------------------------------------

lob::LibraryObject surface_object() {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 2;
  o.surface.counts = {7, 81, 12};
  o.surface.state = {1, 1};
  o.surface.edge_repair = {5, 2};
  o.surface.result = {0, 1, 2};
  o.surface.symmetry = {1, 0, 1, 0, 3};
  o.surface.symmetry_angle = 45.0f;
  o.surface.edge_angles = {30.0f, 15.0f};
  o.cooling_nodes.create(2, 0);
  o.cooling_nodes(1) = 3;
  o.cooling_nodes(2) = 5;
  o.cooling_size = 8;
  return o;
}

TEST(SaveEdited, SurfaceSettingsAndCoolingListComeBackByteForByte) {
  Folder f;
  ASSERT_TRUE(lob::write(f / "Surf.mob", surface_object()).ok());
  spit(f / "Surf.gen", gen_text());
  const std::string before = slurp(f / "Surf.mob");
  Loaded l = load(f / "Surf.mob", 2);
  ASSERT_TRUE(l.outcome.ok()) << l.outcome.detail;
  std::string failed;
  ASSERT_TRUE(library::save_edited_library_object(f / "Surf.mob", l.object, {}, failed).ok());
  EXPECT_EQ(slurp(f / "Surf.mob"), before);
  EXPECT_EQ(slurp(f / "Surf.gen"), gen_text());  // never written by a cooling save

  // Without cooling nodes: the count 0 and no node-count record; the settings as they were.
  l.object.cooling_marks.fill(0);
  ASSERT_TRUE(library::save_edited_library_object(f / "Surf.mob", l.object, {}, failed).ok());
  const std::string head = before.substr(0, before.find("       2\r\n       8\r\n"));
  EXPECT_EQ(slurp(f / "Surf.mob"), head + "       0\r\n");
}

TEST(SaveEdited, BlockObjectsGoToTheFullLayout) {
  Folder f;
  // A new file written by the library's writer comes back unchanged.
  lob::LibraryObject o;
  ASSERT_TRUE(lob::parse(full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}, "   2\r\n   6\r\n"), o).ok());
  o.object_ids.fill(1);
  ASSERT_TRUE(lob::write(f / "B.mob", o).ok());
  const std::string before = slurp(f / "B.mob");
  Loaded l = load(f / "B.mob", 1);
  ASSERT_TRUE(l.outcome.ok());
  std::string failed;
  ASSERT_TRUE(library::save_edited_library_object(f / "B.mob", l.object, {}, failed).ok());
  EXPECT_EQ(slurp(f / "B.mob"), before);

  // An old object gains revision 4.00 and its converted mesh; its old ".gen" stays.
  spit(f / "Old.mob", "   1\r\n" + block_body(10, 0, 0, 90));
  spit(f / "Old.gen", gen_text());
  l = load(f / "Old.mob", 1);
  ASSERT_TRUE(l.outcome.ok());
  ASSERT_TRUE(library::save_edited_library_object(f / "Old.mob", l.object, {}, failed).ok());
  lob::LibraryObject back;
  ASSERT_TRUE(lob::read(f / "Old.mob", back).ok());
  EXPECT_TRUE(back.has_revision);
  EXPECT_FLOAT_EQ(back.revision, 4.0f);
  ASSERT_TRUE(back.has_mesh);
  EXPECT_NEAR(back.coordinates(1, 7), 9.0f, 1e-5f);
  EXPECT_NEAR(back.coordinates(2, 7), 1.0f, 1e-5f);
  EXPECT_EQ(back.cooling_count(), 0);
  EXPECT_EQ(slurp(f / "Old.gen"), gen_text());
}

// ---- cooling ---------------------------------------------------------------------------------------------

EditedLibraryObject electrode_object(const em::Electrode& e) {
  const gm::GeneratedMesh g = em::make(e);
  Folder f;
  lob::LibraryObject head;
  head.has_revision = true;
  head.revision = 4.0f;
  head.mesh_type = 6;
  head.cooling_nodes.create(0, 0);
  EXPECT_TRUE(lob::write(f / "E.mob", head).ok());
  EXPECT_TRUE(gm::write(f / "E.gen", g).ok());
  Loaded l = load(f / "E.mob", 6);
  EXPECT_TRUE(l.outcome.ok()) << l.outcome.detail;
  return std::move(l.object);
}

TEST(CoolingSearch, ElectrodeCases) {
  const em::Bore corner{0, 3, 0, 3, 2}, centre{2, 5, 2, 5, 2}, side{5, 5, 5, 5, 2};
  struct Case {
    const char* what;
    em::Electrode e;
    int expected;  // the bore marked, by its place in e.bores; -1 the mantle
  };
  const std::vector<Case> cases = {
      {"quarter electrode, bore at the top: the mantle holds a box corner", {8, 4, true, 8.0f, 10.0f, {corner}}, 0},
      {"whole electrode, bore: the group nearer the axis wins", {8, 4, false, 8.0f, 10.0f, {centre}}, 0},
      {"whole electrode without a bore: the mantle", {8, 4, false, 8.0f, 10.0f, {}}, -1},
      {"quarter electrode with two bores: the one facing (-1, -1, 0)", {8, 4, true, 8.0f, 10.0f, {side, corner}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::array<int, 3>> grid;
    em::make(c.e, &grid);
    EditedLibraryObject o = electrode_object(c.e);
    ASSERT_TRUE(o.complete);
    ASSERT_EQ(int(grid.size()), o.node_count);
    ASSERT_TRUE(library::identify_cooling_faces(o));
    int marked = 0, wrong = 0;
    for (int k = 1; k <= o.node_count; ++k) {
      const std::array<int, 3>& p = grid[std::size_t(k - 1)];
      const bool expect = c.expected < 0 ? em::on_mantle(c.e, p) : em::on_bore(c.e.bores[std::size_t(c.expected)], p);
      marked += o.cooling_marks(k);
      if ((o.cooling_marks(k) == 1) != expect) ++wrong;
    }
    EXPECT_GT(marked, 0);
    EXPECT_EQ(wrong, 0);
    // Again: the same nodes, nothing more.
    EditedLibraryObject again = o;
    ASSERT_TRUE(library::identify_cooling_faces(again));
    EXPECT_EQ(again.cooling_marks.storage(), o.cooling_marks.storage());
  }
}

// Faces given by hand over nodes 1..n, all candidates.
EditedLibraryObject faces_only(int n, const std::vector<std::array<int, 4>>& faces) {
  EditedLibraryObject o;
  o.complete = true;
  o.node_count = n;
  o.faces.face_count = int(faces.size());
  o.faces.faces.create(4, int(faces.size()), 0);
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (int j = 0; j < 4; ++j) o.faces.faces(j + 1, int(f) + 1) = faces[f][std::size_t(j)];
  o.face_candidate.create(int(faces.size()), 1);
  o.face_group.create(int(faces.size()), 0);
  return o;
}

TEST(CoolingSearch, GroupsJoinOnTwoMarkedNodes) {
  // A and B share an edge; C has one node from A and one from B and joins; D touches A at node 2 only.
  // D comes before C, so C joins only in a later scan.
  EditedLibraryObject o = faces_only(13, {{1, 2, 3, 4}, {2, 11, 12, 13}, {1, 9, 5, 10}, {3, 4, 5, 6}});
  for (bool worklist : {true, false}) {
    EditedLibraryObject w = o;
    library::CoolingGroups g;
    worklist ? library::group_cooling_faces(w, g) : library::group_cooling_faces_by_rescans(w, g);
    EXPECT_EQ(g.group_count, 2);
    EXPECT_EQ(w.face_group.storage(), (std::vector<std::int32_t>{1, 2, 1, 1}));
    EXPECT_EQ(g.node_group(2), 2);  // the last group that marked it
    EXPECT_EQ(g.node_group(5), 1);
  }
}

TEST(CoolingSearch, WorklistGroupsAsTheRescansDo) {
  std::vector<EditedLibraryObject> meshes;
  for (const em::Electrode& e : {em::Electrode{8, 4, true, 8.0f, 10.0f, {{0, 3, 0, 3, 2}, {5, 5, 5, 5, 2}}},
                                 em::Electrode{6, 3, false, 8.0f, 10.0f, {{2, 3, 2, 3, 1}}}}) {
    EditedLibraryObject o = electrode_object(e);
    for (int f = 1; f <= o.faces.face_count; ++f) o.face_candidate(f) = 1;
    meshes.push_back(std::move(o));
  }
  // Random faces over few nodes: many shared nodes, repeated nodes inside a face, flags off here and there.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::array<int, 4>> faces(std::size_t(5 + rng() % 60));
    const int n = 4 + int(rng() % 40);
    for (auto& face : faces)
      for (int& k : face) k = 1 + int(rng() % unsigned(n));
    EditedLibraryObject o = faces_only(n, faces);
    for (int f = 1; f <= o.faces.face_count; ++f) o.face_candidate(f) = rng() % 5 == 0 ? 0 : 1;
    meshes.push_back(std::move(o));
  }
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    EditedLibraryObject a = meshes[m], b = meshes[m];
    library::CoolingGroups ga, gb;
    library::group_cooling_faces(a, ga);
    library::group_cooling_faces_by_rescans(b, gb);
    EXPECT_EQ(ga.group_count, gb.group_count) << m;
    EXPECT_EQ(a.face_group.storage(), b.face_group.storage()) << m;
    EXPECT_EQ(a.face_candidate.storage(), b.face_candidate.storage()) << m;
    EXPECT_EQ(ga.node_group.storage(), gb.node_group.storage()) << m;
  }
}

TEST(CoolingSearch, NothingFoundChangesNothing) {
  // A plain box: every face lies in a plane of the box.
  Folder f;
  lob::LibraryObject head;
  head.has_revision = true;
  head.revision = 4.0f;
  head.mesh_type = 3;
  head.cooling_nodes.create(0, 0);
  ASSERT_TRUE(lob::write(f / "Box.mob", head).ok());
  spit(f / "Box.gen", gen_text(4.0f));
  Loaded l = load(f / "Box.mob", 3);
  ASSERT_TRUE(l.outcome.ok());
  EXPECT_FALSE(library::identify_cooling_faces(l.object));
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(l.object.cooling_marks(k), 0);
  EditedLibraryObject none;
  EXPECT_FALSE(library::identify_cooling_faces(none));
}

// ---- scaling ---------------------------------------------------------------------------------------------

struct Scaling {
  library::ScaleToolState tool;
  library::ScaleValues v;
  int mesh_type = 0;
  library::ScaleResult act(const std::string& mob, int action) {
    return library::scale_library_object(tool, mob, mesh_type, action, v);
  }
};

// An object of mesh type 3 over the box [x0, x1] x [y0, y1] x [z0, z1].
void box_object(const Folder& f, const std::string& stem, const float lo[3], const float hi[3]) {
  lob::LibraryObject head;
  head.has_revision = true;
  head.revision = 4.0f;
  head.mesh_type = 3;
  head.cooling_nodes.create(0, 0);
  ASSERT_TRUE(lob::write(f / (stem + ".mob"), head).ok());
  gm::GeneratedMesh g;
  g.title = "box";
  g.coordinates.create(3, 8, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 1; c <= 3; ++c) g.coordinates(c, k) = cube[k - 1][c - 1] ? hi[c - 1] : lo[c - 1];
  g.connectivity.create(8, 1, 0);
  for (int j = 1; j <= 8; ++j) g.connectivity(j, 1) = j;
  g.object_ids.create(1, 1);
  ASSERT_TRUE(gm::write(f / (stem + ".gen"), g).ok());
}

TEST(Scaling, FieldsFollowEachOther) {
  Folder f;
  const float lo[3] = {0, 0, 0}, hi[3] = {10, 5, 20};
  box_object(f, "B", lo, hi);
  Scaling s;
  s.mesh_type = 3;
  s.v.lock = 1;
  ASSERT_TRUE(s.act(f / "B.mob", 1).ok());
  EXPECT_EQ(s.v.lock, 0);
  EXPECT_EQ(s.v.sizes, (std::array<float, 3>{10, 5, 20}));
  EXPECT_EQ(s.v.percents, (std::array<float, 3>{100, 100, 100}));
  // Size z 20 -> 30: 150 % on z only.
  s.v.sizes[2] = 30;
  s.act(f / "B.mob", 5);
  EXPECT_FLOAT_EQ(s.v.percents[2], 150.0f);
  EXPECT_FLOAT_EQ(s.v.sizes[0], 10.0f);
  EXPECT_FLOAT_EQ(s.v.percents[0], 100.0f);
  // With the lock, 50 % on x takes every value along.
  s.v.lock = 1;
  s.v.percents[0] = 50;
  s.act(f / "B.mob", 6);
  EXPECT_FLOAT_EQ(s.v.sizes[0], 5.0f);
  EXPECT_FLOAT_EQ(s.v.sizes[1], 2.5f);
  EXPECT_FLOAT_EQ(s.v.percents[1], 50.0f);
  EXPECT_FLOAT_EQ(s.v.sizes[2], 15.0f);
  EXPECT_FLOAT_EQ(s.v.percents[2], 75.0f);
}

TEST(Scaling, SaveScalesAboutTheMinimum) {
  struct Case {
    const char* what;
    float lo, hi, size;    // the x range and the size asked
    float new_lo, new_hi;  // the x range after Save
  };
  const std::vector<Case> cases = {
      {"[-5, 5] doubled", -5, 5, 20, -5, 15},
      {"[-8, 8] by 1.5", -8, 8, 24, -8, 16},
      {"[0, 20] to 30", 0, 20, 30, 0, 30},
      {"a factor of 1.00005 leaves the axis alone", -8, 8, 16.0008f, -8, 8},
      {"a factor of 1.0002 scales it", -8, 8, 16.0032f, -8, 8.0032f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    const float lo[3] = {c.lo, 0, 0}, hi[3] = {c.hi, 1, 1};
    box_object(f, "B", lo, hi);
    const std::string mob_before = slurp(f / "B.mob");
    Scaling s;
    s.mesh_type = 3;
    ASSERT_TRUE(s.act(f / "B.mob", 1).ok());
    s.v.sizes[0] = c.size;
    s.act(f / "B.mob", 3);
    ASSERT_TRUE(s.act(f / "B.mob", 9).ok());
    gm::GeneratedMesh g;
    ASSERT_TRUE(gm::read(f / "B.gen", g).ok());
    EXPECT_EQ(g.title, "box");
    float a = 1e9f, b = -1e9f;
    for (int k = 1; k <= 8; ++k) {
      a = std::min(a, g.coordinates(1, k));
      b = std::max(b, g.coordinates(1, k));
      EXPECT_FLOAT_EQ(g.coordinates(2, k), cube[k - 1][1]);
    }
    EXPECT_NEAR(a, c.new_lo, 1e-4f);
    EXPECT_NEAR(b, c.new_hi, 1e-4f);
    EXPECT_EQ(slurp(f / "B.mob"), mob_before);  // only the mesh file is rewritten for this type
  }
}

TEST(Scaling, TurnedBlocksScaleOnlyEvenly) {
  for (bool even : {true, false}) {
    SCOPED_TRACE(even ? "evenly" : "in x only");
    Folder f;
    spit(f / "Old.mob", "   1\r\n" + block_body(10, 0, 0, 90));
    spit(f / "Old.gen", gen_text());
    const std::string mob = slurp(f / "Old.mob"), gen = slurp(f / "Old.gen");
    Scaling s;
    s.mesh_type = 1;
    ASSERT_TRUE(s.act(f / "Old.mob", 1).ok());
    // The mesh is turned before the extents are taken: x from 9 to 10.
    EXPECT_FLOAT_EQ(s.v.sizes[0], 1.0f);
    s.v.lock = even ? 1 : 0;
    s.v.sizes[0] = 2.0f;
    s.act(f / "Old.mob", 3);
    const library::ScaleResult r = s.act(f / "Old.mob", 9);
    if (!even) {
      EXPECT_EQ(r.status, library::ScaleStatus::turned_blocks);
      EXPECT_EQ(slurp(f / "Old.mob"), mob);
      EXPECT_EQ(slurp(f / "Old.gen"), gen);
      // The values go back to those of the object as it stays.
      EXPECT_EQ(s.v.sizes, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
      EXPECT_EQ(s.v.percents, (std::array<float, 3>{100.0f, 100.0f, 100.0f}));
      continue;
    }
    ASSERT_TRUE(r.ok());
    lob::LibraryObject back;
    ASSERT_TRUE(lob::read(f / "Old.mob", back).ok());
    EXPECT_FLOAT_EQ(back.revision, 4.0f);
    ASSERT_TRUE(back.has_mesh);
    // Node 7 of the cube: (1, 1, 1) turned to (-1, 1, 1), moved to (9, 1, 1), doubled about (9, 0, 0).
    EXPECT_NEAR(back.coordinates(1, 7), 9.0f, 1e-5f);
    EXPECT_NEAR(back.coordinates(2, 7), 2.0f, 1e-5f);
    EXPECT_NEAR(back.coordinates(3, 7), 2.0f, 1e-5f);
    // The block origin about the minimum too: 9 + 2 (10 - 9) = 11; the angle stays.
    EXPECT_NEAR(back.blocks.block_points(1, 21, 1), 11.0f, 1e-5f);
    EXPECT_NEAR(back.blocks.block_points(3, 22, 1), 90.0f, 1e-5f);
    gm::GeneratedMesh g;
    ASSERT_TRUE(gm::read(f / "Old.gen", g).ok());
    EXPECT_NEAR(g.coordinates(1, 7), 9.0f, 1e-5f);
    EXPECT_EQ(g.title, "cube");
  }
}

// Sizes that would take the object out of the model space (beyond 1e9 mm) are refused before anything
// is written; the object held stays unscaled.
TEST(Scaling, SizesBeyondTheModelSpaceAreRefused) {
  Folder f;
  const float lo[3] = {-5, 0, 0}, hi[3] = {5, 1, 1};
  box_object(f, "B", lo, hi);
  const std::string mob = slurp(f / "B.mob"), gen = slurp(f / "B.gen");
  Scaling s;
  s.mesh_type = 3;
  ASSERT_TRUE(s.act(f / "B.mob", 1).ok());
  s.v.sizes[0] = 3.0e9f;
  s.act(f / "B.mob", 3);
  const library::ScaleResult r = s.act(f / "B.mob", 9);
  EXPECT_EQ(r.status, library::ScaleStatus::outside_model_space);
  EXPECT_EQ(slurp(f / "B.mob"), mob);
  EXPECT_EQ(slurp(f / "B.gen"), gen);
  // The values go back to those of the object as it stays; the next change is taken from them.
  EXPECT_EQ(s.v.sizes, (std::array<float, 3>{10.0f, 1.0f, 1.0f}));
  EXPECT_EQ(s.v.percents, (std::array<float, 3>{100.0f, 100.0f, 100.0f}));
  s.v.sizes[0] = 20.0f;  // a size within it still works on the unscaled object
  s.act(f / "B.mob", 3);
  EXPECT_FLOAT_EQ(s.v.percents[0], 200.0f);
  EXPECT_TRUE(s.act(f / "B.mob", 9).ok());
}

TEST(Scaling, AFailedWriteLeavesBothFiles) {
  Folder f;
  const gm::GeneratedMesh g = em::make({6, 3, false, 8.0f, 10.0f, {}});
  lob::LibraryObject o;
  ASSERT_TRUE(lob::parse(full_layout("  4.00", {1, 2, 3, 4, 5, 6, 7, 8}), o).ok());
  o.coordinates = g.coordinates;
  o.connectivity = g.connectivity;
  o.object_ids = g.object_ids;
  ASSERT_TRUE(lob::write(f / "E.mob", o).ok());
  ASSERT_TRUE(gm::write(f / "E.gen", g).ok());
  const std::string mob = slurp(f / "E.mob"), gen = slurp(f / "E.gen");
  ASSERT_GT(gen.size(), mob.size());

  struct Fault {
    const char* what;
    sysio::test_hooks::WriteFaults faults;
  };
  sysio::test_hooks::WriteFaults first, second, rename;
  first.fail_after_bytes = 0;
  second.fail_after_bytes = std::int64_t(mob.size()) + 200;  // the object file fits; the mesh file does not
  rename.fail_commit = true;
  for (const Fault& fault : {Fault{"object file", first}, Fault{"mesh file", second}, Fault{"rename", rename}}) {
    SCOPED_TRACE(fault.what);
    Scaling s;
    s.mesh_type = 1;
    ASSERT_TRUE(s.act(f / "E.mob", 1).ok());
    s.v.lock = 1;
    s.v.sizes[2] = 20.0f;
    s.act(f / "E.mob", 5);
    sysio::test_hooks::set_write_faults(fault.faults);
    const library::ScaleResult r = s.act(f / "E.mob", 9);
    sysio::test_hooks::reset_write_faults();
    EXPECT_EQ(r.status, library::ScaleStatus::write_failed);
    EXPECT_EQ(r.file, fault.faults.fail_after_bytes > 0 ? f / "E.gen" : f / "E.mob");
    EXPECT_EQ(slurp(f / "E.mob"), mob);
    EXPECT_EQ(slurp(f / "E.gen"), gen);
    // The object held is unscaled: a second try after the fault is gone scales from the original.
    ASSERT_TRUE(s.act(f / "E.mob", 9).ok());
    gm::GeneratedMesh back;
    ASSERT_TRUE(gm::read(f / "E.gen", back).ok());
    float top = -1e9f;
    for (int k = 1; k <= back.node_count(); ++k) top = std::max(top, back.coordinates(3, k));
    EXPECT_NEAR(top, 20.0f, 1e-4f);
    spit(f / "E.mob", mob);
    spit(f / "E.gen", gen);
  }
}

TEST(Scaling, NothingLoadedDoesNothing) {
  Folder f;
  spit(f / "P.mob", "  4.00\r\n   7\r\n");
  Scaling s;
  s.mesh_type = 7;
  EXPECT_EQ(s.act(f / "P.mob", 1).status, library::ScaleStatus::nothing_loaded);
  s.v.sizes[0] = 5;
  EXPECT_EQ(s.act(f / "P.mob", 3).status, library::ScaleStatus::nothing_loaded);
  EXPECT_EQ(s.act(f / "P.mob", 9).status, library::ScaleStatus::nothing_loaded);
  EXPECT_FALSE(fs::exists(f / "P.gen"));
}

}  // namespace
