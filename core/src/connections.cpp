/*
 * Resizes the connection tables when a connection count changes, and tracks up to two connected
 * tools and their fixed-width label. Each resize keeps the leading entries that fit the old count,
 * the new count and the array's current count, and fills the rest. Only the existing-connection
 * records get a default record.
 */
#include "core/connections.hpp"

#include <algorithm>

namespace core {

namespace {

// The nine values, in row order, of a newly added existing-connection record.
constexpr float existing_defaults[9] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6.0f, 1.0f, 20.0f};

// Kept entries: 1..min(old, new), never more than the array holds.
int kept(int old_count, int new_count, int have) { return std::max(0, std::min({old_count, new_count, have})); }

// Tools 0 to 9 print as one digit and any other number as '*', so the label keeps its length: 3
// gives '3', 12 gives '*'.
char tool_digit(std::int32_t t) { return t >= 0 && t <= 9 ? static_cast<char>('0' + t) : '*'; }

}  // namespace

void resize_existing_connections(std::int32_t new_count, std::int32_t old_count, ConnectionTables& c) {
  const int n = std::max(new_count, 0);
  const int o = std::max(old_count, 0);

  // A missing array keeps nothing and is filled with connection_welded_nugget; old 5, new 3 with 5
  // held keeps 3.
  const int kt = kept(o, n, c.existing_connection_type.exists() ? c.existing_connection_type.count() : 0);
  c.existing_connection_type.rebuild({n}, {kt}, connection_welded_nugget);

  const bool had_records = c.existing_connections.exists();
  const int kr = kept(o, n, had_records ? c.existing_connections.count() : 0);
  c.existing_connections.rebuild({9, n}, {9, kr}, 0.0f);
  // Only the record numbered with the new count gets the defaults, and only when it was not kept.
  const bool grows = !had_records || n >= o;
  // Growing from 2 to 5 keeps columns 1 and 2, leaves 3 and 4 at zero and writes the defaults into
  // 5; shrinking from 3 to 2 writes none.
  if (grows && n >= 1 && n > kr)
    for (int i = 1; i <= 9; ++i) c.existing_connections(i, n) = existing_defaults[i - 1];
}

void resize_tool_connections(std::int32_t new_count, std::int32_t old_count, ConnectionTables& c) {
  const int n = std::max(new_count, 0);
  const int o = std::max(old_count, 0);
  auto have = [](const auto& a) { return a.exists() ? a.count() : 0; };
  const int k1 = kept(o, n, have(c.tool_connections));
  c.tool_connections.rebuild({10, n}, {10, k1}, 0.0f);
  const int k2 = kept(o, n, have(c.tool_connection_velocities));
  c.tool_connection_velocities.rebuild({3, n}, {3, k2}, 0.0f);
  const int k3 = kept(o, n, have(c.tool_connection_codes));
  c.tool_connection_codes.rebuild({n}, {k3}, 0);
}

std::string format_tool_connection_label(std::int32_t first, std::int32_t second, std::int32_t symmetry_xy) {
  std::string label;
  if (first < 1) {
    label = "Missing connection";
  } else if (second > 0) {
    label = "Assigned connection: From tool 1 to tool 2";
    // Indexes 31 and 41 are the placeholder digits of the template; changing the text means moving
    // them.
    label[31] = tool_digit(first);
    label[41] = tool_digit(second);
  } else if (symmetry_xy == 1) {
    label = "Assigned connection: From tool 1 to xy-plane";
    label[31] = tool_digit(first);
  } else {
    label = "Missing connection";
  }
  // Pads with spaces or cuts the text to the fixed width.
  label.resize(tool_connection_label_width, ' ');
  return label;
}

// A third distinct tool overwrites the second: with first 2 and second 5, marking 7 gives second
// 7.
void mark_connected_tool(ConnectionTables& c, std::int32_t tool) {
  if (c.first_connected_tool < 1 || c.first_connected_tool == tool)
    c.first_connected_tool = tool;
  else
    c.second_connected_tool = tool;
}

void clear_connected_tool(ConnectionTables& c, std::int32_t tool) {
  // Clearing the first tool promotes the second; a tool in neither slot changes nothing.
  if (tool == c.first_connected_tool) {
    c.first_connected_tool = c.second_connected_tool;
    c.second_connected_tool = 0;
  } else if (tool == c.second_connected_tool) {
    c.second_connected_tool = 0;
  }
}

}  // namespace core
