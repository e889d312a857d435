// The neutral file reader into the loaded step: its edge cases as a table over small files made by the
// module's encoder (and edited as text where the case needs a record the encoder never writes), and a
// damaged file that leaves the loaded step as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"
#include "result_step_gen.hpp"
#include "results/result_step_read.hpp"

namespace {

namespace nrf = formats::neutral_result_file;
using core::ResultStepFields;

// Splits at each CRLF; text ending in CRLF gives no trailing empty entry, so text_of(lines_of(t))
// returns the encoder's text unchanged, e.g. "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Every line, the last included, gets its CRLF back.
std::string text_of(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

// A failed encode is recorded as a test failure, but the case still goes on with whatever text was
// produced.
std::string encoded(const nrf::Content& c) {
  std::string t;
  const formats::Outcome o = nrf::encode(c, t);
  EXPECT_TRUE(o.ok()) << o.detail;
  return t;
}

// A 2 by 1 by 2 mesh; the checks build it again and compare the loaded step against that fresh
// content.
nrf::Content small() {
  bench_gen::StepSpec spec;
  spec.nx = 2, spec.ny = 1, spec.nz = 2;
  return bench_gen::make_neutral_step(spec);
}

TEST(NeutralResultRead, EdgeCases) {
  format_fixtures::ProgramFolder dir("neutral_read_cases");
  struct Case {
    const char* name;
    std::string (*text)();
    bool loads;
    void (*check)(const ResultStepFields&);
  };
  // Each case gives the file's text, whether it must load, and a check that runs only after a
  // successful load.
  const Case cases[] = {
      {"node records in the order 2, 1 store each node at its number",
       [] {
         auto l = lines_of(encoded(small()));
         // Swaps the entries at indices 2 and 3, the two node records the case name calls 1 and 2;
         // the check expects the unswapped arrays, so records are placed by their number.
         std::swap(l[2], l[3]);
         return text_of(l);
       },
       true,
       [](const ResultStepFields& s) {
         const nrf::Content c = small();
         EXPECT_EQ(s.node_coords.storage(), c.coordinates);
         EXPECT_EQ(s.velocity.storage(), c.velocity);
       }},
      {"temperatures: 250 K becomes 293, 300 stays, the peak is never raised",
       [] {
         nrf::Content c = small();
         // Read back as 293, 300, 293: only the value below 293 is raised, and the peak keeps its
         // 250.
         c.temperature[0] = 250.0f, c.temperature[1] = 300.0f, c.temperature[2] = 293.0f;
         c.peak_temperature[0] = 250.0f;
         return encoded(c);
       },
       true,
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.temperature(1), 293.0f);
         EXPECT_EQ(s.temperature(2), 300.0f);
         EXPECT_EQ(s.temperature(3), 293.0f);
         EXPECT_EQ(s.peak_temperature(1), 250.0f);
       }},
      {"damage per element: 0.99 and 1.0 give 0, 0.4 gives 0.6",
       [] {
         nrf::Content c = small();
         // Four elements: per the checks, 0.99, 1.0 and 1.5 give damage 0, and 0.4 gives 1 - 0.4.
         c.relative_density = {0.99f, 1.0f, 0.4f, 1.5f};
         return encoded(c);
       },
       true,
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.damage.count(), 4);
         EXPECT_EQ(s.damage(1), 0.0f);
         EXPECT_EQ(s.damage(2), 0.0f);
         EXPECT_EQ(s.damage(3), 1.0f - 0.4f);
         EXPECT_EQ(s.damage(4), 0.0f);
       }},
      {"the second tool has more facets: the table grows, the first tool's facets stay",
       [] {
         nrf::Content c = small();
         c.tools[0].facet_count = 2;
         c.tools[0].facets.resize(6);
         // The first tool gets two facets of three corners each: facet 1 is (1, 2, 3), facet 2 is
         // (3, 2, 1).
         c.tools[0].facets = {1, 2, 3, 3, 2, 1};
         return encoded(c);
       },
       true,
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.tool_count, 2);
         // The capacity follows the second tool's 8 facets; the first tool's second facet still
         // reads 3 at corner 1 and 1 at corner 3.
         EXPECT_EQ(s.tool_facet_capacity, 8);
         EXPECT_EQ(s.tool_facet_count(1), 2);
         EXPECT_EQ(s.tool_facets(1, 2, 1), 3);
         EXPECT_EQ(s.tool_facets(1, 2, 3), 1);
         EXPECT_EQ(s.tool_facets(2, 8, 1), 5);
         EXPECT_EQ(s.reference_tool_points.storage(), s.tool_points.storage());
       }},
      {"a file that ends after record 12 loads without contacts",
       [] {
         nrf::Content c = small();
         c.has_contacts = false;
         // Without contacts the encoder ends the file after record 12.
         c.contact_nodes.clear();
         return encoded(c);
       },
       true, [](const ResultStepFields& s) { EXPECT_EQ(s.contact_point_count, 0); }},
      {"a file without record 12 is damaged",
       [] {
         nrf::Content c = small();
         c.has_contacts = false;
         c.contact_nodes.clear();
         auto l = lines_of(encoded(c));
         // Dropping the last line removes record 12, so the load must fail.
         l.pop_back();
         return text_of(l);
       },
       false, nullptr},
      {"no tools: no tool tables and no capacities",
       [] {
         nrf::Content c = small();
         c.tools.clear();
         return encoded(c);
       },
       true,
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.tool_count, 0);
         EXPECT_EQ(s.tool_point_capacity, 0);
         EXPECT_FALSE(s.tool_points.exists());
       }},
      {"a neutral step: reference copies, no metallurgy, no melting points, every object a workpiece",
       [] { return encoded(small()); }, true,
       [](const ResultStepFields& s) {
         // A neutral file has no hardness, so every node reads 0, and the reference coordinates
         // equal the current ones.
         EXPECT_EQ(s.file_kind, core::result_file_neutral);
         EXPECT_EQ(s.reference_coords.storage(), s.node_coords.storage());
         EXPECT_EQ(s.hardness.storage(), std::vector<float>(std::size_t(s.node_count), 0.0f));
         EXPECT_EQ(s.melting_point_max, 0.0f);
         EXPECT_EQ(s.room_temperature, 20.0f);
         EXPECT_EQ(s.object_count, 2);
         EXPECT_EQ(s.object_kinds.storage(), (std::vector<std::int32_t>{2, 2}));
         EXPECT_EQ(s.stress.extents(), (std::array<int, 2>{8, 4}));
         EXPECT_GT(s.boundary_face_count, 0);
         EXPECT_GT(s.contact_point_count, 0);
       }},
      {"a node number above nn is damaged",
       [] {
         auto l = lines_of(encoded(small()));
         // Writes 99 over the five characters after the first in a node record, a number above the
         // mesh's node count.
         l[2].replace(1, 5, "   99");
         return text_of(l);
       },
       false, nullptr},
  };
  // Every case first loads this good file, so a failing load has loaded content it must leave
  // alone.
  const std::string good = dir.file("case_fem1.neu");
  format_fixtures::write_bytes(good, encoded(small()));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResultStepFields s;
    ASSERT_TRUE(results::load_neutral_result_file(good, s).ok());
    // A copy taken before the case file is read, to compare against after a failure.
    const ResultStepFields before = s;
    const std::string path = dir.file("case_fem2.neu");
    format_fixtures::write_bytes(path, k.text());
    const formats::Outcome o = results::load_neutral_result_file(path, s);
    EXPECT_EQ(o.ok(), k.loads) << o.detail << " line " << o.line;
    // Damaged cases have a null check and never reach it; a case that should load but fails skips
    // its check.
    if (k.loads && o.ok()) k.check(s);
    if (!k.loads) {
      // A rejected file leaves coordinates, stresses and tool facets exactly as the good load left
      // them.
      EXPECT_EQ(s.node_coords.storage(), before.node_coords.storage());
      EXPECT_EQ(s.stress.storage(), before.stress.storage());
      EXPECT_EQ(s.tool_facets.storage(), before.tool_facets.storage());
    }
  }
}

}  // namespace
