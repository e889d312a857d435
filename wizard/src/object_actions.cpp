// The controller's share of the object and tool events of steps 2 and 3: a change of object kind
// with its question, the opposing object of an interface, the coating squeeze-out dialog, the
// tools' connection label, deleting the active object with its layers, and the layer limits.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "steps.hpp"
#include "wizard/deletion_marks.hpp"

namespace wizard {

namespace {

template <class A>
bool has_entry(const A& a, int i) {
  return a.exists() && i >= 1 && i <= a.extent();
}

int kind_of_object(const core::ObjectTable& o, int i) { return has_entry(o.object_kind, i) ? o.object_kind(i) : 0; }

}  // namespace

// Returns marks indexed 1..n, where slot 0 is unused and 1 means delete. The active object is
// always marked. Only electrodes, workpieces and coatings also pull in the objects linked below
// and above them. An active index out of range gives all zeros.
std::vector<int> objects_to_delete(const core::ObjectTable& o, int active) {
  const int n = o.case_object_count;
  std::vector<int> marks(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  if (active < 1 || active > n) return marks;
  marks[static_cast<std::size_t>(active)] = 1;
  const int kind = kind_of_object(o, active);
  if (kind != core::object_kind_electrode && kind != core::object_kind_workpiece && kind != core::object_kind_coating)
    return marks;
  // A missing link array or an index past its extent gives 0, which ends the walk.
  auto link = [&o](int i, int field) {
    return o.layer_links.exists() && i <= o.layer_links.extent(2) ? o.layer_links(field, i) : 0;
  };
  // For a coating this is its parent; for an interface, its first object; for any other kind, 0.
  auto base = [&o](int i) {
    const int k = kind_of_object(o, i);
    if (k == core::object_kind_coating) return has_entry(o.coating_parent, i) ? o.coating_parent(i) : 0;
    if (k == core::object_kind_interface && o.interface_objects.exists() && i <= o.interface_objects.extent(1))
      return o.interface_objects(i, 1);
    return 0;
  };
  // The walk goes down the links and then up them, each time with a fresh seen set, so a ring ends
  // the walk instead of looping.
  for (int field : {core::layer_link_below, core::layer_link_above}) {
    // A ring of links ends at the first object seen again.
    std::vector<char> seen(marks.size(), 0);
    seen[static_cast<std::size_t>(active)] = 1;
    for (int at = active;;) {
      const int next = link(at, field);
      if (next < 1 || next > n || seen[static_cast<std::size_t>(next)]) break;
      // A coating's walk stops at the object it sits on. For example, if coating 5 has parent 3
      // and the link below 5 is 3, object 3 stays unmarked.
      if (kind == core::object_kind_coating && next == base(at)) break;
      seen[static_cast<std::size_t>(next)] = 1;
      marks[static_cast<std::size_t>(next)] = 1;
      at = next;
    }
  }
  return marks;
}

}  // namespace wizard

namespace wizard::detail {

namespace {

constexpr int squeeze_out_dialog = 1656;
constexpr const char* line_gap = "\r\n\r\n";
constexpr const char* tool_conflict =
    "This action may conflict with the specified tool connections for weld strength testing.";

template <class A>
bool holds(const A& a, int i) {
  return a.exists() && i >= 1 && i <= a.extent();
}

int kind_of(const core::ObjectTable& o, int i) { return holds(o.object_kind, i) ? o.object_kind(i) : 0; }

bool is_solid(const core::ObjectTable& o, int i) {
  const int k = kind_of(o, i);
  return k == core::object_kind_electrode || k == core::object_kind_workpiece;
}

// Returns 0 when the field is empty.
int active_object_field() { return kit::DialogRef{step_2_dialog}.get_integer(1342).value_or(0); }

// Puts the tool-conflict sentence before the question. Only answer 1 counts as yes.
bool ask(const std::string& question, const char* title) {
  const std::string text = std::string(tool_conflict) + line_gap + question;
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

// The editor's reset of the tool connections; the weld-strength-testing switch is not part of it here.
void reset_tool_connections_keeping_switch(WizardContext& ctx) {
  // The reset service can change the testing switch, so the switch is saved first and restored
  // afterwards. It is also written to check 6462 when step 6 exists.
  const std::int32_t testing = ctx.case_data.include_strength_testing;
  if (ctx.services.reset_tool_connections) ctx.services.reset_tool_connections();
  ctx.case_data.include_strength_testing = testing;
  const kit::DialogRef step_6{step_6_dialog};
  if (step_6.exists()) step_6.put_check(6462, testing);
}

// The radio of kind k in the group "Object type and material".
int kind_radio_index(int k) { return k == core::object_kind_interface ? 4 : (k >= 1 && k <= 3 ? k : 0); }

// Actions 8, 10 and 11 select the electrode, coating and interface layouts; action 9 gets the
// layout with every flag false. The cooling fields are enabled only for an electrode whose cooling
// kind is nonzero.
void lay_out_kind_fields(const core::ObjectTable& o, int action, int active) {
  const kit::DialogRef d{step_2_dialog};
  const bool electrode = action == 8, coating = action == 10, interface = action == 11;
  for (int f : {6116, 6037, 6038}) d.set_field_state(f, interface ? kit::fs_hidden : kit::fs_enabled);
  const int cooling =
      electrode ? (holds(o.cooling_kind, active) && o.cooling_kind(active) != 0 ? kit::fs_enabled : kit::fs_disabled)
                : kit::fs_hidden;
  for (int f : {6382, 6383}) d.set_field_state(f, cooling);
  for (int f : {6384, 6385, 6386, 6387}) d.set_field_state(f, electrode ? kit::fs_disabled : kit::fs_hidden);
  d.set_field_state(6016, coating ? kit::fs_enabled : kit::fs_hidden);
  d.put_string(6035, interface ? "Interface conditions:" : "Category and materal:");
  d.set_field_state(6146, interface ? kit::fs_disabled : kit::fs_hidden);
  d.set_field_state(6380, interface ? kit::fs_enabled : kit::fs_hidden);
  d.set_field_state(6049, interface ? kit::fs_disabled : kit::fs_hidden);
  for (int f : {6042, 6045, 6046, 6264, 6265, 6051}) d.set_field_state(f, interface ? kit::fs_enabled : kit::fs_hidden);
  d.set_field_state(6050, interface ? kit::fs_read_only : kit::fs_hidden);
}

// Action 8 gives the electrode default, 9 the workpiece default, and any other action the coating
// default.
int default_material(const WizardContext& ctx, int action) {
  const formats::Preferences& p = ctx.preferences;
  return action == 8 ? p.electrode_material : action == 9 ? p.workpiece_material : p.coating_material;
}

}  // namespace

// For action 8 (electrode), any tool connection raises the question. For the other kinds, the
// question comes only when the active object is currently an electrode.
void change_object_kind(WizardContext& ctx, int action) {
  core::CaseData& c = ctx.case_data;
  core::ObjectTable& o = c.objects;
  const kit::DialogRef d{step_2_dialog};
  int active = 0;
  bool question = false;
  if (action == 8) {
    question = c.connections.tool_connection_count >= 1;
  } else {
    active = active_object_field();
    question = c.connections.tool_connection_count >= 1 && kind_of(o, active) == core::object_kind_electrode;
  }
  if (question) {
    if (!ask("Would you like to reset these tool connections and continue changing the object type?",
             "Change object type")) {
      // On a "no" the kind radio is put back to the object's stored kind, and nothing else
      // changes.
      if (action == 8) active = active_object_field();
      d.put_radio_index(6023, kind_radio_index(kind_of(o, active)));
      return;
    }
    reset_tool_connections_keeping_switch(ctx);
  }
  if (action == 8) active = active_object_field();
  // An interface clears the material field. Other kinds fill in the preference default only when
  // the field still reads 0; a coating then also takes the interface table's first object as its
  // parent.
  if (action == 11) {
    d.put_integer(6116, 0);
  } else if (d.get_integer(6116).value_or(0) == 0) {
    d.put_integer(6116, default_material(ctx, action));
    if (action == 10) {
      active = active_object_field();
      if (holds(o.coating_parent, active) && o.interface_objects.exists() && o.interface_objects.extent(1) >= active)
        o.coating_parent(active) = o.interface_objects(active, 1);
    }
  }
  lay_out_kind_fields(o, action, active);
  // The ops run in a fixed order: 2, 18, 4, then 1.
  for (int op : {2, 18, 4, 1}) edit(ctx, op);
}

void squeeze_out_action(WizardContext& ctx, int action) {
  const kit::DialogRef d{squeeze_out_dialog};
  // Action 15 selects and fills the dialog with op 34 before showing it. Action 21 runs op 36.
  // Action 22 runs op 35 and then hides the dialog and returns to step 2.
  if (action == 15) {
    kit::select_dialog(squeeze_out_dialog);
    edit(ctx, 34);
    show_beside_step_2(ctx, squeeze_out_dialog);
  }
  if (action == 21) edit(ctx, 36);
  if (action == 22) {
    edit(ctx, 35);
    d.hide();
    kit::select_dialog(step_2_dialog);
  }
}

void show_beside_step_2(const WizardContext& ctx, int dialog) {
  const int x = ctx.program.dialog_x, y = ctx.program.dialog_y;
  // When both coordinates are −1, the dialog is shown at its own position. Otherwise it is shown
  // offset by (232, 100) from the step dialogs' position.
  if (x == -1 && y == -1)
    kit::DialogRef{dialog}.show();
  else
    kit::DialogRef{dialog}.show(x + 232, y + 100);
}

void tool_connection_label(WizardContext& ctx) {
  // Op 16 runs first, so the label is built from the values just read back.
  edit(ctx, 16);
  const core::CaseData& c = ctx.case_data;
  std::string label = core::format_tool_connection_label(c.connections.first_connected_tool,
                                                         c.connections.second_connected_tool, c.objects.symmetry_xy);
  // Strips trailing blanks. A label of blanks only becomes empty, because npos + 1 is 0.
  label.erase(label.find_last_not_of(' ') + 1);
  kit::DialogRef{step_3_dialog}.put_string(6056, label);
}

void opposing_object_action(WizardContext& ctx, int action) {
  core::ObjectTable& o = ctx.case_data.objects;
  const kit::DialogRef d{step_2_dialog};
  kit::select_dialog(step_2_dialog);
  const int active = active_object_field();
  if (!o.interface_objects.exists() || active < 1 || active > o.interface_objects.extent(1)) return;
  std::int32_t& opposing = o.interface_objects(active, 2);
  // As this function keeps it, the opposing number is positive when automatic and negative when
  // set by hand. Action 42 stores the typed number negated, or the current number when the field
  // is empty.
  if (action == 42) {
    opposing = -d.get_integer(6049).value_or(std::abs(opposing));
    edit(ctx, 14);
    return;
  }
  // When the check cannot be read (−1), nothing changes. Switching automatic on stores the
  // positive number and locks the field, then runs op 18 and shows the result.
  const int automatic = d.get_check(6146).value_or(-1);
  if (automatic == 0) {
    opposing = -opposing;
    d.set_field_state(6049, kit::fs_enabled);
  } else if (automatic == 1) {
    opposing = std::abs(opposing);
    d.set_field_state(6049, kit::fs_disabled);
    edit(ctx, 18);
    d.put_integer(6049, std::abs(o.interface_objects(active, 2)));
    edit(ctx, 14);
  }
}

void delete_active_object(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const core::ObjectTable& o = c.objects;
  const kit::DialogRef d{step_2_dialog};
  // Op 2 reads step 2 back first, so the active object field and the counts are current.
  edit(ctx, 2);
  const int active = active_object_field();
  int solids = 0;
  for (int i = 1; i <= o.case_object_count; ++i) solids += is_solid(o, i) ? 1 : 0;
  // Counts the solids that would remain without the active object. At least one must be left.
  if (is_solid(o, active)) --solids;
  if (solids < 1) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "At least one electrode or workpiece has to remain",
                     "Delete object...");
    return;
  }
  if (c.connections.tool_connection_count >= 1) {
    if (!ask("Would you like to reset these tool connections and continue deleting the object?", "Delete object"))
      return;
    reset_tool_connections_keeping_switch(ctx);
  }
  // Existing connections, or the switch that includes them, lead to a reset question. Otherwise
  // only the gaps-closed service is called.
  if (c.connections.existing_connection_count >= 1 || c.include_existing_connections == 1) {
    const std::string text = std::string("This action may conflict with the definitions of existing weld nuggets.") +
                             line_gap + "Would you like to reset these definitions and continue deleting the object?";
    if (kit::message_box(kit::bb_yes_no, kit::bi_question, text, "Delete object", 1) != 1) return;
    if (ctx.services.reset_existing_connections) ctx.services.reset_existing_connections();
  } else if (ctx.services.clear_gaps_closed) {
    ctx.services.clear_gaps_closed();
  }
  std::vector<int> marks = objects_to_delete(o, active);
  const int n = static_cast<int>(marks.size()) - 1;
  // Op 13 deletes object i, and the later objects move down one number. Erasing its mark and
  // padding the end keeps the marks in line with the new numbers, and the --i makes the next round
  // look at the same index again. For example, with 2 and 3 marked, object 2 is deleted, old 3
  // becomes 2, and the next round deletes it.
  for (int round = 0, i = 0; round < n; ++round) {
    ++i;
    if (marks[static_cast<std::size_t>(i)] != 1) continue;
    d.put_integer(1342, i);
    edit(ctx, 13);
    marks.erase(marks.begin() + i);
    marks.push_back(0);
    --i;
  }
  // After the deletions, ops 18, 14 and 1 run in that order.
  for (int op : {18, 14, 1}) edit(ctx, op);
}

}  // namespace wizard::detail
