#pragma once
// The model editor as the wizard's tests see it: every operation is recorded with the dialog that
// was current and the view mode at the call; ops 6 and 19 return scripted statuses; op 6 writes the
// fake's own mesh as the model file (with the initial result file), so that the model file can be
// updated afterwards; op 13 drops the last object; the drawing operations leave the view mode the
// editor leaves.
#include <map>
#include <vector>

#include "casefiles/casefiles.hpp"
#include "kit/dialog.hpp"
#include "wizard/wizard.hpp"

namespace wizard_test {

struct EditorCall {
  int op = 0;
  int dialog = 0;
  int view_mode = 0;
  friend bool operator==(const EditorCall&, const EditorCall&) = default;
};

inline void PrintTo(const EditorCall& c, std::ostream* os) {
  *os << "{op " << c.op << ", dialog " << c.dialog << ", view mode " << c.view_mode << "}";
}

struct FakeEditor {
  std::vector<EditorCall> calls;
  std::map<int, int> statuses;  // op -> the status it returns (ops 6 and 19)
  core::ModelMesh mesh;         // what op 6 writes
  core::OneBased<std::int32_t, 1> node_connections;

  FakeEditor() {
    std::int32_t a = 0, b = 0;
    core::init_model_mesh(mesh, a, b);
    mesh.node_count = 0;
    mesh.element_count = 0;
  }

  std::vector<int> ops() const {
    std::vector<int> r;
    for (const EditorCall& c : calls) r.push_back(c.op);
    return r;
  }

  int act(wizard::WizardContext& ctx, int op) {
    calls.push_back({op, kit::current_dialog(), ctx.words.view_mode});
    const int status = statuses.count(op) ? statuses.at(op) : 0;
    switch (op) {
      case 6:
        if (status == 0) {
          casefiles::ModelCaseValues v;
          v.time_step = ctx.case_data.time_step;
          v.save_interval = ctx.case_data.save_interval;
          v.tool_count = ctx.case_data.tool_count;
          if (!casefiles::write_model_file(ctx.words.model_file, mesh, ctx.case_data.objects, node_connections, v))
            return 1;
        }
        break;
      case 13:
        if (ctx.case_data.objects.case_object_count > 0) --ctx.case_data.objects.case_object_count;
        break;
      case 4:
      case 17:
      case 30:
        ctx.words.view_mode = 3;
        break;
      case 52:
        ctx.words.view_mode = 10;
        break;
      default:
        break;
    }
    return status;
  }
};

}  // namespace wizard_test
