// The GiD post-processing pair: the mesh and result texts as exact bytes for a one-element step with and
// without tools, the step number of a result path, the refusal of numbers beyond the fields, and written
// pairs read back by an independent checker in Python (and through meshio as VTU).
#include "formats/gid_post.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export_checks.hpp"
#include "fixtures.hpp"

namespace {

namespace gp = formats::gid_post;

gp::GidContent one_element(int tools) {
  gp::GidContent c;
  c.step = 12;
  c.node_count = 8;
  c.element_count = 1;
  for (int i = 0; i < 8; ++i)
    for (float v : {float(i & 1), float((i >> 1) & 1), (i >> 2) != 0 ? -0.003f : 0.0f}) c.coords.push_back(v);
  c.connectivity = {1, 2, 4, 3, 5, 6, 8, 7};
  c.materials = {2};
  for (int t = 1; t <= tools; ++t) c.tools.push_back({{0, 0, 5, 1, 0, 5, 0, 1, 5}, {1, 2, 3}});
  c.force.assign(24, 0.0f);
  c.force[0] = 1.5f;
  c.force[2] = -2.0f;
  c.force[3] = 3.0f;
  c.force[4] = 4.0f;
  c.velocity.assign(24, 0.0f);
  c.temperature.assign(8, 293.0f);
  c.strain_rate.assign(64, 0.0f);
  c.strain.assign(56, 0.0f);
  c.strain[6] = 0.125f;
  c.stress.assign(64, 0.0f);
  c.damage.assign(8, 0.0f);
  c.current_density.assign(8, 0.0f);
  c.peak_temperature.assign(8, 1800.0f);
  return c;
}

TEST(GidPost, MeshFileBytes) {
  std::string text;
  ASSERT_TRUE(gp::encode_mesh(one_element(2), text).ok());
  const std::string head =
      " # workpiece\r\n"
      " MESH \"workpiece\"  Dimension 3  Elemtype Hexahedra  Nnode 8\r\n"
      " # nodal coordinates\r\n"
      " coordinates\r\n"
      "     1     0.0000E+00    0.0000E+00    0.0000E+00\r\n"
      "     2     0.1000E+01    0.0000E+00    0.0000E+00\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("     8     0.1000E+01    0.1000E+01   -0.3000E-02\r\n"), std::string::npos);
  const std::string tail =
      " end coordinates\r\n"
      " # topology and material number\r\n"
      " elements\r\n"
      "     1       1      2      4      3      5      6      8      7       2\r\n"
      " end elements\r\n"
      " # dies\r\n"
      " MESH \"die 1\"  Dimension 3  Elemtype Triangle  Nnode 3\r\n"
      " # nodal coordinates\r\n"
      " coordinates\r\n"
      " 100001     0.0000E+00    0.0000E+00    0.5000E+01\r\n"
      " 100002     0.1000E+01    0.0000E+00    0.5000E+01\r\n"
      " 100003     0.0000E+00    0.1000E+01    0.5000E+01\r\n"
      " end coordinates\r\n"
      " # topology and material number\r\n"
      " elements\r\n"
      " 100001   100001  100002  100003     1000\r\n"
      " end elements\r\n"
      " MESH \"die 2\"  Dimension 3  Elemtype Triangle  Nnode 3\r\n";
  EXPECT_NE(text.find(tail), std::string::npos);
  EXPECT_NE(text.find(" 200001   200001  200002  200003     2000\r\n end elements\r\n"), std::string::npos);
  EXPECT_EQ(text.find(" \r\n"), std::string::npos);  // no line ends with a blank
  // Without tools the file ends with the dies line.
  ASSERT_TRUE(gp::encode_mesh(one_element(0), text).ok());
  const std::string end = " end elements\r\n # dies\r\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// A field right-aligned in w characters.
std::string r(std::string_view v, std::size_t w) { return std::string(w - v.size(), ' ') + std::string(v); }

TEST(GidPost, ResultFileBytes) {
  std::string text;
  ASSERT_TRUE(gp::encode_results(one_element(1), text).ok());
  // Node 1 of the force: 2 blanks, I5, 10 blanks, four E12.4 with 5 blanks between.
  const std::string force1 = "  " + r("1", 5) + std::string(10, ' ') + r("0.1500E+01", 12) + "     " +
                             r("0.0000E+00", 12) + "     " + r("-0.2000E+01", 12) + "     " + r("0.2500E+01", 12);
  const std::string force2 = "  " + r("2", 5) + std::string(10, ' ') + r("0.3000E+01", 12) + "     " +
                             r("0.4000E+01", 12) + "     " + r("0.0000E+00", 12) + "     " + r("0.5000E+01", 12);
  const std::string head =
      " GiD Post Results File 1.0\r\n"
      "\r\n"
      " Result \"Applied Force\" \"Tavrel3\"     12 Vector OnNodes\r\n"
      " ComponentNames \"X-Force\", \"Y-Force\", \"Z-Force\", \"Module-Force\"\r\n"
      " Values\r\n" +
      force1 + "\r\n" + force2 + "\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(" Result \"Temperature\" \"Tavrel3\"     12 Scalar OnNodes\r\n ComponentNames \"Temperature\"\r\n"
                      " Values\r\n" +
                      std::string("  ") + r("1", 5) + std::string(10, ' ') + r("0.2930E+03", 12) + "\r\n"),
            std::string::npos);
  // The effective strain in E10.3 after 4 blanks; a matrix line: six E12.4 with 2 blanks between.
  EXPECT_NE(text.find(" Values\r\n  " + r("1", 5) + "    " + r("0.125E+00", 10) + "\r\n"), std::string::npos);
  std::string matrix = "  " + r("1", 5) + "    " + r("0.0000E+00", 12);
  for (int k = 0; k < 5; ++k) matrix += "  " + r("0.0000E+00", 12);
  EXPECT_NE(text.find(matrix + "\r\n"), std::string::npos);
  // Block 14 ends with the tool nodes: 2 blanks, I7, 2 blanks, E12.4.
  std::string tail = "  " + r("8", 5) + "    " + r("0.1800E+04", 12) + "\r\n";
  for (int m = 1; m <= 3; ++m) tail += "  " + r(std::to_string(100000 + m), 7) + "  " + r("0.0000E+00", 12) + "\r\n";
  tail += " End Values\r\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  std::size_t blocks = 0;
  for (std::size_t p = text.find(" Result \""); p != std::string::npos; p = text.find(" Result \"", p + 1)) ++blocks;
  EXPECT_EQ(blocks, 14u);
  EXPECT_EQ(text.find(" \r\n"), std::string::npos);
}

// The modulus column of a vector whose squares leave the float range: the vector's own length, not
// infinity (which would refuse the export) or 0.
TEST(GidPost, ModulusOfHugeAndTinyVectors) {
  gp::GidContent c = one_element(0);
  c.force[0] = 3.0e38f;
  c.force[3] = -3.0e-25f;
  c.force[4] = 4.0e-25f;
  c.force[6] = 3.0e19f;
  c.force[7] = 4.0e19f;
  std::string text;
  ASSERT_TRUE(gp::encode_results(c, text).ok());
  const std::string gap(5, ' ');
  EXPECT_NE(text.find("  " + r("1", 5) + std::string(10, ' ') + r("0.3000E+39", 12) + gap + r("0.0000E+00", 12) + gap +
                      r("-0.2000E+01", 12) + gap + r("0.3000E+39", 12) + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(r("-0.3000E-24", 12) + gap + r("0.4000E-24", 12) + gap + r("0.0000E+00", 12) + gap +
                      r("0.5000E-24", 12) + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(r("0.5000E+20", 12) + "\r\n"), std::string::npos);
  // Beyond the float range: the length as it is.
  c.force[9] = 3.0e38f;
  c.force[10] = 3.0e38f;
  ASSERT_TRUE(gp::encode_results(c, text).ok());
  EXPECT_NE(text.find(r("0.4243E+39", 12) + "\r\n"), std::string::npos);
}

TEST(GidPost, StepNumbers) {
  struct Case {
    const char* path;
    int step;
  };
  for (const Case& c : std::vector<Case>{{"a/weld_fem12.r3d", 12},
                                         {"weld_fem0.neu", 0},
                                         {"a_b/weld.r3d", 0},
                                         {"weld_femxx.r3d", 0},
                                         {"noscore.r3d", 0},
                                         {"weld_fem 7 .r3d", 7},
                                         {"weld_fem7", 0},
                                         {"weld_fem999999.r3d", 999999},
                                         {"weld_fem-99999.r3d", -99999},
                                         {"weld_fem1000000.r3d", 0},
                                         {"weld_fem-100000.r3d", 0}}) {
    EXPECT_EQ(gp::step_number_of(c.path), c.step) << c.path;
  }
}

// A step number the headers cannot hold is refused, never written as asterisks.
TEST(GidPost, StepNumberBeyondItsColumns) {
  gp::GidContent c = one_element(0);
  c.step = 1000000;
  std::string text;
  EXPECT_EQ(gp::encode_results(c, text).status, formats::Status::too_large);
  c.step = -99999;
  ASSERT_TRUE(gp::encode_results(c, text).ok());
  EXPECT_NE(text.find("\"Tavrel3\" -99999 Vector"), std::string::npos);
}

TEST(GidPost, TooManyNodesRefusedBeforeAnyFile) {
  format_fixtures::ProgramFolder folder("gid_post");
  const std::string msh = folder.file("w_fem1.post.msh"), res = folder.file("w_fem1.post.res");
  format_fixtures::write_bytes(msh, "old mesh");
  gp::GidContent c = one_element(0);
  c.node_count = 100000;
  c.coords.assign(300000, 0.0f);
  for (auto* v : {&c.temperature, &c.damage, &c.current_density, &c.peak_temperature}) v->assign(100000, 0.0f);
  c.force.assign(300000, 0.0f);
  c.velocity.assign(300000, 0.0f);
  c.strain_rate.assign(800000, 0.0f);
  c.strain.assign(700000, 0.0f);
  c.stress.assign(800000, 0.0f);
  const formats::Outcome o = gp::write(msh, res, c);
  EXPECT_EQ(o.status, formats::Status::too_large);
  EXPECT_EQ(o.detail, "more than 99999 nodes or elements");
  EXPECT_EQ(format_fixtures::read_bytes(msh), "old mesh");
  EXPECT_FALSE(std::filesystem::exists(res));
  // A value no field can hold (not a number) in the last block: refused before the mesh file is opened.
  gp::GidContent nan = one_element(0);
  nan.peak_temperature[7] = std::nanf("");
  EXPECT_EQ(gp::write(msh, res, nan).status, formats::Status::too_large);
  EXPECT_EQ(format_fixtures::read_bytes(msh), "old mesh");
  EXPECT_FALSE(std::filesystem::exists(res));
  // A mesh file that cannot be written leaves the result file alone and names the file.
  std::filesystem::create_directories(folder.file("d.post.msh"));
  const formats::Outcome bad = gp::write(folder.file("d.post.msh"), folder.file("d.post.res"), one_element(0));
  EXPECT_EQ(bad.status, formats::Status::write_failed);
  EXPECT_NE(bad.detail.find("d.post.msh"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.file("d.post.res")));
}

// A block of n x n x n hexahedra with values of every size and sign, and `tools` plates of different sizes.
gp::GidContent block(int n, int tools, int step) {
  gp::GidContent c;
  c.step = step;
  const int p = n + 1;
  c.node_count = p * p * p;
  c.element_count = n * n * n;
  for (int k = 0; k < p; ++k)
    for (int j = 0; j < p; ++j)
      for (int i = 0; i < p; ++i)
        c.coords.insert(c.coords.end(), {0.1f * float(i), -2.5f * float(j), 1e-3f * float(k)});
  const auto node = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        c.connectivity.insert(c.connectivity.end(), {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                                                     node(i, j + 1, k), node(i, j, k + 1), node(i + 1, j, k + 1),
                                                     node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
        c.materials.push_back(1 + k % 3);
      }
  for (int t = 1; t <= tools; ++t) {
    gp::GidTool tool;
    const int side = 2 + t;  // side x side points, 2 (side - 1)^2 triangles
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) tool.nodes.insert(tool.nodes.end(), {float(i), float(j), 10.0f * float(t)});
    for (int j = 0; j + 1 < side; ++j)
      for (int i = 0; i + 1 < side; ++i) {
        const int a = 1 + i + side * j;
        tool.triangles.insert(tool.triangles.end(), {a, a + 1, a + side + 1, a, a + side + 1, a + side});
      }
    c.tools.push_back(tool);
  }
  std::size_t seed = 1;
  const auto values = [&](std::vector<float>& v, std::size_t per) {
    v.resize(per * std::size_t(c.node_count));
    for (float& x : v) {
      seed = seed * 1103515245u + 12345u;
      const float m = float(int(seed >> 16 & 0x7fff) - 16384) / 1000.0f;
      x = seed % 11 == 0 ? 0.0f : m * std::pow(10.0f, float(int(seed >> 8 & 15) - 8));
    }
  };
  values(c.force, 3);
  values(c.velocity, 3);
  values(c.temperature, 1);
  values(c.strain_rate, 8);
  values(c.strain, 7);
  values(c.stress, 8);
  values(c.damage, 1);
  values(c.current_density, 1);
  values(c.peak_temperature, 1);
  return c;
}

// The block with the widest reals in every array: the largest and the smallest floats of both signs, a
// subnormal one and negative zero, so every field is as full as it gets.
gp::GidContent extremes() {
  gp::GidContent c = block(2, 2, 99999);
  const float v[] = {-3.4028235e38f, 3.4028235e38f, -1.17549435e-38f, 1.4e-45f, -0.0f, -9.99996e-10f};
  std::size_t k = 0;
  for (auto* a : {&c.coords, &c.force, &c.velocity, &c.temperature, &c.strain_rate, &c.strain, &c.stress, &c.damage,
                  &c.current_density, &c.peak_temperature})
    for (float& x : *a) x = v[k++ % 6];
  for (gp::GidTool& t : c.tools)
    for (float& x : t.nodes) x = v[k++ % 6];
  return c;
}

TEST(GidPost, IndependentCheckerReadsThePair) {
  struct Case {
    const char* what;
    gp::GidContent content;
  };
  for (const Case& k : std::vector<Case>{{"one element, two tools", one_element(2)},
                                         {"one element, no tools", one_element(0)},
                                         {"a block of 27 elements, three tools", block(3, 3, 7)},
                                         {"step 0", block(1, 1, 0)},
                                         {"the widest reals", extremes()}}) {
    static int n = 1;
    SCOPED_TRACE(k.what);
    format_fixtures::ProgramFolder folder("gid_post_py");
    const std::string msh = folder.file("w_fem7.post.msh"), res = folder.file("w_fem7.post.res");
    ASSERT_TRUE(gp::write(msh, res, k.content).ok());
    export_checks::write_gid_expectation(folder.file("expected.txt"), k.content);
    // The parsed pair also goes through meshio as VTU, kept for a person to look at.
    const std::string vtu = (export_checks::output_folder() / ("gid_post_" + std::to_string(n++) + ".vtu")).string();
    const export_checks::CheckRun run =
        export_checks::run_check("gid_check.py", {msh, res, folder.file("expected.txt"), "--vtu", vtu});
    if (run.verdict == export_checks::Verdict::skipped) GTEST_SKIP() << run.why;
    EXPECT_EQ(run.verdict, export_checks::Verdict::passed) << run.why;
  }
}

// The checker is worth its name: a pair with one value, one node number or one line end off is refused.
TEST(GidPost, IndependentCheckerRefusesFaults) {
  format_fixtures::ProgramFolder folder("gid_post_py_faults");
  const gp::GidContent c = one_element(1);
  const std::string msh = folder.file("w.post.msh"), res = folder.file("w.post.res");
  ASSERT_TRUE(gp::write(msh, res, c).ok());
  const std::string good_mesh = format_fixtures::read_bytes(msh), good_results = format_fixtures::read_bytes(res);
  struct Fault {
    const char* what;
    bool mesh;
    std::string from, to;
  };
  for (const Fault& f : std::vector<Fault>{
           {"a value one digit off", false, "0.1800E+04", "0.1801E+04"},
           {"a node number of a hexahedron out of range", true, "      8      7       2", "      9      7       2"},
           {"a tool triangle on another tool's node", true, "   100001  100002", "   200001  100002"},
           {"a line ending in LF alone", true, " end coordinates\r\n", " end coordinates\n"},
           {"a trailing blank", false, " Values\r\n", " Values \r\n"},
           {"a block header with another step", false, "\"Tavrel3\"     12 Vector", "\"Tavrel3\"     13 Vector"},
       }) {
    SCOPED_TRACE(f.what);
    std::string mesh = good_mesh, results = good_results;
    std::string& text = f.mesh ? mesh : results;
    const std::size_t at = text.find(f.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, f.from.size(), f.to);
    format_fixtures::write_bytes(msh, mesh);
    format_fixtures::write_bytes(res, results);
    export_checks::write_gid_expectation(folder.file("expected.txt"), c);
    const export_checks::CheckRun run =
        export_checks::run_check("gid_check.py", {msh, res, folder.file("expected.txt")});
    if (run.verdict == export_checks::Verdict::skipped) GTEST_SKIP() << run.why;
    EXPECT_EQ(run.verdict, export_checks::Verdict::failed);
  }
}

}  // namespace
