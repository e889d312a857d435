/*
 * Sets up one wizard test at a time: the constructor makes a fresh temporary folder the working
 * directory, starts the headless kit, loads the wizard's dialogs and fills the case words,
 * materials, machines and a new case. context() bundles these records with a set of services that
 * only count calls or hand out the harness's own data. act and exchange build a fresh context for
 * each call and route its model actions to the fake editor. The destructor stops the kit, returns
 * to the previous working directory and deletes the folder.
 */
#pragma once
// The wizard on the headless kit without the rest of the program: the program's dialogs and menus,
// a temporary folder for the case files, the records the wizard works on, and the fake editor.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "casefiles/case_defaults.hpp"
#include "fake_editor.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "wizard/wizard.hpp"
#include "sysio/test_paths.hpp"

namespace wizard_test {

namespace fs = std::filesystem;


struct Harness {
  fs::path dir, previous;
  casefiles::CaseWords words;
  core::CaseData case_data;
  core::ModelMesh model_mesh;
  core::ProgramWide program;
  core::DisplayOptions display;
  formats::Preferences preferences;
  formats::MaterialTable materials;
  formats::MachineTable machines;
  wizard::WizardState state;
  FakeEditor editor;
  core::OneBased<float, 2> reference_boxes;  // what leaving step 2 leaves for the lists of step 5
  int reloads = 0, view_restores = 0;

  // The process id in the folder name keeps separate test processes apart, and remove_all clears
  // anything left there from an earlier run before the folder is made the working directory.
  explicit Harness(const std::string& stem) {
    previous = fs::current_path();
    dir = fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    kit::start_headless();
    kit::use_resources(kit::ResourceSet::from_folder(test_paths::resources()));
    for (int id : {6001, 111, 120, 6051, 1666, 6112, 1656, 1661, 1664}) kit::load_dialog(id);
    program.program_directory = dir.string();
    words.data_file = path("weld.i3d");
    words.model_file = path("weld.dat");
    words.window_pair = {0, 0};
    words.case_open = 1;
    set_materials({2, 24, 313});
    machines.count = 2;
    machines.types = core::OneBased<int, 1>::filled({2}, 1);
    casefiles::init_new_case(case_data, casefiles::NewCaseSettings{});
    casefiles::reset_simulation_parameters(case_data, casefiles::NewCaseSettings{});
  }
  // The previous directory is restored before the folder is removed, so the process is not left
  // working inside a deleted directory.
  ~Harness() {
    kit::stop();
    fs::current_path(previous);
    fs::remove_all(dir);
  }

  // The table always has 400 slots and the count is the vector's size: {2, 24, 313} gives a count
  // of 3 with slots 1 to 3 holding 2, 24 and 313.
  void set_materials(std::vector<int> numbers) {
    materials.material_count = static_cast<int>(numbers.size());
    materials.material_numbers = core::OneBased<int, 1>(400);
    for (std::size_t i = 0; i < numbers.size(); ++i) materials.material_numbers(static_cast<int>(i) + 1) = numbers[i];
  }

  // Reload and view-restore requests only raise counters, so tests can check how often the wizard
  // asked for them.
  wizard::WizardContext context() {
    wizard::WizardServices s;
    s.reload_databases = [this] { ++reloads; };
    s.restore_default_view = [this] { ++view_restores; };
    s.reference_boxes = [this] { return &reference_boxes; };
    s.input_file_sources = [this] {
      casefiles::InputFileSources src;
      src.machine_types = {1, 1};
      src.program_folder = dir.string();
      return src;
    };
    wizard::WizardContext ctx{words,     case_data,   model_mesh,
                              program,   display,     preferences,
                              materials, machines,    casefiles::NewCaseSettings{},
                              state,     std::move(s)};
    return ctx;
  }

  // One action with the fake editor behind the seam.
  int act(int action, int sub_op = 0) {
    wizard::WizardContext ctx = context();
    // The lambda holds ctx by reference, so it is valid only during this call; it is set after
    // context() because it needs the very context it belongs to.
    ctx.services.model_action = [this, &ctx](int op) { return editor.act(ctx, op); };
    return wizard::handle_wizard_action(ctx, action, sub_op);
  }
  int exchange(int dialog, int op) {
    wizard::WizardContext ctx = context();
    ctx.services.model_action = [this, &ctx](int op2) { return editor.act(ctx, op2); };
    return wizard::exchange_wizard_dialog(ctx, dialog, op);
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  // A missing file yields an empty string.
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// False also when no menu node has this id.
inline bool menu_enabled(int id) {
  const kit::MenuNode* n = kit::model::find_menu_node(id);
  return n && n->enabled;
}

inline std::vector<int> shown_dialogs() { return kit::headless::shown_dialogs(); }

}  // namespace wizard_test
