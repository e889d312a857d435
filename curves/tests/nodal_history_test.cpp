// The history of one node gathered from a written family of step files, against a literal reading: every
// record on its own at the positions the record formulas give, scanning the identifiers one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "curves/nodal_curves.hpp"
#include "formats/result_step_file.hpp"
#include "result_step_gen.hpp"
#include "sysio/direct_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;

// Each test gets a directory named from the process id and a random number. The destructor removes
// it recursively, and passing an error_code means a failed removal does not throw.
struct TempDir {
  fs::path dir;
  TempDir() {
    dir = fs::temp_directory_path() /
          ("nodal_history_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// How one step file of a family is written.
struct StepMaker {
  // The grid size handed to the generator. The remeshed case raises it for one step, so that
  // step's node count differs from its neighbours.
  int nx = 3, ny = 2, nz = 2;
  // The family case with kind 6 at step 2 expects only steps 0 and 1, so a step of kind 6 ends the
  // gathering there.
  int kind = 1;
  int record7 = -1;            // -1: the step's own number
  bool identifiers = true;     // the node-number block present (record 53 = 1)
  bool shuffled = false;       // identifiers in a shuffled order
  int missing_identifier = 0;  // this identifier left out (replaced by a number no node has)
  // Sets the optional count and flag records that identifier_base adds in, which moves the
  // node-number block further into the file.
  bool optional_regions = false;
  float room = 20.0f;
};

rsf::Content make_step(int n, const StepMaker& m) {
  bench_gen::StepSpec spec;
  spec.nx = m.nx;
  spec.ny = m.ny;
  spec.nz = m.nz;
  spec.kind = m.kind;
  spec.room_temperature = m.room;
  // The shift, the coordinate offset and the value offsets all grow with n, so every step holds
  // different numbers and a point read from the wrong step would not match.
  spec.shift = 0.25f * float(n);
  rsf::Content c = bench_gen::make_result_step(spec);
  const std::size_t N = c.coordinates.size() / 3;
  // Values that differ from step to step.
  for (std::size_t k = 0; k < c.coordinates.size(); ++k) c.coordinates[k] += 0.5f * float(n);
  for (float& v : c.stress) v += 10.0f * float(n);
  for (float& v : c.temperature) v += 3.0f * float(n);
  for (float& v : c.peak_temperature) v += 4.0f * float(n);
  c.header.ints[2] = n;
  // Record 7 normally equals the step number. When it differs, the time gains the record-19 term
  // (see the time formula in the literal reading).
  c.header.ints[7] = m.record7 < 0 ? n : m.record7;
  c.header.reals[19] = 0.001 * n;
  c.header.reals[20] = 0.0005 * n + 0.25;
  if (m.identifiers) {
    c.header.ints[53] = 1;
    c.node_positions.resize(N);
    std::iota(c.node_positions.begin(), c.node_positions.end(), 1);
    if (m.shuffled) std::shuffle(c.node_positions.begin(), c.node_positions.end(), std::mt19937(1234u + unsigned(n)));
    // Identifiers are written as positions 1..N, optionally shuffled with a seed per step, so a
    // node's identifier sits at a different position in each step.
    for (auto& id : c.node_positions)
      if (id == m.missing_identifier) id = 1000000;
  }
  if (m.optional_regions) {
    auto& f = c.header.ints;
    f[32] = 3;
    f[33] = 2;
    f[37] = 1;
    f[38] = 1;
    f[39] = 1;
    f[44] = 1;
    f[48] = 1;
    f[52] = 1;
    // Sized for (4 + 1) node values, matching the region counts set just above.
    c.node_groups.resize((4 + 1) * N, 0);
  }
  rsf::set_counts(c);
  return c;
}

void write_step(const fs::path& file, const rsf::Content& c) { ASSERT_TRUE(rsf::write(file, c)) << file; }

// ---- the literal reading ----------------------------------------------------------------------------------

struct Literal {
  // Reads one record at a time. A read that is not Ok is reported by EXPECT, and the value then
  // stays 0.
  sysio::DirectReader f;
  bool open(const std::string& p) { return sysio::DirectReader::open(p, f).ok(); }
  std::int32_t i(std::int64_t k) {
    std::int32_t v = 0;
    EXPECT_EQ(f.integer(k, v), sysio::RecStatus::Ok) << k;
    return v;
  }
  float r(std::int64_t k) {
    double v = 0;
    EXPECT_EQ(f.real(k, v), sysio::RecStatus::Ok) << k;
    return static_cast<float>(v);
  }
  // First record of the node-number block less one, from this file's counts and flag records.
  std::int64_t identifier_base() {
    std::int64_t r[58];
    for (int k = 30; k <= 57; ++k) r[k] = i(k);
    const std::int64_t ne = r[31], nn = r[30];
    return 58 + r[32] + 2 * r[33] +
           (17 + r[39] + r[40] + r[41] + r[45] + r[46] + 8 * r[48] + r[49] + r[50] + 18 * r[52]) * ne +
           (40 + r[37] + r[38] + 2 * r[42] + r[43] + r[44] + r[47] + r[51]) * nn;
  }
};

curves::NodalHistory literal_history(const std::string& case_path, const std::string& identifier_file,
                                     std::int32_t node, float room) {
  curves::NodalHistory h;
  int highest = -1;
  // Scans downward from 9998 and stops at the first file that exists, so the candidate count is
  // the highest step number + 1, gaps included.
  for (int n = 9998; n >= 0 && highest < 0; --n)
    if (fs::exists(case_path + "_fem" + std::to_string(n) + ".r3d")) highest = n;
  if (highest < 0) return h;
  Literal idf;
  EXPECT_TRUE(idf.open(identifier_file));
  // If the loaded step has a node-number block, the node's identifier is read at its position
  // there. Otherwise the node number itself is used.
  const std::int32_t identifier = idf.i(53) == 1 ? idf.i(node + idf.identifier_base()) : node;
  const int N = highest + 1;
  h.candidates = N;
  h.step_numbers.create(N);
  h.times.create(N);
  h.quantities.create(33, N);
  int m = 0;
  for (int n = 0; n < N; ++n) {
    const std::string file = case_path + "_fem" + std::to_string(n) + ".r3d";
    if (!fs::exists(file)) continue;
    Literal s;
    EXPECT_TRUE(s.open(file));
    // Record 4 = 6 stops the whole scan; later steps are not read.
    if (s.i(4) == 6) break;
    // A step without a node-number block is skipped, as in the case that expects steps {0, 2}.
    if (s.i(53) == 0) continue;
    const std::int64_t nn = s.i(30), ne = s.i(31), B = s.identifier_base() + 1;
    std::int64_t p_found = 0;
    // Linear search for the position of the identifier in this step's block. If it is not found,
    // the step contributes no point.
    for (std::int64_t p = 1; p <= nn && p_found == 0; ++p)
      if (s.i(B + p - 1) == identifier) p_found = p;
    if (p_found == 0) continue;
    const std::int64_t p = p_found;
    // Seconds are turned into ms. For example, with record 20 = 0.0355 and record 19 = 0.002 and a
    // record 7 that differs from n, the time is 35.5 + 2.0.
    float time = 1000.0f * s.r(20);
    if (n != s.i(7)) time = time + 1000.0f * s.r(19);
    float v[34];
    // Temperatures are stored in kelvin: 273 is subtracted and the result is held at least at room
    // temperature, so 250 K with room 25 gives 25.
    v[1] = std::max(room, s.r(57 + 17 * ne + 33 * nn + p) - 273.0f);
    const float d = 1.0f - s.r(57 + 10 * ne + 9 * nn + p);
    // The value is 1 minus relative density, with values below 0.015 set to zero: 0.99 gives 0.01,
    // which becomes 0, while 0.98 keeps 0.02.
    v[2] = d < 0.015f ? 0.0f : d;
    for (int k = 0; k < 3; ++k) v[3 + k] = s.r(55 + 3 * p + k);
    v[6] = std::max(room, s.r(57 + 17 * ne + 34 * nn + p) - 273.0f);
    v[7] = s.r(57 + 17 * ne + 35 * nn + p);
    for (int k = 0; k < 3; ++k) v[8 + k] = s.r(55 + 9 * ne + 3 * nn + 3 * p + k);
    for (int k = 0; k < 8; ++k) v[11 + k] = s.r(57 + 17 * ne + (25 + k) * nn + p);
    for (int k = 0; k < 7; ++k) v[19 + k] = s.r(57 + 17 * ne + (18 + k) * nn + p);
    for (int k = 0; k < 8; ++k) v[26 + k] = s.r(57 + 10 * ne + (10 + k) * nn + p);
    // m counts only the steps that produced a point. The arrays are sized for every candidate, so
    // m never exceeds N.
    ++m;
    h.step_numbers(m) = float(n);
    h.times(m) = time;
    for (int k = 1; k <= 33; ++k) h.quantities(k, m) = v[k];
  }
  h.point_count = m;
  return h;
}

// Exact equality: both readings must take the same records through the same float arithmetic.
void expect_same(const curves::NodalHistory& a, const curves::NodalHistory& b) {
  EXPECT_EQ(a.candidates, b.candidates);
  ASSERT_EQ(a.point_count, b.point_count);
  for (int k = 1; k <= a.point_count; ++k) {
    EXPECT_EQ(a.step_numbers(k), b.step_numbers(k)) << k;
    EXPECT_EQ(a.times(k), b.times(k)) << k;
    for (int i = 1; i <= 33; ++i) EXPECT_EQ(a.quantities(i, k), b.quantities(i, k)) << "point " << k << " value " << i;
  }
}

struct FamilyCase {
  const char* name;
  std::vector<std::pair<int, StepMaker>> steps;  // step number and how it is written
  int loaded = 0;                                // the step whose file names the node
  std::int32_t node = 5;
  std::vector<int> expected_steps;
};

std::vector<FamilyCase> family_cases() {
  StepMaker plain;
  StepMaker shuffled;
  shuffled.shuffled = true;
  StepMaker kind6;
  kind6.kind = 6;
  StepMaker no_block;
  no_block.identifiers = false;
  StepMaker lacks;
  lacks.shuffled = true;
  StepMaker remeshed;
  remeshed.nx = 4;
  remeshed.ny = 3;
  remeshed.shuffled = true;
  StepMaker other_record7;
  other_record7.record7 = 1;
  StepMaker regions;
  regions.optional_regions = true;
  regions.shuffled = true;
  std::vector<FamilyCase> cases;
  cases.push_back({"gaps", {{0, plain}, {1, plain}, {2, plain}, {5, plain}, {9, plain}}, 2, 5, {0, 1, 2, 5, 9}});
  cases.push_back(
      {"shuffled identifiers", {{0, shuffled}, {1, shuffled}, {2, shuffled}, {3, shuffled}}, 2, 11, {0, 1, 2, 3}});
  cases.push_back({"kind 6 ends the scan", {{0, plain}, {1, plain}, {2, kind6}, {3, plain}}, 1, 5, {0, 1}});
  cases.push_back({"no node-number block", {{0, plain}, {1, no_block}, {2, plain}}, 2, 7, {0, 2}});
  // Step 1 has a larger grid, so its positions and counts differ from the loaded step's, yet the
  // node's identifier must still be found.
  cases.push_back({"remeshed step", {{0, shuffled}, {1, remeshed}, {2, shuffled}}, 0, 3, {0, 1, 2}});
  // Record 7 = 1 differs from the step number at steps 0 and 4, so those times add the record-19
  // term; step 1 does not.
  cases.push_back({"times", {{0, other_record7}, {1, plain}, {4, other_record7}}, 1, 8, {0, 1, 4}});
  cases.push_back({"optional regions", {{0, regions}, {1, regions}, {3, plain}}, 0, 9, {0, 1, 3}});
  // The loaded step's identifier of node 6 is 6 (no shuffle); step 1 lacks identifier 6.
  lacks.missing_identifier = 6;
  cases.push_back({"identifier missing", {{0, plain}, {1, lacks}, {2, plain}}, 0, 6, {0, 2}});
  return cases;
}

TEST(NodalHistory, FamiliesMatchTheLiteralReading) {
  for (const FamilyCase& fc : family_cases()) {
    SCOPED_TRACE(fc.name);
    TempDir t;
    const std::string case_path = (t.dir / "weld").string();
    for (const auto& [n, maker] : fc.steps)
      write_step(case_path + "_fem" + std::to_string(n) + ".r3d", make_step(n, maker));
    curves::NodalGatherInput in;
    in.case_path = case_path;
    // The node number is resolved through the loaded step's file, not through every step's.
    in.identifier_file = curves::step_file_name(case_path, fc.loaded);
    in.node = fc.node;
    in.room_temperature = 20.0f;
    curves::NodalHistory got;
    const curves::NodalGatherResult r = curves::gather_nodal_history(in, got);
    ASSERT_EQ(r.end, curves::NodalGatherEnd::gathered);
    const curves::NodalHistory want = literal_history(case_path, in.identifier_file, fc.node, 20.0f);
    expect_same(got, want);
    std::vector<int> steps;
    for (int k = 1; k <= got.point_count; ++k) steps.push_back(int(got.step_numbers(k)));
    EXPECT_EQ(steps, fc.expected_steps);
    // Candidates count every step number from 0 to the highest written step, gaps included.
    EXPECT_EQ(got.candidates, fc.steps.back().first + 1);
  }
}

TEST(NodalHistory, ConversionsOfTemperatureDamageAndTime) {
  TempDir t;
  const std::string case_path = (t.dir / "c").string();
  // Node 1: temperatures below the room temperature, relative density 0.99 then 0.98.
  for (int n : {0, 1}) {
    StepMaker m;
    // Step 0 keeps record 7 equal to its number. Step 1 sets 7, so only its time adds 1000 ×
    // 0.002.
    m.record7 = n == 0 ? 0 : 7;
    rsf::Content c = make_step(n, m);
    c.temperature[0] = 250.0f;
    c.peak_temperature[0] = 280.0f;
    c.relative_density[0] = n == 0 ? 0.99f : 0.98f;
    c.header.reals[19] = 0.002;
    c.header.reals[20] = 0.0355;
    write_step(curves::step_file_name(case_path, n), c);
  }
  // A room temperature of 25 lifts both converted temperatures, 250 − 273 and 280 − 273, to 25.
  curves::NodalGatherInput in{case_path, curves::step_file_name(case_path, 0), 1, 25.0f};
  curves::NodalHistory h;
  ASSERT_EQ(curves::gather_nodal_history(in, h).end, curves::NodalGatherEnd::gathered);
  ASSERT_EQ(h.point_count, 2);
  EXPECT_EQ(h.quantities(6, 1), 25.0f);
  EXPECT_EQ(h.quantities(1, 1), 25.0f);
  EXPECT_EQ(h.quantities(2, 1), 0.0f);
  EXPECT_EQ(h.quantities(2, 2), 1.0f - 0.98f);
  EXPECT_EQ(h.times(1), 1000.0f * 0.0355f);
  EXPECT_EQ(h.times(2), 1000.0f * 0.0355f + 1000.0f * 0.002f);
}

TEST(NodalHistory, NoStepFileAndDamagedStepsLeaveTheHistory) {
  TempDir t;
  const std::string case_path = (t.dir / "w").string();
  curves::NodalHistory h;
  // 77 is a sentinel value: every failure below must leave the history untouched.
  h.point_count = 77;
  curves::NodalGatherInput in{case_path, curves::step_file_name(case_path, 0), 1, 20.0f};
  // Nothing, or only numbers the scan never reaches.
  for (int n : {-1, 9999, 10000}) {
    // -1 writes nothing. 9999 and 10000 lie above the 9998 where the scan starts, so neither is
    // found.
    if (n >= 0) write_step(curves::step_file_name(case_path, n), make_step(n, {}));
    EXPECT_EQ(curves::gather_nodal_history(in, h).end, curves::NodalGatherEnd::no_step_file) << n;
    EXPECT_EQ(h.point_count, 77);
  }
  // Steps 0 to 2, step 1 cut within its body: the gathering fails there and names it.
  for (int n = 0; n <= 2; ++n) write_step(curves::step_file_name(case_path, n), make_step(n, {}));
  // Cuts the file to 200 records of 8 bytes, so the gathering fails while reading this step.
  fs::resize_file(curves::step_file_name(case_path, 1), 8 * 200);
  const curves::NodalGatherResult r = curves::gather_nodal_history(in, h);
  EXPECT_EQ(r.end, curves::NodalGatherEnd::failed);
  EXPECT_EQ(r.failed_file, curves::step_file_name(case_path, 1));
  EXPECT_EQ(h.point_count, 77);
  // A loaded step's file that cannot be read fails before any step.
  in.identifier_file = (t.dir / "none.r3d").string();
  EXPECT_EQ(curves::gather_nodal_history(in, h).failed_file, in.identifier_file);
  EXPECT_EQ(h.point_count, 77);
}

TEST(NodalHistory, ProgressRunsToFortyThenToAHundred) {
  TempDir t;
  const std::string case_path = (t.dir / "p").string();
  for (int n : {0, 3}) write_step(curves::step_file_name(case_path, n), make_step(n, {}));
  std::vector<int> puts;
  curves::NodalGatherInput in{case_path, curves::step_file_name(case_path, 0), 1, 20.0f};
  curves::NodalHistory h;
  curves::gather_nodal_history(in, h, [&](int v) {
    // Only changes of the reported value are kept, so repeated reports of the same number collapse
    // to one.
    if (puts.empty() || puts.back() != v) puts.push_back(v);
  });
  // 9996 probes reach nint(9996 / 200) = 50, held at 40; then 40 + nint(k / 4 x 60) for k = 1..4.
  std::vector<int> want;
  for (int v = 0; v <= 40; ++v) want.push_back(v);
  for (int v : {55, 70, 85, 100}) want.push_back(v);
  EXPECT_EQ(puts, want);
}

TEST(NodalHistory, HighestAndFirstStepNamesAreExact) {
  TempDir t;
  const std::string case_path = (t.dir / "x").string();
  // None of these names counts as step 1 or above: one has a leading zero, one an upper-case
  // ending, one is out of range and one has another case prefix. Only x_fem0 makes 0 the highest.
  for (const char* name : {"x_fem07.r3d", "x_fem5.R3D", "x_fem10000.r3d", "y_fem8.r3d", "x_fem0.r3d"})
    std::ofstream(t.dir / name) << "z";
  EXPECT_EQ(curves::highest_step_file(case_path), 0);
  EXPECT_EQ(curves::first_step_file_from_one(case_path), -1);
  std::ofstream(t.dir / "x_fem9998.r3d") << "z";
  std::ofstream(t.dir / "x_fem4.r3d") << "z";
  EXPECT_EQ(curves::highest_step_file(case_path), 9998);
  EXPECT_EQ(curves::first_step_file_from_one(case_path), 4);
}

TEST(NodalHistory, CaseNamesOfADataFile) {
  struct Row {
    const char* data;
    const char* scan;
    const char* open;
  };
  // Trailing spaces are dropped before the ending is removed. "noext" shows the two forms differ:
  // the scan form drops four characters, giving "n", while the open form gives "".
  for (const Row& r : {Row{"work/cap.i3d", "work/cap", "work/cap"}, Row{"a.b/case.i3d  ", "a.b/case", "a.b/case"},
                       Row{".i3d", "", ""}, Row{"x.i3d", "x", "x"}, Row{"noext", "n", ""}}) {
    EXPECT_EQ(curves::case_for_scan(r.data), r.scan) << r.data;
    EXPECT_EQ(curves::case_for_open(r.data), r.open) << r.data;
  }
}

}  // namespace
