// Result step files: exact records of a small step, the block reader against a record-by-record
// reader over every revision band and block flag, damaged files, single-block reads and the writer.
#include "formats/result_step_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "formats/initial_result_file.hpp"
#include "result_step_oracle.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/bytes.hpp"

namespace {

namespace rsf = formats::result_step_file;
using core::StepBlock;

// Records are 8 bytes and numbered from 1, so record r starts at byte 8 * (r - 1). An integer is
// read from the record's first four bytes.
std::int32_t int_at(const std::vector<std::byte>& b, std::int64_t record) {
  return sysio::load_i32(b.data() + 8 * (record - 1));
}
// Reads the whole 8-byte record as one double.
double real_at(const std::vector<std::byte>& b, std::int64_t record) {
  return sysio::load_f64(b.data() + 8 * (record - 1));
}
// Reads the record's last four bytes, which lets a test check that an integer record's upper half
// is zero.
std::uint32_t high_half(const std::vector<std::byte>& b, std::int64_t record) {
  return sysio::load_le32(b.data() + 8 * (record - 1) + 4);
}

// On an encode error the test fails without stopping, prints the detail, and still returns
// whatever bytes were produced.
std::vector<std::byte> encoded(const rsf::Content& c) {
  std::vector<std::byte> b;
  const formats::Outcome o = rsf::encode(c, b);
  EXPECT_TRUE(o.ok()) << o.detail;
  return b;
}

// Compares raw bytes, so NaN and -0.0 match only when their bits match. The empty check keeps
// memcmp from being handed the data pointers of empty vectors.
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// One hexahedron on eight nodes with every block the module writes for a welding step: node pairs,
// node integers, node positions, the object block for two objects, one tool of three points and one
// facet, metallurgy, second coordinates and second tool points.
rsf::Content one_element_step() {
  rsf::Content c;
  // The header arrays are indexed by record number: ints[2] lands in record 2 and reals[20] in
  // record 20, as the checks below read back.
  auto& f = c.header.ints;
  f[2] = 7;  // step
  f[4] = 1;  // welding
  f[7] = 7;  // weld
  c.header.reals[19] = 0.25;
  c.header.reals[20] = 0.25;
  // Gives each node a group of 4 + 1 = 5 integers, so node_groups holds 5 × 8 = 40.
  f[37] = 1;
  // These flags switch on the node-pair, node-integer, node-position and object blocks that the
  // step fills below.
  f[42] = f[43] = f[53] = f[54] = 1;
  // Each ramp starts at base and rises by 0.5 per entry. For example, ramp(24, 1.0f) ends at 1 +
  // 0.5 × 23 = 12.5, the value expected at record 81.
  auto ramp = [](std::size_t n, float base) {
    std::vector<float> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = base + 0.5f * float(k);
    return v;
  };
  c.coordinates = ramp(24, 1.0f);
  c.connectivity = {1, 2, 3, 4, 5, 6, 7, 8};
  c.element_objects = {2};
  c.velocity = ramp(24, 100.0f);
  c.force = ramp(24, 200.0f);
  c.relative_density = ramp(8, 0.5f);
  c.strain_rate = ramp(64, 300.0f);
  c.strain = ramp(56, 400.0f);
  c.stress = ramp(64, 500.0f);
  c.peak_temperature = ramp(8, 1000.0f);
  c.temperature = ramp(8, 900.0f);
  c.current_density = ramp(8, 50.0f);
  c.contact_count = 2;
  c.node_groups.assign(40, 0);
  // Index 5 * 2 is the first entry of node 3's group. It lands at record 364 + 10 = 374.
  c.node_groups[5 * 2] = 3;  // node 3 and node 7 are contact nodes
  c.node_groups[5 * 6] = 7;
  // Holds two entries per node: 16 for 8 nodes.
  c.node_pairs = {1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1};
  c.node_integers = {0, 0, 3, 0, 0, 0, 7, 0};
  c.node_positions = {1, 2, 3, 4, 5, 6, 7, 8};
  // The 66 object values run from -10 up to -10 + 0.5 × 65 = 22.5, checked at record 501.
  c.object_head = ramp(66, -10.0f);
  c.melting_temperatures = {1450.0f, 1500.0f};
  rsf::Tool t;
  t.facet_count = 1;
  t.point_count = 3;
  t.value = 3000.0f;
  t.points = {0, 0, 5, 1, 0, 5, 0, 1, 5};
  t.facets = {1, 2, 3};
  c.tools = {t};
  c.room_temperature = 20.0f;
  // values[0], values[2] and values[3] set to 1 bring in the metallurgy block (10 × 8 = 80 reals),
  // the second coordinates and the second tool points.
  c.extension.values = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  c.metallurgy = ramp(80, 0.0f);
  c.second_coordinates = ramp(24, 1.0f);
  c.second_tool_points = {0, 0, 5, 1, 0, 5, 0, 1, 5};
  // Derives the header counts from the arrays. The first test lists the values this step gets.
  rsf::set_counts(c);
  return c;
}

TEST(ResultStepFile, OneElementStepPutsEveryBlockAtItsRecord) {
  const rsf::Content c = one_element_step();
  EXPECT_EQ(c.header.ints[30], 8);
  EXPECT_EQ(c.header.ints[31], 1);
  EXPECT_EQ(c.header.ints[34], 1);
  EXPECT_EQ(c.header.ints[35], 1);
  EXPECT_EQ(c.header.ints[36], 3);
  EXPECT_EQ(c.header.ints[56], 25);  // 13 + 3 x 3 points + 3 x 1 facet
  EXPECT_EQ(c.header.ints[57], 2);
  const std::vector<std::byte> b = encoded(c);
  // N = 8, E = 1, groups of five: the last record is the last second tool point, record 657.
  ASSERT_EQ(b.size(), 657u * 8);
  // Record 1 holds the revision. It is compared byte for byte, so the check does not depend on
  // floating-point equality.
  const unsigned char revision[8] = {0, 0, 0, 0, 0, 0, 0x10, 0x40};
  EXPECT_EQ(std::memcmp(b.data(), revision, 8), 0);
  EXPECT_EQ(int_at(b, 2), 7);
  EXPECT_EQ(real_at(b, 20), 0.25);
  EXPECT_EQ(int_at(b, 30), 8);
  // The node count must leave the upper half of its record zero.
  EXPECT_EQ(high_half(b, 30), 0u);
  struct At {
    std::int64_t record;
    double real;
  };
  // First and last values of the real blocks, hand-counted: block 1 from 58, velocity from 91, force
  // from 115, relative density 140, strain rate 148, strain 219, stress 275, peak 339, temperature 347,
  // current 355, object values 436 (+66 for the melting temperatures), tool points 517, room 529,
  // metallurgy 542, second coordinates 624, second tool points 649.
  for (const At& a : {At{58, 1.0},     At{81, 12.5},    At{91, 100.0},  At{115, 200.0}, At{140, 0.5},   At{147, 4.0},
                      At{148, 300.0},  At{211, 331.5},  At{219, 400.0}, At{275, 500.0}, At{338, 531.5}, At{339, 1000.0},
                      At{347, 900.0},  At{355, 50.0},   At{362, 53.5},  At{436, -10.0}, At{501, 22.5},  At{502, 1450.0},
                      At{503, 1500.0}, At{506, 3000.0}, At{517, 0.0},   At{519, 5.0},   At{525, 5.0},   At{529, 20.0},
                      At{542, 0.0},    At{621, 39.5},   At{624, 1.0},   At{647, 12.5},  At{651, 5.0},   At{657, 5.0}})
    EXPECT_EQ(real_at(b, a.record), a.real) << "record " << a.record;
  struct Int {
    std::int64_t record;
    std::int32_t value;
  };
  // Connectivity 82-89, object 90, contact count 363, node groups from 364 (node 3's at 374), node
  // pairs 404, node integers 420, node positions 428, tool counts 504 and 505, facet 526, extension
  // header 530, P and Q 622, the second tool block's integer 648.
  for (const Int& a : {Int{82, 1},  Int{89, 8},  Int{90, 2},  Int{363, 2}, Int{364, 0}, Int{374, 3}, Int{394, 7},
                       Int{404, 1}, Int{408, 2}, Int{422, 3}, Int{428, 1}, Int{435, 8}, Int{504, 1}, Int{505, 3},
                       Int{526, 1}, Int{528, 3}, Int{530, 1}, Int{532, 1}, Int{533, 1}, Int{622, 0}, Int{648, 0}})
    EXPECT_EQ(int_at(b, a.record), a.value) << "record " << a.record;

  // The layout must agree with the bytes: its last record matches the 657 records of the encoding.
  const core::ResultStepLayout l = rsf::layout_of(c);
  EXPECT_EQ(l.start_of(StepBlock::stress), 275);  // strain rate first, stress behind the strain
  EXPECT_EQ(l.start_of(StepBlock::strain_rate), 148);
  EXPECT_EQ(l.last, 657);
}

TEST(ResultStepFile, ReadGivesTheContentBackAndEncodeTheBytes) {
  const rsf::Content c = one_element_step();
  const std::vector<std::byte> b = encoded(c);
  rsf::Content back;
  // The {true} option keeps the blocks the reader does not interpret, so re-encoding gives back
  // the exact bytes.
  ASSERT_TRUE(rsf::read_bytes(b, back, {true}).ok());
  EXPECT_EQ(encoded(back), b);
  EXPECT_TRUE(same_bits(back.stress, c.stress));
  EXPECT_TRUE(same_bits(back.node_groups, c.node_groups));
  ASSERT_EQ(back.tools.size(), 1u);
  EXPECT_TRUE(same_bits(back.tools[0].facets, c.tools[0].facets));
  EXPECT_EQ(back.room_temperature, 20.0f);
  EXPECT_EQ(back.extension.values[0], 1);

  // Through a file: the same, and the uninterpreted blocks stay empty without the option.
  format_fixtures::ProgramFolder dir("rsf_roundtrip");
  const std::string path = dir.file("case_fem7.r3d");
  ASSERT_TRUE(rsf::write(path, c).ok());
  // Writing to a file must give the same bytes as encoding in memory.
  EXPECT_EQ(format_fixtures::read_bytes(path), std::string(reinterpret_cast<const char*>(b.data()), b.size()));
  rsf::Content fromfile;
  // Reads without the option, so the uninterpreted per-element block at record 139 stays empty.
  ASSERT_TRUE(rsf::read(path, fromfile).ok());
  EXPECT_TRUE(fromfile.element_value.empty());
  EXPECT_TRUE(same_bits(fromfile.metallurgy, c.metallurgy));
  EXPECT_EQ(encoded(fromfile), b);  // what was left out is zero in this step
}

TEST(ResultStepFile, InitialResultFileReadsAsAStepWithOneTrailingRecord) {
  std::vector<float> xyz(24);
  for (int i = 0; i < 24; ++i) xyz[std::size_t(i)] = float(i);
  const std::vector<std::int32_t> conn = {1, 2, 3, 4, 5, 6, 7, 8}, objects = {3};
  std::vector<std::byte> initial;
  // The initial file gives 8 nodes, 1 element, the coordinates, the connectivity and the element
  // objects.
  ASSERT_TRUE(formats::initial_result_file::encode({8, 1, xyz, conn, objects}, initial).ok());
  rsf::Content c;
  ASSERT_TRUE(rsf::read_bytes(initial, c, {true}).ok());
  EXPECT_EQ(c.coordinates, xyz);
  EXPECT_EQ(c.element_objects, objects);
  // The initial file is read as a step followed by one zero record. That record is kept so that
  // re-encoding reproduces the input exactly.
  EXPECT_EQ(c.trailing_zero_records, 1);
  EXPECT_EQ(c.node_groups.size(), 40u);
  EXPECT_EQ(encoded(c), initial);
}

// ---- the block reader against the record-by-record reader ------------------------------------------

struct Shape {
  double revision;
  int h37, h32, h33, h38, per_element;  // per_element spreads over 39-41, 45, 46, 49, 50
  int flag42, flag43, flag53, flag54, flag48_52, h55, tools;
  int e1, e2, e3, e4;
};

// Builds random step content for one shape. The header is filled first, then the per-node and
// per-element arrays sized by N and E, then the flagged blocks and the tools. Counts are then
// derived and perturbed, and the blocks whose sizes come from the layout are added last. The
// layout is computed only after every count it depends on is final.
rsf::Content random_step(std::mt19937& g, const Shape& s) {
  auto ri = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  auto rf = [&]() { return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(g); };
  auto reals = [&](std::size_t n) {
    std::vector<float> v(n);
    for (float& x : v) x = rf();
    return v;
  };
  auto raw = [&](std::size_t n) {
    std::vector<std::uint64_t> v(n);
    for (auto& x : v) x = std::uniform_int_distribution<std::uint64_t>()(g);
    return v;
  };
  rsf::Content c;
  c.header.revision = s.revision;
  auto& f = c.header.ints;
  // Header records 2 to 17 and 18 to 29 get arbitrary values that the reader must carry through.
  for (int k = 2; k <= 17; ++k) f[std::size_t(k)] = ri(-5, 50);
  for (int k = 18; k <= 29; ++k) c.header.reals[std::size_t(k)] = rf();
  // Uses 8 to 40 nodes and 1 to 12 elements.
  const int N = ri(8, 40), E = ri(1, 12);
  f[30] = N;
  f[31] = E;
  f[32] = s.h32;
  f[33] = s.h33;
  f[37] = s.h37;
  f[38] = s.h38;
  for (int k : {39, 40, 41, 44, 45, 46, 47, 49, 50, 51})
    f[std::size_t(k)] = s.per_element > 0 ? ri(0, s.per_element) : 0;
  f[48] = f[52] = s.flag48_52;
  f[42] = s.flag42;
  f[43] = s.flag43;
  f[53] = s.flag53;
  f[54] = s.flag54;
  f[55] = s.h55;
  const std::size_t n = std::size_t(N), e = std::size_t(E);
  c.coordinates = reals(3 * n);
  c.connectivity.resize(8 * e);
  for (auto& k : c.connectivity) k = ri(1, N);
  c.element_objects.resize(e);
  for (auto& k : c.element_objects) k = ri(1, 7);
  c.velocity = reals(3 * n);
  c.force = reals(3 * n);
  c.element_value = reals(e);
  c.relative_density = reals(n);
  c.strain_rate = reals(8 * n);
  c.element_values = reals(7 * e);
  c.strain = reals(7 * n);
  c.stress = reals(8 * n);
  c.peak_temperature = reals(n);
  c.temperature = reals(n);
  c.current_density = reals(n);
  c.contact_count = ri(0, N);
  c.node_groups.resize(std::size_t(4 + s.h37) * n);
  // The first entry of each node's group is a contact node number for about one node in three
  // (ri(0, 2) == 0) and 0 otherwise. The other entries are arbitrary.
  for (std::size_t k = 0; k < c.node_groups.size(); ++k)
    c.node_groups[k] = k % std::size_t(4 + s.h37) == 0 ? (ri(0, 2) == 0 ? ri(1, N) : 0) : ri(-100, 100);
  if (s.flag42) {
    c.node_pairs.resize(2 * n);
    for (auto& k : c.node_pairs) k = ri(-3, 3);
  }
  if (s.flag43) {
    c.node_integers.resize(n);
    for (auto& k : c.node_integers) k = ri(-3, 3);
  }
  if (s.flag53) {
    c.node_positions.resize(n);
    for (auto& k : c.node_positions) k = ri(1, N);
  }
  // Without the object block a step has no more objects than elements.
  const int K = std::min(ri(0, 4), s.flag54 ? 4 : E);
  f[57] = K;
  if (s.flag54) {
    c.object_head = reals(66);
    c.melting_temperatures = reals(std::size_t(K));
  }
  for (int t = 0; t < s.tools; ++t) {
    rsf::Tool tl;
    tl.point_count = ri(0, 6);
    // A tool with no points gets no facets, so facet corners can always be drawn from 1 to
    // point_count.
    tl.facet_count = tl.point_count == 0 ? 0 : ri(0, 5);
    tl.value = rf();
    for (float& x : tl.extra) x = rf();
    tl.points = reals(3 * std::size_t(tl.point_count));
    tl.facets.resize(3 * std::size_t(tl.facet_count));
    for (auto& k : tl.facets) k = ri(1, tl.point_count);
    c.tools.push_back(tl);
  }
  rsf::set_counts(c);
  f[35] += ri(0, 2);  // the largest counts may be above what any tool has
  f[36] += ri(0, 2);
  // Writes K again after set_counts, so the object count stays K whatever set_counts put in record
  // 57.
  f[57] = K;
  const int rest = ri(0, 2);  // records behind the facets that the tool block's size still counts
  // Added after set_counts, so the header's tool-block size exceeds what the tools need. The raw
  // records fill that gap.
  f[56] += rest;
  c.tool_block_rest = raw(std::size_t(rest));
  const core::ResultStepLayout pre = rsf::layout_of(c);
  // Uses raw 64-bit words so that any bit pattern in these regions must survive a round trip.
  c.optional_region_1 = raw(std::size_t(pre.size_of(StepBlock::optional_region_1)));
  c.optional_region_2 = raw(std::size_t(pre.size_of(StepBlock::optional_region_2)));
  const float r = float(s.revision);
  // The room temperature and the extension header exist only from certain revisions. The revisions
  // chosen by the test straddle those bands.
  if (core::step_has_room_temperature(r)) {
    c.room_temperature = rf();
    c.element_values_25 = reals(std::size_t(s.h55) * e);
  }
  if (core::step_has_extension_header(r)) {
    c.extension.values = {s.e1,      s.e2,      s.e3,      s.e4,      ri(-9, 9), ri(-9, 9),
                          ri(-9, 9), ri(-9, 9), ri(-9, 9), ri(-9, 9), ri(-9, 9), ri(-9, 9)};
    if (s.e1 == 1) c.metallurgy = reals(10 * n);
    if (core::step_has_extension_counts(r)) {
      c.extension.count_p = ri(0, 3);
      c.extension.count_q = ri(0, 3);
      // The layout is computed again after count_p and count_q are set, because the sizes of the
      // extension region and the second tool block are taken from it.
      const core::ResultStepLayout l = rsf::layout_of(c);
      c.extension_region = raw(std::size_t(l.size_of(StepBlock::extension_region)));
      if (s.e3 == 1) c.second_coordinates = reals(3 * n);
      if (s.e4 == 1) {
        c.second_tool_head = ri(-9, 9);
        // The block's first record holds second_tool_head, so the points fill the remaining size
        // minus one; this is record 648 in the one-element step.
        c.second_tool_points = reals(std::size_t(l.size_of(StepBlock::second_tool_nodes) - 1));
      }
    }
  }
  return c;
}

// Compares the block reader's content with what the record-by-record reader found.
void expect_same_as_oracle(const rsf::Content& c, const step_oracle::Step& o, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(float(c.header.revision), o.revision);
  EXPECT_TRUE(same_bits(c.coordinates, o.coords));
  EXPECT_TRUE(same_bits(c.connectivity, o.connectivity));
  EXPECT_TRUE(same_bits(c.element_objects, o.objects));
  EXPECT_TRUE(same_bits(c.velocity, o.velocity));
  EXPECT_TRUE(same_bits(c.force, o.force));
  EXPECT_TRUE(same_bits(c.relative_density, o.density));
  EXPECT_TRUE(same_bits(c.strain_rate, o.strain_rate));
  EXPECT_TRUE(same_bits(c.strain, o.strain));
  EXPECT_TRUE(same_bits(c.stress, o.stress));
  EXPECT_TRUE(same_bits(c.peak_temperature, o.peak));
  EXPECT_TRUE(same_bits(c.temperature, o.temperature));
  EXPECT_TRUE(same_bits(c.current_density, o.current));
  EXPECT_EQ(c.contact_count, o.contact_count);
  std::vector<std::int32_t> list;
  // The record reader keeps only a contact list. The same list is rebuilt here from the first
  // entry of each node's group, with zeros skipped.
  const std::size_t g = std::size_t(4 + c.header.ints[37]);
  for (std::size_t k = 0; k < std::size_t(c.header.ints[30]); ++k)
    if (c.node_groups[g * k] != 0) list.push_back(c.node_groups[g * k]);
  EXPECT_EQ(list, o.contact_list);
  EXPECT_TRUE(same_bits(c.node_pairs, o.pairs));
  EXPECT_TRUE(same_bits(c.node_integers, o.integers));
  EXPECT_TRUE(same_bits(c.melting_temperatures, o.melting));
  ASSERT_EQ(c.tools.size(), o.tools.size());
  for (std::size_t t = 0; t < c.tools.size(); ++t) {
    EXPECT_EQ(c.tools[t].facet_count, o.tools[t].facets);
    EXPECT_EQ(c.tools[t].point_count, o.tools[t].points);
    EXPECT_EQ(c.tools[t].value, o.tools[t].value);
    EXPECT_TRUE(same_bits(c.tools[t].points, o.tools[t].xyz));
    EXPECT_TRUE(same_bits(c.tools[t].facets, o.tools[t].corners));
  }
  // The room temperature is compared only when the record reader found one for this revision.
  if (o.has_room) {
    EXPECT_EQ(c.room_temperature, o.room);
  }
  EXPECT_EQ(c.extension.values, o.e);
  EXPECT_TRUE(same_bits(c.metallurgy, o.metallurgy));
  EXPECT_EQ(c.extension.count_p, o.c1);
  EXPECT_EQ(c.extension.count_q, o.c2);
  EXPECT_TRUE(same_bits(c.second_coordinates, o.reference_coords));
  EXPECT_TRUE(same_bits(c.second_tool_points, o.reference_tool_points));
}

TEST(ResultStepFile, BlockReaderAgreesWithTheRecordReaderOverRevisionsAndFlags) {
  format_fixtures::ProgramFolder dir("rsf_oracle");
  const std::string path = dir.file("case_fem1.r3d");
  // A fixed seed makes every random step reproducible.
  std::mt19937 g(20261213);
  // Each revision band's edges, and the flag sets: none, all, mixed, with tools and without.
  const double revisions[] = {2.5, 2.909, 2.91, 3.309, 3.31, 3.429, 3.43, 4.0};
  const Shape shapes[] = {
      {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //
      {0, 0, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1},  //
      {0, 2, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 9, 1, 0, 0, 1},  //
      {0, 3, 5, 0, 1, 0, 0, 1, 0, 1, 1, 2, 1, 0, 1, 1, 0},  //
      {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 2, 1, 1},  //
  };
  int cases = 0;
  // Covers 8 revisions × 5 shapes × 3 repetitions, giving the 120 cases counted at the end.
  for (double rev : revisions)
    for (Shape s : shapes) {
      s.revision = rev;
      for (int rep = 0; rep < 3; ++rep) {
        const rsf::Content c = random_step(g, s);
        // The writer's file is read twice, record by record and then by blocks, and the two
        // readings must agree.
        ASSERT_TRUE(rsf::write(path, c).ok());
        step_oracle::Step o;
        ASSERT_TRUE(step_oracle::read_literally(path, o));
        rsf::Content blocks;
        const formats::Outcome r = rsf::read(path, blocks);
        ASSERT_TRUE(r.ok()) << r.detail << " revision " << rev;
        // cases / 3 counts the shapes tried so far, and % 5 turns that into the shape's index
        // within its revision.
        expect_same_as_oracle(blocks, o, "revision " + std::to_string(rev) + " shape " + std::to_string(cases / 3 % 5));
        rsf::Content kept;
        ASSERT_TRUE(rsf::read(path, kept, {true}).ok());
        // Reading with kept blocks must re-encode to the same bytes as the generated content,
        // including the raw regions.
        EXPECT_EQ(encoded(kept), encoded(c));
        ++cases;
      }
    }
  EXPECT_EQ(cases, 8 * 5 * 3);
}

// ---- damaged files: one table, nothing half-filled ------------------------------------------------

void set_int(std::vector<std::byte>& b, std::int64_t record, std::int32_t v) {
  sysio::store_i32(b.data() + 8 * (record - 1), v);
}

TEST(ResultStepFile, DamagedStepsAreRefusedAndLeaveTheCallersContentAlone) {
  const rsf::Content good = one_element_step();
  const std::vector<std::byte> bytes = encoded(good);
  const core::ResultStepLayout l = rsf::layout_of(good);

  // The caller's content: another valid step, which must come out of every failed read unchanged.
  rsf::Content before;
  {
    std::mt19937 g(5);
    before = random_step(g, Shape{4.0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 2, 1, 0, 1, 1});
  }
  const std::vector<std::byte> before_bytes = encoded(before);

  struct Case {
    std::string what;
    std::vector<std::byte> file;
  };
  std::vector<Case> cases;
  // Keeps the first records whole records plus extra_bytes of the next one.
  auto cut = [&](std::int64_t records, std::size_t extra_bytes = 0) {
    return std::vector<std::byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(8 * records + extra_bytes));
  };
  cases.push_back({"empty", {}});
  cases.push_back({"inside the header", cut(30)});
  // The header takes records 1 to 57. Keeping 56 records plus 7 bytes leaves it one byte short.
  cases.push_back({"header less one byte", cut(56, 7)});
  // For each non-empty block, three cuts are made: the block absent, the block cut partway through
  // a record, and the block one record short. For the temperature block, which starts at 347 with
  // size 8, the cuts keep 346 records, 350 records plus 3 bytes, and 354 records.
  for (int b = 1; b <= core::step_block_count; ++b) {
    const std::int64_t start = l.start[std::size_t(b)], size = l.size[std::size_t(b)];
    if (size == 0) continue;
    cases.push_back({"block " + std::to_string(b) + " missing", cut(start - 1)});
    cases.push_back({"block " + std::to_string(b) + " cut inside", cut(start - 1 + size / 2, 3)});
    cases.push_back({"block " + std::to_string(b) + " less its last record", cut(start - 1 + size - 1)});
  }
  auto patched = [&](std::string what, std::int64_t record, std::int32_t v) {
    std::vector<std::byte> b = bytes;
    set_int(b, record, v);
    cases.push_back({std::move(what), std::move(b)});
  };
  // Record 85 is the fourth connectivity entry, and 9 is one more than the eight nodes.
  patched("node nn + 1 in the connectivity", 85, 9);
  patched("node 0 in the connectivity", 82, 0);
  patched("object 0", 90, 0);
  patched("contact node nn + 1", 374, 9);
  patched("contact count above nn", 363, 9);
  patched("tool 10", 34, 10);
  patched("negative tool count", 34, -1);
  // Record 527 is the second corner of the one facet, and the tool has only 3 points.
  patched("point P_t + 1 in a facet", 527, 4);
  patched("point count above record 36", 505, 4);
  patched("facet count above record 35", 504, 2);
  // The tools need 25 records, so a size of 24 is too short.
  patched("tool block shorter than its tools", 56, 24);
  patched("node count of 2e9", 30, 2000000000);
  patched("element count of 2e9", 31, 2000000000);
  patched("negative node count", 30, -8);
  patched("node group size beyond any file", 37, 2147483600);
  patched("node pair flag 2", 42, 2);
  patched("object block flag 2", 54, 2);
  // Record 530 is the first extension value, the metallurgy switch, which must be 0 or 1.
  patched("metallurgy flag 2", 530, 2);
  patched("negative count P", 622, -1);
  patched("extension count of 2e9", 531, 2000000000);

  // Every damaged input must be reported as damaged with a message. The caller's content must come
  // back byte-identical to before.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rsf::Content out = before;
    const formats::Outcome o = rsf::read_bytes(k.file, out);
    EXPECT_EQ(o.status, formats::Status::damaged);
    EXPECT_FALSE(o.detail.empty());
    EXPECT_EQ(encoded(out), before_bytes);
  }

  // Through a scratch content: the same refusal, the caller's content alone; then a good read swaps.
  format_fixtures::ProgramFolder folder("rsf_scratch");
  const std::string cut_path = folder.file("cut.r3d"), good_path = folder.file("good.r3d");
  // Cuts the file at 400 records, which ends inside the node groups (364 to 403).
  format_fixtures::write_bytes(cut_path, std::string(reinterpret_cast<const char*>(bytes.data()), 8 * 400));
  ASSERT_TRUE(rsf::write(good_path, good).ok());
  rsf::Content out = before, scratch;
  // The three-argument read fills scratch and hands the result to out only on success. After a
  // good read, scratch holds what out held before.
  EXPECT_EQ(rsf::read(cut_path, out, scratch).status, formats::Status::damaged);
  EXPECT_EQ(encoded(out), before_bytes);
  ASSERT_TRUE(rsf::read(good_path, out, scratch).ok());
  EXPECT_EQ(encoded(out), bytes);
  EXPECT_EQ(encoded(scratch), before_bytes);
  // scratch now holds the previous good step, so this read refills arrays that are already sized.
  ASSERT_TRUE(rsf::read(good_path, out, scratch).ok());  // into the arrays of the step before
  EXPECT_EQ(encoded(out), bytes);

  // A file longer than its blocks reads (the initial result file has a record more).
  std::vector<std::byte> longer = bytes;
  // Two extra records must not make the read fail.
  longer.resize(longer.size() + 16);
  EXPECT_TRUE(rsf::read_bytes(longer, out).ok());

  format_fixtures::ProgramFolder dir("rsf_missing");
  // A file that does not exist is reported as missing, not damaged.
  EXPECT_EQ(rsf::read(dir.file("none.r3d"), out).status, formats::Status::missing);
}

// ---- single blocks ---------------------------------------------------------------------------------

TEST(ResultStepFile, SingleBlocksReadByTheirRecordNumbers) {
  const rsf::Content c = one_element_step();
  format_fixtures::ProgramFolder dir("rsf_blocks");
  const std::string path = dir.file("case_fem7.r3d");
  ASSERT_TRUE(rsf::write(path, c).ok());
  rsf::OpenStep s;
  ASSERT_TRUE(rsf::open(path, s).ok());
  EXPECT_EQ(s.header.step(), 7);
  // The open step knows the record count and the tool and extension headers without reading any
  // blocks.
  EXPECT_EQ(s.records, 657);
  ASSERT_EQ(s.tools.size(), 1u);
  EXPECT_EQ(s.tools[0].point_count, 3);
  EXPECT_EQ(s.extension.metallurgy(), 1);

  std::vector<float> temperature(8), stress_y(8), one(1);
  ASSERT_TRUE(rsf::read_block(s, StepBlock::temperature, std::span<float>(temperature)).ok());
  EXPECT_EQ(temperature, c.temperature);
  // Offset 8 skips the X values of the eight nodes, so this reads the Y component.
  ASSERT_TRUE(rsf::read_block(s, StepBlock::stress, std::span<float>(stress_y), 8).ok());  // component Y
  EXPECT_EQ(stress_y, std::vector<float>(c.stress.begin() + 8, c.stress.begin() + 16));
  std::vector<std::int32_t> groups(1);
  ASSERT_TRUE(rsf::read_integers(s, 374, groups).ok());  // node 3's group
  EXPECT_EQ(groups[0], 3);
  // Record 657 is the last one, so exactly one value fits there.
  ASSERT_TRUE(rsf::read_reals(s, 657, one).ok());
  EXPECT_EQ(one[0], 5.0f);

  std::vector<float> beyond(2);
  // Two values starting at record 657 would run past the end of the file.
  EXPECT_FALSE(rsf::read_reals(s, 657, beyond).ok());
  // Offset 7 plus two values exceeds the 8 entries of the temperature block.
  EXPECT_FALSE(rsf::read_block(s, StepBlock::temperature, std::span<float>(beyond), 7).ok());
  rsf::Header h;
  ASSERT_TRUE(rsf::read_header(path, h).ok());
  EXPECT_EQ(h.kind(), 1);
  EXPECT_EQ(h.node_count(), 8);

  // A header that counts beyond the file is refused by open, before any block is read.
  std::string bytes = format_fixtures::read_bytes(path);
  // Keeps 400 of the 657 records that the header accounts for.
  bytes.resize(400 * 8);
  format_fixtures::write_bytes(path, bytes);
  EXPECT_EQ(rsf::open(path, s).status, formats::Status::damaged);
}

// ---- the writer --------------------------------------------------------------------------------------

TEST(ResultStepFile, WriterRefusesInconsistentContentAndKeepsTheOldFile) {
  format_fixtures::ProgramFolder dir("rsf_writer");
  const std::string path = dir.file("case_last.r3d");
  const rsf::Content good = one_element_step();
  ASSERT_TRUE(rsf::write(path, good).ok());
  const std::string old = format_fixtures::read_bytes(path);

  struct Bad {
    const char* what;
    void (*spoil)(rsf::Content&);
  };
  // Each case breaks one rule the writer checks. The write must return damaged and leave the
  // file's old bytes untouched.
  const Bad bad[] = {
      {"short stress", [](rsf::Content& c) { c.stress.pop_back(); }},
      {"node outside", [](rsf::Content& c) { c.connectivity[0] = 9; }},
      {"object 0", [](rsf::Content& c) { c.element_objects[0] = 0; }},
      {"ten tools",
       [](rsf::Content& c) {
         // Ten tools are refused even though set_counts makes the header agree with them.
         c.tools.assign(10, c.tools[0]);
         rsf::set_counts(c);
       }},
      {"tool block size", [](rsf::Content& c) { c.header.ints[56] -= 1; }},
      {"facet point outside", [](rsf::Content& c) { c.tools[0].facets[2] = 4; }},
      {"melting temperatures", [](rsf::Content& c) { c.melting_temperatures.push_back(1.0f); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    rsf::Content c = good;
    b.spoil(c);
    EXPECT_EQ(rsf::write(path, c).status, formats::Status::damaged);
    EXPECT_EQ(format_fixtures::read_bytes(path), old);
  }

  // A write that fails half way leaves the old file whole.
  sysio::test_hooks::set_write_faults({1000, false, 28});
  EXPECT_EQ(rsf::write(path, good).status, formats::Status::write_failed);
  // Clears the fault so that later writes succeed.
  sysio::test_hooks::set_write_faults({});
  EXPECT_EQ(format_fixtures::read_bytes(path), old);

  // Results left empty are written as zeros of their blocks' sizes.
  rsf::Content sparse;
  sparse.coordinates.assign(24, 1.0f);
  sparse.connectivity = {1, 2, 3, 4, 5, 6, 7, 8};
  sparse.element_objects = {1};
  sparse.header.ints[37] = 1;
  rsf::set_counts(sparse);
  std::vector<std::byte> b = encoded(sparse);
  EXPECT_EQ(b.size(), std::size_t(rsf::layout_of(sparse).last) * 8);
  // Record 339 is where peak temperature starts for eight nodes, one element and groups of five,
  // as in the one-element step. There it must read as zero.
  EXPECT_EQ(real_at(b, 339), 0.0);
}

}  // namespace
