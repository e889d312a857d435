// Step 5: the welds of the case, made one after another, and the movements within each weld that
// displace chosen objects and tools. The dialog shows the active weld and its active movement; the
// lists offer the electrodes and workpieces (layers and joined objects follow them) and the tools.
//
// Counts always come from the case: the count fields of the dialog only show them.

#include "wizard/welds_and_movements.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/object_groups.hpp"
#include "kit/dialog.hpp"
#include "steps.hpp"
#include "sysio/fields.hpp"

namespace wizard {

namespace {

// Edits the welds of a case and the movements inside each weld through the step-5 dialog, with the
// case data as the only store and the dialog as its view. fill copies the active weld and movement
// into the fields and rebuilds the three list models. read_back and the store helpers write fields
// and list selections back into per-weld, per-movement tables of flags, times and values. Every
// table access goes through bounds-checked helpers that read 0 outside the arrays' current extents
// and drop writes there. welds_and_movements_action chains the operations, usually reading the
// dialog back before a structural change and filling it again afterwards.
const kit::DialogRef d5{step_5_dialog};

// Field ids in x, y, z order; position i pairs with value index translation_x + i, rotation_x + i
// or reference_x + i.
constexpr int translation_fields[3] = {6315, 6316, 6317};
constexpr int rotation_fields[3] = {6634, 6635, 6636};
constexpr int reference_fields[3] = {6632, 6633, 6731};
constexpr int workpiece_box = 6311;
constexpr int electrode_box = 6312;
constexpr int tool_box = 6313;
// How many values each movement holds; copy_movement and clear_movement walk indices 1 to this
// count.
constexpr int movement_value_count = 11;

using I1 = core::OneBased<std::int32_t, 1>;

// A negative object count becomes 0, so the loops over objects do not run.
int objects_of(const core::CaseData& c) { return std::max(c.objects.case_object_count, 0); }
// Keeps the tool count within 0 and the number of tool slots the case has, whatever the stored
// count says.
int tools_of(const core::CaseData& c) { return std::clamp(c.tool_count, 0, core::case_tool_slots); }
// The "After hold time" flag sits after the last tool of the case as it stands now.
int after_hold_slot(const core::CaseData& c) { return core::movement_after_hold_slot(objects_of(c), tools_of(c)); }

// Reads 0 when the array is not allocated or i lies outside 1..extent; set_at drops such writes in
// the same cases.
int at(const I1& a, int i) { return a.exists() && i >= 1 && i <= a.extent() ? a(i) : 0; }
void set_at(I1& a, int i, int v) {
  if (a.exists() && i >= 1 && i <= a.extent()) a(i) = v;
}

// At least 1 even when the stored count is 0, so clamps against it always have a valid range.
int weld_count(const core::CaseData& c) { return std::max(c.welds.weld_count, 1); }
int movements_of(const core::CaseData& c, int w) { return std::max(at(c.welds.movement_count, w), 0); }

// Each index is checked against its own dimension: w against welds, m against movement slots, k
// against flag slots.
bool flag_slot(const core::CaseData& c, int w, int m, int k) {
  const auto& f = c.movements.moved_object_flags;
  return f.exists() && w >= 1 && w <= f.extent(1) && m >= 1 && m <= f.extent(2) && k >= 1 && k <= f.extent(3);
}
int flag(const core::CaseData& c, int w, int m, int k) {
  return flag_slot(c, w, m, k) ? c.movements.moved_object_flags(w, m, k) : 0;
}
void set_flag(core::CaseData& c, int w, int m, int k, int v) {
  if (flag_slot(c, w, m, k)) c.movements.moved_object_flags(w, m, k) = v;
}

bool time_slot(const core::CaseData& c, int w, int m) {
  const auto& t = c.movements.movement_time;
  return t.exists() && w >= 1 && w <= t.extent(1) && m >= 1 && m <= t.extent(2);
}
float time_of(const core::CaseData& c, int w, int m) {
  return time_slot(c, w, m) ? c.movements.movement_time(w, m) : 0.0f;
}
void set_time(core::CaseData& c, int w, int m, float v) {
  if (time_slot(c, w, m)) c.movements.movement_time(w, m) = v;
}

bool value_slot(const core::CaseData& c, int w, int m, int i) {
  const auto& p = c.movements.movement_parameters;
  return p.exists() && w >= 1 && w <= p.extent(1) && m >= 1 && m <= p.extent(2) && i >= 1 && i <= p.extent(3);
}
float value_of(const core::CaseData& c, int w, int m, int i) {
  return value_slot(c, w, m, i) ? c.movements.movement_parameters(w, m, i) : 0.0f;
}
void set_value(core::CaseData& c, int w, int m, int i, float v) {
  if (value_slot(c, w, m, i)) c.movements.movement_parameters(w, m, i) = v;
}

// The active weld and movement as indices the tables hold.
int active_weld(const core::CaseData& c) { return std::clamp(c.welds.active_weld, 1, weld_count(c)); }
// The upper bound is at least 1, so a weld with no movements still gives movement 1 rather than an
// invalid clamp.
int active_movement(const core::CaseData& c, int w) {
  return std::clamp(c.movements.active_movement, 1, std::max(movements_of(c, w), 1));
}

// Squeeze, weld and hold time of programme p: when an "After hold time" movement takes place.
float after_hold_time(const core::CaseData& c, int p) {
  // A programme index outside a time array adds 0; for example squeeze 2, weld 5 and hold 3 give a
  // movement time of 10.
  const core::WeldProgramTable& t = c.programs;
  auto time = [p](const core::OneBased<float, 1>& a) { return a.exists() && p >= 1 && p <= a.extent() ? a(p) : 0.0f; };
  return time(t.squeeze_time) + time(t.weld_time) + time(t.hold_time);
}

// An empty programme field keeps the given programme; the result is clamped to 1..program_count,
// so 7 with four programmes gives 4.
int programme_of_field(const core::CaseData& c, int kept) {
  const int p = d5.get_integer(6294).value_or(kept);
  return std::clamp(p, 1, std::max(c.programs.program_count, 1));
}

// --- the lists ---

float box_value(const core::OneBased<float, 2>* boxes, int row, int j) {
  // Returns 0 when there are no boxes, the row lies beyond the first extent or column j is out of
  // range.
  return boxes && boxes->exists() && boxes->extent(1) >= row && j >= 1 && j <= boxes->extent(2) ? (*boxes)(row, j)
                                                                                                : 0.0f;
}

// The list model for weld w and movement m: the electrodes and workpieces with their reference
// points moved by every earlier weld's movements of them, the tools by number.
void build_lists(WizardContext& ctx, int w, int m) {
  // The reference_boxes service is optional; without it every starting point is (0, 0).
  const core::CaseData& c = ctx.case_data;
  const core::OneBased<float, 2>* boxes = ctx.services.reference_boxes ? ctx.services.reference_boxes() : nullptr;
  WizardState& s = ctx.state;
  // Emptied first, so the lists hold exactly the current objects and tools.
  s.workpiece_list = {};
  s.electrode_list = {};
  s.tool_list = {};
  const int n = objects_of(c);
  for (int j = 1; j <= n; ++j) {
    // Only electrodes and workpieces are listed; other kinds are skipped, so a list position is
    // not an object number and `number` keeps the object number.
    const int kind = at(c.objects.object_kind, j);
    MovementList* list = kind == core::object_kind_electrode   ? &s.electrode_list
                         : kind == core::object_kind_workpiece ? &s.workpiece_list
                                                               : nullptr;
    if (!list) continue;
    // Rows 7 and 8 of the boxes give the object's starting x and y.
    float x = box_value(boxes, 7, j), y = box_value(boxes, 8, j);
    // Adds the x and y translation of every movement slot of each earlier weld that moves object
    // j; for example a start of (1, 2) moved by (0.5, 0) in weld 1 is labelled (1.5, 2) in weld 2.
    for (int earlier = 1; earlier < w; ++earlier)
      for (int slot = 1; slot <= c.welds.max_movements; ++slot)
        if (flag(c, earlier, slot, j) == 1) {
          x += value_of(c, earlier, slot, core::movement_value::translation_x);
          y += value_of(c, earlier, slot, core::movement_value::translation_x + 1);
        }
    // number, selected and label grow together, so one index addresses the same entry in all
    // three.
    list->number.push_back(j);
    list->selected.push_back(flag(c, w, m, j));
    list->label.push_back(movement_list_label(j, x, y));
  }
  // Tools are labelled by their number; their flags sit in the slots core::movement_tool_slot
  // gives after the n objects.
  for (int t = 1; t <= tools_of(c); ++t) {
    s.tool_list.number.push_back(t);
    s.tool_list.selected.push_back(flag(c, w, m, core::movement_tool_slot(n, t)));
    s.tool_list.label.push_back(std::to_string(t));
  }
}

void put_list(int field, const MovementList& l) { d5.put_list_flags(field, l.label, l.selected); }

// The selection states the user left in a list box, entry by entry (entries the box does not
// report keep their state).
void take_selection(int field, MovementList& l) {
  // A box that reports nothing gives an empty vector, which changes no entry; any nonzero state
  // becomes 1.
  const std::vector<int> got = d5.get_list_flags(field).value_or(std::vector<int>{});
  for (std::size_t i = 0; i < l.selected.size() && i < got.size(); ++i) l.selected[i] = got[i] != 0 ? 1 : 0;
}

// Re-reads each entry from the flag table after spreading or propagation has changed flags behind
// the list.
void retake_from_flags(const core::CaseData& c, int w, int m, MovementList& l) {
  for (std::size_t i = 0; i < l.number.size(); ++i) l.selected[i] = flag(c, w, m, l.number[i]);
}

// Spreads the flags of the objects marked 1 (to visit) over their join partners, in either
// direction: the lowest-numbered object to visit goes next until none is left.
void spread_over_joins(core::CaseData& c, int w, int m, std::vector<int>& mark) {
  // mark is indexed by object number and needs n + 1 entries: 0 means not reached, 1 means waiting
  // to be visited, -1 means done.
  const int n = objects_of(c);
  // Each pass sets one waiting object to -1 and a done object is never marked again, so the loop
  // ends after at most n passes.
  for (;;) {
    int s = 0;
    for (int i = 1; i <= n && s == 0; ++i)
      if (mark[static_cast<std::size_t>(i)] == 1) s = i;
    if (s == 0) return;
    // The visited object's flag is copied to every object whose partner it is and to its own
    // partner, unless that object is already done.
    const int f = flag(c, w, m, s);
    // For example, if object 2's partner is 3 and object 4's partner is 3, starting at 2 copies
    // the flag to 3, and visiting 3 copies it on to 4.
    for (int i = 1; i <= n; ++i) {
      const int p = at(c.objects.join_partner, i);
      // Partners outside 1..n are ignored, so a missing or invalid link does not index mark out of
      // range.
      if (p < 1 || p > n) continue;
      if (i != s && p == s && mark[static_cast<std::size_t>(i)] != -1) {
        set_flag(c, w, m, i, f);
        mark[static_cast<std::size_t>(i)] = 1;
      } else if (i == s && mark[static_cast<std::size_t>(p)] != -1) {
        set_flag(c, w, m, p, f);
        mark[static_cast<std::size_t>(p)] = 1;
      }
    }
    mark[static_cast<std::size_t>(s)] = -1;
  }
}

// Hands weld w, movement m, the object relations and the whole flag table to
// core::propagate_object_flag, which updates the flags in place.
void propagate(core::CaseData& c, int w, int m) {
  core::propagate_object_flag(w, m, c.welds.max_movements, objects_of(c), c.welds.weld_count, c.objects.layer_links,
                              c.objects.object_kind, c.objects.join_partner, c.movements.moved_object_flags);
}

// --- the movement fields ---

// Reference number, kind and point states of movement (w, m); "Manual" opens the point fields.
void put_reference(const core::CaseData& c, int w, int m) {
  // The reference is stored as a signed code: its magnitude is the shown number and its sign
  // chooses one of three radio buttons, so -3.0 shows 3 with the negative choice.
  const long code = std::lround(value_of(c, w, m, core::movement_value::reference));
  d5.put_integer(6734, static_cast<int>(std::labs(code)));
  d5.put_radio(code >= 1 ? 6737 : code == 0 ? 6739 : 6738);
  // Point fields start read-only; only a manual flag of exactly 1 enables them below.
  for (int f : reference_fields) d5.set_field_state(f, kit::fs_read_only);
  // The two object-related fields are enabled only for negative codes.
  const int object_states = code <= -1 ? kit::fs_enabled : kit::fs_disabled;
  d5.set_field_state(6736, object_states);
  d5.set_field_state(6849, object_states);
  const long manual = std::lround(value_of(c, w, m, core::movement_value::manual_reference));
  d5.put_check(6736, manual == 1 ? 1 : 0);
  if (manual == 1)
    for (int f : reference_fields) d5.set_field_state(f, kit::fs_enabled);
}

// Time and reference code are not shown here; fill puts the time and put_reference the code.
void put_movement_values(const core::CaseData& c, int w, int m) {
  for (int i = 0; i < 3; ++i) {
    d5.put_real(translation_fields[i], value_of(c, w, m, core::movement_value::translation_x + i));
    d5.put_real(rotation_fields[i], value_of(c, w, m, core::movement_value::rotation_x + i));
    d5.put_real(reference_fields[i], value_of(c, w, m, core::movement_value::reference_x + i));
  }
}

// An empty or unreadable field leaves `into` unchanged.
void store_real(int field, float& into) {
  if (auto v = d5.get_real(field)) into = static_cast<float>(*v);
}

// The time, the eleven values of movement (w, m) as the fields show them.
void store_movement_values(core::CaseData& c, int w, int m) {
  // Each value starts from what the case holds, so a field that cannot be read keeps its stored
  // value.
  float t = time_of(c, w, m);
  store_real(6314, t);
  set_time(c, w, m, t);
  auto store_value = [&](int field, int i) {
    float v = value_of(c, w, m, i);
    store_real(field, v);
    set_value(c, w, m, i, v);
  };
  for (int i = 0; i < 3; ++i) {
    store_value(translation_fields[i], core::movement_value::translation_x + i);
    store_value(rotation_fields[i], core::movement_value::rotation_x + i);
    store_value(reference_fields[i], core::movement_value::reference_x + i);
  }
  // Without a readable number the stored code stays as it is, whatever the radio shows; when the
  // radio group reports choice 3 the number is stored negated.
  if (auto number = d5.get_integer(6734)) {
    const bool object = d5.get_radio(6737).value_or(0) == 3;
    set_value(c, w, m, core::movement_value::reference, static_cast<float>(object ? -*number : *number));
  }
  if (auto manual = d5.get_check(6736))
    set_value(c, w, m, core::movement_value::manual_reference, *manual != 0 ? 1.0f : 0.0f);
}

// The shown movement stored as it stands, before another movement or weld is shown: its fields,
// its "After hold time" flag and the three lists' selections as they are.
void store_shown_movement(WizardContext& ctx, int w, int m) {
  core::CaseData& c = ctx.case_data;
  store_movement_values(c, w, m);
  // The "After hold time" flag is written only when its check box can be read.
  if (auto hold = d5.get_check(6283)) set_flag(c, w, m, after_hold_slot(c), *hold != 0 ? 1 : 0);
  const int n = objects_of(c);
  // Selections go straight into the flags here, with no spreading over joins and no propagation,
  // unlike read_back.
  for (auto [field, list] :
       {std::pair{workpiece_box, &ctx.state.workpiece_list}, std::pair{electrode_box, &ctx.state.electrode_list}}) {
    take_selection(field, *list);
    for (std::size_t i = 0; i < list->number.size(); ++i) set_flag(c, w, m, list->number[i], list->selected[i]);
  }
  take_selection(tool_box, ctx.state.tool_list);
  for (std::size_t i = 0; i < ctx.state.tool_list.number.size(); ++i)
    set_flag(c, w, m, core::movement_tool_slot(n, ctx.state.tool_list.number[i]), ctx.state.tool_list.selected[i]);
}

// The states of the fields that need a movement.
void movement_field_states(bool any) {
  // Applies to a weld that has movements or one that has none; some fields are set the same way in
  // both cases.
  const int on = any ? kit::fs_enabled : kit::fs_disabled;
  d5.set_field_state(6299, on);
  d5.set_field_state(6734, any ? kit::fs_read_only : kit::fs_disabled);
  // The time field is only ever disabled here; whether it is enabled depends on the hold flag,
  // which fill and programme_or_after_hold handle.
  if (!any) d5.set_field_state(6314, kit::fs_disabled);
  for (int f : translation_fields) d5.set_field_state(f, on);
  for (int f : rotation_fields) d5.set_field_state(f, on);
  for (int f : {6283, 6301, 6302, 6303, 6319, 6733, 6735, workpiece_box, electrode_box, tool_box})
    d5.set_field_state(f, on);
  d5.set_field_state(6732, kit::fs_disabled);
  d5.set_field_state(6041, kit::fs_enabled);
  d5.set_field_state(6286, kit::fs_enabled);
}

// --- the operations ---

void fill(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  // The clamped weld is written back so later operations and the dialog agree on it.
  const int w = active_weld(c);
  c.welds.active_weld = w;
  d5.put_integer(6292, c.welds.weld_count);
  d5.put_integer(6293, w);
  d5.put_integer(6294, at(c.welds.weld_program, w));
  // Appended, not "(" + ...: GCC 12 warns falsely (-Wrestrict) on operator+ with a literal at -O3.
  std::string available = "(";
  available += std::to_string(c.programs.program_count);
  available += " available)";
  d5.put_string(6318, available);
  d5.put_check(6485, at(c.welds.room_temperature_start, w));
  // The room-temperature start check is disabled for the first weld; delete_weld clears it when a
  // weld takes over position 1.
  d5.set_field_state(6485, w == 1 ? kit::fs_disabled : kit::fs_enabled);

  const int count = movements_of(c, w);
  // With no movements, slot 1 is shown; the bounds-checked helpers give zeros if that slot does
  // not exist.
  const int m = count == 0 ? 1 : active_movement(c, w);
  c.movements.active_movement = m;
  d5.put_integer(6298, count);
  d5.put_integer(6299, m);
  const int hold = flag(c, w, m, after_hold_slot(c));
  d5.put_check(6283, hold);
  // A movement with the hold flag takes its time from the programme, so its time field is not
  // editable.
  d5.set_field_state(6314, hold == 1 ? kit::fs_disabled : kit::fs_enabled);
  d5.put_real(6314, time_of(c, w, m));
  put_movement_values(c, w, m);
  d5.put_real(6849, c.movements.identifier_radius);
  put_reference(c, w, m);

  // Rebuilt on every fill, because the labels depend on the movements of the welds before the
  // active one.
  build_lists(ctx, w, m);
  put_list(workpiece_box, ctx.state.workpiece_list);
  put_list(electrode_box, ctx.state.electrode_list);
  put_list(tool_box, ctx.state.tool_list);
  d5.put_check(6079, c.welds.exclude_last_idle_time);
  d5.set_field_state(6047, c.welds.weld_count <= 1 ? kit::fs_disabled : kit::fs_enabled);
  movement_field_states(count > 0);
}

void read_back(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  // The weld number field wins when it can be read; it is clamped to the existing welds.
  const int w = std::clamp(d5.get_integer(6293).value_or(c.welds.active_weld), 1, weld_count(c));
  c.welds.active_weld = w;
  set_at(c.welds.weld_program, w, programme_of_field(c, at(c.welds.weld_program, w)));
  if (auto r = d5.get_check(6485)) set_at(c.welds.room_temperature_start, w, *r != 0 ? 1 : 0);
  // The movement is clamped to the weld's movements, at least 1.
  const int m =
      std::clamp(d5.get_integer(6299).value_or(c.movements.active_movement), 1, std::max(movements_of(c, w), 1));
  c.movements.active_movement = m;
  store_movement_values(c, w, m);
  store_real(6849, c.movements.identifier_radius);

  // Only the last object whose selection changed is spread over its joins.
  int last_changed = 0;
  for (auto [field, list] :
       {std::pair{workpiece_box, &ctx.state.workpiece_list}, std::pair{electrode_box, &ctx.state.electrode_list}}) {
    take_selection(field, *list);
    for (std::size_t i = 0; i < list->number.size(); ++i) {
      const int j = list->number[i];
      // Entries that match their flag are skipped, so only real changes count as changes.
      if (list->selected[i] == flag(c, w, m, j)) continue;
      set_flag(c, w, m, j, list->selected[i]);
      last_changed = j;
    }
  }
  const int n = objects_of(c);
  // Tool selections are written directly; tools are not spread over joins.
  take_selection(tool_box, ctx.state.tool_list);
  for (std::size_t i = 0; i < ctx.state.tool_list.number.size(); ++i)
    set_flag(c, w, m, core::movement_tool_slot(n, ctx.state.tool_list.number[i]), ctx.state.tool_list.selected[i]);
  if (last_changed != 0) {
    // Spreading starts from this one object and reaches its whole join group.
    std::vector<int> mark(static_cast<std::size_t>(n) + 1, 0);
    mark[static_cast<std::size_t>(last_changed)] = 1;
    spread_over_joins(c, w, m, mark);
  }
  // Propagation runs after every read-back, whether or not anything changed.
  propagate(c, w, m);
  // The object lists are re-read and sent again so the dialog shows flags changed by spreading and
  // propagation; the tool list is not touched by either.
  retake_from_flags(c, w, m, ctx.state.workpiece_list);
  retake_from_flags(c, w, m, ctx.state.electrode_list);
  put_list(workpiece_box, ctx.state.workpiece_list);
  put_list(electrode_box, ctx.state.electrode_list);
  if (auto e = d5.get_check(6079)) c.welds.exclude_last_idle_time = *e != 0 ? 1 : 0;
}

// The programme of the weld or "After hold time" of the movement changed: every "After hold time"
// movement of the weld takes the new programme's time.
void programme_or_after_hold(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c), m = active_movement(c, w), h = after_hold_slot(c);
  const int p = programme_of_field(c, at(c.welds.weld_program, w));
  set_at(c.welds.weld_program, w, p);
  // An unreadable check box keeps the stored flag.
  const int hold = d5.get_check(6283).value_or(flag(c, w, m, h)) != 0 ? 1 : 0;
  set_flag(c, w, m, h, hold);
  const float when = after_hold_time(c, p);
  const int count = movements_of(c, w);
  // Only the active movement's time field is updated on screen; it is filled with the programme
  // time and locked.
  if (hold == 1) {
    set_time(c, w, m, when);
    d5.put_real(6314, when);
    d5.set_field_state(6314, kit::fs_disabled);
  } else if (count > 0) {
    // A weld without movements keeps its time field disabled.
    d5.set_field_state(6314, kit::fs_enabled);
  }
  // Other flagged movements of the weld take the same time; with a total of 10, movements 1 and 3
  // both become 10 when flagged.
  for (int other = 1; other <= count; ++other)
    if (other != m && flag(c, w, other, h) == 1) set_time(c, w, other, when);
}

void add_movement(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c), h = after_hold_slot(c);
  // The new movement is always appended as the last one of the active weld.
  const int count = movements_of(c, w) + 1;
  set_at(c.welds.movement_count, w, count);
  d5.put_integer(6298, count);
  // The movement arrays grow only when this weld now has more movements than any weld had before.
  if (c.welds.max_movements < count) {
    c.welds.max_movements = count;
    core::resize_movement_arrays(1, count, objects_of(c), c.welds.weld_count, c.movements);
  }
  const int m = count;
  c.movements.active_movement = m;
  d5.put_integer(6299, m);
  // A new movement starts as an "After hold time" movement with its programme's squeeze, weld and
  // hold time.
  set_flag(c, w, m, h, 1);
  d5.put_check(6283, 1);
  const float when = after_hold_time(c, at(c.welds.weld_program, w));
  set_time(c, w, m, when);
  d5.put_real(6314, when);
  put_movement_values(c, w, m);
  put_reference(c, w, m);
  // Only the list models and boxes are cleared here; the case's flags for the new slot are not
  // written by this step.
  for (MovementList* l : {&ctx.state.workpiece_list, &ctx.state.electrode_list, &ctx.state.tool_list})
    std::fill(l->selected.begin(), l->selected.end(), 0);
  put_list(workpiece_box, ctx.state.workpiece_list);
  put_list(electrode_box, ctx.state.electrode_list);
  put_list(tool_box, ctx.state.tool_list);
  movement_field_states(true);
  d5.set_field_state(6314, kit::fs_disabled);
  // The point fields stay read-only until the manual reference is chosen.
  for (int f : reference_fields) d5.set_field_state(f, kit::fs_read_only);
}

// Copies movement `from` of weld `wf` onto movement `to` of weld `wt`: flags 1..last, time, values.
void copy_movement(core::CaseData& c, int wf, int from, int wt, int to, int last) {
  // Flags are copied for slots 1..last only; later slots of the target keep what they held.
  for (int k = 1; k <= last; ++k) set_flag(c, wt, to, k, flag(c, wf, from, k));
  set_time(c, wt, to, time_of(c, wf, from));
  for (int i = 1; i <= movement_value_count; ++i) set_value(c, wt, to, i, value_of(c, wf, from, i));
}

void clear_movement(core::CaseData& c, int w, int m, int last) {
  for (int k = 1; k <= last; ++k) set_flag(c, w, m, k, 0);
  set_time(c, w, m, 0.0f);
  for (int i = 1; i <= movement_value_count; ++i) set_value(c, w, m, i, 0.0f);
}

// Starts at 1, so shrinking never leaves the arrays without a movement slot.
int largest_movement_count(const core::CaseData& c, int welds) {
  int most = 1;
  for (int w = 1; w <= welds; ++w) most = std::max(most, movements_of(c, w));
  return most;
}

// The movement extent of the three movement arrays becomes m, keeping movements 1..m.
void shrink_movements(core::CaseData& c, int m, int welds) {
  // max_movements is set even when the arrays already have extent m and no resize runs.
  c.welds.max_movements = m;
  const auto& t = c.movements.movement_time;
  if (!t.exists() || t.extent(2) != m) core::resize_movement_arrays(2, m, objects_of(c), welds, c.movements);
}

void delete_movement(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c), h = after_hold_slot(c);
  const int n = movements_of(c, w);
  // A weld without movements has nothing to delete.
  if (n < 1) return;
  int m = std::clamp(c.movements.active_movement, 1, n);
  // Later movements move down one place over the deleted one, then the old last slot is cleared.
  for (int k = m; k < n; ++k) copy_movement(c, w, k + 1, w, k, h);
  clear_movement(c, w, n, h);
  set_at(c.welds.movement_count, w, n - 1);
  // The extent shrinks only to the largest count left over all welds, so other welds keep their
  // movements.
  shrink_movements(c, largest_movement_count(c, c.welds.weld_count), c.welds.weld_count);
  // The active position stays, so deleting movement 2 of 3 shows the former movement 3; deleting
  // the last one shows the one before it, and deleting the only one leaves 1.
  if (n - 1 >= 1 && m > n - 1) m = n - 1;
  c.movements.active_movement = m;
}

void change_movement(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c);
  // The shown movement is saved before its number field is read for the new one; the actions do
  // not read back first for this operation.
  store_shown_movement(ctx, w, active_movement(c, w));
  c.movements.active_movement =
      std::clamp(d5.get_integer(6299).value_or(c.movements.active_movement), 1, std::max(movements_of(c, w), 1));
}

// "All" under a list: every entry selected, or every one cleared when all were selected already.
int all_state(const MovementList& l) {
  // Returns 1 when any entry is cleared: [1, 0, 1] selects all, [1, 1] clears all, and an empty
  // list gives 0.
  return std::any_of(l.selected.begin(), l.selected.end(), [](int s) { return s == 0; }) ? 1 : 0;
}

void all_objects(WizardContext& ctx, bool workpieces) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c), m = active_movement(c, w), n = objects_of(c);
  MovementList& list = workpieces ? ctx.state.workpiece_list : ctx.state.electrode_list;
  MovementList& other = workpieces ? ctx.state.electrode_list : ctx.state.workpiece_list;
  // The current box state is read first, so the choice between selecting and clearing matches what
  // the user sees.
  take_selection(workpieces ? workpiece_box : electrode_box, list);
  std::vector<int> mark(static_cast<std::size_t>(n) + 1, 0);
  if (!list.number.empty()) {
    const int state = all_state(list);
    for (std::size_t i = 0; i < list.number.size(); ++i) {
      list.selected[i] = state;
      set_flag(c, w, m, list.number[i], state);
      // Each listed object is marked so its join partners follow its new state.
      if (list.number[i] >= 1 && list.number[i] <= n) mark[static_cast<std::size_t>(list.number[i])] = 1;
    }
  }
  // With nothing marked the spreading returns at once.
  spread_over_joins(c, w, m, mark);
  // Joins can link a workpiece with an electrode, so the other list is refreshed from the flags
  // too.
  retake_from_flags(c, w, m, other);
  put_list(workpiece_box, ctx.state.workpiece_list);
  put_list(electrode_box, ctx.state.electrode_list);
  propagate(c, w, m);
}

void all_tools(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c), m = active_movement(c, w), n = objects_of(c);
  MovementList& list = ctx.state.tool_list;
  take_selection(tool_box, list);
  // Tools have no joins; only their own flags change.
  const int state = all_state(list);
  for (std::size_t i = 0; i < list.number.size(); ++i) {
    list.selected[i] = state;
    set_flag(c, w, m, core::movement_tool_slot(n, list.number[i]), state);
  }
  put_list(tool_box, list);
}

void change_weld(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int w = active_weld(c);
  // The outgoing weld's programme, room-temperature flag and shown movement are saved before the
  // weld number field is read.
  set_at(c.welds.weld_program, w, programme_of_field(c, at(c.welds.weld_program, w)));
  if (auto r = d5.get_check(6485)) set_at(c.welds.room_temperature_start, w, *r != 0 ? 1 : 0);
  store_shown_movement(ctx, w, active_movement(c, w));
  const int next = std::clamp(d5.get_integer(6293).value_or(w), 1, weld_count(c));
  c.welds.active_weld = next;
  // The active movement index is kept if the new weld has that many movements, otherwise clamped:
  // movement 3 becomes 2 when the new weld has two.
  c.movements.active_movement = std::clamp(c.movements.active_movement, 1, std::max(movements_of(c, next), 1));
}

// A new last weld, a copy of the active one; the active weld stays.
void add_weld(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int a = active_weld(c);
  // The copy always goes after the last weld, whatever the active one is.
  const int n = weld_count(c) + 1;
  c.welds.weld_count = n;
  core::resize_process_arrays(core::weld_added, c.welds.max_movements, objects_of(c), c.welds, c.movements);
  set_at(c.welds.weld_program, n, at(c.welds.weld_program, a));
  set_at(c.welds.room_temperature_start, n, at(c.welds.room_temperature_start, a));
  set_at(c.welds.movement_count, n, at(c.welds.movement_count, a));
  // Every flag slot, objects plus the extra slots, is copied for each movement slot.
  const int slots = objects_of(c) + core::movement_extra_slots;
  for (int m = 1; m <= c.welds.max_movements; ++m) copy_movement(c, a, m, n, m, slots);
}

// The active weld goes; the weld after it becomes the active one, or the new last weld. The case
// keeps at least one weld.
void delete_weld(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const int n = c.welds.weld_count;
  // The case keeps at least one weld, so with one weld nothing happens.
  if (n <= 1) return;
  const int a = active_weld(c), h = after_hold_slot(c), slots = c.welds.max_movements;
  // Each later weld moves down one place: programme, room-temperature flag, count and all movement
  // slots.
  for (int w = a; w < n; ++w) {
    set_at(c.welds.weld_program, w, at(c.welds.weld_program, w + 1));
    set_at(c.welds.room_temperature_start, w, at(c.welds.room_temperature_start, w + 1));
    set_at(c.welds.movement_count, w, at(c.welds.movement_count, w + 1));
    for (int m = 1; m <= slots; ++m) copy_movement(c, w + 1, m, w, m, h);
  }
  // The weld now first cannot start at room temperature, matching the disabled check fill shows
  // for weld 1.
  if (a == 1) set_at(c.welds.room_temperature_start, 1, 0);
  // The old last weld is cleared before the counts shrink.
  set_at(c.welds.weld_program, n, 0);
  set_at(c.welds.room_temperature_start, n, 0);
  set_at(c.welds.movement_count, n, 0);
  for (int m = 1; m <= slots; ++m) clear_movement(c, n, m, h);
  const int most = largest_movement_count(c, n);
  shrink_movements(c, most, n);
  c.welds.weld_count = n - 1;
  // The same index now holds the following weld; when the last weld is deleted, the new last one
  // becomes active, so deleting weld 3 of 3 gives 2.
  c.welds.active_weld = std::min(n - 1, a);
  core::resize_process_arrays(core::weld_deleted, most, objects_of(c), c.welds, c.movements);
}

}  // namespace

// Builds labels like "4  -  (x,y)", with each coordinate formatted by sysio::put_f_wide and
// trimmed on the left.
std::string movement_list_label(int object, float x, float y) {
  std::string xs, ys;
  sysio::put_f_wide(xs, x, 9, 3);
  sysio::put_f_wide(ys, y, 9, 3);
  return std::to_string(object) + "  -  (" + std::string(sysio::trim_left(xs)) + "," +
         std::string(sysio::trim_left(ys)) + ")";
}

void welds_and_movements_operation(WizardContext& ctx, int op) {
  // The step-5 dialog is selected before any handler reads or writes its fields through d5.
  kit::select_dialog(step_5_dialog);
  switch (op) {
    case dialog_fill:
      fill(ctx);
      break;
    case dialog_read_back:
      read_back(ctx);
      break;
    case 8:
      add_weld(ctx);
      break;
    case 11:
      programme_or_after_hold(ctx);
      break;
    case 12:
      add_movement(ctx);
      break;
    case 13:
      delete_movement(ctx);
      break;
    case 14:
      change_movement(ctx);
      break;
    case 15:
    case 16:
      all_objects(ctx, op == 15);
      break;
    case 17:
      all_tools(ctx);
      break;
    case 18:
      change_weld(ctx);
      break;
    case 19:
      delete_weld(ctx);
      break;
    // Unknown operation codes do nothing.
    default:
      break;
  }
}

void welds_and_movements_action(WizardContext& ctx, int action) {
  // Every step runs through detail::exchange for the step-5 dialog with the given code.
  auto op = [&ctx](int code) { detail::exchange(ctx, step_5_dialog, code); };
  switch (action) {
    // A programme or hold change returns without calling detail::edit.
    case 45:
      op(11);
      return;
    // The shown movement is read back before adding; no fill follows, because add_movement puts
    // the new movement's fields itself.
    case 46:
      op(dialog_read_back);
      op(12);
      break;
    // Deleting reads back first, so other edits are kept, and fills afterwards to show the
    // movement now active.
    case 47:
      op(dialog_read_back);
      op(13);
      op(dialog_fill);
      break;
    case 48:
      op(14);
      op(dialog_fill);
      break;
    // Actions 49, 50 and 51 map to operations 15, 16 and 17: all workpieces, all electrodes and
    // all tools.
    case 49:
    case 50:
    case 51:
      op(action - 34);
      break;
    case 53:
      op(dialog_read_back);
      break;
    case 54:
      op(dialog_read_back);
      op(8);
      op(dialog_fill);
      break;
    // change_weld saves the shown weld itself, so there is no read-back first.
    case 55:
      op(18);
      op(dialog_fill);
      break;
    case 56:
      op(dialog_read_back);
      op(19);
      op(dialog_fill);
      break;
    // Unknown actions return without calling detail::edit.
    default:
      return;
  }
  // Every handled action except 45 ends with detail::edit for code 52.
  detail::edit(ctx, 52);
}

}  // namespace wizard
