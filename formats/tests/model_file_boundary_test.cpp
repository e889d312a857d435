// The model file as the boundary-code step reads and rewrites it: the exact bytes of a small file,
// the optional sections left out when they do not read (and kept as they stood), and the faults of
// the shared part.
#include "formats/model_file_boundary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using formats::Status;
namespace mf = formats::model_file;

// Ends every line, the last one too, with CRLF, the same terminator the written records are
// compared with; an empty list gives an empty string.
std::string lines(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& l : v) out += l + "\r\n";
  return out;
}

// One hexahedron, one object, one tool and one tool surface, written loosely as a hand would, then
// the main program's later records.
const std::vector<std::string> kShared = {
    "/data/case1.dat",
    "0 100 0.001 0",
    "1e-4 1e6 0 1 293",
    "0.01 50 0.001 0.001 0 0.001 50",
    "8 0 0 1 1",
    "0 1 5",
    "8 1",
    "2 1",
    "1 0.0004 -0.0009 0",
    "2 2 0 0",
    "3 2 1.5 0",
    "4 0 1.5 0",
    "5 0 0 0.8",
    "6 2 0 0.8",
    "7 2 1.5 0.8",
    "8 0 1.5 0.8",
    "1 3 1 2 3 4 5 6 7 8",
    "8",
    "7",
    "1 110.",
    "8",
    "1 0 0 0",
    "2 0 0 0",
    "3 0 0 0",
    "4 0 0 0",
    "5 0 0 0",
    "6 0 0 0",
    "7 0 0 0",
    "8 0.5 -0.25 1",
};
// The first record holds the three plane flags that the tests read back as 1, 0 and 1 from its
// second to fourth fields. The records after it are expected back in fixed columns, as
// kWrittenObjects shows.
const std::vector<std::string> kObjects = {
    "1 1 0 1 1",
    "1 0 0 0 12",
    "2 0.5 0.25",
    "30 -1 1 -1 1 -1 1 0.05",
};
// The tool-surface section: a tool count, two capacities, one surface head with two facets and
// four nodes, a settings line, four node records and two facets whose corners point into those
// four nodes.
const std::vector<std::string> kSurfaces = {
    "1",          "2 4",     "1 2 4 293.0", "0 0 0 0 0 0 1 0 0 0", "1 -1 -1 2", "2 3 -1 2", "3 3 2.5 2",
    "4 -1 2.5 2", "1 1 2 3", "2 1 3 4",
};
// Records that follow the optional sections; the tests expect them back byte for byte, with their
// D exponents and spacing left as they are.
const std::vector<std::string> kLater = {
    "   1   0   0.10000000000D+01   0.75000000000D+00   0.40000000000D+00",
    "Workpiece",
    "Sheet",
};

// Concatenates the sections in the order given, so each case builds a file from just the sections
// it needs.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Uses EXPECT, not ASSERT: a failed parse is reported and the test goes on with whatever the model
// then holds.
mf::BoundaryStepModel parsed(const std::string& text) {
  mf::BoundaryStepModel m;
  formats::Outcome o = mf::parse_boundary_step(text, m);
  EXPECT_TRUE(o.ok()) << o.detail;
  return m;
}

// The list and codes the step computed: two listed nodes, and codes 1, 10000 and a fraction.
std::string rewritten(mf::BoundaryStepModel m) {
  // The model is taken by value, so the new list and codes stay in this copy and the caller's
  // parsed model can be rewritten again.
  m.surface_nodes.create({2}, 0);
  m.surface_nodes(1) = 5;
  m.surface_nodes(2) = 6;
  // One code per node of kShared; entries 4 to 8 stay 0.
  m.boundary_code.create({8}, 0.0);
  m.boundary_code(1) = 1;
  m.boundary_code(2) = 10000;
  m.boundary_code(3) = 0.5;  // truncates to 0: no line
  std::string out;
  // The expected node and code records follow from the values set above, not from the file read:
  // two listed nodes, 5 and 6, and two code lines.
  formats::Outcome o = mf::encode_boundary_step(m, out);
  EXPECT_TRUE(o.ok()) << o.detail;
  return out;
}

// The path record is a blank, then the path left-aligned in 256 columns (15 characters plus 241
// spaces). Node 1's 0.0004 and -0.0009 come back as 0. The count line "2 1" becomes 2 and 2, for
// the two listed nodes and the two codes that give lines. The element keeps its object 3.
const std::vector<std::string> kWrittenShared = {
    " /data/case1.dat" + std::string(241, ' '),
    "     0    100       0.1000000D-02       0.0000000D+00",
    "      0.1000000D-03       0.1000000D+07       0.0000000D+00       0.1000000D+01       0.2930000D+03",
    "      0.1000000D-01     50       0.1000000D-02       0.1000000D-02      0       0.1000000D-02     50",
    "     8      0      0      1      1",
    "     0      1      5",
    "     8      1",
    "     2      2",
    "     1         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     2         0.2000000D+01       0.0000000D+00       0.0000000D+00",
    "     3         0.2000000D+01       0.1500000D+01       0.0000000D+00",
    "     4         0.0000000D+00       0.1500000D+01       0.0000000D+00",
    "     5         0.0000000D+00       0.0000000D+00       0.8000000D+00",
    "     6         0.2000000D+01       0.0000000D+00       0.8000000D+00",
    "     7         0.2000000D+01       0.1500000D+01       0.8000000D+00",
    "     8         0.0000000D+00       0.1500000D+01       0.8000000D+00",
    "     1        3        1      2      3      4      5      6      7      8",
    "     5",
    "     6",
    "     1         1.",
    "     2         0.",
    "     8",
    "     1         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     2         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     3         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     4         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     5         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     6         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     7         0.0000000D+00       0.0000000D+00       0.0000000D+00",
    "     8         0.5000000D+00      -0.2500000D+00       0.1000000D+01",
};
const std::vector<std::string> kWrittenObjects = {
    "     1  1  0  1  1",
    "  1  0  0  0 12",
    "  2  0.50000D+00  0.25000D+00",
    "  0.30000D+02 -0.10000D+01  0.10000D+01 -0.10000D+01  0.10000D+01 -0.10000D+01  0.10000D+01  0.50000D-01",
};
// The tool surface as written: its 293.0 gets eleven digits, and the settings line is one record
// that is split only across two source lines here.
const std::vector<std::string> kWrittenSurfaces = {
    "     1",
    "     2      4",
    "     1      2      4   0.29300000000D+03",
    "  0.000D+00   0.000D+00   0.000D+00   0.00000D+00   0.00000D+00   0.00000D+00    1.0000   0.000D+00   0.000D+00"
    "   0.000D+00",
    "     1    -0.10000000000D+01  -0.10000000000D+01   0.20000000000D+01",
    "     2     0.30000000000D+01  -0.10000000000D+01   0.20000000000D+01",
    "     3     0.30000000000D+01   0.25000000000D+01   0.20000000000D+01",
    "     4    -0.10000000000D+01   0.25000000000D+01   0.20000000000D+01",
    "     1        1      2      3",
    "     2        1      3      4",
};

// With every section readable, both completion flags are set. The rewrite puts the shared part,
// objects and surfaces into columns and passes kLater through unchanged.
TEST(ModelFileBoundaryStep, RewritesEveryRecordAndKeepsTheLaterRecordsAsTheyStand) {
  const std::string text = lines(joined({kShared, kObjects, kSurfaces, kLater}));
  mf::BoundaryStepModel m = parsed(text);
  EXPECT_TRUE(m.objects_complete);
  EXPECT_TRUE(m.surfaces_complete);
  EXPECT_EQ(m.symmetry_xy, 1);
  EXPECT_EQ(m.symmetry_yz, 0);
  EXPECT_EQ(m.symmetry_zx, 1);
  // The single tool surface reads as kind 2 for this file.
  EXPECT_EQ(m.surfaces.at(0).kind, 2);
  EXPECT_EQ(rewritten(m), lines(joined({kWrittenShared, kWrittenObjects, kWrittenSurfaces, kLater})));
}

TEST(ModelFileBoundaryStep, ASectionThatDoesNotReadIsLeftOutAndKeptAsBytes) {
  // A facet corner that names no node of its surface.
  std::vector<std::string> bad_facet = kSurfaces;
  bad_facet.back() = "2 1 3 5";  // a corner beyond the surface's four nodes
  std::vector<std::string> bad_link = kObjects;
  // A letter where the link record needs a number.
  bad_link[1] = "1 0 x 0 12";
  std::vector<std::string> kind_one = kSurfaces;
  // Sets the seventh settings field to 0.4 instead of 1. The surface still reads, and that field
  // is expected back as 0.0000.
  kind_one[3] = "0 0 0 0 0 0 0.4 0 0 0";
  std::vector<std::string> written_kind_one = kWrittenSurfaces;
  written_kind_one[3].replace(written_kind_one[3].find("1.0000"), 6, "0.0000");
  // in holds the file lines, out the lines expected from the rewrite, and objects and surfaces the
  // expected completion flags.
  struct Case {
    const char* name;
    std::vector<std::string> in, out;
    bool objects, surfaces;
  } cases[] = {
      {"no optional section", kShared, kWrittenShared, false, false},
      {"objects only", joined({kShared, kObjects}), joined({kWrittenShared, kWrittenObjects}), true, false},
      {"damaged tool surface", joined({kShared, kObjects, bad_facet, kLater}),
       joined({kWrittenShared, kWrittenObjects, bad_facet, kLater}), true, false},
      {"damaged objects", joined({kShared, bad_link, kSurfaces}), joined({kWrittenShared, bad_link, kSurfaces}), false,
       false},
      {"surface of kind 1", joined({kShared, kObjects, kind_one}),
       joined({kWrittenShared, kWrittenObjects, written_kind_one}), true, true},
  };
  // A section that does not read is copied back byte for byte, and so is everything after it. With
  // damaged objects, kSurfaces comes back in its loose input form, not in columns.
  for (const Case& c : cases) {
    mf::BoundaryStepModel m = parsed(lines(c.in));
    EXPECT_EQ(m.objects_complete, c.objects) << c.name;
    EXPECT_EQ(m.surfaces_complete, c.surfaces) << c.name;
    EXPECT_EQ(rewritten(m), lines(c.out)) << c.name;
  }
  // The flags of an objects record are the step's planes even when a later object record fails.
  mf::BoundaryStepModel m = parsed(lines(joined({kShared, bad_link})));
  // objects_record_read depends on the first objects record alone, so it holds even though
  // objects_complete is false.
  EXPECT_TRUE(m.objects_record_read);
  // 1*100 + 0*10 + 1 = 101 packs xy 1, yz 0 and zx 1, as read from bad_link's first record.
  EXPECT_EQ(m.symmetry_xy * 100 + m.symmetry_yz * 10 + m.symmetry_zx, 101);
  // With no objects record at all, the flag stays false.
  EXPECT_EQ(parsed(lines(kShared)).objects_record_read, false);
}

TEST(ModelFileBoundaryStep, FaultsOfTheSharedPartAreDamageAndLeaveTheCallersModel) {
  struct Case {
    const char* name;
    std::size_t line;  // 0-based line of kShared replaced, or cut before when text is empty
    const char* text;
  } cases[] = {
      {"path line only", 1, nullptr},
      {"header not a number", 3, "0.01 50 x 0.001 0 0.001 50"},
      {"negative node count", 6, "-8 1"},
      {"node count beyond the file", 6, "2000000000 1"},
      {"node number repeated", 9, "1 2 0 0"},
      {"node number outside", 9, "9 2 0 0"},
      {"corner outside the mesh", 16, "1 3 1 2 3 4 5 6 7 9"},
      {"list shorter than its count", 19, nullptr},
      {"node vectors cut", 25, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> in = kShared;
    // A null text cuts the file to its first c.line lines. "path line only" keeps one line; "node
    // vectors cut" keeps four of the eight vector records.
    if (c.text)
      in[c.line] = c.text;
    else
      in.resize(c.line);
    mf::BoundaryStepModel m;
    // A sentinel title shows whether a failed read touched the caller's model.
    m.title = "untouched";
    formats::Outcome o = mf::parse_boundary_step(lines(in), m);
    EXPECT_EQ(o.status, Status::damaged) << c.name;
    EXPECT_EQ(m.title, "untouched") << c.name;
  }
  mf::BoundaryStepModel m;
  // A path that does not exist is reported as missing, not as damaged.
  EXPECT_EQ(mf::read_boundary_step("no-such-folder/case.dat", m).status, Status::missing);
}

TEST(ModelFileBoundaryStep, RefusesANumberThatDoesNotFitItsField) {
  mf::BoundaryStepModel m = parsed(lines(kShared));
  // 100000 has more digits than the element's object field holds.
  m.element_objects(1) = 100000;
  std::string out = "kept";
  // encode refuses with too_large and leaves out as it was.
  EXPECT_EQ(mf::encode_boundary_step(m, out).status, Status::too_large);
  EXPECT_EQ(out, "kept");
}

}  // namespace
