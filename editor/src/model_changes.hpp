#pragma once
// Pieces shared by the operations that change the model: the Yes/No question before a change that
// conflicts with connections already defined, the refusal box, the two connection resets, the
// removal of one entry from a numbered per-object list, and the insertion and removal of a slot of
// the movement assignment.

#include <cstdint>
#include <string_view>

#include "core/case_data.hpp"
#include "core/one_based.hpp"
#include "editor/model_editor.hpp"

namespace editor {

// Asks `sentence` + two line breaks + `question` in a Yes/No box with the question icon, Yes the
// default; true on Yes.
bool ask_conflict(std::string_view sentence, std::string_view question, std::string_view title);

// An OK box with the exclamation icon.
void refuse(std::string_view text, std::string_view title);

// Tool connections of weld-strength testing: none left, testing switched off, every node free.
void reset_tool_connections(core::CaseData& c);

// Existing connections: none left, one default record, the gaps no longer closed, and dialog 111's
// connection panel showing that record with its controls disabled.
void reset_existing_connections(core::CaseData& c, ModelEditWords& words);

// The two questions an operation asks before it changes the model while connections are defined:
// first about the tool connections (when there are any), then about the existing connections (when
// there are any or they are switched on). Each Yes resets what it asked about; a No stops, and a
// reset already made stays. `tool_question` and `nugget_question` are the questions' second lines.
// Returns true when the operation may go on. `gaps_open` clears the gaps-closed flag also when no
// question about the existing connections was asked.
bool confirm_connection_resets(EditorContext& cx, std::string_view tool_question, std::string_view nugget_question,
                               std::string_view title, bool gaps_open);

// Removes entry k of 1..n of a list whose last dimension is the entry: entries k+1..n move down by
// one and entry n becomes `cleared` in every value. Nothing happens when k lies outside 1..n or the
// array holds fewer than n entries.
template <typename T, int R>
void remove_numbered_entry(core::OneBased<T, R>& a, int k, int n, const T& cleared) {
  if (!a.exists() || k < 1 || k > n || a.count() < n) return;
  const std::size_t block = a.size() / static_cast<std::size_t>(a.count());
  auto& v = a.storage();
  for (std::size_t i = static_cast<std::size_t>(k - 1) * block; i + block < static_cast<std::size_t>(n) * block; ++i)
    v[i] = v[i + block];
  for (std::size_t i = static_cast<std::size_t>(n - 1) * block; i < static_cast<std::size_t>(n) * block; ++i)
    v[i] = cleared;
}

// The movement assignment (weld, movement, slot): slots 1..n are the objects, then the tools, then
// further slots. Removing slot k moves every later slot down by one and clears the last; inserting
// slot k moves slot k and every later one up by one (the last falls off) and clears slot k.
void remove_movement_slot(core::OneBased<std::int32_t, 3>& flags, int k);
void insert_movement_slot(core::OneBased<std::int32_t, 3>& flags, int k);

}  // namespace editor
