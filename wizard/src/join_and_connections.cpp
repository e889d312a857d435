// The wizard's part of joining objects (dialog 1664: its opening, the checks before an evaluation
// and the questions) and of the existing connections of step 2, which go to the model editor.

#include <string>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "steps.hpp"

namespace wizard::detail {

namespace {

// The step 2 dialog and the join dialog, by number.
constexpr int step_2 = 111;
constexpr int join = 1664;
constexpr const char* join_title = "Join objects";

void note(const std::string& text) { kit::message_box(kit::bb_ok, kit::bi_information, text, join_title); }

bool ask(const std::string& text) { return kit::message_box(kit::bb_yes_no, kit::bi_question, text, join_title) == 1; }

// True only for electrodes and workpieces. An index outside the kind array counts as not solid.
bool solid(const core::ObjectTable& o, int i) {
  if (!o.object_kind.exists() || i < 1 || i > o.object_kind.count()) return false;
  return o.object_kind(i) == core::object_kind_electrode || o.object_kind(i) == core::object_kind_workpiece;
}

// Gives 0 when the object has no partner entry.
std::int32_t partner_of(const core::ObjectTable& o, int i) {
  // A partner of 0 or less is none.
  const std::int32_t p = o.join_partner.exists() && i >= 1 && i <= o.join_partner.count() ? o.join_partner(i) : 0;
  return p > 0 ? p : 0;
}

// "Join objects..." of step 2.
void open_join_dialog(WizardContext& ctx) {
  const core::ObjectTable& o = ctx.case_data.objects;
  const int n = o.case_object_count;
  kit::select_dialog(step_2);
  // The active object comes from field 1342 of step 2. When that field is empty, the mesh's active
  // object is used instead.
  const int active = kit::get_integer(1342).value_or(ctx.model_mesh.active_object);
  int solids = 0;
  for (int i = 1; i <= n; ++i) solids += solid(o, i) ? 1 : 0;
  // The checks run in order: at least two objects, at least two solids, and a solid active object.
  // Each failed check only informs the user and does not open the dialog.
  if (n < 2) return note("The model must contain at least two objects");
  if (solids < 2) return note("The model must contain at least two objects, which are of type electrode or workpiece");
  if (active < 1 || active > n || !solid(o, active))
    return note("Active object must be of type electrode or workpiece");
  const kit::DialogRef d{join};
  d.set_field_state(6255, kit::fs_disabled);
  d.put_integer(6259, active);
  const std::int32_t partner = partner_of(o, active);
  // An already joined active object shows its partner in a locked field and sets radio 6481.
  // Otherwise the field stays editable and proposes active−1, or 2 when the active object is 1. If
  // that proposal is not solid, the lowest-numbered other solid is used; the checks above ensure
  // one exists.
  if (partner >= 1 && partner <= n) {
    d.put_integer(6260, partner);
    d.set_field_state(6260, kit::fs_disabled);
    d.put_radio(6481);
  } else {
    d.set_field_state(6260, kit::fs_enabled);
    int second = active >= 2 ? active - 1 : active + 1;
    if (!solid(o, second))
      for (int i = 1; i <= n; ++i)
        if (solid(o, i) && i != active) {
          second = i;
          break;
        }
    d.put_integer(6260, second);
  }
  // The dialog is shown and then selected, so op 46 works on the join dialog.
  show_beside_step_2(ctx, join);
  kit::select_dialog(join);
  edit(ctx, 46);
}

// Hides the dialog and runs op 14 on step 2. Op 1 follows only after a join has been made.
void close_join_dialog(WizardContext& ctx, bool joined) {
  kit::DialogRef{join}.hide();
  kit::select_dialog(step_2);
  edit(ctx, 14);
  if (joined) edit(ctx, 1);
}

// "Evaluate joining": the checks of the two objects, then the evaluation or the merge of a pair.
void evaluate_join(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const core::ObjectTable& o = c.objects;
  const kit::DialogRef d{join};
  // An empty field reads as 0. An out-of-range pair then returns without any message.
  const int a = d.get_integer(6259).value_or(0), s = d.get_integer(6260).value_or(0);
  const int n = o.case_object_count;
  if (a == s) return note("Two different objects have to be selected for joining");
  if (a < 1 || a > n || s < 1 || s > n) return;
  const std::int32_t partner = partner_of(o, a);
  // An unjoined active object needs a solid second object that is not already joined to it. If
  // tool connections exist, the user is asked whether to reset them first. Op 47 then evaluates
  // the pair and leaves the dialog open.
  if (partner == 0) {
    if (!solid(o, s))
      return note(
          "Second object is not accepted for being joined. Objects to be joined must be of type electrode or "
          "workpiece");
    if (partner_of(o, s) == a) return note("The two objects are already joined");
    if (c.connections.tool_connection_count > 0) {
      if (!ask(std::string("This action may conflict with the specified tool connections for weld strength "
                           "testing.\r\n\r\nWould you like to reset these tool connections and continue joining "
                           "objects?")))
        return;
      // The editor's reset, which also switches weld-strength testing off; the type stays.
      if (ctx.services.reset_tool_connections) ctx.services.reset_tool_connections();
    }
    kit::select_dialog(join);
    edit(ctx, 47);
    return;
  }
  // The pair is already linked. Radio 2 stops with a note; otherwise, if the user agrees, op 49
  // merges the two into one object number and the dialog closes.
  if (partner == s) {
    if (d.get_radio(6481).value_or(1) == 2) return note("The two selected objects are already joined");
    if (!ask("The two selected objects are already joined with separate object numbers.\r\n\r\nShould the two "
             "objects be joined into one object number?"))
      return;
    kit::select_dialog(join);
    edit(ctx, 49);
    close_join_dialog(ctx, true);
    return;
  }
  // The active object is joined elsewhere, so the second field is set back to its real partner
  // before the note.
  d.put_integer(6260, partner);
  note("The active object is already joined to object " + std::to_string(partner) +
       " and cannot be joined to more objects");
}

}  // namespace

// Action 38 runs op 48 on the join dialog and then closes it as joined.
void join_dialog_action(WizardContext& ctx, int action) {
  if (action == 36) open_join_dialog(ctx);
  if (action == 37) close_join_dialog(ctx, false);
  if (action == 38) {
    kit::select_dialog(join);
    edit(ctx, 48);
    close_join_dialog(ctx, true);
  }
  if (action == 39) evaluate_join(ctx);
}

void existing_connection_action(WizardContext& ctx, int action) {
  // Maps actions 78..83 to ops 57..61 and then 50. For example, action 83 becomes op 50.
  constexpr int ops[6] = {57, 58, 59, 60, 61, 50};
  if (action >= 78 && action <= 83) {
    edit(ctx, ops[action - 78]);
    return;
  }
  if (action != 84) return;
  // The type of the active connection, taken without a redraw.
  core::ConnectionTables& k = ctx.case_data.connections;
  kit::select_dialog(step_2);
  // Only types 1 and 2 are stored, and only for an active connection inside the type array. No op
  // is run here, so nothing is redrawn.
  const int type = kit::get_radio(6627).value_or(0);
  const int a = k.active_existing_connection;
  if ((type == 1 || type == 2) && k.existing_connection_type.exists() && a >= 1 &&
      a <= k.existing_connection_type.extent())
    k.existing_connection_type(a) = type;
}

}  // namespace wizard::detail
