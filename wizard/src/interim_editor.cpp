/*
 * Carries out the model operations the wizard asks for by code: 5 sets up an empty mesh, 6 writes
 * the model file and then the initial result file, and 19 reads the model file back into the mesh,
 * the object table and the case values. Codes 4, 17, 30 and 52 only switch the view mode, and any
 * other code does nothing and returns 0. A failed write or read is shown in a message box and
 * returned as 1.
 */
#include "wizard/interim_editor.hpp"

#include "casefiles/casefiles.hpp"
#include "kit/box.hpp"

namespace wizard {

namespace {

// The outcome's detail gets its own line only when it holds text, so an empty detail leaves no
// trailing break.
void show_write_failure(const std::string& file, const formats::Outcome& o) {
  std::string text = "The file could not be written:\r\n" + file;
  if (!o.detail.empty()) text += "\r\n" + o.detail;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, "Model file");
}

// The model file is written first. The initial result file is given the same path and is written
// only when the first write succeeded. Either failure shows its own message and returns 1.
int write_model(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  core::ModelMesh& m = ctx.model_mesh;
  casefiles::ModelCaseValues values;
  values.time_step_count = c.time_step_count;
  values.time_step = c.time_step;
  values.second_save_interval = c.second_save_interval;
  values.save_interval = c.save_interval;
  values.tool_count = c.tool_count;
  const std::string& path = ctx.words.model_file;
  if (formats::Outcome o = casefiles::write_model_file(path, m, c.objects, c.connections.node_codes, values); !o) {
    show_write_failure(path, o);
    return 1;
  }
  if (formats::Outcome o = casefiles::write_initial_result_file(path, m.element_count, m.node_count, m.ElementObjectIds,
                                                                m.ElementConnectivity, m.NodeCoordinates);
      !o) {
    show_write_failure(path, o);
    return 1;
  }
  return 0;
}

// The mesh, the object table's model part and the case values the file carries; then the case's
// other per-object arrays are sized to the model's object count.
int read_model(WizardContext& ctx) {
  core::CaseData& c = ctx.case_data;
  casefiles::ModelCaseValues values;
  // The case's tool count goes into the read, and the values that come back replace the case's
  // own.
  values.tool_count = c.tool_count;
  const casefiles::ModelFileRead r =
      casefiles::read_model_file(ctx.words.model_file, ctx.model_mesh, c.objects, c.connections.node_codes, values);
  if (r.failure_code != 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, casefiles::model_file_unreadable_text,
                     casefiles::model_file_unreadable_title);
    // On a failed read the view falls back to the splash screen. The case values are left as they
    // were before the read.
    ctx.words.view_mode = static_cast<int>(core::ViewMode::splash);
    return 1;
  }
  c.time_step_count = values.time_step_count;
  c.time_step = values.time_step;
  c.second_save_interval = values.second_save_interval;
  c.save_interval = values.save_interval;
  c.tool_count = values.tool_count;
  // The per-object arrays are resized only after the tool count and the other case values have
  // been taken from the file.
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  ctx.program.fit_view_request = true;
  return 0;
}

}  // namespace

int interim_model_action(WizardContext& ctx, int op) {
  switch (op) {
    case 5:
      // Uses the case's time step count and second save interval as they stand, so these must
      // already be set before this call.
      core::init_model_mesh(ctx.model_mesh, ctx.case_data.time_step_count, ctx.case_data.second_save_interval);
      return 0;
    case 6:
      return write_model(ctx);
    case 19:
      return read_model(ctx);
    case 4:
    case 17:
    case 30:
      ctx.words.view_mode = static_cast<int>(core::ViewMode::wizard_model);
      return 0;
    case 52:
      ctx.words.view_mode = static_cast<int>(core::ViewMode::movement_preview);
      return 0;
    default:
      return 0;
  }
}

}  // namespace wizard
