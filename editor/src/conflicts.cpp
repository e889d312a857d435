// The conflict questions and the resets behind them, and the movement slot of a new object.

#include "editor/conflicts.hpp"

#include <string>

#include "editor/define_model.hpp"
#include "editor_texts.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"

namespace editor {

// Asks before an edit that would invalidate tool or existing connections, resets those tables when
// the user agrees, and opens a slot in the movement flags for an inserted object.
// confirm_connection_resets asks about tool connections first, then existing connections, stopping
// at the first refusal, so an agreed tool reset stays done even when the existing question is
// refused. ask_conflict returns true only when the message box answers 1.
bool ask_conflict(std::string_view conflict, std::string_view question, std::string_view title) {
  std::string t(conflict);
  t += text::line_breaks;
  t += question;
  return kit::message_box(kit::bb_yes_no, kit::bi_question, t, title, 1) == 1;
}

void refuse(std::string_view message, std::string_view title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, message, title);
}

void reset_tool_connections(core::CaseData& c) {
  core::ConnectionTables& k = c.connections;
  c.include_strength_testing = 0;
  const kit::DialogRef testing{strength_testing_dialog};
  // The testing box is unchecked only when the testing dialog exists.
  if (testing.exists()) testing.put_check(6462, 0);
  // Every node code goes to 0, so no node belongs to a connection; the table is cut to one zeroed
  // record, with count 0 and active record 1.
  for (std::int32_t& v : k.node_codes) v = 0;
  core::resize_tool_connections(1, k.tool_connections.exists() ? k.tool_connections.count() : 0, k);
  for (float& v : k.tool_connections) v = 0.0f;
  for (float& v : k.tool_connection_velocities) v = 0.0f;
  for (std::int32_t& v : k.tool_connection_codes) v = 0;
  k.tool_connection_count = 0;
  k.active_tool_connection = 1;
}

void reset_existing_connections(core::CaseData& c, ModelEditWords& w) {
  core::ConnectionTables& k = c.connections;
  c.include_existing_connections = 0;
  w.gaps_closed = 0;
  // Cut to no records, then grown to one: the one record gets the defaults.
  core::resize_existing_connections(0, k.existing_connections.exists() ? k.existing_connections.count() : 0, k);
  core::resize_existing_connections(1, 0, k);
  k.existing_connection_type(1) = core::connection_welded_nugget;
  k.existing_connection_count = 0;
  k.active_existing_connection = 1;
  const kit::DialogRef d{define_model_dialog};
  d.put_check(6570, 0);
  d.put_integer(6574, 0);
  d.put_integer(6575, 1);
  d.put_radio(6627);
  constexpr int fields[9] = {6588, 6589, 6590, 6591, 6592, 6593, 6594, 6595, 6604};
  // The nine default values of the one record are shown in the panel fields, which are then
  // disabled.
  for (int i = 0; i < 9; ++i) d.put_real(fields[i], k.existing_connections(i + 1, 1));
  d.set_field_state(6575, kit::fs_disabled);
  for (int f : fields) d.set_field_state(f, kit::fs_disabled);
  d.set_field_state(6573, kit::fs_disabled);
}

bool confirm_connection_resets(EditorContext& cx, std::string_view title, std::string_view tool_question,
                               std::string_view existing_question) {
  core::CaseData& c = cx.case_data;
  if (c.connections.tool_connection_count > 0) {
    if (!ask_conflict(text::tool_connections_conflict, tool_question, title)) return false;
    reset_tool_connections(c);
  }
  // An empty existing question skips that check entirely and leaves gaps_closed as it was.
  if (existing_question.empty()) return true;
  if (c.connections.existing_connection_count > 0 || c.include_existing_connections == 1) {
    if (!ask_conflict(text::existing_connections_conflict, existing_question, title)) return false;
    reset_existing_connections(c, cx.words);
  } else {
    // With nothing to reset, gaps_closed is still cleared.
    cx.words.gaps_closed = 0;
  }
  return true;
}

void insert_object_slot(core::MovementTable& mt, std::int32_t object) {
  core::OneBased<std::int32_t, 3>& f = mt.moved_object_flags;
  // A missing table or an object outside the third extent changes nothing.
  if (!f.exists() || object < 1 || object > f.extent(3)) return;
  const int last = f.extent(3);
  for (int w = 1; w <= f.extent(1); ++w)
    for (int m = 1; m <= f.extent(2); ++m) {
      // For each first and second index the entries from object upward move up one and the last
      // drops: with extent 5 and object 2, 5 gets 4, 4 gets 3, 3 gets 2, and 2 becomes 0.
      for (int s = last; s > object; --s) f(w, m, s) = f(w, m, s - 1);
      f(w, m, object) = 0;
    }
}

}  // namespace editor
