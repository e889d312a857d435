// The questions, refusals, connection resets and list edits that several model operations share.

#include "model_changes.hpp"

#include <string>

#include "editor/define_model.hpp"
#include "editor_texts.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"

namespace editor {

bool ask_conflict(std::string_view sentence, std::string_view question, std::string_view title) {
  std::string text(sentence);
  text += text::line_breaks;
  text += question;
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

void refuse(std::string_view text, std::string_view title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}

void reset_tool_connections(core::CaseData& c) {
  core::ConnectionTables& k = c.connections;
  c.include_strength_testing = 0;
  k.node_codes.fill(0);
  k.tool_connections = core::OneBased<float, 2>(10, 1);
  k.tool_connection_velocities = core::OneBased<float, 2>(3, 1);
  k.tool_connection_codes = core::OneBased<std::int32_t, 1>(1);
  k.tool_connection_count = 0;
  k.active_tool_connection = 1;
}

void reset_existing_connections(core::CaseData& c, ModelEditWords& words) {
  core::ConnectionTables& k = c.connections;
  c.include_existing_connections = 0;
  words.gaps_closed = 0;
  k.active_existing_connection = 1;
  k.existing_connection_count = 0;
  k.existing_connection_type = core::OneBased<std::int32_t, 1>::filled({1}, 1);
  const float record[9] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6.0f, 1.0f, 20.0f};
  k.existing_connections = core::OneBased<float, 2>(9, 1);
  for (int i = 1; i <= 9; ++i) k.existing_connections(i, 1) = record[i - 1];

  const kit::DialogRef d{define_model_dialog};
  constexpr int fields[9] = {6588, 6589, 6590, 6591, 6592, 6593, 6594, 6595, 6604};
  d.put_integer(6574, 0);
  d.put_integer(6575, 1);
  d.put_radio(6627);
  for (int i = 0; i < 9; ++i) d.put_real(fields[i], record[i]);
  d.set_field_state(6575, kit::fs_disabled);
  for (int f : fields) d.set_field_state(f, kit::fs_disabled);
  d.set_field_state(6573, kit::fs_disabled);
}

bool confirm_connection_resets(EditorContext& cx, std::string_view tool_question, std::string_view nugget_question,
                               std::string_view title, bool gaps_open) {
  core::CaseData& c = cx.case_data;
  if (c.connections.tool_connection_count > 0) {
    if (!ask_conflict(text::tool_connection_conflict, tool_question, title)) return false;
    reset_tool_connections(c);
  }
  if (c.connections.existing_connection_count > 0 || c.include_existing_connections == 1) {
    if (!ask_conflict(text::nugget_conflict, nugget_question, title)) return false;
    reset_existing_connections(c, cx.words);
  } else if (gaps_open) {
    cx.words.gaps_closed = 0;
  }
  return true;
}

namespace {

// Calls fn(weld, movement) for every run of slots.
void for_each_run(core::OneBased<std::int32_t, 3>& f, auto&& fn) {
  for (int w = 1; w <= f.extent(1); ++w)
    for (int m = 1; m <= f.extent(2); ++m) fn(w, m);
}

}  // namespace

void remove_movement_slot(core::OneBased<std::int32_t, 3>& f, int k) {
  if (!f.exists() || k < 1 || k > f.extent(3)) return;
  const int last = f.extent(3);
  for_each_run(f, [&](int w, int m) {
    for (int s = k; s < last; ++s) f(w, m, s) = f(w, m, s + 1);
    f(w, m, last) = 0;
  });
}

void insert_movement_slot(core::OneBased<std::int32_t, 3>& f, int k) {
  if (!f.exists() || k < 1 || k > f.extent(3)) return;
  const int last = f.extent(3);
  for_each_run(f, [&](int w, int m) {
    for (int s = last; s > k; --s) f(w, m, s) = f(w, m, s - 1);
    f(w, m, k) = 0;
  });
}

}  // namespace editor
