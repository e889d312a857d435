// 2D meshes of the sister program: a table of small files, each with the mesh it gives or the line it
// fails at; a file cut at every byte reads whole or fails cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/planar_mesh_file.hpp"

namespace {

namespace pm = formats::planar_mesh;
using formats::Status;

// Two objects side by side: object 1 the square 0..1, object 2 the square 1..2, sharing an edge.
const std::string two_squares =
    "6\n"
    "1 0.0 0.0\n"
    "2 1.0 0.0\n"
    "3 2.0 0.0\n"
    "4 0.0 1.0\n"
    "5 1.0 1.0\n"
    "6 2.0 1.0\n"
    "2\n"
    "1 1 2 5 4 1 0.0\n"
    "2 2 3 6 5 2 0.0\n";

TEST(PlanarMeshFile, ReadsNodesElementsAndObjects) {
  pm::PlanarMesh m;
  ASSERT_TRUE(pm::parse(two_squares, m).ok());
  ASSERT_EQ(m.node_count(), 6);
  ASSERT_EQ(m.element_count(), 2);
  EXPECT_EQ(m.object_count, 2);
  EXPECT_FLOAT_EQ(m.coordinates(1, 3), 2.0f);
  EXPECT_FLOAT_EQ(m.coordinates(2, 6), 1.0f);
  EXPECT_EQ(m.corners(3, 2), 6);
  EXPECT_EQ(m.object_ids(2), 2);
}

struct Case {
  const char* name;
  std::string text;
  Status status;
  int nodes = 0, objects = 0;
  std::int64_t line = 0;  // of a damaged file, 0 when not checked
};

TEST(PlanarMeshFile, TableOfFiles) {
  const std::vector<Case> cases = {
      {"commas, groups over lines, rest of a line ignored",
       "3, extra\n1,0.,0.\n2\n1.\n0.\n3 0 1 tail\n1\n1 1 2 3\n3 1 9.5 more\n", Status::ok, 3, 1},
      {"CR LF and blank lines", "4\r\n\r\n1 0 0\r\n2 1 0\r\n3 1 1\r\n4 0 1\r\n1\r\n1 1 2 3 4 1 0\r\n", Status::ok, 4,
       1},
      {"node numbers not used", "4\n9 0 0\n9 1 0\n9 1 1\n9 0 1\n1\n7 1 2 3 4 1 0\n", Status::ok, 4, 1},
      {"objects in any order", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n2\n1 1 2 3 4 2 0\n2 4 3 2 1 1 0\n", Status::ok, 4, 2},
      {"negative node count", "-1\n1\n1 1 2 3 4 1 0\n", Status::damaged, 0, 0, 1},
      {"more nodes than lines", "90\n1 0 0\n2 1 0\n", Status::damaged, 0, 0, 1},
      {"letters in a coordinate", "4\n1 0 0\n2 x 0\n3 1 1\n4 0 1\n1\n1 1 2 3 4 1 0\n", Status::damaged, 0, 0, 3},
      {"no element", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n0\n", Status::damaged, 0, 0, 6},
      {"corner 0", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n1\n1 0 2 3 4 1 0\n", Status::damaged, 0, 0, 7},
      {"corner beyond N", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n1\n1 1 2 3 5 1 0\n", Status::damaged, 0, 0, 7},
      {"object 0", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n1\n1 1 2 3 4 0 0\n", Status::damaged, 0, 0, 7},
      {"objects with a gap", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n2\n1 1 2 3 4 1 0\n2 1 2 3 4 3 0\n", Status::damaged},
      {"element cut short", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n1\n1 1 2 3 4\n", Status::damaged},
      {"empty file", "", Status::damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pm::PlanarMesh m;
    m.object_count = -7;
    const formats::Outcome o = pm::parse(c.text, m);
    EXPECT_EQ(o.status, c.status) << o.detail;
    if (o.ok()) {
      EXPECT_EQ(m.node_count(), c.nodes);
      EXPECT_EQ(m.object_count, c.objects);
    } else {
      EXPECT_EQ(m.object_count, -7);  // untouched
      if (c.line != 0) {
        EXPECT_EQ(o.line, c.line) << o.detail;
      }
    }
  }
}

TEST(PlanarMeshFile, EveryCutReadsWholeOrFails) {
  for (std::size_t n = 0; n < two_squares.size(); ++n) {
    pm::PlanarMesh m;
    const formats::Outcome o = pm::parse(two_squares.substr(0, n), m);
    // Only the last item's digits may go: the real of the last element is not needed whole.
    if (o.ok()) {
      EXPECT_GE(n, two_squares.size() - 4) << n;
      EXPECT_EQ(m.element_count(), 2);
    } else {
      EXPECT_EQ(o.status, Status::damaged) << n;
    }
  }
}

TEST(PlanarMeshFile, MissingFile) {
  pm::PlanarMesh m;
  EXPECT_EQ(pm::read("no such folder/none.msh", m).status, Status::missing);
}

}  // namespace
