#pragma once
// Pieces the model operations share: the Yes/No question before an operation that conflicts with
// other definitions, the resets of the tool connections and of the existing connections that a Yes
// brings, and the movement slot of a new object.

#include <cstdint>
#include <string_view>

#include "core/case_data.hpp"
#include "editor/model_editor.hpp"

namespace editor {

// A Yes/No question with the question icon and Yes preselected: the conflict, two line breaks, the
// question. True on Yes.
bool ask_conflict(std::string_view conflict, std::string_view question, std::string_view title);

// An OK box with the exclamation icon.
void refuse(std::string_view text, std::string_view title);

// The tool connections of weld-strength testing cleared: the switch off, every node's connection 0,
// the records cut to one zeroed entry, the count 0 and the active one 1.
void reset_tool_connections(core::CaseData& c);

// The existing connections cleared: the switch and the gaps-closed flag off, the count 0, the active
// one 1, one welded-nugget record with the default values; dialog 111's panel shows it disabled.
void reset_existing_connections(core::CaseData& c, ModelEditWords& w);

// The questions before an operation that changes geometry: with tool connections, `tool_question`
// (the second sentence of the tool-connection question); with existing connections or their switch,
// `existing_question` when it is not empty. False when one was answered No; nothing has changed then.
// When neither applies only the gaps-closed flag is cleared (with `existing_question` given).
bool confirm_connection_resets(EditorContext& cx, std::string_view title, std::string_view tool_question,
                               std::string_view existing_question);

// After resize_all_object_arrays has grown the movement assignment for object `object` (the last one):
// the slots from that object on (the tools and the flag after them) move up one place and the new
// object's slot is 0.
void insert_object_slot(core::MovementTable& movements, std::int32_t object);

}  // namespace editor
