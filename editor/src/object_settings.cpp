// Single settings of the case kept in step with the wizard's dialogs: the active object's material
// (typed, or chosen by category and material), the squeeze-out temperatures of a coating (dialog
// 1656), an electrode's cooling and the mechanical action of the active tool.
//
// The squeeze-out temperatures carry their mode in their sign: negative values are the automatic
// ones (melting point Tm and 1.8 Tm of the coating's material), others were typed.

#include <cmath>

#include "core/object_table.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/object_edits.hpp"
#include "editor_texts.hpp"
#include "kit/dialog.hpp"

namespace editor {

namespace {

const kit::DialogRef d111{define_model_dialog};
const kit::DialogRef d1656{squeeze_out_dialog};
constexpr int manual_controls[6] = {6015, 6059, 6034, 6033, 6031, 6043};

bool active_held(const EditorContext& cx, const core::OneBased<std::int32_t, 1>& a) {
  const std::int32_t v = cx.state.mesh.active_object;
  return v >= 1 && v <= cx.case_data.objects.case_object_count && a.exists() && v <= a.extent();
}

// The melting point of material number `number`; false when the table does not hold it.
bool melting_point(const formats::MaterialTable& t, std::int32_t number, double& tm) {
  const int index = formats::find_material(t, number);
  if (index < 1 || index > t.material_count) return false;
  tm = t.property_record_1(2, index);
  return true;
}

// The automatic temperatures of melting point tm, with the sign of the mode.
void store_temperatures(core::ObjectTable& o, std::int32_t v, double tm, bool automatic) {
  const double sign = automatic ? -1.0 : 1.0;
  o.squeeze_out_temperatures(1, v) = static_cast<float>(sign * tm);
  o.squeeze_out_temperatures(2, v) = static_cast<float>(sign * (static_cast<double>(1.8f) * tm));
}

bool squeeze_out_held(const EditorContext& cx) {
  const core::ObjectTable& o = cx.case_data.objects;
  return active_held(cx, o.material_number) && o.squeeze_out_temperatures.exists() &&
         o.squeeze_out_temperatures.count() >= cx.state.mesh.active_object;
}

// A coating's temperatures follow its new material and keep their mode. A material the table does
// not hold leaves them as they are.
void refresh_squeeze_out(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  const std::int32_t v = cx.state.mesh.active_object;
  if (!squeeze_out_held(cx) || !active_held(cx, o.object_kind) || o.object_kind(v) != core::object_kind_coating) return;
  double tm = 0.0;
  if (!melting_point(cx.materials, o.material_number(v), tm)) return;
  store_temperatures(o, v, tm, o.squeeze_out_temperatures(1, v) < 0.0f);
}

// The material number at table position `position`; false outside the table.
bool material_at(const formats::MaterialTable& t, int position, std::int32_t& number) {
  if (position < 1 || position > t.material_count) return false;
  number = t.material_numbers(position);
  return true;
}

// Table position before the first material of category c.
int before_group(const formats::MaterialTable& t, int c) {
  return c > 1 && c - 1 <= t.group_count ? t.group_last_material(c - 1) : 0;
}

void show_manual(bool shown) {
  for (int f : manual_controls) d1656.set_field_state(f, shown ? kit::fs_enabled : kit::fs_hidden);
}

void show_magnitudes(const core::ObjectTable& o, std::int32_t v) {
  d1656.put_real(6031, std::fabs(o.squeeze_out_temperatures(1, v)));
  d1656.put_real(6043, std::fabs(o.squeeze_out_temperatures(2, v)));
}

}  // namespace

void material_typed(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  if (!active_held(cx, o.material_number)) return;
  const std::int32_t v = cx.state.mesh.active_object;
  o.material_number(v) = d111.get_integer(6116).value_or(o.material_number(v));
  if (formats::find_material(cx.materials, o.material_number(v)) == 0) {
    refuse(text::material_missing, text::material_title);
    // The number typed is not kept: the object goes back to the material it had when the dialog
    // was filled.
    o.material_number(v) = cx.state.material_at_last_fill;
  }
  refresh_squeeze_out(cx);
}

void material_group_chosen(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  if (!active_held(cx, o.material_number)) return;
  const int c = d111.get_list(6037).value_or(0);
  if (c >= 1 && c <= cx.materials.group_count && c != cx.state.current_material_group) {
    std::int32_t number = 0;
    if (material_at(cx.materials, before_group(cx.materials, c) + 1, number)) {
      cx.state.current_material_group = c;
      o.material_number(cx.state.mesh.active_object) = number;
    }
  }
  refresh_squeeze_out(cx);
}

void material_chosen(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  if (!active_held(cx, o.material_number)) return;
  const int m = d111.get_list(6038).value_or(0);
  std::int32_t number = 0;
  if (m >= 1 && material_at(cx.materials, before_group(cx.materials, cx.state.current_material_group) + m, number))
    o.material_number(cx.state.mesh.active_object) = number;
  refresh_squeeze_out(cx);
}

void fill_squeeze_out(EditorContext& cx) {
  const core::ObjectTable& o = cx.case_data.objects;
  kit::select_dialog(squeeze_out_dialog);
  if (!squeeze_out_held(cx)) return;
  const std::int32_t v = cx.state.mesh.active_object;
  double tm = 0.0;
  if (melting_point(cx.materials, o.material_number(v), tm)) d1656.put_real(6032, tm);
  if (o.squeeze_out_temperatures(1, v) < 0.0f) {
    d1656.put_radio(6027);
    show_manual(false);
  } else {
    d1656.put_radio(6030);
    show_manual(true);
    show_magnitudes(o, v);
  }
}

void squeeze_out_mode(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  if (!squeeze_out_held(cx)) return;
  const std::int32_t v = cx.state.mesh.active_object;
  if (d1656.get_radio(6027).value_or(1) == 1) {
    show_manual(false);
    double tm = 0.0;
    if (melting_point(cx.materials, o.material_number(v), tm)) store_temperatures(o, v, tm, true);
  } else {
    show_manual(true);
    show_magnitudes(o, v);
  }
}

void squeeze_out_ok(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  if (!squeeze_out_held(cx)) return;
  const std::int32_t v = cx.state.mesh.active_object;
  if (d1656.get_radio(6027).value_or(1) == 1) {
    double tm = 0.0;
    if (melting_point(cx.materials, o.material_number(v), tm)) store_temperatures(o, v, tm, true);
  } else {
    float& start = o.squeeze_out_temperatures(1, v);
    float& end = o.squeeze_out_temperatures(2, v);
    start = static_cast<float>(d1656.get_real(6031).value_or(start));
    end = static_cast<float>(d1656.get_real(6043).value_or(end));
  }
}

void electrode_cooling(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  core::ModelMesh& m = cx.state.mesh;
  if (!active_held(cx, o.cooling_kind)) return;
  const std::int32_t v = m.active_object;
  std::int32_t& cooling = o.cooling_kind(v);
  if (d111.get_check(6382).value_or(0) == 1)
    cooling = 2;
  else if (d111.get_check(6383).value_or(0) == 1)
    cooling = 1;
  else
    cooling = -1;
  const int nodes = std::min(m.node_count, m.NodeKindPairs.exists() ? m.NodeKindPairs.extent(2) : 0);
  for (int k = 1; k <= nodes; ++k)
    if (m.NodeKindPairs(2, k) == v) m.NodeKindPairs(1, k) = cooling > 0 ? 1 : 0;
}

void mechanical_action(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  const std::int32_t t = cx.state.mesh.active_tool;
  if (t < 1 || t > core::case_tool_slots || !c.tool_mechanical_action.exists() || c.tool_mechanical_action.extent() < t)
    return;
  const int a = kit::DialogRef{tool_dialog}.get_radio(6345).value_or(0);
  if (a < core::tool_moving || a > core::tool_free || a == c.tool_mechanical_action(t)) return;
  c.tool_mechanical_action(t) = a;
  core::OneBased<std::int32_t, 3>& control = c.programs.tool_control;
  core::OneBased<float, 4>& steps = c.tool_steps.tool_steps;
  const bool moving = a == core::tool_moving;
  const float first_step[4] = {1.0f, 20.0f, 20.0f, -3.0f};
  for (int p = 1; p <= c.programs.program_count; ++p) {
    if (control.exists() && p <= control.extent(1) && t <= control.extent(2) && control.extent(3) >= 2) {
      control(p, t, 1) = moving ? 1 : 0;
      control(p, t, 2) = 0;
    }
    if (steps.exists() && p <= steps.extent(1) && t <= steps.extent(2) && steps.extent(3) >= 1 && steps.extent(4) >= 4)
      for (int i = 1; i <= 4; ++i) steps(p, t, 1, i) = moving ? first_step[i - 1] : 0.0f;
  }
}

}  // namespace editor
