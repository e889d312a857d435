// The remesher run in a folder through the step frame: closed surfaces of several shapes become
// sound hexahedral meshes (checked by the block meshing checker) of the volume they enclose, and
// each failure leaves its code in the remesh slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "hex_remesher.hpp"
#include "mesh_checker.hpp"
#include "remesh_work.hpp"
#include "surfaces.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace gm = formats::generated_mesh;
namespace ts = formats::tri_surface;
using surfaces::P;
using surfaces::Soup;

// A scratch folder per name and process, emptied on creation and removed on destruction; loops
// reuse one name, and each iteration's folder goes before the next is made.
struct Folder {
  fs::path dir;
  explicit Folder(const std::string& name) {
    dir = fs::temp_directory_path() / ("dorvax3_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
};

struct Outcome {
  int status = -1;
  rc::Control control;
  gm::GeneratedMesh mesh;
  bool mesh_read = false;
};

// Writes the control and runs the remesher in process through the step frame, with the folder as
// both work and program folder. It then reads back the control and, if one was written, the mesh
// at the target path.
Outcome run(const fs::path& dir, const rc::Control& c) {
  EXPECT_TRUE(rc::write(dir / rc::file_name, c));
  remesh_steps::FrameOptions o;
  o.folder = dir;
  o.program_folder = dir;
  Outcome out;
  out.status = remesh_steps::run_step_frame(remesh_steps::Program::dorvax3, dorvax3::remesh_work, o).status;
  EXPECT_TRUE(rc::read(dir / rc::file_name, out.control));
  // The slot in the file must hold the status the frame returned.
  EXPECT_EQ(out.control.status_remesh, out.status);
  // False when no mesh file was written at the target.
  out.mesh_read = gm::read(dir / fs::path(c.target_path), out.mesh).ok();
  return out;
}

// A remesh request for the surface fem3_srf.tri.msh in the extracted layout, mesh "obj1.gen".
rc::Control request(int cells) {
  rc::Control c;
  c.target_path = "obj1.gen";
  c.input_kind = 1;
  c.object_count = 1;
  // Negative counts mesh once at their size; positive ones let the remesher double them.
  c.cell_count = cells;
  return c;
}

// Soundness as the block meshing checker reports it: the smallest Jacobian above 0 and each of the
// other five counts at 0.
void expect_sound(const gm::GeneratedMesh& m, const std::string& name) {
  const meshcheck::Report r = meshcheck::check_mesh(m);
  EXPECT_GT(r.min_jacobian, 0) << name;
  EXPECT_EQ(r.close_pairs, 0) << name;
  EXPECT_EQ(r.inner_boundary_faces, 0) << name;
  EXPECT_EQ(r.overfull_faces, 0) << name;
  EXPECT_EQ(r.unused_nodes, 0) << name;
  EXPECT_EQ(r.unmatched_boundary_edges, 0) << name;
}

double volume_as_read(const fs::path& file, int layout) {
  ts::Surface s;
  EXPECT_TRUE(ts::read(file, layout, s));
  // The absolute value, so the orientation of the shells does not change the sign.
  return std::abs(surfaces::enclosed_volume(s));
}

// Each case writes its surface, runs the remesher and checks for a sound mesh whose volume is
// within the case's tolerance, with the counts and flags written into the control.
TEST(HexRemesher, FillsClosedShapesWithTheVolumeTheyEnclose) {
  const double rz = 30, ry = 15;
  struct Case {
    const char* name;
    Soup surface;
    std::function<void(rc::Control&)> setup;
    double tolerance;             // relative, against the enclosed volume
    double reference_volume = 0;  // when the file's own surface is open
  } cases[] = {
      {"cube in a turned box",
       [&] {
         // A cube of side 10, turned by the same angles as the box and moved off the origin, fills
         // its bounding box in the box frame, so the volume is met to 1e-4.
         Soup s = surfaces::box({-5, -5, -5}, {5, 5, 5});
         s.map([&](P p) {
           P q = surfaces::turn(p, rz, ry);
           return P{q.x + 3, q.y + 4, q.z + 5};
         });
         return s;
       }(),
       [&](rc::Control& c) {
         c.cell_count = -1000;
         c.box_rotation_z = rz;
         c.box_rotation_y = ry;
       },
       1e-4},
      {"sphere", surfaces::sphere({1, 2, 3}, 10), [](rc::Control& c) { c.cell_count = -8000; }, 0.02},
      {"capped cylinder", surfaces::tube(5, 0, 0, 20), [](rc::Control& c) { c.cell_count = -16000; }, 0.02},
      {"tube in a tubular box", surfaces::tube(10, 6, -4, 4),
       [](rc::Control& c) {
         c.cell_count = -3200;
         c.box_type = 2;
       },
       0.02},
      {"half sphere on the yz plane", surfaces::sphere({0, 0, 0}, 10, 24, 48, true),
       [](rc::Control& c) {
         c.cell_count = -4000;
         // Only the half with x >= 0 is in the file; its open rim lies on x = 0, so the plane
         // closes it and the reference is half the full sphere's volume.
         c.symmetry_yz = 1;
       },
       0.02, std::abs(surfaces::enclosed_volume(surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10, 24, 48)))) / 2},
      {"half sphere and a block apart from the plane",
       [] {
         Soup s = surfaces::sphere({0, 0, 0}, 10, 24, 48, true);
         // The block is 4 on each side, closed and apart from the plane, so it adds 64 to the
         // reference.
         s.append(surfaces::box({12, -2, -2}, {16, 2, 2}));
         return s;
       }(),
       [](rc::Control& c) {
         c.cell_count = -6400;
         c.symmetry_yz = 1;
       },
       0.02,
       std::abs(surfaces::enclosed_volume(surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10, 24, 48)))) / 2 + 64},
      {"half sphere in a turned box",
       surfaces::sphere({0, 0, 0}, 10, 24, 48, true),
       [](rc::Control& c) {
         c.cell_count = -8000;
         c.symmetry_yz = 1;
         c.box_rotation_z = 25;
       },
       0.02, std::abs(surfaces::enclosed_volume(surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10, 24, 48)))) / 2},
      {"two bodies",
       [] {
         Soup s = surfaces::sphere({-10, 0, 0}, 5);
         // Two separate bodies; at a fixed count the run succeeds only if each of them holds
         // elements.
         s.append(surfaces::box({6, -4, -4}, {14, 4, 4}));
         return s;
       }(),
       [](rc::Control& c) { c.cell_count = -24000; }, 0.02},
  };
  for (Case& k : cases) {
    Folder f("shape");
    const fs::path file = f.dir / "fem3_srf.tri.msh";
    ASSERT_TRUE(ts::write(file, surfaces::to_surface(k.surface), ts::Variant::extracted)) << k.name;
    // Starts from a fixed 1000-cell request, which each case's setup then overrides with its own
    // count and box.
    rc::Control c = request(-1000);
    k.setup(c);
    const Outcome o = run(f.dir, c);
    ASSERT_EQ(o.status, 0) << k.name;
    ASSERT_TRUE(o.mesh_read) << k.name;
    expect_sound(o.mesh, k.name);
    // Without a reference, the expected volume is that of the surface read back from the file.
    const double expected = k.reference_volume > 0 ? k.reference_volume : volume_as_read(file, 1);
    const double got = meshcheck::check_mesh(o.mesh).volume;
    EXPECT_NEAR(got / expected, 1.0, k.tolerance) << k.name << ": " << got << " of " << expected;
    EXPECT_EQ(o.control.generated_node_count, o.mesh.node_count()) << k.name;
    EXPECT_EQ(o.control.generated_element_count, o.mesh.element_count()) << k.name;
    EXPECT_EQ(o.control.element_test_passed, 1) << k.name;
    // The fixed count goes back positive: -8000 is written back as 8000.
    EXPECT_EQ(o.control.cell_count, -c.cell_count) << k.name;  // written back positive
  }
}

// The half sphere meshed with the yz symmetry plane must have no node with negative x.
TEST(HexRemesher, HalfModelKeepsItsSymmetryFaceFlat) {
  Folder f("half");
  ASSERT_TRUE(ts::write(f.dir / "fem3_srf.tri.msh", surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10, 24, 48, true)),
                        ts::Variant::extracted));
  rc::Control c = request(-4000);
  c.symmetry_yz = 1;
  const Outcome o = run(f.dir, c);
  ASSERT_EQ(o.status, 0);
  int on_plane = 0;
  // Node numbers are 1-based; coordinate row 1 is x, held as float.
  for (int n = 1; n <= o.mesh.node_count(); ++n) {
    EXPECT_GE(o.mesh.coordinates(1, n), 0.0f) << "node " << n;
    if (o.mesh.coordinates(1, n) == 0.0f) ++on_plane;
  }
  // More than 200 nodes exactly on x = 0 show that the symmetry face stayed flat.
  EXPECT_GT(on_plane, 200);
}

TEST(HexRemesher, ReadsBothSurfaceLayoutsAndTheObjectsOwnSurface) {
  const Soup ball = surfaces::sphere({0, 0, 0}, 4, 12, 24);
  struct Case {
    const char* name;
    ts::Variant variant;
    int input_kind, selected;
    const char* surface_file;
    const char* target;
    int object_number;
  } cases[] = {
      {"converted, CAD surface", ts::Variant::converted, 0, 1, "fem3_srf.tri.msh", "sub/part.gen", 1},
      {"extracted, object 3", ts::Variant::extracted, 1, 3, "obj3_srf.tri.msh", "sub/obj3.gen", 3},
      {"extracted, no object chosen", ts::Variant::extracted, 1, 0, "fem3_srf.tri.msh", "sub/obj.gen", 1},
  };
  for (const Case& k : cases) {
    Folder f("layout");
    fs::create_directories(f.dir / "sub");
    // The surface goes into sub/, the target's folder, under the name each case expects to be
    // read, with its triangles carrying the selected object.
    ASSERT_TRUE(ts::write(f.dir / "sub" / k.surface_file, surfaces::to_surface(ball, k.selected), k.variant));
    rc::Control c = request(-512);
    // input_kind 0 with object 1 still reads fem3_srf.tri.msh, and input_kind 1 with object 0
    // falls back to it too and numbers the elements 1.
    c.input_kind = k.input_kind;
    c.selected_object = k.selected;
    c.object_count = 3;
    c.target_path = k.target;
    const Outcome o = run(f.dir, c);
    ASSERT_EQ(o.status, 0) << k.name;
    ASSERT_TRUE(o.mesh_read) << k.name;
    // The mesh title is the target path exactly as the control gives it.
    EXPECT_EQ(o.mesh.title, k.target) << k.name;
    for (int e = 1; e <= o.mesh.element_count(); ++e) ASSERT_EQ(o.mesh.object_ids(e), k.object_number) << k.name;
    expect_sound(o.mesh, k.name);
  }
}

TEST(HexRemesher, IncreasesTheCellsUntilTheVolumeIsMet) {
  Folder f("increase");
  const fs::path file = f.dir / "fem3_srf.tri.msh";
  ASSERT_TRUE(ts::write(file, surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10)), ts::Variant::extracted));
  // A positive count of 8 is far too few for the sphere, so the remesher must double it.
  const Outcome o = run(f.dir, request(8));
  ASSERT_EQ(o.status, 0);
  EXPECT_GT(o.control.cell_count, 8);
  // Doubling 8 keeps the count a multiple of 8: 16, 32, 64 and so on.
  EXPECT_EQ(o.control.cell_count % 8, 0);  // doubled from the request
  const double got = meshcheck::check_mesh(o.mesh).volume, expected = volume_as_read(file, 1);
  EXPECT_NEAR(got / expected, 1.0, 0.02);
  expect_sound(o.mesh, "increased");
}

TEST(HexRemesher, FlagsOfABoxAndASphere) {
  struct Case {
    const char* name;
    Soup surface;
    int edges;
  } cases[] = {
      {"box along its bounding box", surfaces::box({0, 0, 0}, {8, 4, 2}), 1},
      {"sphere", surfaces::sphere({0, 0, 0}, 5), 1},
      {"box turned in an upright bounding box",
       [] {
         // A box turned 20 degrees about z inside an upright bounding box has faces that cross the
         // grid, so its edges are not reproduced and the flag is 0.
         Soup s = surfaces::box({-4, -2, -1}, {4, 2, 1});
         s.map([](P p) { return surfaces::turn(p, 20, 0); });
         return s;
       }(),
       0},
  };
  for (Case& k : cases) {
    Folder f("flags");
    ASSERT_TRUE(ts::write(f.dir / "fem3_srf.tri.msh", surfaces::to_surface(k.surface), ts::Variant::extracted));
    const Outcome o = run(f.dir, request(-2000));
    ASSERT_EQ(o.status, 0) << k.name;
    EXPECT_EQ(o.control.edges_reproduced, k.edges) << k.name;
    EXPECT_EQ(o.control.element_test_passed, 1) << k.name;
  }
}

// Each failure leaves its code in the slot, writes no mesh and returns every other control item
// unchanged.
TEST(HexRemesher, FailureCodes) {
  Soup open_box = surfaces::box({0, 0, 0}, {1, 1, 1});
  // Dropping the last triangle leaves a hole.
  open_box.t.pop_back();
  Soup pinched = surfaces::box({0, 0, 0}, {1, 1, 1});
  pinched.append(surfaces::box({1, 0, 0}, {2, 1, 1}));  // glued along a face: not a surface
  Soup far_speck = surfaces::box({0, 0, 0}, {10, 10, 10});
  // A speck 0.05 wide lies 1.5 from a 10-unit box; at 1000 cells the cells are about 1 wide, too
  // coarse to put an element in it.
  far_speck.append(surfaces::box({11.5, 0, 0}, {11.55, 0.05, 0.05}));
  Soup ball = surfaces::sphere({0, 0, 0}, 10);
  Soup open_off_plane = surfaces::sphere({0, 0, 0}, 10, 24, 48, true);
  // Moved 1 along x, the half sphere's open rim lies on x = 1, off the symmetry plane.
  open_off_plane.map([](P p) { return P{p.x + 1, p.y, p.z}; });
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> surface;
    int cells;
    int symmetry_yz;
    int status;
  } cases[] = {
      {"no surface file", [](const fs::path&) {}, -1000, 0, 2},
      {"damaged surface",
       [](const fs::path& p) {
         ASSERT_TRUE(sysio::write_file_atomically(p, std::string("MESH\nCoordinates\n1 0 0 0\n")));
       },
       -1000, 0, 2},
      {"open box",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(open_box), ts::Variant::extracted)); },
       -1000, 0, 2},
      {"face shared by two boxes",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(pinched), ts::Variant::extracted)); },
       -1000, 0, 2},
      {"half sphere without its symmetry plane",
       [&](const fs::path& p) {
         ASSERT_TRUE(
             ts::write(p, surfaces::to_surface(surfaces::sphere({0, 0, 0}, 10, 24, 48, true)), ts::Variant::extracted));
       },
       -1000, 0, 2},
      {"open off the symmetry plane",
       [&](const fs::path& p) {
         ASSERT_TRUE(ts::write(p, surfaces::to_surface(open_off_plane), ts::Variant::extracted));
       },
       -1000, 1, 2},
      {"a body without elements at a fixed count",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(far_speck), ts::Variant::extracted)); },
       -1000, 0, 4},
      {"too many elements at a fixed count",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(ball), ts::Variant::extracted)); },
       -250000, 0, 5},
      {"too many elements at the requested count",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(ball), ts::Variant::extracted)); },
       250000, 0, 5},
      {"the increase runs out before the speck holds elements",
       [&](const fs::path& p) { ASSERT_TRUE(ts::write(p, surfaces::to_surface(far_speck), ts::Variant::extracted)); },
       1000, 0, 6},
  };
  for (const Case& k : cases) {
    Folder f("fail");
    // The no-file case writes nothing, so the surface is missing.
    k.surface(f.dir / "fem3_srf.tri.msh");
    rc::Control c = request(k.cells);
    c.symmetry_yz = k.symmetry_yz;
    // Set so that the comparison also covers items the remesher does not own.
    c.reserved_6b = 7;
    c.object_list_1 = "4-5";
    std::string before;
    // The request as encoded before the run; afterwards only the slot may differ.
    ASSERT_TRUE(rc::encode(c, before));
    const Outcome o = run(f.dir, c);
    EXPECT_EQ(o.status, k.status) << k.name;
    EXPECT_FALSE(fs::exists(f.dir / "obj1.gen")) << k.name;
    // Every item but the slot goes back as read.
    rc::Control back = o.control;
    // The slot is set back to 0 so that only the other items are compared.
    back.status_remesh = 0;
    std::string after;
    ASSERT_TRUE(rc::encode(back, after));
    EXPECT_EQ(after, before) << k.name;
  }
}

TEST(HexRemesher, GridIsClosestToTheCountWithNearCubicCells) {
  struct Case {
    dorvax3::Vec extent;
    long long cells;
    std::array<int, 3> expected;
  } cases[] = {
      {{10, 10, 10}, 1000, {10, 10, 10}}, {{20, 10, 5}, 1000, {20, 10, 5}}, {{20, 10, 5}, 8000, {40, 20, 10}},
      {{1, 1, 100}, 100, {1, 1, 100}},    {{10, 10, 10}, 1, {1, 1, 1}},
  };
  // Each extent is divided into near-cubic cells: 20 x 10 x 5 at 1000 cells gives side 1, at 8000
  // side 0.5, so 40 x 20 x 10; 1 cell gives 1 x 1 x 1.
  for (const Case& k : cases) EXPECT_EQ(dorvax3::grid_divisions(k.extent, k.cells), k.expected) << k.cells;
}

}  // namespace
