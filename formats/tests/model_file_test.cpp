// The model file: exact bytes of small models, reading back, and damaged files.
#include "formats/model_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/format.hpp"

namespace {

using formats::ModelFileContent;
using formats::ModelFileReadInfo;
using formats::Status;
namespace mf = formats::model_file;

// Pads to the 256 columns of a path or name record; expects s to be at most 256 bytes.
std::string pad256(const std::string& s) { return s + std::string(256 - s.size(), ' '); }

// Each record ends in CRLF, including the last.
std::string lines(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& l : v) out += l + "\r\n";
  return out;
}

// A content with every array created for the given counts (tool tables with nine slots).
ModelFileContent empty_content(int n, int e, int o, int tools, int facets = 2, int points = 4) {
  // Each array gets at least one entry (std::max with 1), so tests can set entry 1 even when a
  // count is zero. Tool tables get nine slots, with facets and points as the per-tool capacities.
  ModelFileContent c;
  c.path = "/data/case1.dat";
  c.header.time_step = 0.001f;
  c.header.save_interval = 5;
  c.node_count = n;
  c.element_count = e;
  c.object_count = o;
  c.tool_count = tools;
  c.coordinates.create(3, std::max(n, 1));
  c.element_objects.create(std::max(e, 1));
  c.connectivity.create(8, std::max(e, 1));
  c.surface_nodes.create(std::max(n, 1));
  c.surface_codes.create(std::max(n, 1));
  c.node_kinds.create(2, std::max(n, 1));
  c.node_connections.create(std::max(n, 1));
  c.layer_links.create(5, std::max(o, 1));
  c.layer_settings.create(8, std::max(o, 1));
  c.naming_codes.create(std::max(o, 1));
  c.join_partners.create(std::max(o, 1));
  c.centroids.create(3, std::max(o, 1));
  c.category_names.create(std::max(o, 1));
  c.object_names.create(std::max(o, 1));
  c.boxes.create(3, 2, std::max(o, 1));
  // Each of the nine tools starts with connection 2.
  c.tool_mechanical_connection = core::OneBased<std::int32_t, 1>::filled({9}, 2);
  c.tool_widths.create(2, 9);
  // These capacities are written before the tool blocks and bound the facet and node counts that
  // the reader accepts.
  c.facet_capacity = facets;
  c.node_capacity = points;
  c.tool_facet_counts.create(9);
  c.tool_node_counts.create(9);
  c.tool_facets.create(9, facets, 3);
  c.tool_nodes.create(9, points, 3);
  return c;
}

// Header records 2 to 6 of a new model with time step 1 ms and save interval 5.
const std::vector<std::string> kHeader = {
    pad256("/data/case1.dat"),
    "     0    100       0.1000000D-02       0.0000000D+00",
    "      0.1000000D-03       0.1000000D+07       0.0000000D+00       0.1000000D+01       0.2930000D+03",
    "      0.1000000D-01     50       0.1000000D-02       0.1000000D-02      0       0.1000000D-02     50",
    "     8      0      0      1      1",
    "     0      1      5",
};

// Encodes with default options and reports the detail of any refusal.
std::string encoded(const ModelFileContent& c) {
  std::string out;
  formats::Outcome o = mf::encode(c, {}, out);
  EXPECT_TRUE(o.ok()) << o.detail;
  return out;
}

// One hexahedron of 2 x 1.5 x 0.8 mm with every per-node and per-object value set.
ModelFileContent one_element() {
  // Eight nodes, one element, one object and no tools.
  ModelFileContent c = empty_content(8, 1, 1, 0);
  // Node 1's 0.0004 and -0.0009 lie below the default snap limit, so they are written as 0.
  const float xyz[8][3] = {{0.0004f, -0.0009f, 0}, {2, 0, 0},    {2, 1.5f, 0},    {0, 1.5f, 0},
                           {0, 0, 0.8f},           {2, 0, 0.8f}, {2, 1.5f, 0.8f}, {0, 1.5f, 0.8f}};
  for (int k = 1; k <= 8; ++k)
    for (int a = 1; a <= 3; ++a) c.coordinates(a, k) = xyz[k - 1][a - 1];
  c.element_objects(1) = 1;
  for (int p = 1; p <= 8; ++p) c.connectivity(p, 1) = p;
  c.surface_node_count = 8;
  // The surface list runs from 8 down to 1, so the test can see that it is written in list order.
  for (int k = 1; k <= 8; ++k) c.surface_nodes(k) = 9 - k;
  // Only codes 1 to 3 produce lines; the writer counts them itself.
  c.surface_codes(1) = 110.0f;
  c.surface_codes(2) = 10000.0f;
  c.surface_codes(3) = -3.0f;  // a tool contact code
  c.surface_codes(4) = 0.05f;  // too small for a line
  c.coded_node_count = 7;      // wrong on purpose: the writer counts 3
  c.symmetry_yz = 1;
  c.symmetry_zx = 1;
  c.layer_links(1, 1) = 1;
  c.layer_links(5, 1) = 12;
  const float layer[8] = {30, -1, 1, -1, 1, -1, 1, 0.05f};
  for (int j = 1; j <= 8; ++j) c.layer_settings(j, 1) = layer[j - 1];
  c.naming_codes(1) = 1;
  c.join_partners(1) = 0;
  c.centroids(1, 1) = 1.0f;
  c.centroids(2, 1) = 0.75f;
  c.centroids(3, 1) = 0.4f;
  c.category_names(1) = "Workpiece";
  c.object_names(1) = "Sheet";
  // Nodes 5 to 8 get kinds 1 and 1; nodes 1 to 4 keep 0 and 0.
  for (int k = 5; k <= 8; ++k) c.node_kinds(1, k) = 1, c.node_kinds(2, k) = 1;
  c.node_connections(1) = 2;
  // Only the upper corner of the box is set; the lower corner stays 0.
  c.boxes(1, 2, 1) = 2.0f;
  c.boxes(2, 2, 1) = 1.5f;
  c.boxes(3, 2, 1) = 0.8f;
  return c;
}

// An empty model still gets its zero counts for nodes and elements, the surface list and codes,
// and the vectors, then the objects record with its plane flags and the tool count. No tail
// follows.
TEST(ModelFileEncode, EmptyModelHasOnlyHeaderCountsAndTheTwoToolCounts) {
  std::vector<std::string> want = kHeader;
  for (const char* l : {"     0      0", "     0      0", "     0", "     0  0  1  1  0", "     0"}) want.push_back(l);
  ModelFileContent c = empty_content(0, 0, 0, 0);
  c.symmetry_yz = c.symmetry_zx = 1;
  EXPECT_EQ(encoded(c), lines(want));
}

TEST(ModelFileEncode, OneElementGivesEveryRecordInItsColumns) {
  std::vector<std::string> want = kHeader;
  // Each code line holds the node number and the code with a trailing point; 0.05 gets no line.
  for (const char* l : {
           "     8      1",
           "     8      3",  // three codes of magnitude 0.1 or more, whatever the content said
           "     1         0.0000000D+00       0.0000000D+00       0.0000000D+00",  // snapped
           "     2         0.2000000D+01       0.0000000D+00       0.0000000D+00",
           "     3         0.2000000D+01       0.1500000D+01       0.0000000D+00",
           "     4         0.0000000D+00       0.1500000D+01       0.0000000D+00",
           "     5         0.0000000D+00       0.0000000D+00       0.8000000D+00",
           "     6         0.2000000D+01       0.0000000D+00       0.8000000D+00",
           "     7         0.2000000D+01       0.1500000D+01       0.8000000D+00",
           "     8         0.0000000D+00       0.1500000D+01       0.8000000D+00",
           "     1        1        1      2      3      4      5      6      7      8",
           "     8",
           "     7",
           "     6",
           "     5",
           "     4",
           "     3",
           "     2",
           "     1",
           "     1       110.",
           "     2     10000.",
           "     3        -3.",
           "     8",
       })
    want.push_back(l);
  // The node vectors stay zero, as empty_content created them.
  for (int k = 1; k <= 8; ++k)
    want.push_back("     " + std::to_string(k) + "         0.0000000D+00       0.0000000D+00       0.0000000D+00");
  // One object, plane flags 0, 1 and 1 as set, and zero tools.
  want.push_back("     1  0  1  1  0");
  want.push_back("  1  0  0  0 12");
  want.push_back(
      "  0.30000D+02 -0.10000D+01  0.10000D+01 -0.10000D+01  0.10000D+01 -0.10000D+01  0.10000D+01  0.50000D-01");
  // The tool count, written again, is 0.
  want.push_back("     0");
  // Naming code 1 and partner 0, then the centroid. 0.4f prints as 0.40000000596 because the
  // float's own value goes out, not 0.4.
  want.push_back("   1   0  0.10000000000D+01  0.75000000000D+00  0.40000000596D+00");
  want.push_back(pad256("Workpiece"));
  want.push_back(pad256("Sheet"));
  // Node kinds: zeros for nodes 1 to 4, ones for nodes 5 to 8.
  for (int k = 1; k <= 8; ++k) want.push_back(k <= 4 ? "       0       0" : "       1       1");
  // Node connections: 2 for node 1, then 0 for the other seven.
  want.push_back("       2");
  for (int k = 2; k <= 8; ++k) want.push_back("       0");
  // The box's lower corner, then its upper corner; 0.8f prints as 0.80000001192 for the same
  // reason as the centroid.
  want.push_back("  0.00000000000D+00  0.00000000000D+00  0.00000000000D+00");
  want.push_back("  0.20000000000D+01  0.15000000000D+01  0.80000001192D+00");
  EXPECT_EQ(encoded(one_element()), lines(want));
}

TEST(ModelFileEncode, TwoToolsGiveTwoBlocksNumberedFromOne) {
  // Two tools, each with a capacity of one facet and three points.
  ModelFileContent c = empty_content(0, 0, 0, 2, 1, 3);
  c.tool_mechanical_connection(1) = 1;
  c.tool_mechanical_connection(2) = 3;
  // Both widths are set on tool 1, so tool 2's row prints zeros beside its connection 3.
  c.tool_widths(1, 1) = 3.5f;
  c.tool_widths(2, 1) = 7.25f;
  for (int t = 1; t <= 2; ++t) {
    c.tool_facet_counts(t) = 1;
    c.tool_node_counts(t) = 3;
    for (int p = 1; p <= 3; ++p) {
      // x is the point number, y is -0.5 per tool number, and z is 1/3, which as a float prints
      // 0.33333334327.
      c.tool_nodes(t, p, 1) = float(p);
      c.tool_nodes(t, p, 2) = -0.5f * float(t);
      c.tool_nodes(t, p, 3) = 1.0f / 3.0f;
      // Corners run 3, 2, 1, in reverse.
      c.tool_facets(t, 1, p) = 4 - p;
    }
  }
  std::vector<std::string> want = kHeader;
  const std::string zeros3 = "   0.000D+00   0.000D+00   0.000D+00";
  const std::string settings_head = "  0.000D+00   0.000D+00   0.000D+00   0.00000D+00   0.00000D+00   0.00000D+00";
  // The rows of connections and widths come in tool order. Then come the repeated tool count, the
  // capacities 1 and 3, and per tool a head with its number, counts and 293.0, a settings line,
  // three point records and one facet. The seventh settings field is 0.0000 for tool 1 and 1.0000
  // for tool 2.
  for (const std::string& l : std::vector<std::string>{
           "     0      0",
           "     0      0",
           "     0",
           "     0  0  0  0  2",
           "  1  0.35000D+01  0.72500D+01",
           "  3  0.00000D+00  0.00000D+00",
           "     2",
           "     1      3",
           "     1      1      3   0.29300000000D+03",
           settings_head + "    0.0000" + zeros3,
           "     1     0.10000000000D+01  -0.50000000000D+00   0.33333334327D+00",
           "     2     0.20000000000D+01  -0.50000000000D+00   0.33333334327D+00",
           "     3     0.30000000000D+01  -0.50000000000D+00   0.33333334327D+00",
           "     1        3      2      1",
           "     2      1      3   0.29300000000D+03",
           settings_head + "    1.0000" + zeros3,
           "     1     0.10000000000D+01  -0.10000000000D+01   0.33333334327D+00",
           "     2     0.20000000000D+01  -0.10000000000D+01   0.33333334327D+00",
           "     3     0.30000000000D+01  -0.10000000000D+01   0.33333334327D+00",
           "     1        3      2      1",
       })
    want.push_back(l);
  EXPECT_EQ(encoded(c), lines(want));
}

TEST(ModelFileEncode, SnapsBelowTheLimitInSinglePrecisionOnly) {
  struct Case {
    float in;
    float limit;
    const char* field;
  } cases[] = {
      {0.0004f, 0.001f, "0.0000000D+00"},    {-0.0009f, 0.001f, "0.0000000D+00"},
      {0.001f, 0.001f, "0.1000000D-02"},     {-0.001f, 0.001f, "-0.1000000D-02"},
      {0.0012f, 0.001f, "0.1200000D-02"},    {-0.0f, 0.001f, "0.0000000D+00"},
      {0.0004f, 0.00001f, "0.4000000D-03"},  {0.000009f, 0.00001f, "0.0000000D+00"},
      {0.00001f, 0.00001f, "0.1000000D-04"},
  };
  // A value is zeroed when its magnitude is below the limit and kept when it equals it. So 0.001f
  // stays 0.1000000D-02, -0.0009f becomes zero, and -0.0f prints without a sign.
  for (const Case& k : cases) {
    ModelFileContent c = empty_content(1, 0, 0, 0);
    c.coordinates(1, 1) = k.in;
    formats::ModelFileWriteOptions o;
    o.zero_below = k.limit;
    std::string out;
    ASSERT_TRUE(mf::encode(c, o, out).ok());
    // Fields are right-aligned in 18 columns: the 13-character "0.0000000D+00" gets 5 spaces and
    // "-0.1000000D-02" gets 4.
    const std::string want = std::string(18 - std::string(k.field).size(), ' ') + k.field;
    // Node 1's record holds its number, then x, then y and z at 0.
    EXPECT_NE(out.find("     1    " + want + "       0.0000000D+00       0.0000000D+00\r\n"), std::string::npos)
        << k.in << " limit " << k.limit;
  }
}

TEST(ModelFileEncode, RefusesWhatDoesNotFitAndNamesTheLimit) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to this function pointer.
    void (*change)(ModelFileContent&);
    const char* detail;
  } cases[] = {
      {"100000 nodes", [](ModelFileContent& c) { c = empty_content(100000, 0, 0, 0); },
       "more than 99999 nodes or elements"},
      {"100000 elements", [](ModelFileContent& c) { c = empty_content(0, 100000, 0, 0); },
       "more than 99999 nodes or elements"},
      {"link to object 100", [](ModelFileContent& c) { c.layer_links(5, 1) = 100; }, "object number above 99"},
      {"element of object 100", [](ModelFileContent& c) { c.element_objects(1) = 100; }, "object number above 99"},
      {"partner 1000", [](ModelFileContent& c) { c.join_partners(1) = 1000; }, "naming code or join partner above 999"},
      {"ten tools", [](ModelFileContent& c) { c.tool_count = 10; }, "more than 9 tools"},
      {"long path", [](ModelFileContent& c) { c.path = "/" + std::string(256, 'p'); }, "path longer than 256 bytes"},
      {"long name", [](ModelFileContent& c) { c.object_names(1) = std::string(257, 'n'); },
       "object name longer than 256 characters"},
      {"huge header value", [](ModelFileContent& c) { c.header.time_step_count = 100000; },
       "a value does not fit its field I5 in line 2"},
  };
  // Each case starts from the one-element model and breaks one limit. The refusal names that limit
  // and leaves out untouched; "/" plus 256 bytes makes a 257-byte path.
  for (const Case& k : cases) {
    ModelFileContent c = one_element();
    k.change(c);
    std::string out = "untouched";
    formats::Outcome o = mf::encode(c, {}, out);
    EXPECT_EQ(o.status, Status::too_large) << k.name;
    EXPECT_EQ(o.detail, k.detail) << k.name;
    EXPECT_EQ(out, "untouched") << k.name;
  }
}

// The integer records are put together without the general formatter: they must give what the
// descriptors give, for awkward values too.
TEST(ModelFileEncode, IntegerRecordsMatchTheirDescriptors) {
  // Edge values: -9999 and 99999 fill the five columns of I5 exactly.
  const std::int32_t values[] = {1, 0, -1, 9, 10, -9999, 99999, 12345, -42, 7};
  ModelFileContent c = empty_content(10, 10, 1, 0);
  c.surface_node_count = 10;
  for (int k = 1; k <= 10; ++k) {
    const std::int32_t v = values[k - 1];
    // Capped at 99 so each element's object stays within the object-number limit.
    c.element_objects(k) = std::min(v, 99);
    // Rotates through the values so each element gets a different mix of node numbers.
    for (int p = 1; p <= 8; ++p) c.connectivity(p, k) = values[(k + p) % 10];
    c.surface_nodes(k) = v;
    c.node_kinds(1, k) = v * 100;
    c.node_kinds(2, k) = -v;
    // 9999999 and -999999 each take seven characters, the full width of I7.
    c.node_connections(k) = k == 3 ? 9999999 : (k == 4 ? -999999 : v);
  }
  // Splits the file into lines without their CRLF.
  const std::vector<std::string> got = [&] {
    std::vector<std::string> v;
    std::string text = encoded(c);
    std::size_t b = 0;
    for (std::size_t e; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2) v.push_back(text.substr(b, e - b));
    return v;
  }();
  // Reference layouts for the element, surface-list, kind and connection records, run through the
  // general formatter.
  const sysio::Format element("(TR1,I5,2(TR4,I5),7(TR2,I5))"), one("(TR1,I5)"), kinds("(2(1X,I7))"), mark("(1X,I7)");
  // Six header lines and two count lines put element 1 at index 18, after the 10 nodes, and the
  // surface list at 28. The kinds start 20 + 2 lines from the end, before 10 connection lines and
  // 2 box lines.
  const std::size_t elements = 8 + 10, surface = elements + 10, kind_lines = got.size() - 2 - 20;
  for (int k = 1; k <= 10; ++k) {
    // entry(k) points at element k's eight nodes, passed as one span.
    std::span<const std::int32_t> nodes(c.connectivity.entry(k), 8);
    EXPECT_EQ(got[elements + std::size_t(k) - 1], sysio::format_record(element, k, c.element_objects(k), nodes)) << k;
    EXPECT_EQ(got[surface + std::size_t(k) - 1], sysio::format_record(one, c.surface_nodes(k))) << k;
    EXPECT_EQ(got[kind_lines + std::size_t(k) - 1], sysio::format_record(kinds, c.node_kinds(1, k), c.node_kinds(2, k)))
        << k;
    EXPECT_EQ(got[kind_lines + 10 + std::size_t(k) - 1], sysio::format_record(mark, c.node_connections(k))) << k;
  }
  // A value beyond its columns is refused with the field it did not fit.
  c.surface_nodes(5) = 123456;
  std::string out;
  formats::Outcome o = mf::encode(c, {}, out);
  EXPECT_EQ(o.status, Status::too_large);
  EXPECT_EQ(o.detail, "a value does not fit its field I5 in line " + std::to_string(surface + 5));
}

// ---------------------------------------------------------------- reading

template <class T, int R>
void expect_entries(const core::OneBased<T, R>& got, const core::OneBased<T, R>& want, int count, const char* what) {
  // The ASSERT stops this helper when got holds fewer items than are compared.
  ASSERT_GE(got.count(), count) << what;
  // per is the number of entries in one item (size over count, with a count of at least 1). The
  // first count items are compared in flat storage order.
  const std::size_t per = want.size() / std::size_t(std::max(want.count(), 1));
  for (std::size_t i = 0; i < per * std::size_t(count); ++i)
    EXPECT_EQ(got.data()[i], want.data()[i]) << what << " " << i;
}

TEST(ModelFileRead, ReadsBackEveryArrayTheWriterTookItsRecordsFrom) {
  ModelFileContent c = one_element();
  c.coordinates(1, 1) = c.coordinates(2, 1) = 0.0f;  // as written
  c.surface_codes(4) = 0.0f;                         // not written, reads back as 0
  ModelFileContent got;
  ModelFileReadInfo info;
  // Reads back the writer's own output.
  ASSERT_TRUE(mf::parse(encoded(c), got, info).ok());
  EXPECT_EQ(info.failure_code, 0);
  EXPECT_EQ(info.centroid_flag, 1);
  EXPECT_EQ(info.box_flag, 1);
  EXPECT_TRUE(info.complete);
  EXPECT_EQ(got.path, c.path);
  EXPECT_EQ(got.header.time_step, c.header.time_step);
  EXPECT_EQ(got.header.header_3_5, 293.0f);
  // The coded count read back is the 3 the writer counted, not the 7 set in the content.
  EXPECT_EQ(got.coded_node_count, 3);
  expect_entries(got.coordinates, c.coordinates, 8, "coordinates");
  expect_entries(got.connectivity, c.connectivity, 1, "connectivity");
  expect_entries(got.surface_nodes, c.surface_nodes, 8, "surface nodes");
  expect_entries(got.surface_codes, c.surface_codes, 8, "codes");
  expect_entries(got.layer_links, c.layer_links, 1, "links");
  expect_entries(got.layer_settings, c.layer_settings, 1, "layer settings");
  expect_entries(got.centroids, c.centroids, 1, "centroids");
  expect_entries(got.node_kinds, c.node_kinds, 8, "kinds");
  expect_entries(got.node_connections, c.node_connections, 8, "connections");
  expect_entries(got.boxes, c.boxes, 1, "boxes");
  EXPECT_EQ(got.category_names(1), "Workpiece");
  EXPECT_EQ(got.object_names(1), "Sheet");
  EXPECT_EQ(got.symmetry_yz, 1);
  std::string again;
  // Re-encoding what was read gives the same bytes, so each written record reads back into the
  // fields it was taken from.
  ASSERT_TRUE(mf::encode(got, {}, again).ok());
  EXPECT_EQ(again, encoded(c));
}

// The one-element file as lines, to cut and change.
std::vector<std::string> one_element_lines() {
  // Splits the encoded file on CRLF, dropping the terminators.
  std::string text = encoded(one_element());
  std::vector<std::string> v;
  std::size_t b = 0;
  for (std::size_t e; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2) v.push_back(text.substr(b, e - b));
  return v;
}

std::string join(const std::vector<std::string>& v, std::size_t count) {
  // Takes the first count lines, at most as many as there are, each ended by CRLF.
  return lines(std::vector<std::string>(v.begin(), v.begin() + std::ptrdiff_t(std::min(count, v.size()))));
}

// Line indexes (0-based) of the one-element file.
constexpr std::size_t kNodeLine = 8, kElementLine = 16, kSurfaceLine = 17, kCodeLine = 25, kVectorCount = 28,
                      kObjectsLine = 37, kLinkLine = 38, kLayerLine = 39, kToolCount = 40, kDataLine = 41,
                      kNameLine = 42, kKindLine = 44, kMarkLine = 52, kBoxLine = 60, kLineCount = 62;

TEST(ModelFileRead, TailsEndTheReadWithTheirFlags) {
  const std::vector<std::string> v = one_element_lines();
  // Pins the line layout that the index constants assume.
  ASSERT_EQ(v.size(), kLineCount);
  ASSERT_EQ(v[kToolCount], "     0");
  struct Case {
    std::size_t keep;
    int centroid, box;
    bool names_read, kinds_read;
  } cases[] = {
      {kToolCount, 0, 0, false, false},  // ends after the object values: no tool count, no tail
      {kToolCount + 1, 0, 0, false, false}, {kNameLine + 1, 0, 0, false, false},  // cut inside the name pair
      {kKindLine, 1, 0, true, false},                                             // ends after the names
      {kMarkLine + 3, 1, 0, true, true},                                          // cut inside the node connections
      {kBoxLine, 1, 0, true, true},                                               // no boxes at all
      {kBoxLine + 1, 1, 0, true, true},                                           // half a box
      {kLineCount, 1, 1, true, true},
  };
  // Each cut ends the read without damage. The centroid flag is set once the names are read, the
  // box flag only with both box lines, and complete only for the whole file. The layer line, index
  // 39, lies before every cut, so it always reads 30.
  for (const Case& k : cases) {
    ModelFileContent got;
    ModelFileReadInfo info;
    formats::Outcome o = mf::parse(join(v, k.keep), got, info);
    ASSERT_TRUE(o.ok()) << k.keep << " " << o.detail;
    EXPECT_EQ(info.failure_code, 0) << k.keep;
    EXPECT_EQ(info.centroid_flag, k.centroid) << k.keep;
    EXPECT_EQ(info.box_flag, k.box) << k.keep;
    EXPECT_EQ(info.complete, k.keep == kLineCount) << k.keep;
    // Without its names the object keeps model_file_unnamed_object.
    EXPECT_EQ(got.object_names(1), k.names_read ? "Sheet" : formats::model_file_unnamed_object) << k.keep;
    // The kinds are expected only when all eight kind lines are present; kMarkLine + 3 keeps all
    // of them.
    EXPECT_EQ(got.node_kinds(1, 8), k.kinds_read ? 1 : 0) << k.keep;
    EXPECT_EQ(got.layer_settings(1, 1), 30.0f) << k.keep;
  }
}

TEST(ModelFileRead, ObjectCountZeroReadsTheNodeTailAndSetsTheBoxFlag) {
  ModelFileContent c = one_element();
  // With no objects and no elements, the node tail is still read and both flags are set.
  c.object_count = 0;
  c.element_count = 0;
  ModelFileContent got;
  ModelFileReadInfo info;
  ASSERT_TRUE(mf::parse(encoded(c), got, info).ok());
  EXPECT_EQ(info.box_flag, 1);
  EXPECT_EQ(info.centroid_flag, 1);
  EXPECT_EQ(got.node_connections(1), 2);
}

TEST(ModelFileRead, RecordsInAnyOrderGoWhereTheirNumbersSay) {
  std::vector<std::string> v = one_element_lines();
  // Swaps the records of nodes 1 and 8 and of nodes 3 and 4, then code records 1 and 3.
  std::swap(v[kNodeLine], v[kNodeLine + 7]);
  std::swap(v[kNodeLine + 2], v[kNodeLine + 3]);
  std::swap(v[kCodeLine], v[kCodeLine + 2]);
  v[kVectorCount] = "     99";                       // the vector count is passed over: exactly N vector records follow
  v[3] = "  0.01,50 , 1.0E-03 0.001D0 0 1.0d-3 50";  // free format: commas, E and D exponents
  ModelFileContent got;
  ModelFileReadInfo info;
  ASSERT_TRUE(mf::parse(lines(v), got, info).ok());
  // Node 8's record, now first in the file, still lands in column 8: 0, 1.5 and 0.8.
  EXPECT_EQ(got.coordinates(1, 8), 0.0f);
  EXPECT_EQ(got.coordinates(2, 8), 1.5f);
  EXPECT_EQ(got.coordinates(3, 8), 0.8f);
  EXPECT_EQ(got.coordinates(1, 3), 2.0f);
  EXPECT_EQ(got.coordinates(2, 3), 1.5f);
  EXPECT_EQ(got.surface_codes(3), -3.0f);
  EXPECT_EQ(got.surface_codes(1), 110.0f);
  // The file reads as complete despite the vector count of 99.
  EXPECT_TRUE(info.complete);
}

TEST(ModelFileRead, DamagedFilesGiveTheirCodeAndLeaveTheTablesAlone) {
  const std::vector<std::string> v = one_element_lines();
  // Copies the lines with one of them replaced.
  auto with = [&](std::size_t i, const std::string& s) {
    std::vector<std::string> w = v;
    w[i] = s;
    return lines(w);
  };
  struct Case {
    const char* name;
    std::string text;
    int code;
  } cases[] = {
      {"empty", "", 1},
      {"cut in the header", join(v, 4), 1},
      {"cut in the nodes", join(v, kNodeLine + 4), 1},
      {"cut in the elements", join(v, kElementLine), 1},
      {"cut in the surface nodes", join(v, kSurfaceLine + 2), 1},
      {"cut in the codes", join(v, kCodeLine + 1), 1},
      {"cut in the vectors", join(v, kVectorCount + 3), 1},
      {"no object line", join(v, kObjectsLine), -1},
      {"cut in the links", join(v, kLinkLine), -1},
      {"cut in the layer values", join(v, kLayerLine), -1},
      {"garbage node", with(kNodeLine + 2, "      3  x.5  1 1"), 1},
      {"garbage object line", with(kObjectsLine, "      1 0 1 1 zero"), -1},
      {"node N + 1", with(kNodeLine + 2, "      9  1 1 1"), 1},
      {"node 0", with(kNodeLine + 2, "      0  1 1 1"), 1},
      {"repeated node", with(kNodeLine + 2, "      2  1 1 1"), 1},
      {"repeated coded node", with(kCodeLine + 1, "      1  5."), 1},
      {"element names node 9", with(kElementLine, "      1 1 1 2 3 4 5 6 7 9"), 1},
      {"element 2 of 1", with(kElementLine, "      2 1 1 2 3 4 5 6 7 8"), 1},
      {"surface node 0", with(kSurfaceLine, "      0"), 1},
      {"L > N", with(7, "      9      3"), 1},
      {"negative count", with(6, "     -1      1"), 1},
      {"count of 2e9", with(6, "2000000000      1"), 1},
      {"tool 10", with(kObjectsLine, "      1 0 1 1 10"), 1},
      {"element of object 2 of 1", with(kElementLine, "      1 2 1 2 3 4 5 6 7 8"), 1},
      {"no objects for the element", with(kObjectsLine, "      0 0 1 1 0"), 1},
      {"negative object count", with(kObjectsLine, "     -1 0 1 1 0"), 1},
      {"tool counts differ", with(kToolCount, "      1"), 1},
  };
  // Each case is refused as damaged. The failure code is -1 for a missing or cut objects record,
  // links or layer values and for an objects record that does not read. It is 1 for every other
  // case here, including bad counts in the objects record and a tool count that differs from it.
  for (const Case& k : cases) {
    // The target starts full, with path "kept", so the checks show that a failed read changes
    // nothing; node_count stays 8.
    ModelFileContent got = one_element();
    got.path = "kept";
    ModelFileReadInfo info;
    formats::Outcome o = mf::parse(k.text, got, info);
    EXPECT_EQ(o.status, Status::damaged) << k.name;
    EXPECT_EQ(info.failure_code, k.code) << k.name;
    EXPECT_EQ(got.path, "kept") << k.name;
    EXPECT_EQ(got.node_count, 8) << k.name;
  }
}

TEST(ModelFileRead, ToolBlocksAreValidatedAgainstTheirCapacities) {
  ModelFileContent c = empty_content(0, 0, 0, 1, 1, 3);
  c.tool_facet_counts(1) = 1;
  c.tool_node_counts(1) = 3;
  for (int p = 1; p <= 3; ++p) c.tool_facets(1, 1, p) = p;
  // One tool with one facet of three points, and capacities 1 and 3.
  std::string text = encoded(c);
  ModelFileContent got;
  ModelFileReadInfo info;
  ASSERT_TRUE(mf::parse(text, got, info).ok());
  EXPECT_TRUE(info.tool_surfaces_read);
  EXPECT_EQ(got.tool_facets(1, 1, 3), 3);

  // A file cut inside the tool records is damaged in its object section.
  const std::string objects_line = "     0  0  0  0  1\r\n";
  ASSERT_NE(text.find(objects_line), std::string::npos);
  ModelFileContent untouched;
  EXPECT_EQ(mf::parse(text.substr(0, text.find(objects_line) + objects_line.size()), untouched, info).status,
            Status::damaged);
  EXPECT_EQ(info.failure_code, -1);

  // Replaces only the first occurrence.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string head = "     1      1      3   0.29300000000D+03";
  // Each change breaks one rule of the tool block: tool order, a facet count over the capacity of
  // 1, a node count over 3, a corner 4 beyond three points, and node 3 renumbered as 2, repeating
  // node 2. Each gives code 1.
  for (const std::string& bad : {replaced(head, "     2      1      3   0.29300000000D+03"),  // tool 2 first
                                 replaced(head, "     1      2      3   0.29300000000D+03"),  // over F
                                 replaced(head, "     1      1      4   0.29300000000D+03"),  // over M
                                 replaced("     1        1      2      3", "     1        1      2      4"),
                                 replaced("     3     0.0", "     2     0.0")}) {
    ModelFileContent kept;
    EXPECT_EQ(mf::parse(bad, kept, info).status, Status::damaged);
    EXPECT_EQ(info.failure_code, 1);
  }
}

TEST(ModelFileRead, MissingFileIsMissingAndCreatesNothing) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / "kalven_no_such_model.dat";
  // Removes the path first, so the file surely does not exist.
  std::filesystem::remove(p);
  ModelFileContent got;
  ModelFileReadInfo info;
  EXPECT_EQ(mf::read(p, got, info).status, Status::missing);
  EXPECT_EQ(info.failure_code, 1);
  // Reading a missing file creates nothing.
  EXPECT_FALSE(std::filesystem::exists(p));
}

}  // namespace
