// exchange_wizard_dialog: the frame of every call, step 1's dialog, and the operations on the case
// as a whole: its defaults, writing and reading the data file, updating the model file. The blocks
// of the other dialogs' fills, read-backs and field events come with their steps.
#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "steps.hpp"
#include "sysio/fields.hpp"
#include "wizard/interpolation.hpp"
#include "wizard/simulation_tables.hpp"
#include "wizard/weld_programs.hpp"
#include "wizard/welds_and_movements.hpp"
#include "wizard/wizard.hpp"

namespace wizard {

namespace {

// A text as the case stores it: without leading or trailing blanks.
std::string left_adjusted(const std::string& s) { return std::string(sysio::trim(s)); }

void fill_step_1(const WizardContext& ctx) {
  const kit::DialogRef d{step_1_dialog};
  const core::CaseData& c = ctx.case_data;
  d.put_string(6004, ctx.words.data_file);
  d.put_string(6005, c.header.problem_name);
  d.put_string(6006, c.header.note);
  d.put_radio_index(6600, c.simulation_type >= 1 && c.simulation_type <= 3 ? c.simulation_type : 0);
}

void read_step_1(WizardContext& ctx) {
  const kit::DialogRef d{step_1_dialog};
  core::CaseData& c = ctx.case_data;
  if (auto s = d.get_string(6005)) c.header.problem_name = left_adjusted(*s);
  if (auto s = d.get_string(6006)) c.header.note = left_adjusted(*s);
  const int type = d.get_radio(6600).value_or(0);
  if (type >= 1 && type <= 3) c.simulation_type = type;
}

int write_data_file(WizardContext& ctx) {
  core::SimulationTables tables;
  if (auto damage = parse_simulation_tables(ctx.case_data, tables)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, table_damage_text(*damage), table_damage_title);
    return 1;
  }
  const casefiles::InputFileSources sources =
      ctx.services.input_file_sources ? ctx.services.input_file_sources() : casefiles::InputFileSources{};
  return casefiles::write_input_file(ctx.words.data_file, ctx.case_data, tables, sources) == 0 ? 0 : 1;
}

// A programme moved onto machine 1, an alternating-current machine: each pulse's conduction angle
// from the machine's table at its RMS value, and the pulse's levels at the peak of that current.
void take_ac_machine(WizardContext& ctx, int q) {
  core::CaseData& c = ctx.case_data;
  core::WeldPulseTable& u = c.pulses;
  const int pulses = c.programs.pulse_count(q);
  const formats::MachineTable& m = ctx.machines;
  const int rows = m.row_counts.exists() && m.row_counts.extent() >= 1 ? m.row_counts(1) : 0;
  for (int k = 1; k <= pulses; ++k) {
    if (!u.conduction_angle.exists() || u.conduction_angle.extent(2) < k || !u.pulse_profile.exists() ||
        u.pulse_profile.extent(3) < 4 || u.pulse_profile.extent(4) < k)
      return;
    interpolate_table(m, c.programs.machine_number(q), u.rms_value(q, k), rows, u.conduction_angle(q, k));
    const float peak = ac_peak(u.rms_value(q, k), u.conduction_angle(q, k));
    auto time = [&](int point) { return static_cast<double>(u.pulse_profile(q, core::pulse_profile_time, point, k)); };
    auto level = [&](int point) -> float& { return u.pulse_profile(q, core::pulse_profile_value, point, k); };
    if (time(2) < 1.0e-6) level(1) = peak;
    level(2) = peak;
    level(3) = peak;
    if (time(3) + 1.0e-6 > time(4)) level(4) = peak;
  }
}

// After a data file is read: every programme on a machine of the loaded table and on a usable
// frequency.
void align_programmes(WizardContext& ctx) {
  core::WeldProgramTable& p = ctx.case_data.programs;
  for (int q = 1; q <= p.program_count; ++q) {
    if (p.frequency.exists() && p.frequency.extent() >= q && p.frequency(q) < 1.0f)
      p.frequency(q) = ctx.preferences.frequency;
    if (p.machine_number.exists() && p.machine_number.extent() >= q &&
        (p.machine_number(q) == 0 || p.machine_number(q) > ctx.machines.count)) {
      p.machine_number(q) = 1;
      const bool ac = ctx.machines.types.exists() && ctx.machines.types.extent() >= 1 && ctx.machines.types(1) == 1;
      if (ac && p.pulse_count.exists() && p.pulse_count.extent() >= q) take_ac_machine(ctx, q);
    }
  }
}

int read_data_file(WizardContext& ctx) {
  std::int32_t failure = 0;
  casefiles::read_input_file(ctx.words.data_file, ctx.case_data, ctx.preferences.test_duration, failure);
  align_programmes(ctx);
  return failure != 0 ? 1 : 0;
}

// What the model file update takes from the case.
casefiles::ModelUpdateValues model_update_values(const core::CaseData& c) {
  casefiles::ModelUpdateValues v;
  v.exclude_idle = c.welds.exclude_last_idle_time;
  v.save_interval = c.save_interval;
  v.weld_count = c.welds.weld_count;
  v.weld_programs = &c.welds.weld_program;
  v.node_connections = &c.connections.node_codes;
  v.time_step = c.time_step;
  v.squeeze_times = &c.programs.squeeze_time;
  v.weld_times = &c.programs.weld_time;
  v.hold_times = &c.programs.hold_time;
  v.off_times = &c.programs.off_time;
  v.idle_times = &c.programs.idle_time;
  return v;
}

int update_model(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  const casefiles::ModelUpdateValues v = model_update_values(c);
  const formats::Outcome o =
      casefiles::update_model_file(ctx.words.data_file, v, c.time_step_count, c.second_save_interval);
  if (o) return 0;
  if (o.status == formats::Status::damaged || o.status == formats::Status::missing) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, casefiles::model_file_damaged_text,
                     casefiles::model_file_damaged_title);
  } else {
    kit::message_box(
        kit::bb_ok, kit::bi_exclamation,
        kit::with_cause("The file could not be written:\r\n" + casefiles::model_file_of(ctx.words.data_file), o.detail),
        "Model file");
  }
  return 1;
}

}  // namespace

namespace detail {

bool time_steps_fit(const WizardContext& ctx) {
  const core::CaseData& c = ctx.case_data;
  // The weld times as the data file write will make them from the pulses.
  core::OneBased<float, 1> weld_times = c.programs.weld_time;
  for (int p = 1; p <= c.programs.program_count && weld_times.exists() && weld_times.extent() >= p; ++p)
    weld_times(p) = pulses_weld_time(c, p);
  casefiles::ModelUpdateValues v = model_update_values(c);
  v.weld_times = &weld_times;
  const std::string refusal = casefiles::time_step_count_refusal(v);
  if (refusal.empty()) return true;
  kit::message_box(kit::bb_ok, kit::bi_exclamation,
                   refusal + "\r\nChoose a larger weld time step (step 6) or shorter weld times (step 4).",
                   "Time step");
  return false;
}

}  // namespace detail

int exchange_wizard_dialog(WizardContext& ctx, int dialog, int op) {
  int status = 0;
  ctx.state.exchange_status = 0;
  if (op == dialog_case_defaults) casefiles::reset_simulation_parameters(ctx.case_data, ctx.new_case);
  kit::select_dialog(dialog);
  if (op == dialog_fill || op == dialog_read_back) {
    if (dialog == step_1_dialog) {
      if (op == dialog_fill) fill_step_1(ctx);
      if (op == dialog_read_back) read_step_1(ctx);
    } else if (dialog == step_4_dialog) {
      weld_program_operation(ctx, op);
    } else if (dialog == step_5_dialog) {
      welds_and_movements_operation(ctx, op);
    } else if (dialog == step_6_dialog) {
      detail::step_6_operation(ctx, op);
    }
  }
  switch (op) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
      weld_program_operation(ctx, op);
      break;
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
      if (dialog == step_5_dialog) welds_and_movements_operation(ctx, op);
      break;
    case dialog_update_model_file:
      status = update_model(ctx);
      break;
    case dialog_write_data_file:
      status = write_data_file(ctx);
      break;
    case dialog_read_data_file:
      status = read_data_file(ctx);
      break;
    default:
      break;
  }
  ctx.state.exchange_status = status;
  return status;
}

}  // namespace wizard
