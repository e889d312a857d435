#pragma once
// The existing connections of step 2 and the gap closing that must come before them.

#include <cstdint>

#include "core/connections.hpp"
#include "core/object_table.hpp"
#include "editor/model_editor.hpp"

namespace editor {

namespace op {
inline constexpr int remove_connection = 50;
inline constexpr int include_connections = 57;
inline constexpr int add_connection = 58;
inline constexpr int connection_values = 59;
inline constexpr int choose_connection = 60;
inline constexpr int connection_transparency = 61;
}  // namespace op

inline constexpr int gaps_dialog = 1673;

// Appends one connection with the default values, centred at (0, 0, h) with h the lowest centroid
// z of an interface, else a coating, else a workpiece that lies outside every connection's height
// band; with none, 0 for the first connection or 1.5 above the highest connection. It becomes the
// active one.
void add_cylindrical_connection(core::ConnectionTables& k, const core::ObjectTable& o,
                                const core::OneBased<float, 2>& centroids);

// The surface codes when the model changed, the object groups, and the gaps closed behind dialog
// 1673. False, with the model exactly as before, when the gaps cannot be closed or closing them
// would turn an element inside out.
bool close_gaps_or_keep_model(EditorContext& cx);

void include_connections_changed(EditorContext& cx);  // op 57
void add_connection(EditorContext& cx);               // op 58
void connection_values_changed(EditorContext& cx);    // op 59
void connection_chosen(EditorContext& cx);            // op 60
void transparencies_changed(EditorContext& cx);       // op 61
void remove_connection(EditorContext& cx);            // op 50

}  // namespace editor
