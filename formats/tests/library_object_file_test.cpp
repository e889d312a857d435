// Library object files: exact bytes of each body, the revision rule, and damage that leaves the
// caller's record alone.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/library_object_file.hpp"
#include "sysio/atomic_file.hpp"
#include "fixtures.hpp"

namespace {

namespace lob = formats::library_object;

// Checks the library object writer and reader against fixture files. Each sample object is encoded
// and compared byte for byte with its fixture, then the fixture is read back and compared field by
// field through expect_same. Further tests cover is_revision_line and mesh_in_object_file, the
// types with no body, and a mesh with no blocks. A list of damaged texts must each report damaged
// while leaving the passed-in object equal to surface_object(). slurp reads a whole file capped at
// 2^30 bytes; a failed read marks the test failed through EXPECT_TRUE but still returns what was
// read.
std::string slurp(const std::string& p) {
  std::string s;
  EXPECT_TRUE(sysio::read_file(p, s, std::int64_t{1} << 30).ok()) << p;
  return s;
}

// One Cartesian unit block at (0, 0, 2) turned 90 degrees about z, with its one-element mesh and the
// four nodes of its top face as cooling nodes.
lob::LibraryObject cooled_block() {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 1;
  core::BuildingBlockSet& s = o.blocks;
  s.block_count = 1;
  s.selected_block = 1;
  s.block_system.create(1, 1);
  // Three coordinates by 22 points for one block, all zero. Points 1 to 8 take the cube's corners,
  // and the named slots core::block_point_origin and core::block_point_rotations are set after.
  s.block_points.create(3, 22, 1, 0.0f);
  const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int j = 1; j <= 8; ++j)
    for (int c = 1; c <= 3; ++c) s.block_points(c, j, 1) = cube[j - 1][c - 1];
  // The z of the origin slot is 2, which puts the block at (0, 0, 2).
  s.block_points(3, core::block_point_origin, 1) = 2;
  s.block_points(3, core::block_point_rotations, 1) = 90;
  s.block_mesh_control.create(3, 3, 1, 1);
  o.has_mesh = true;
  // The eight mesh nodes are the cube corners as given, with no origin shift or rotation applied.
  o.coordinates.create(3, 8, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 1; c <= 3; ++c) o.coordinates(c, k) = cube[k - 1][c - 1];
  o.connectivity.create(8, 1, 0);
  // Element 1 lists nodes 1 to 8 in corner order.
  for (int j = 1; j <= 8; ++j) o.connectivity(j, 1) = j;
  o.object_ids.create(1, 1);
  o.cooling_nodes.create(4, 0);
  // Here i = 1..4 gives nodes 5..8, the cube entries whose z is 1, so the top face.
  for (int i = 1; i <= 4; ++i) o.cooling_nodes(i) = 4 + i;
  return o;
}

// A type 2 body, whose extra fields live in o.surface rather than in blocks or a mesh.
lob::LibraryObject surface_object() {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 2;
  o.surface.counts = {1000, 120, 60};
  o.surface.state = {1, 1};
  o.surface.result = {0, 1, 2};
  o.surface.symmetry = {2, 0, 1, 1, 0};
  o.surface.symmetry_angle = 45.0f;
  o.surface.edge_angles = {30.0f, 12.5f};
  o.cooling_size = 120;
  o.cooling_nodes.create(2, 0);
  o.cooling_nodes(1) = 7;
  // This node equals cooling_size, the highest value accepted; the damage test raises it to 121 to
  // get a refusal.
  o.cooling_nodes(2) = 120;
  return o;
}

// Compares only these fields, so surface data, object_ids, block_system and block_mesh_control go
// unchecked here. The round trip checks three surface fields itself.
void expect_same(const lob::LibraryObject& a, const lob::LibraryObject& b) {
  EXPECT_EQ(a.has_revision, b.has_revision);
  EXPECT_EQ(a.revision, b.revision);
  EXPECT_EQ(a.mesh_type, b.mesh_type);
  EXPECT_EQ(a.blocks.block_count, b.blocks.block_count);
  EXPECT_EQ(a.blocks.block_points, b.blocks.block_points);
  EXPECT_EQ(a.has_mesh, b.has_mesh);
  EXPECT_EQ(a.coordinates, b.coordinates);
  EXPECT_EQ(a.connectivity, b.connectivity);
  EXPECT_EQ(a.cooling_nodes, b.cooling_nodes);
  EXPECT_EQ(a.cooling_size, b.cooling_size);
}

TEST(LibraryObjectFile, EncodesEachBodyAndReadsItBack) {
  struct Case {
    std::string fixture;
    lob::LibraryObject object;
  };
  lob::LibraryObject plain = surface_object();
  plain.mesh_type = 3;
  // An empty cooling node list with size 0, so type 3 is written with no cooling nodes.
  plain.cooling_nodes.create(0, 0);
  plain.cooling_size = 0;
  plain.short_cooling_count = true;  // as refinement and element deletion write it
  const Case cases[] = {{format_fixtures::data_path("cooled_block.mob"), cooled_block()},
                        {format_fixtures::data_path("cad_surface.mob"), surface_object()},
                        {format_fixtures::data_path("saved_mesh.mob"), plain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string text;
    // Encoding must reproduce the fixture exactly, and reading that same fixture must give back
    // the object.
    ASSERT_TRUE(lob::encode(c.object, text));
    EXPECT_EQ(text, slurp(c.fixture));
    lob::LibraryObject back;
    ASSERT_TRUE(lob::read(c.fixture, back));
    expect_same(back, c.object);
    // Only type 2 carries the surface fields, which expect_same skips.
    if (c.object.mesh_type == 2) {
      EXPECT_EQ(back.surface.counts, c.object.surface.counts);
      EXPECT_EQ(back.surface.symmetry, c.object.surface.symmetry);
      EXPECT_EQ(back.surface.edge_angles, c.object.surface.edge_angles);
    }
  }
}

TEST(LibraryObjectFile, RevisionLineIsFoundByTheLengthOfLineOne) {
  // True cases are " 4.00", "4.00" with a CR, and a padded "2.55". False cases are "   1" with or
  // without a CR, and the three-character "1.5".
  EXPECT_TRUE(lob::is_revision_line(" 4.00"));
  EXPECT_TRUE(lob::is_revision_line("4.00\r"));
  EXPECT_TRUE(lob::is_revision_line("      2.55   "));
  EXPECT_FALSE(lob::is_revision_line("   1"));
  EXPECT_FALSE(lob::is_revision_line("   1\r"));  // the CR of a CR LF file does not count
  EXPECT_FALSE(lob::is_revision_line("1.5"));
  // The mesh is read only from revision 2.55 up. A revision of 0.0, as when no revision line is
  // read, gives false.
  EXPECT_FALSE(lob::mesh_in_object_file(2.549f));
  EXPECT_TRUE(lob::mesh_in_object_file(2.55f));
  EXPECT_FALSE(lob::mesh_in_object_file(0.0f));

  // Revision 2.549 and a file without a revision line stop after the block body; 2.55 reads on.
  std::string text = format_fixtures::data_bytes("cooled_block.mob");
  // Everything after the fixture's revision line.
  const std::string body = text.substr(text.find('\n') + 1);
  // Cuts at the mesh count record (8 nodes, 1 element, 4 cooling nodes, as in cooled_block),
  // leaving the block body alone.
  const std::string blocks_only = body.substr(0, body.find("       8       1       4"));
  for (const std::string& t :
       {" 2.55\r\n" + body, " 2.549\r\n" + blocks_only, blocks_only, "   1\n" + blocks_only.substr(6)}) {
    lob::LibraryObject o;
    ASSERT_TRUE(lob::parse(t, o)) << t.substr(0, 12);
    EXPECT_EQ(o.mesh_type, 1);
    EXPECT_EQ(o.blocks.block_count, 1);
    // Only the 2.55 text reaches the mesh; texts with no revision line have a revision that fails
    // the 2.549 test.
    EXPECT_EQ(o.has_mesh, o.revision > 2.549f);
    // t[1] is '2' only for the " 2.55" and " 2.549" texts, the two that carry a revision line.
    EXPECT_EQ(o.has_revision, t[1] == '2');
  }
}

// Types 0 and 7 (and values outside the table) have no body any writer gives them: the head alone.
TEST(LibraryObjectFile, TypesWithoutABodyReadTheHeadAlone) {
  // Type 0 after a CR LF revision; type 7 with no revision line; type 12 with LF ends and trailing
  // text that must be ignored.
  for (const char* text : {"  4.00\r\n   0\r\n", "   7\r\n", "  4.00\n  12\nwhatever follows\n"}) {
    lob::LibraryObject o;
    ASSERT_TRUE(lob::parse(text, o)) << text;
    EXPECT_EQ(o.blocks.block_count, 0);
    EXPECT_FALSE(o.has_mesh);
    EXPECT_EQ(o.cooling_count(), 0);
    std::string back;
    ASSERT_TRUE(lob::encode(o, back));
    // Only the CR LF inputs can round-trip exactly. The third ends in "follows\n", and its LF ends
    // and trailing text are not written back.
    if (text[std::strlen(text) - 2] == '\r') {
      EXPECT_EQ(back, text);
    }
  }
}

TEST(LibraryObjectFile, NoBlocksAboveTheRevisionReadsTheMeshAlone) {
  lob::LibraryObject o = cooled_block();
  // Clears the block set, then re-creates its arrays with zero blocks so encode writes an empty
  // block body.
  o.blocks = {};
  o.blocks.block_system.create(0, 0);
  o.blocks.block_points.create(3, 22, 0, 0.0f);
  o.blocks.block_mesh_control.create(3, 3, 0, 0);
  std::string text;
  ASSERT_TRUE(lob::encode(o, text));
  lob::LibraryObject back;
  ASSERT_TRUE(lob::parse(text, back));
  EXPECT_EQ(back.blocks.block_count, 0);
  // The mesh nodes and cooling nodes still come back with no blocks in front of them.
  EXPECT_EQ(back.node_count(), 8);
  EXPECT_EQ(back.cooling_count(), 4);
}

// Each damage names the record it spoils; the caller's record stays as it was.
TEST(LibraryObjectFile, DamageLeavesTheRecordAsItWas) {
  const std::string good = format_fixtures::data_bytes("cooled_block.mob");
  const std::string surface = format_fixtures::data_bytes("cad_surface.mob");
  // Works on a copy. EXPECT_NE flags a pattern the fixture does not contain, so each case is known
  // to change something.
  auto replace = [](std::string t, const std::string& from, const std::string& to) {
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  auto cut_before = [](const std::string& t, const std::string& at) { return t.substr(0, t.find(at)); };
  const std::string counts = "       8       1       4";
  // Each entry is a damaged cooled_block or cad_surface text. Entries without a note include an
  // empty text, " 4.x0", where the revision is not a number, a negative cooling count in the
  // surface text, and the surface text cut before its edge angles.
  const std::string damaged[] = {
      "",
      cut_before(good, "      1     1     1"),                         // in the mesh control
      cut_before(good, counts),                                        // no mesh count record
      cut_before(good, "       8  0.000000000E+00  0.100000000E+01"),  // a node record missing
      cut_before(good, "       1       1       1       2"),            // no element record
      good.substr(0, good.size() - 10),                                // a cooling node missing
      replace(good, counts, "      -8       1       4"),               // negative count
      replace(good, counts, "  999999 9999999       4"),               // more than the file holds
      replace(good, counts, "       8       1       9"),               // more cooling nodes than nodes
      replace(good, "       8  0.000000000E+00  0.1", "       9  0.000000000E+00  0.1"),         // node N + 1
      replace(good, "       2  0.100000000E+01  0.0", "       1  0.100000000E+01  0.0"),         // node given twice
      replace(good, "       1       1       1       2", "       2       1       1       2"),     // element E + 1
      replace(good, "       1       1       1       2", "       1       1       0       2"),     // corner node 0
      replace(good, "       1       1       1       2", "       1       1       9       2"),     // corner N + 1
      replace(good, "\r\n       8\r\n", "\r\n       9\r\n"),                                     // cooling N + 1
      replace(good, "\r\n       7\r\n", "\r\n       6\r\n       6\r\n").substr(0, good.size()),  // given twice
      replace(good, " 4.00", " 4.x0"),
      replace(surface, "     120\r\n       7", "     120\r\n     121"),  // cooling node above its size
      replace(surface, "       2\r\n     120", "      -2\r\n     120"),
      cut_before(surface, "  30.0"),
  };
  for (std::size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(i);
    // Each parse starts from a fresh surface_object, so any field a failed parse wrote would show
    // in expect_same.
    lob::LibraryObject o = surface_object();
    const formats::Outcome r = lob::parse(damaged[i], o);
    EXPECT_EQ(r.status, formats::Status::damaged);
    expect_same(o, surface_object());
  }
  lob::LibraryObject o;
  // A file that is absent reports missing, not damaged.
  EXPECT_EQ(lob::read(format_fixtures::data_path("no_such_object.mob"), o).status, formats::Status::missing);
}

}  // namespace
