// Restart files byte for byte against small fixtures, rewrites, and every kind of damage a reader
// must refuse before it stores anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/restart_file.hpp"
#include "restart_fixture.hpp"
#include "sysio/atomic_file.hpp"
#include "fixtures.hpp"

namespace {

using formats::Status;

std::string fixture(const char* name) { return format_fixtures::data_bytes(name); }

// The text with line `n` (1-based) replaced.
std::string with_line(const std::string& text, int n, const std::string& line) {
  std::size_t b = 0;
  for (int k = 1; k < n; ++k) b = text.find('\n', b) + 1;
  std::size_t e = text.find('\n', b);
  // As in the fast test, the replaced line loses its own carriage return and gets one back before
  // its line feed.
  return text.substr(0, b) + line + "\r" + text.substr(e);
}

// Returns the first n lines with their line ends: for "a\r\nb\r\nc" and n = 2 it gives
// "a\r\nb\r\n".
std::string first_lines(const std::string& text, int n) {
  std::size_t e = 0;
  for (int k = 0; k < n; ++k) e = text.find('\n', e) + 1;
  return text.substr(0, e);
}

// out is reused, so each encode must replace what the previous one left there, or the later
// comparisons fail.
TEST(RestartFile, EncodesBothProfilesAndTheToolsByteForByte) {
  std::string out;
  ASSERT_TRUE(rf::encode_workpiece(one_hexahedron(), rf::Profile::rewriter, out));
  EXPECT_EQ(out, fixture("one_hexahedron.rs2"));
  ASSERT_TRUE(rf::encode_workpiece(one_hexahedron(), rf::Profile::transfer, out));
  EXPECT_EQ(out, fixture("one_hexahedron_transfer.rs2"));
  ASSERT_TRUE(rf::encode_tools(two_tools(), out));
  EXPECT_EQ(out, fixture("two_tools.rs2"));
}

TEST(RestartFile, TwoRewritesKeepEveryBlockAndMoveTheTitle) {
  std::string text = fixture("one_hexahedron.rs2");
  // Each pass reads the previous pass's output, so the second rewrite starts from the first one's
  // text.
  for (int rewrite = 1; rewrite <= 2; ++rewrite) {
    rf::Workpiece w;
    ASSERT_TRUE(rf::read_workpiece_text(text, w)) << rewrite;
    EXPECT_EQ(rf::parse_format_version(w.title), 1.18);
    std::string again;
    ASSERT_TRUE(rf::encode_workpiece(w, rf::Profile::rewriter, again));
    // The title gains one leading blank and loses its last character; nothing else changes,
    // except the code 10000 line, which was read back as 0 and now has no line.
    const std::string title = again.substr(0, again.find('\r'));
    // Rewrite 1 gives 2 blanks, the 16-character title and 239 blanks; rewrite 2 gives 3, 16 and
    // 238. Both titles are 257 characters long.
    EXPECT_EQ(title, std::string(std::size_t(rewrite) + 1, ' ') + "1.18_one element" +
                         std::string(256 - 16 - std::size_t(rewrite), ' '));
    std::string expected = fixture("one_hexahedron.rs2");
    expected = with_line(expected, 8, "     3      2");
    expected.erase(expected.find("     4         0.\r\n"), 19);
    // The comparison starts at the first line feed, which leaves the title out.
    EXPECT_EQ(again.substr(again.find('\n')), expected.substr(expected.find('\n'))) << rewrite;
    text = again;
  }
}

TEST(RestartFile, ReadsTheToolsBack) {
  rf::ToolSet t;
  ASSERT_TRUE(rf::read_tools_text(fixture("two_tools.rs2"), t));
  ASSERT_EQ(t.tools.size(), 2u);
  EXPECT_EQ(t.tools[1].node_count, 4);
  EXPECT_EQ(t.tools[1].facets(2, 2), 4);
  EXPECT_EQ(t.tools[0].parameters[6], 1.2346);
  std::string out;
  ASSERT_TRUE(rf::encode_tools(t, out));
  EXPECT_EQ(out, fixture("two_tools.rs2"));
}

TEST(RestartFile, StopsAfterTheElementsWhenAsked) {
  // Seventeen lines end just after the element record, so a full read runs out of text while an
  // elements-only read has all it needs.
  const std::string cut = first_lines(fixture("one_hexahedron.rs2"), 17);
  rf::Workpiece w;
  EXPECT_EQ(rf::read_workpiece_text(cut, w).status, Status::damaged);
  ASSERT_TRUE(rf::read_workpiece_text(cut, w, {.elements_only = true}));
  EXPECT_TRUE(w.stopped_after_elements);
  // Corner 7 of element 1 is node 7, and the group read from the same line is 7.
  EXPECT_EQ(w.elements(7, 1), 7);
  EXPECT_EQ(w.element_group(1), 7);
}

TEST(RestartFile, LinkKindsWithoutLinesAndStoredNumbers) {
  // Link kind 3 with a positive count has no item lines; lines stored under their own numbers.
  std::string text = fixture("one_hexahedron.rs2");
  text = with_line(text, 36, "     4      3");
  text.erase(text.find("     1    11    12"),
             text.find('\n', text.find("     1    11    12")) + 1 - text.find("     1    11    12"));
  text = with_line(text, 9, "     2         0.1000000D+01       0.0000000D+00       0.0000000D+00");
  text = with_line(text, 10, "     1         0.0000000D+00       0.0000000D+00       0.0000000D+00");
  rf::Workpiece w;
  ASSERT_TRUE(rf::read_workpiece_text(text, w)) << rf::read_workpiece_text(text, w).detail;
  EXPECT_EQ(w.link_count, 4);
  EXPECT_EQ(w.link_kind, 3);
  // Passes whether links was never created or is empty.
  EXPECT_FALSE(w.links.exists() && w.links.size() > 0);
  EXPECT_EQ(w.nodes(1, 2), 1.0);
  EXPECT_EQ(w.nodes(1, 1), 0.0);
  EXPECT_EQ(w.point_record_ints(1), 42);  // a stored integer, not a line number
}

TEST(RestartFile, VersionIsCheckedBeforeAnythingElse) {
  const std::string text = fixture("one_hexahedron.rs2");
  struct Case {
    std::string title;
    Status status;
  } cases[] = {
      {" 1.18_one element", Status::ok},   {"  1.18_x", Status::ok},         {"12.05_x", Status::ok},
      {"1.17_x", Status::unsupported},     {"1.179_x", Status::unsupported}, {"v1.18_x", Status::unsupported},
      {"no version", Status::unsupported}, {"1.1a_x", Status::unsupported},
  };
  for (const Case& k : cases) {
    rf::Workpiece w;
    EXPECT_EQ(rf::read_workpiece_text(with_line(text, 1, k.title), w).status, k.status) << k.title;
    if (k.status != Status::ok) {  // a title alone: the version decides before the body is missed
      EXPECT_EQ(rf::read_workpiece_text(k.title + "\r\n", w).status, k.status) << k.title;
    }
  }
}

TEST(RestartFile, DamageIsRefusedAndLeavesTheCallersRecord) {
  const std::string text = fixture("one_hexahedron.rs2");
  struct Case {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"node number outside 1..N", with_line(text, 10, "     9         0.1 0 0"), 10},
      {"node number repeated", with_line(text, 10, "     1         0.1 0 0"), 10},
      {"element node outside 1..N",
       with_line(text, 17, "     1        7        1      2      3      4      5      6      7      9"), 17},
      {"element node 0",
       with_line(text, 17, "     1        7        0      2      3      4      5      6      7      8"), 17},
      {"element number 2 of 1",
       with_line(text, 17, "     2        7        1      2      3      4      5      6      7      8"), 17},
      {"nodes per element 6", with_line(text, 5, "     6      4      0      1      2"), 5},
      {"negative node count", with_line(text, 7, "    -8      1"), 7},
      {"node count beyond the file", with_line(text, 7, "  99999      1"), 7},
      {"surface node outside 1..N", with_line(text, 19, "     9"), 19},
      {"boundary code node repeated", with_line(text, 22, "     2         0."), 22},
      {"node vector count negative", with_line(text, 24, "    -2"), 24},
      {"a word for a real", with_line(text, 27, "     1      0.1250D+00    abc"), 27},
      {"asterisks for a number", with_line(text, 12, "*****         0.0 0.0 0.0"), 12},
      {"element flags neither 0 nor E", with_line(text, 44, "     2"), 44},
      {"file ends inside the tensors", first_lines(text, 50), 51},
      {"empty file", "", 1},
  };
  for (const Case& k : cases) {
    // The target starts as a full workpiece titled "kept", and the check at the end shows that a
    // refused read left it as it was.
    rf::Workpiece w = one_hexahedron();
    w.title = "kept";
    formats::Outcome o = rf::read_workpiece_text(k.text, w);
    EXPECT_EQ(o.status, Status::damaged) << k.name << ": " << o.detail;
    EXPECT_FALSE(o.detail.empty()) << k.name;
    EXPECT_NEAR(double(o.line), k.line, 1.0) << k.name << ": " << o.detail;
    EXPECT_EQ(w.title, "kept") << k.name;
  }

  const std::string tools = fixture("two_tools.rs2");
  struct ToolCase {
    const char* name;
    std::string text;
  } tool_cases[] = {
      {"facet corner outside the tool", with_line(tools, 9, "     1        1      2      4")},
      {"tool number repeated", with_line(tools, 10, "     1        2        4       0.1000000D+01")},
      {"facet count over the maximum", with_line(tools, 10, "     2        3        4       0.1000000D+01")},
      {"negative tool count", with_line(tools, 1, "    -2")},
      {"short file", first_lines(tools, 14)},
  };
  for (const ToolCase& k : tool_cases) {
    rf::ToolSet t;
    // facet_max is preset to 77 so the test can see that a refused read leaves the set's fields
    // alone.
    t.facet_max = 77;
    EXPECT_EQ(rf::read_tools_text(k.text, t).status, Status::damaged) << k.name;
    EXPECT_EQ(t.facet_max, 77) << k.name;
  }
}

TEST(RestartFile, RefusesNumbersItsFieldsCannotHold) {
  rf::Workpiece w = one_hexahedron();
  w.element_group(1) = 100000;
  std::string out = "old";
  formats::Outcome o = rf::encode_workpiece(w, rf::Profile::rewriter, out);
  EXPECT_EQ(o.status, Status::too_large);
  EXPECT_EQ(o.line, 17);
  // On a refusal the output is cleared rather than left as "old" or half written.
  EXPECT_TRUE(out.empty());
}

TEST(RestartFile, WriteSnapsSmallCoordinatesInMemory) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("restart_write_" + std::to_string(::getpid()) + ".rs2");
  rf::Workpiece w = one_hexahedron();
  // After the write, the coordinates are read from w itself, so the checks see what writing did to
  // the caller's object.
  ASSERT_TRUE(rf::write_workpiece(file, w, rf::Profile::rewriter));
  EXPECT_EQ(w.nodes(1, 1), 0.0);
  EXPECT_EQ(w.nodes(3, 3), 0.002);
  std::string text;
  ASSERT_TRUE(sysio::read_file(file, text, std::int64_t{1} << 30).ok());
  // The file on disk matches the rewriter fixture byte for byte.
  EXPECT_EQ(text, fixture("one_hexahedron.rs2"));
  rf::Workpiece back;
  EXPECT_TRUE(rf::read_workpiece(file, back));
  fs::remove(file);
  // Once the file is removed, reading it reports missing rather than damaged.
  EXPECT_EQ(rf::read_workpiece(file, back).status, Status::missing);
}

}  // namespace
