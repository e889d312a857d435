// Writing, reading and updating the model file of a case, and the initial result file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "casefiles/casefiles.hpp"
#include "sysio/atomic_file.hpp"
#include "synthetic_model.hpp"

namespace {

namespace fs = std::filesystem;
using casefiles::ModelCaseValues;
using formats::Status;

// Reads the whole file in binary mode, so CRLF endings are compared as stored; a file that cannot
// be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces the file's contents in binary mode, so CRLF pairs in text reach the disk unchanged.
void put(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// Splits on CRLF only and drops any text after the last CRLF: a, CRLF, b gives just a, and text
// with no CRLF gives an empty vector.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t b = 0;
  for (std::size_t e; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2) v.push_back(text.substr(b, e - b));
  return v;
}

// Ends every line, the last one included, with CRLF, so joining the lines split from a
// CRLF-terminated text restores it byte for byte.
std::string join_lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\r\n";
  return s;
}

class ModelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named by process id and test name so tests running at once as separate
    // processes do not share it; remove_all then clears anything an earlier run left there.
    dir_ = fs::temp_directory_path() / ("kalven_casefiles_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Clears any injected write faults before removing the directory, so a test that stops early
    // does not pass them on to the next test in the process.
    sysio::test_hooks::reset_write_faults();
    fs::remove_all(dir_);
  }
  // Counts the directory's direct entries; the tests use it to see that a write leaves no extra or
  // temporary file beside the target.
  std::size_t entries() const { return std::size_t(std::distance(fs::directory_iterator(dir_), {})); }
  fs::path dir_;
};

// A sheets model with n = 3 and one layer; tools defaults to 2.
bench_gen::SyntheticModel small_model(int tools = 2) {
  bench_gen::ModelSpec s;
  s.shape = bench_gen::ModelSpec::Shape::sheets;
  s.n = 3;
  s.layers = 1;
  s.tools = tools;
  return bench_gen::make_model(s);
}

// Only these three fields are set; every other field keeps the default of ModelCaseValues.
ModelCaseValues case_values(int tools) {
  ModelCaseValues v;
  v.time_step = 0.002f;
  v.save_interval = 4;
  v.tool_count = tools;
  return v;
}

TEST_F(ModelFiles, WriteSnapsTheModelOnlyAfterTheFileIsInPlace) {
  bench_gen::SyntheticModel m = small_model();
  m.mesh.NodeCoordinates(1, 1) = 0.0004f;
  m.mesh.NodeCoordinates(2, 1) = -0.0009f;
  m.mesh.NodeCoordinates(3, 1) = 0.001f;
  const fs::path p = dir_ / "case1.dat";
  put(p, "old contents\r\n");

  for (bool fail_commit : {true, false}) {
    sysio::test_hooks::WriteFaults f;
    // The first pass fails at commit, the second after 1000 bytes of output.
    f.fail_after_bytes = fail_commit ? -1 : 1000;
    f.fail_commit = fail_commit;
    sysio::test_hooks::set_write_faults(f);
    formats::Outcome o =
        casefiles::write_model_file(p.string(), m.mesh, m.objects, m.node_connections, case_values(m.tool_count));
    EXPECT_EQ(o.status, Status::write_failed);
    EXPECT_EQ(slurp(p), "old contents\r\n");
    EXPECT_EQ(entries(), 1u);
    // Node 1 still holding 0.0004 shows that the snap to zero waits until the file is in place.
    EXPECT_EQ(m.mesh.NodeCoordinates(1, 1), 0.0004f);
  }
  sysio::test_hooks::reset_write_faults();
  ASSERT_TRUE(
      casefiles::write_model_file(p.string(), m.mesh, m.objects, m.node_connections, case_values(m.tool_count)).ok());
  EXPECT_EQ(m.mesh.NodeCoordinates(1, 1), 0.0f);
  EXPECT_EQ(m.mesh.NodeCoordinates(2, 1), 0.0f);
  EXPECT_EQ(m.mesh.NodeCoordinates(3, 1), 0.001f);
  const std::vector<std::string> lines = split_lines(slurp(p));
  // Record 0 is the file's own path, padded with spaces to 256 characters.
  EXPECT_EQ(lines[0], p.string() + std::string(256 - p.string().size(), ' '));
  // Index 8 is node 1: its number right-aligned in six columns, then three coordinates in
  // D-exponent form with seven decimals. Here 0.001 shows as 0.1000000D-02 and the snapped values
  // as zeros.
  EXPECT_EQ(lines[8], "     1         0.0000000D+00       0.0000000D+00       0.1000000D-02");
}

// A mesh fresh from init_model_mesh, with empty object and connection arrays, must still write and
// read back. Reading it into a populated two-tool model replaces that model's counts with zeros
// rather than merging them.
TEST_F(ModelFiles, ANewCaseWithoutObjectsWritesAndReadsBack) {
  core::ModelMesh mesh;
  std::int32_t h22 = 0, h62 = 0;
  core::init_model_mesh(mesh, h22, h62);
  core::ObjectTable objects;  // no objects yet, and no per-object arrays either
  core::OneBased<std::int32_t, 1> connections;
  const fs::path p = dir_ / "new.dat";
  ModelCaseValues values;
  values.time_step_count = h22;
  values.second_save_interval = h62;
  ASSERT_TRUE(casefiles::write_model_file(p.string(), mesh, objects, connections, values).ok());
  EXPECT_EQ(split_lines(slurp(p)).size(), 11u);  // path, five header lines, the counts, the two tool counts

  bench_gen::SyntheticModel live = small_model();
  ModelCaseValues back = case_values(2);
  casefiles::ModelFileRead r =
      casefiles::read_model_file(p.string(), live.mesh, live.objects, live.node_connections, back);
  ASSERT_EQ(r.failure_code, 0);
  EXPECT_EQ(r.centroid_flag, 1);
  EXPECT_EQ(r.box_flag, 1);
  EXPECT_EQ(live.mesh.node_count, 0);
  EXPECT_EQ(live.objects.case_object_count, 0);
  // The object name array keeps one element even when there are no objects.
  EXPECT_EQ(live.objects.object_name.count(), 1);
  EXPECT_EQ(back.tool_count, 0);
  EXPECT_EQ(back.time_step_count, 100);
  EXPECT_EQ(back.second_save_interval, 1);
}

// n = 100 yields the 1,000,000 elements asserted below, above the 99999 limit, so the writer
// refuses before creating any file and the directory stays empty.
TEST_F(ModelFiles, AMillionElementModelIsRefusedBeforeAnyFileIsTouched) {
  bench_gen::ModelSpec s;
  s.n = 100;
  bench_gen::SyntheticModel m = bench_gen::make_model(s);
  ASSERT_EQ(m.mesh.element_count, 1000000);
  const fs::path p = dir_ / "big.dat";
  formats::Outcome o = casefiles::write_model_file(p.string(), m.mesh, m.objects, m.node_connections, case_values(0));
  EXPECT_EQ(o.status, Status::too_large);
  EXPECT_EQ(o.detail, "more than 99999 nodes or elements");
  EXPECT_EQ(entries(), 0u);
}

// Each case writes a generated model, reads it into a freshly initialised mesh and writes that
// mesh again. Equal bytes show the reader fills every field the writer uses, across both shapes,
// three node numberings and 0, 1, 2 and 9 tools.
TEST_F(ModelFiles, RoundTripOfGeneratedModelsIsByteIdentical) {
  struct Case {
    bench_gen::ModelSpec::Shape shape;
    int n, objects, tools;
    bench_gen::Numbering numbering;
  } cases[] = {
      {bench_gen::ModelSpec::Shape::cube, 5, 3, 0, bench_gen::Numbering::shuffle},
      {bench_gen::ModelSpec::Shape::sheets, 6, 2, 2, bench_gen::Numbering::reverse},
      {bench_gen::ModelSpec::Shape::sheets, 4, 2, 9, bench_gen::Numbering::shuffle},
      {bench_gen::ModelSpec::Shape::cube, 1, 1, 1, bench_gen::Numbering::lex},
  };
  for (const Case& k : cases) {
    bench_gen::ModelSpec s;
    s.shape = k.shape;
    s.n = k.n;
    s.objects = k.objects;
    s.tools = k.tools;
    s.numbering = k.numbering;
    s.plate_divisions = 3;
    bench_gen::SyntheticModel m = bench_gen::make_model(s);
    const fs::path p = dir_ / "round.dat";
    ModelCaseValues values = case_values(m.tool_count);
    ASSERT_TRUE(casefiles::write_model_file(p.string(), m.mesh, m.objects, m.node_connections, values).ok());
    const std::string first = slurp(p);

    core::ModelMesh mesh;
    std::int32_t h22 = 0, h62 = 0;
    core::init_model_mesh(mesh, h22, h62);
    core::ObjectTable objects;
    core::OneBased<std::int32_t, 1> connections(1);
    ModelCaseValues back;
    casefiles::ModelFileRead r = casefiles::read_model_file(p.string(), mesh, objects, connections, back);
    ASSERT_EQ(r.failure_code, 0) << r.outcome.detail;
    EXPECT_EQ(r.centroid_flag, 1);
    EXPECT_EQ(r.box_flag, 1);
    EXPECT_EQ(back.tool_count, values.tool_count);
    EXPECT_EQ(back.time_step, values.time_step);
    EXPECT_EQ(back.save_interval, values.save_interval);
    EXPECT_EQ(objects.object_name(1), m.objects.object_name(1));
    // Compares each tool's mechanical connection and surface node count; with zero tools the loop
    // does nothing, and only the byte comparison covers tools.
    for (int t = 1; t <= m.tool_count; ++t) {
      EXPECT_EQ(mesh.tool_mechanical_connection(t), m.mesh.tool_mechanical_connection(t));
      EXPECT_EQ(mesh.tool_surface_node_counts(t), m.mesh.tool_surface_node_counts(t));
    }
    // The first file is removed so the second write creates it anew.
    fs::remove(p);
    ASSERT_TRUE(casefiles::write_model_file(p.string(), mesh, objects, connections, back).ok());
    EXPECT_EQ(slurp(p), first) << k.n << " " << k.tools;
  }
}

// A snapshot of what the reader may change, to see that a failed read changes none of it.
struct Snapshot {
  core::OneBased<float, 2> xyz;
  core::OneBased<std::int32_t, 2> conn;
  core::OneBased<std::string, 1> names;
  std::int32_t nodes, objects, tool_nodes;
  ModelCaseValues values;
  core::OneBased<std::int32_t, 1> connections;
  // Of the case values, only time_step and tool_count take part in the comparison.
  bool operator==(const Snapshot& o) const {
    return xyz == o.xyz && conn == o.conn && names == o.names && nodes == o.nodes && objects == o.objects &&
           tool_nodes == o.tool_nodes && values.time_step == o.values.time_step &&
           values.tool_count == o.values.tool_count && connections == o.connections;
  }
};

// tool_nodes takes only tool 1's surface node count; the live model in the failed-read test has
// exactly one tool.
Snapshot snap(const bench_gen::SyntheticModel& m, const ModelCaseValues& v) {
  return {m.mesh.NodeCoordinates,
          m.mesh.ElementConnectivity,
          m.objects.object_name,
          m.mesh.node_count,
          m.objects.case_object_count,
          m.mesh.tool_surface_node_counts(1),
          v,
          m.node_connections};
}

// A model file is written, then cut short in three places and finally removed. The test expects
// each read to fail with code 1 while every field of the live model and of values stays as the
// snapshot holds it.
TEST_F(ModelFiles, AFailedReadLeavesTheModelAsItWas) {
  bench_gen::SyntheticModel written = small_model();
  const fs::path p = dir_ / "case1.dat";
  ASSERT_TRUE(casefiles::write_model_file(p.string(), written.mesh, written.objects, written.node_connections,
                                          case_values(written.tool_count))
                  .ok());
  const std::vector<std::string> lines = split_lines(slurp(p));

  bench_gen::ModelSpec other;
  other.n = 2;
  other.tools = 1;
  bench_gen::SyntheticModel live = bench_gen::make_model(other);
  ModelCaseValues values = case_values(1);
  const Snapshot before = snap(live, values);

  struct Case {
    const char* name;
    std::size_t keep;  // lines kept
    int code;
  } cases[] = {
      {"path only", 1, 1},
      {"cut in the nodes", 12, 1},
      {"cut in the tool blocks", lines.size() - std::size_t(2 * written.mesh.node_count + 30), 1},
  };
  for (const Case& k : cases) {
    put(p, join_lines(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(k.keep))));
    casefiles::ModelFileRead r =
        casefiles::read_model_file(p.string(), live.mesh, live.objects, live.node_connections, values);
    EXPECT_EQ(r.failure_code, k.code) << k.name;
    // Record 0 is still returned when the rest of the read fails, with its padding removed, so it
    // equals p.string() exactly.
    EXPECT_EQ(r.stored_path, p.string()) << k.name;
    EXPECT_TRUE(snap(live, values) == before) << k.name;
  }

  // With the file gone, the read reports missing with code 1, creates nothing and changes nothing.
  fs::remove(p);
  casefiles::ModelFileRead r =
      casefiles::read_model_file(p.string(), live.mesh, live.objects, live.node_connections, values);
  EXPECT_EQ(r.failure_code, 1);
  EXPECT_EQ(r.outcome.status, Status::missing);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(snap(live, values) == before);
}

// A copy of a zero-tool file is read under a name with trailing spaces, and the spaces are
// ignored. stored_path gives the path written inside the file, not the copy's. tool_count becomes
// 0, the live tool surface node array stays as it was, and the node count follows the file.
TEST_F(ModelFiles, ReadGivesTheStoredPathAndKeepsToolPlatesWithoutTools) {
  bench_gen::SyntheticModel m = small_model(0);
  const fs::path original = dir_ / "original.dat", copy = dir_ / "copy.dat";
  ASSERT_TRUE(
      casefiles::write_model_file(original.string(), m.mesh, m.objects, m.node_connections, case_values(0)).ok());
  fs::copy_file(original, copy);

  bench_gen::SyntheticModel live = small_model(3);
  const core::OneBased<float, 3> plates = live.mesh.tool_surface_nodes;
  ModelCaseValues values = case_values(3);
  casefiles::ModelFileRead r =
      casefiles::read_model_file(copy.string() + "  ", live.mesh, live.objects, live.node_connections, values);
  ASSERT_EQ(r.failure_code, 0);
  EXPECT_EQ(r.stored_path, original.string());
  EXPECT_EQ(values.tool_count, 0);
  EXPECT_TRUE(live.mesh.tool_surface_nodes == plates);
  EXPECT_EQ(live.mesh.node_count, m.mesh.node_count);
}

// ---------------------------------------------------------------- update

struct Programmes {
  // Five per-programme time arrays and the programme number of each weld. values points into these
  // members, so a copied or moved Programmes would leave values pointing into the source object.
  core::OneBased<float, 1> squeeze, weld, hold, off, idle;
  core::OneBased<std::int32_t, 1> welds;
  core::OneBased<std::int32_t, 1> connections;
  casefiles::ModelUpdateValues values;
  // Each entry of times holds one programme's squeeze, weld, hold, off and idle times, in that
  // order.
  Programmes(std::vector<std::array<float, 5>> times, std::vector<int> weld_programs, float time_step,
             int exclude_idle = 0) {
    const int np = int(times.size());
    // Every array is created with at least one element, even when there are no programmes or no
    // welds.
    for (auto* a : {&squeeze, &weld, &hold, &off, &idle}) a->create(std::max(np, 1));
    for (int p = 1; p <= np; ++p) {
      squeeze(p) = times[std::size_t(p - 1)][0];
      weld(p) = times[std::size_t(p - 1)][1];
      hold(p) = times[std::size_t(p - 1)][2];
      off(p) = times[std::size_t(p - 1)][3];
      idle(p) = times[std::size_t(p - 1)][4];
    }
    welds.create(std::max(int(weld_programs.size()), 1));
    for (std::size_t k = 0; k < weld_programs.size(); ++k) welds(int(k + 1)) = weld_programs[k];
    values.exclude_idle = exclude_idle;
    // The update tests later find this 7 returned as the second save interval.
    values.save_interval = 7;
    values.weld_count = int(weld_programs.size());
    values.weld_programs = &welds;
    values.node_connections = &connections;
    values.time_step = time_step;
    values.squeeze_times = &squeeze;
    values.weld_times = &weld;
    values.hold_times = &hold;
    values.off_times = &off;
    values.idle_times = &idle;
  }
};

TEST(TimeSteps, WeldTimesOverTheTimeStepRoundHalfAwayFromZero) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 5>> times;
    std::vector<int> welds;
    float dt;
    int exclude_idle;
    std::int32_t steps;
  } cases[] = {
      {"no welds", {{10, 20, 30, 40, 50}}, {}, 0.01f, 0, 0},
      {"25 ms at 10 ms", {{5, 10, 5, 3, 2}}, {1}, 0.010f, 0, 3},
      {"24.9 ms at 10 ms", {{5, 10, 5, 3, 1.9f}}, {1}, 0.010f, 0, 2},
      {"negative half", {{-5, -10, -5, -3, -2}}, {1}, 0.010f, 0, -3},
      {"one weld without idle", {{10, 20, 30, 40, 1000}}, {1}, 0.001f, 1, 100},
      {"three welds, last without idle",
       {{10, 20, 30, 40, 100}, {1, 2, 3, 4, 5}},
       {1, 2, 1},
       0.001f,
       1,
       200 + 15 + 100},
      {"three welds with idle", {{10, 20, 30, 40, 100}, {1, 2, 3, 4, 5}}, {1, 2, 1}, 0.001f, 0, 200 + 15 + 200},
      {"time step 0", {{10, 20, 30, 40, 50}}, {1}, 0.0f, 0, 0},
      {"negative time step", {{10, 20, 30, 40, 50}}, {1}, -0.001f, 0, 0},
  };
  for (const Case& k : cases) {
    Programmes p(k.times, k.welds, k.dt, k.exclude_idle);
    EXPECT_EQ(casefiles::count_time_steps(p.values), k.steps) << k.name;
  }
}

class ModelUpdate : public ModelFiles {
 protected:
  void SetUp() override {
    ModelFiles::SetUp();
    model_ = small_model();
    // update_model_file is given the .i3d name, and the tests find case1.dat beside it changed.
    data_ = dir_ / "case1.i3d";
    dat_ = dir_ / "case1.dat";
    ModelCaseValues v = case_values(model_.tool_count);
    // The distinct values 123 and 9 make it visible when the update replaces them.
    v.time_step_count = 123;
    v.second_save_interval = 9;
    ASSERT_TRUE(
        casefiles::write_model_file(dat_.string(), model_.mesh, model_.objects, model_.node_connections, v).ok());
    written_ = slurp(dat_);
  }
  bench_gen::SyntheticModel model_;
  fs::path data_, dat_;
  std::string written_;
};

TEST_F(ModelUpdate, OnAWrittenFileOnlyHeaderRecordsTwoAndSixAndTheConnectionsChange) {
  Programmes p({{5, 10, 5, 3, 2}}, {1, 1}, 0.010f);
  const int n = model_.mesh.node_count;
  p.connections.create(n);
  for (int k = 1; k <= n; ++k) p.connections(k) = k % 5;
  std::int32_t steps = -1, second = -1;
  // Trailing spaces on the data file name are ignored. A steps value of 6 means each of the two 25
  // ms welds at 10 ms rounds to 3, not the 5 that the summed 50 ms would give.
  ASSERT_TRUE(casefiles::update_model_file(data_.string() + "   ", p.values, steps, second).ok());
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(second, 7);

  const std::vector<std::string> before = split_lines(written_), after = split_lines(slurp(dat_));
  ASSERT_EQ(before.size(), after.size());
  // The connections block is the n lines that end 2 * case_object_count lines before the end of
  // the file.
  const std::size_t marks = after.size() - 2 * std::size_t(model_.objects.case_object_count) - std::size_t(n);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == 1) {
      EXPECT_EQ(after[i], "     0      6       0.1000000D-01       0.0000000D+00");
    } else if (i == 5) {
      EXPECT_EQ(after[i], "     0      7      7");
    } else if (i >= marks && i < marks + std::size_t(n)) {
      const int k = int(i - marks) + 1;
      // Each connection value follows seven spaces; k % 5 is always one digit.
      EXPECT_EQ(after[i], "       " + std::to_string(k % 5)) << i;
    } else {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
}

TEST_F(ModelUpdate, ZeroesBelowItsOwnLimitAndCountsTheCodeLinesItWrites) {
  // A file from elsewhere: tiny coordinates and a code line of magnitude below 0.1.
  std::vector<std::string> lines = split_lines(written_);
  const std::string node1 = lines[8];
  lines[8] = "     1  0.000005  0.00002 0.0004";
  // Code lines follow the node, element and surface node records, so this points at the first code
  // line.
  std::vector<std::string>::iterator code =
      lines.begin() + 8 + model_.mesh.node_count + model_.mesh.element_count + model_.mesh.surface_node_count;
  const std::string counts = lines[7];
  std::istringstream in(counts);
  int s = 0, c = 0;
  in >> s >> c;
  // The second count on record 7 goes up by one to cover the inserted code line.
  lines[7] = "     " + std::to_string(s) + "      " + std::to_string(c + 1);
  int uncoded = 1;
  while (model_.mesh.node_symmetry_codes(uncoded) != 0.0f) ++uncoded;
  lines.insert(code, "   " + std::to_string(uncoded) + "  0.05");
  put(dat_, join_lines(lines));

  Programmes p({{5, 10, 5, 3, 2}}, {1}, 0.010f);
  p.connections.create(model_.mesh.node_count);
  std::int32_t steps = 0, second = 0;
  formats::Outcome o = casefiles::update_model_file(data_.string(), p.values, steps, second);
  ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
  const std::vector<std::string> after = split_lines(slurp(dat_));
  // The count is back to what the writer gave, so the inserted 0.05 line is not among the code
  // lines the update writes.
  EXPECT_EQ(after[7], counts);
  // 0.000005 becomes 0 but 0.00002 stays, so the update's limit lies between them, below the
  // writer's, which zeroed 0.0004.
  EXPECT_EQ(after[8], "     1         0.0000000D+00       0.2000000D-04       0.4000000D-03");
}

// Every failure leaves case1.dat byte for byte as it was, and, as the end of the test shows,
// leaves steps and second untouched.
TEST_F(ModelUpdate, FailuresLeaveFileAndCaseAsTheyWere) {
  Programmes p({{5, 10, 5, 3, 2}}, {1}, 0.010f);
  p.connections.create(model_.mesh.node_count);
  std::int32_t steps = 11, second = 12;

  // Write faults: the old file stays byte for byte.
  for (bool fail_commit : {false, true}) {
    sysio::test_hooks::WriteFaults f;
    // The first pass fails after 100 bytes, the second at commit.
    f.fail_after_bytes = fail_commit ? -1 : 100;
    f.fail_commit = fail_commit;
    sysio::test_hooks::set_write_faults(f);
    EXPECT_EQ(casefiles::update_model_file(data_.string(), p.values, steps, second).status, Status::write_failed);
    EXPECT_EQ(slurp(dat_), written_);
  }
  sysio::test_hooks::reset_write_faults();

  // Too few node connections.
  p.connections.create(model_.mesh.node_count - 1);
  // Fewer connections than nodes is reported as a damaged file.
  EXPECT_EQ(casefiles::update_model_file(data_.string(), p.values, steps, second).status, Status::damaged);
  EXPECT_EQ(slurp(dat_), written_);
  p.connections.create(model_.mesh.node_count);

  // Damaged files, the tool count record and the tail included: nothing is rewritten.
  const std::vector<std::string> lines = split_lines(written_);
  // The file is cut after three lines, at half and before its last line, so the tail is checked as
  // well.
  for (std::size_t keep : {std::size_t(3), lines.size() / 2, lines.size() - 1}) {
    const std::string cut = join_lines(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(keep)));
    put(dat_, cut);
    EXPECT_EQ(casefiles::update_model_file(data_.string(), p.values, steps, second).status, Status::damaged) << keep;
    EXPECT_EQ(slurp(dat_), cut) << keep;
  }
  // A count that does not fit its field.
  put(dat_, written_);
  // A squeeze of 1e6 ms at a 1 ms step gives a million steps.
  Programmes many({{1e6f, 0, 0, 0, 0}}, {1}, 0.001f);
  many.connections.create(model_.mesh.node_count);
  EXPECT_EQ(casefiles::update_model_file(data_.string(), many.values, steps, second).status, Status::too_large);
  EXPECT_EQ(slurp(dat_), written_);

  // A missing model file: nothing is created.
  fs::remove(dat_);
  EXPECT_EQ(casefiles::update_model_file(data_.string(), p.values, steps, second).status, Status::missing);
  EXPECT_FALSE(fs::exists(dat_));
  // The values 11 and 12 have outlasted every failed call above.
  EXPECT_EQ(steps, 11);
  EXPECT_EQ(second, 12);
}

// ---------------------------------------------------------------- initial result file

TEST_F(ModelFiles, InitialResultFileIsReplacedWholeAndKeptOnFailure) {
  // The result file's name comes from the model file's name, so case1.dat gives case1_initial.r3d;
  // the .dat itself is never written here.
  bench_gen::SyntheticModel m = small_model();
  const fs::path dat = dir_ / "case1.dat", r3d = dir_ / "case1_initial.r3d";
  const core::ModelMesh& mesh = m.mesh;
  ASSERT_TRUE(casefiles::write_initial_result_file(dat.string(), mesh.element_count, mesh.node_count,
                                                   mesh.ElementObjectIds, mesh.ElementConnectivity,
                                                   mesh.NodeCoordinates)
                  .ok());
  // The size is a whole number of 8-byte words: 74, plus 41 per node and 17 per element.
  EXPECT_EQ(fs::file_size(r3d), 8u * std::uintmax_t(74 + 41 * mesh.node_count + 17 * mesh.element_count));
  const std::string first = slurp(r3d);

  ASSERT_TRUE(casefiles::write_initial_result_file(dat.string(), 1, 8, mesh.ElementObjectIds, mesh.ElementConnectivity,
                                                   mesh.NodeCoordinates)
                  .ok());
  // 1 element and 8 nodes give 74 + 328 + 17 = 419 words, fewer than before, so the file is
  // replaced whole rather than overwritten in place.
  EXPECT_EQ(fs::file_size(r3d), 8u * 419);
  const std::string second = slurp(r3d);

  sysio::test_hooks::WriteFaults f;
  f.fail_after_bytes = 16;
  sysio::test_hooks::set_write_faults(f);
  EXPECT_EQ(casefiles::write_initial_result_file(dat.string(), mesh.element_count, mesh.node_count,
                                                 mesh.ElementObjectIds, mesh.ElementConnectivity, mesh.NodeCoordinates)
                .status,
            Status::write_failed);
  // A failure after 16 bytes keeps the second file and leaves no other entry beside it.
  EXPECT_EQ(slurp(r3d), second);
  EXPECT_EQ(entries(), 1u);
  // The two versions differ, so it is visible that the second one is the one kept.
  EXPECT_NE(first, second);
}

}  // namespace
