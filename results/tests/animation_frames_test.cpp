// The animation's frames on the headless kit: step files read frame by frame onto the reference step's
// mesh (the odd steps storing their nodes in reversed order) and shown by rebuilding the main view, once
// with the result scene kept from frame to frame as the dialog keeps it and once built anew for every
// frame. Both give the same scene, byte for byte, while values cross other colour bands from step to
// step and the element resolution changes in between.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation_family.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "results/animation.hpp"
#include "results/main_view.hpp"
#include "results/result_scene.hpp"
#include "results/result_step_read.hpp"
#include "striped_colour_tables.hpp"

namespace {

namespace fs = std::filesystem;

// Everything the dialog passes around, with the reference step (step 0) loaded.
struct Player {
  core::ResultStepFields step;
  core::ResultFieldSelection field;
  core::DisplayOptions display;
  core::ViewCamera camera;
  core::ContourColourScales scales = striped_colour_tables();
  std::string result_path, data_path, title;
  int result_view = 1, scene_kind = 1, capacity = 0;
  core::ViewMode mode = core::ViewMode::main_view;
  bool curve_panel = false;
  std::array<int, 2> panes{0, 0};
  int quantity = 4, component = 1, kind = 1, cx = 0, px = 0, cy = 0, py = 0;
  std::unique_ptr<results::MainViewContext> view;
  std::unique_ptr<results::AnimationContext> ctx;
  results::AnimationState st;

  explicit Player(const std::string& case_path) {
    data_path = case_path + ".i3d";
    result_path = results::animation_step_path(case_path, 0);
    EXPECT_TRUE(results::load_result_step_file(result_path, step));
    field.display_values.create({step.node_count});
    field.temperature_kind = 1;
    display.colour_min = 20.0f, display.colour_max = 900.0f;
    view = std::make_unique<results::MainViewContext>(results::MainViewContext{
        step, field, display, camera, result_path, data_path, title, result_view, scene_kind, mode, curve_panel, panes,
        capacity});
    view->colour_scales = &scales;
    view->legend = false;
    ctx = std::make_unique<results::AnimationContext>(
        results::AnimationContext{*view, quantity, component, kind, cx, px, cy, py, [](int) {}});
    st.case_path = case_path;
    st.node_map.resize(std::size_t(step.node_count));
    for (int i = 0; i < step.node_count; ++i) st.node_map[std::size_t(i)] = i + 1;
  }
};

class AnimationFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::headless::set_client_size(400, 300);
    folder = fs::temp_directory_path() / ("animation_frames_" + std::to_string(::getpid()));
    anim_test::FamilySpec spec;
    spec.mesh.nx = 6, spec.mesh.ny = 5, spec.mesh.nz = 2;
    spec.shuffle_odd = true;
    anim_test::write_family(folder, "weld", spec, {0, 1, 2, 3, 4, 5}, 5);
  }
  void TearDown() override {
    kit::stop();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path folder;
};

TEST_F(AnimationFrames, FramesOnTheKeptSceneEqualFramesBuiltAnew) {
  const std::string case_path = (folder / "weld").string();
  // The steps in the order shown, and the element resolution of each frame.
  const std::vector<int> steps = {0, 1, 2, 3, 4, 5, 1, 2};
  const std::vector<int> resolution = {2, 2, 2, 3, 3, 2, 2, 2};
  const std::vector<bool> reused = {false, true, true, false, true, false, true, true};
  auto play = [&](bool keep, std::vector<bool>& same_scene) {
    Player p(case_path);
    results::ResultSceneKept kept;
    p.view->kept_scene = keep ? &kept : nullptr;
    std::vector<kit::SceneData> scenes;
    const kit::SceneData* before = nullptr;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(results::load_animation_frame(*p.ctx, p.st, results::animation_step_path(case_path, steps[k])),
                results::FrameOutcome::loaded);
      p.display.element_resolution = resolution[k];
      results::rebuild_main_view(*p.view);
      const auto scene = kit::current_scene();
      same_scene.push_back(scene.get() == before);
      before = scene.get();
      scenes.push_back(*scene);
    }
    return scenes;
  };
  std::vector<bool> kept_same, anew_same;
  const std::vector<kit::SceneData> kept = play(true, kept_same), anew = play(false, anew_same);
  ASSERT_EQ(kept.size(), steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    const kit::SceneData &a = kept[k], &b = anew[k];
    EXPECT_EQ(kept_same[k], reused[k]);
    EXPECT_FALSE(anew_same[k]);
    ASSERT_EQ(a.x.size(), b.x.size());
    EXPECT_EQ(0, std::memcmp(a.x.data(), b.x.data(), a.x.size() * 4));
    EXPECT_EQ(0, std::memcmp(a.y.data(), b.y.data(), a.y.size() * 4));
    EXPECT_EQ(0, std::memcmp(a.z.data(), b.z.data(), a.z.size() * 4));
    EXPECT_EQ(kit::facet_starts(a), kit::facet_starts(b));
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(a.facet_material, b.facet_material);
    EXPECT_EQ(kit::material_entries(a), kit::material_entries(b));
    EXPECT_EQ(a.both_sides, b.both_sides);
    EXPECT_EQ(a.current_material, b.current_material);
  }
  // The frames differ from one another in places and in colours.
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_NE(0, std::memcmp(anew[k].x.data(), anew[k - 1].x.data(), anew[k].x.size() * 4)) << k;
    EXPECT_NE(kit::material_entries(anew[k]), kit::material_entries(anew[k - 1])) << k;
  }
}

}  // namespace
