/*
 * Tests the connection-table routines: resizing the existing-connection and tool-connection arrays
 * while keeping the records both counts share, the fixed-width tool connection label, and the two
 * connected-tool slots. The resize tests fill arrays with stamp. They then hand expect_kept the
 * new, old and kept extents, the stamp base, and a function giving each fresh entry.
 */
#include "core/connections.hpp"

#include <gtest/gtest.h>

#include <string>

#include "table_check.hpp"

using namespace core;
using table_check::all;
using table_check::expect_kept;
using table_check::Index;
using table_check::stamp;

namespace {

// The nine values a new existing-connection record takes when it lies past the kept records and is
// the last one; earlier fresh records get 0.0.
const float nugget_defaults[9] = {0, 0, 1, 0, 0, 0, 6.0f, 1.0f, 20.0f};

ConnectionTables existing(int n) {
  ConnectionTables c;
  c.existing_connection_type.create(n);
  c.existing_connections.create(9, n);
  stamp(c.existing_connection_type, 100);
  stamp(c.existing_connections, 200);
  return c;
}

}  // namespace

TEST(ExistingConnections, KeepingResize) {
  // new record c gets the defaults only when it was not kept; records between old and new are 0.0
  struct Step {
    int o, c;
  };
  // The steps grow by one, shrink, grow from empty, keep the size and shrink to empty; for 0 -> 2,
  // record 1 is zero and record 2 gets the defaults.
  for (const Step s : {Step{2, 3}, Step{3, 2}, Step{0, 2}, Step{2, 2}, Step{1, 0}}) {
    SCOPED_TRACE(std::to_string(s.o) + " -> " + std::to_string(s.c));
    ConnectionTables c = existing(s.o);
    resize_existing_connections(s.c, s.o, c);
    const int m = std::min(s.o, s.c);
    // Type entries past the kept ones become 1.
    expect_kept<std::int32_t, 1>(c.existing_connection_type, {s.c}, {s.o}, {m}, 100, all<std::int32_t, 1>(1), "type");
    const int last = s.c;
    expect_kept<float, 2>(
        c.existing_connections, {9, s.c}, {9, s.o}, {9, m}, 200,
        [last](const Index<2>& i) { return i[1] == last ? nugget_defaults[i[0] - 1] : 0.0f; }, "records");
  }
}

TEST(ExistingConnections, MissingArraysAreCreated) {
  ConnectionTables c;
  resize_existing_connections(2, 0, c);
  ASSERT_EQ(c.existing_connections.extents(), (std::array<int, 2>{9, 2}));
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(c.existing_connections(i, 1), 0.0f);
    EXPECT_EQ(c.existing_connections(i, 2), nugget_defaults[i - 1]);
  }
  EXPECT_EQ(c.existing_connection_type(1), 1);
  EXPECT_EQ(c.existing_connection_type(2), 1);
}

TEST(ToolConnections, KeepingResizeWithZeros) {
  struct Step {
    int o, c;
  };
  for (const Step s : {Step{1, 2}, Step{3, 1}, Step{2, 2}, Step{0, 3}}) {
    SCOPED_TRACE(std::to_string(s.o) + " -> " + std::to_string(s.c));
    ConnectionTables c;
    c.tool_connections.create(10, s.o);
    c.tool_connection_velocities.create(3, s.o);
    c.tool_connection_codes.create(s.o);
    stamp(c.tool_connections, 100);
    stamp(c.tool_connection_velocities, 300);
    stamp(c.tool_connection_codes, 400);
    resize_tool_connections(s.c, s.o, c);
    const int m = std::min(s.o, s.c);
    // Tool arrays fill fresh entries with zero only; no record gets defaults.
    expect_kept<float, 2>(c.tool_connections, {10, s.c}, {10, s.o}, {10, m}, 100, all<float, 2>(0.0f), "records");
    expect_kept<float, 2>(c.tool_connection_velocities, {3, s.c}, {3, s.o}, {3, m}, 300, all<float, 2>(0.0f),
                          "velocities");
    expect_kept<std::int32_t, 1>(c.tool_connection_codes, {s.c}, {s.o}, {m}, 400, all<std::int32_t, 1>(0), "codes");
  }
}

TEST(ToolConnections, OldCountBeyondTheArrayIsNotRead) {
  ConnectionTables c;
  c.tool_connections.create(10, 1, 5.0f);
  c.tool_connection_velocities.create(3, 1, 5.0f);
  // The old count 3 exceeds the single stored record: record 1 keeps 5.0, records 2 and 3 are
  // zero, and the absent codes array is created with 3 entries.
  resize_tool_connections(3, 3, c);
  EXPECT_EQ(c.tool_connections(1, 1), 5.0f);
  EXPECT_EQ(c.tool_connections(10, 3), 0.0f);
  EXPECT_EQ(c.tool_connection_codes.count(), 3);
}

TEST(ToolConnectionLabel, Texts) {
  struct Case {
    int first, second, xy;
    std::string text;
  };
  const Case cases[] = {
      {0, 2, 1, "Missing connection"},
      {-1, 0, 0, "Missing connection"},
      {1, 2, 0, "Assigned connection: From tool 1 to tool 2"},
      {2, 1, 1, "Assigned connection: From tool 2 to tool 1"},
      {3, 0, 1, "Assigned connection: From tool 3 to xy-plane"},
      {3, -2, 1, "Assigned connection: From tool 3 to xy-plane"},
      {3, 0, 0, "Missing connection"},
      {3, 0, 2, "Missing connection"},
      {10, 4, 0, "Assigned connection: From tool * to tool 4"},
      {1, 12, 0, "Assigned connection: From tool 1 to tool *"},
      {11, 0, 1, "Assigned connection: From tool * to xy-plane"},
  };
  for (const Case& c : cases) {
    const std::string label = format_tool_connection_label(c.first, c.second, c.xy);
    // Every label is padded with spaces to 44 characters. Per the cases, a first tool below 1
    // gives the missing text. A second tool of 0 or less means the xy-plane, but only with xy 1.
    // Tool numbers of 10 or more print as *.
    ASSERT_EQ(label.size(), 44u);
    EXPECT_EQ(label, c.text + std::string(44 - c.text.size(), ' ')) << c.first << "," << c.second << "," << c.xy;
  }
}

TEST(ConnectedTools, MarkAndClear) {
  ConnectionTables c;
  mark_connected_tool(c, 3);
  EXPECT_EQ(c.first_connected_tool, 3);
  // Marking an already marked tool changes nothing.
  mark_connected_tool(c, 3);
  EXPECT_EQ(c.first_connected_tool, 3);
  EXPECT_EQ(c.second_connected_tool, 0);
  mark_connected_tool(c, 5);
  EXPECT_EQ(c.second_connected_tool, 5);
  clear_connected_tool(c, 3);  // the second moves up
  EXPECT_EQ(c.first_connected_tool, 5);
  EXPECT_EQ(c.second_connected_tool, 0);
  mark_connected_tool(c, 2);
  clear_connected_tool(c, 2);
  EXPECT_EQ(c.first_connected_tool, 5);
  EXPECT_EQ(c.second_connected_tool, 0);
  // Clearing a tool held in neither slot changes nothing.
  clear_connected_tool(c, 7);
  EXPECT_EQ(c.first_connected_tool, 5);
  clear_connected_tool(c, 5);
  EXPECT_EQ(c.first_connected_tool, 0);
}
