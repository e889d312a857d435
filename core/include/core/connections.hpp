#pragma once
// How the parts of the model are connected outside the mesh: existing connections (welded nuggets
// and shunts, as cylinders), the tool connections of weld-strength testing, and the electrical
// connection of the tools. Connections are numbered from 1.

#include <cstdint>
#include <string>

#include "core/one_based.hpp"

namespace core {

// existing_connection_type
inline constexpr std::int32_t connection_welded_nugget = 1;
inline constexpr std::int32_t connection_shunt = 2;

// Values of an existing connection record.
inline constexpr int existing_axis_x = 1;       // 1..3 axis vector
inline constexpr int existing_centre_x = 4;     // 4..6 centre, mm
inline constexpr int existing_diameter = 7;     // mm
inline constexpr int existing_height = 8;       // mm
inline constexpr int existing_temperature = 9;  // deg C

// Values of a tool connection record.
inline constexpr int tool_connection_x_from = 1;
inline constexpr int tool_connection_x_to = 2;
inline constexpr int tool_connection_y_from = 3;
inline constexpr int tool_connection_y_to = 4;
inline constexpr int tool_connection_z_from = 5;
inline constexpr int tool_connection_z_to = 6;
inline constexpr int tool_connection_face_range = 7;  // degrees
inline constexpr int tool_connection_nx = 8;          // 8..10 face direction

// The width of the connection label.
inline constexpr std::size_t tool_connection_label_width = 44;

struct ConnectionTables {
  // Existing connections.
  std::int32_t existing_connection_count = 0;
  std::int32_t active_existing_connection = 1;
  OneBased<std::int32_t, 1> existing_connection_type;  // per connection: 1 nugget, 2 shunt
  OneBased<float, 2> existing_connections;             // 9 x connections

  // Tool connections of weld-strength testing.
  std::int32_t tool_connection_count = 0;
  std::int32_t active_tool_connection = 1;
  OneBased<float, 2> tool_connections;              // 10 x connections
  OneBased<float, 2> tool_connection_velocities;    // 3 x connections, mm/s
  OneBased<std::int32_t, 1> tool_connection_codes;  // per connection, carried by the data file
  // Per node of the model mesh: the tool connection whose faces contain the node, 0 for none.
  // While a connection is being modified its entries are negated.
  OneBased<std::int32_t, 1> node_codes;
  std::int32_t node_code_count = 0;

  // Electrical connection of the tools; 0 = none.
  std::int32_t first_connected_tool = 0;
  std::int32_t second_connected_tool = 0;

  bool operator==(const ConnectionTables&) const = default;
};

// Brings the connection types and records from old_count to new_count connections, keeping
// 1..min(old, new). When growing, new types are 1, new records 0.0 except record new_count,
// which gets the defaults (axis 0, 0, 1; centre 0; diameter 6.0; height 1.0; 20.0 deg C).
void resize_existing_connections(std::int32_t new_count, std::int32_t old_count, ConnectionTables& c);

// Brings the tool connection records, velocities and codes from old_count to new_count
// connections, keeping 1..min(old, new); everything new is 0.
void resize_tool_connections(std::int32_t new_count, std::int32_t old_count, ConnectionTables& c);

// The 44-character, blank-padded label of the tools' electrical connection.
std::string format_tool_connection_label(std::int32_t first_connected_tool, std::int32_t second_connected_tool,
                                         std::int32_t symmetry_xy);

// Marking tool t as connected makes it the first connected tool when none is set or the first is
// t already, else the second. Clearing the first moves the second into its place; clearing the
// second clears it; clearing a tool that is neither changes nothing.
void mark_connected_tool(ConnectionTables& c, std::int32_t tool);
void clear_connected_tool(ConnectionTables& c, std::int32_t tool);

}  // namespace core
