// Result distributions in the whole program, headless: a step on show through "Show result", then the
// commands of the Results menu, the legend in its pane, the result scene with its options (cut, mirrors,
// contact points, distance markers), "Deformation only" and the colour bar image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/neutral_result_file.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "result_step_gen.hpp"
#include "results/field_selection.hpp"
#include "results/main_view.hpp"
#include "results/result_scene.hpp"
#include "scenario/program.hpp"
#include "view/contours.hpp"

namespace {

namespace hl = kit::headless;
using bench_gen::StepSpec;

class ResultFieldScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    p.start();
    std::filesystem::create_directories(p.folder() / "Work");
  }
  std::string put_step(const std::string& name, const StepSpec& spec) {
    const std::string path = p.path("Work/" + name);
    EXPECT_TRUE(formats::result_step_file::write(path, bench_gen::make_result_step(spec)).ok());
    return path;
  }
  std::string put_neutral(const std::string& name, const StepSpec& spec) {
    const std::string path = p.path("Work/" + name);
    EXPECT_TRUE(formats::neutral_result_file::write(path, bench_gen::make_neutral_step(spec)).ok());
    return path;
  }
  void show_result(const std::string& path) {
    p.app().paths.result_file = path;
    kit::DialogRef{103}.show();
    p.click(103, 6352);
  }
  shell::AppState& app() { return p.app(); }
  // The texts of the legend pane's last drawing.
  std::vector<std::string> legend_texts() {
    std::vector<std::string> out;
    const kit::TargetPicture* pic =
        kit::find_picture(kit::Target{kit::Target::pane, app().window.graphics_windows[1], 0});
    if (!pic) return out;
    for (const auto& it : pic->items)
      if (it.kind == kit::ItemKind::text) out.push_back(it.text);
    return out;
  }
  bool legend_has(const std::string& t) {
    for (const auto& s : legend_texts())
      if (s.find(t) != std::string::npos) return true;
    return false;
  }
  int sub_faces() { return p.app().result_step.boundary_face_count * 16; }
  int tool_facets() {
    int n = 0;
    for (int t = 1; t <= p.app().result_step.tool_count; ++t) n += p.app().result_step.tool_facet_count(t);
    return n;
  }

  scenario::Program p;
};

TEST_F(ResultFieldScenario, TemperatureDistributionShowsLegendFieldAndScene) {
  StepSpec spec;
  spec.nx = 4, spec.ny = 3, spec.nz = 2;
  const std::string path = put_step("weld1_fem3.r3d", spec);
  show_result(path);
  ASSERT_EQ(app().loop.scene_active, 1);
  p.menu(40069);

  const shell::AppState& a = app();
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.loop.scene_content, 1);
  EXPECT_EQ(a.result_field.legend_name, "Temperature");
  EXPECT_EQ(a.result_field.temperature_kind, 1);
  EXPECT_TRUE(legend_has("Temperature"));
  EXPECT_TRUE(legend_has("[C]"));
  EXPECT_TRUE(legend_has("Molten"));
  // The display value is the file's value less 273.
  for (int n : {1, 7, a.result_step.node_count})
    EXPECT_FLOAT_EQ(a.result_field.display_values(n), a.result_step.temperature(n) - 273.0f) << n;
  // The scale: the data range, then the room at the bottom and the melting point at most on top.
  EXPECT_EQ(a.display.colour_min, a.result_step.room_temperature);
  EXPECT_LE(a.display.colour_max, a.result_field.data_max);
  // 16 sub-faces per boundary face, each in its own material with a colour of the scale, then the tools.
  const kit::SceneData& s = p.scene();
  EXPECT_EQ(kit::facet_count(s), sub_faces() + tool_facets());
  const view::ContourScale scale = view::make_contour_scale(
      a.colour_scales, 1, 1, 1, 40, (a.display.colour_max - a.display.colour_min) / 40.0f, a.display.colour_max,
      a.display.colour_min,
      std::span<const float>(a.result_step.melting_point.data(), std::size_t(a.result_step.melting_point.extent(1))));
  std::vector<std::uint32_t> seen;
  for (int f = 1; f <= sub_faces(); ++f) {
    EXPECT_EQ(s.facet_material[std::size_t(f - 1)], f);
    seen.push_back(kit::material_colour(s, f));
  }
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_GT(seen.size(), 3u) << "the field varies over the model";
  // The first sub-face takes the colour of the value at its centre (-0.75, -0.75) on the first face.
  const core::ResultStepFields& r = a.result_step;
  float v[4];
  for (int c = 0; c < 4; ++c) v[c] = a.result_field.display_values(r.boundary_faces(c + 1, 1));
  const float k = -0.75f, e = -0.75f;
  const float centre =
      0.25f * ((1 - k) * ((1 - e) * v[0] + (1 + e) * v[3]) + (1 + k) * ((1 - e) * v[1] + (1 + e) * v[2]));
  EXPECT_EQ(kit::material_colour(s, 1), view::contour_rgb(scale, r.element_object(r.face_owner(1)), centre));
  EXPECT_TRUE(p.menu_enabled(40023));
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + path);
  EXPECT_EQ(a.display.render_style, core::RenderStyle::flat);

  // Expose rebuilds the same scene and the legend.
  const auto facets = kit::facet_count(p.scene());
  hl::expose();
  p.run();
  EXPECT_EQ(kit::facet_count(p.scene()), facets);
  EXPECT_TRUE(legend_has("Temperature"));
}

TEST_F(ResultFieldScenario, EffectiveStressOnAStepAndOnANeutralFile) {
  StepSpec spec;
  show_result(put_step("weld2_fem1.r3d", spec));
  p.menu(40037);
  EXPECT_EQ(app().result_field.legend_name, "Stress Eff.");
  EXPECT_TRUE(legend_has("[MPa]"));
  for (int n = 1; n <= app().result_step.node_count; ++n)
    ASSERT_EQ(app().result_field.display_values(n), app().result_step.stress(7, n)) << n;
  EXPECT_EQ(kit::facet_count(p.scene()), sub_faces() + tool_facets());

  show_result(put_neutral("weld2_fem2.neu", spec));
  ASSERT_EQ(app().result_step.file_kind, core::result_file_neutral);
  p.menu(40037);
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(app().result_field.component, 7);
  // A corner node belongs to one element only: it shows that element's value.
  const core::ResultStepFields& s = app().result_step;
  EXPECT_FLOAT_EQ(app().result_field.display_values(s.connectivity(1, 1)), s.stress(7, 1));
  EXPECT_EQ(kit::facet_count(p.scene()), sub_faces() + tool_facets());
}

TEST_F(ResultFieldScenario, OptionsCutMirrorsContactPointsAndDistanceMarkers) {
  StepSpec spec;
  spec.nx = 4, spec.ny = 4, spec.nz = 2;
  show_result(put_step("weld3_fem1.r3d", spec));
  p.menu(40069);
  const int plain = kit::facet_count(p.scene());

  // The cut through the block: faces on the far side go, sections appear behind the bulk vertices.
  p.menu(40004);
  p.click(101, 1035);
  p.click(101, 1037);
  ASSERT_TRUE(app().display.cut_plane_on);
  const core::ResultStepFields& s = app().result_step;
  const auto size = results::result_scene_size(s, app().display);
  EXPECT_EQ(app().program.scene_capacity, size.facets);
  const int bulk = s.node_count + s.boundary_face_count * 21 + s.tool_count * s.tool_point_capacity;
  EXPECT_GT(kit::vertex_count(p.scene()), bulk) << "crossings and section corners follow the upload";
  EXPECT_NE(kit::facet_count(p.scene()), plain);

  // XY and YZ mirrors (the cut goes off with them): four blocks of faces and tools.
  p.menu(40004);
  p.click(101, 1060);
  p.click(101, 1061);
  p.click(101, 1037);
  ASSERT_FALSE(app().display.cut_plane_on);
  ASSERT_TRUE(app().display.mirror_xy && app().display.mirror_yz);
  EXPECT_EQ(kit::facet_count(p.scene()), 4 * plain);
  EXPECT_EQ(kit::vertex_count(p.scene()), 4 * bulk);

  // Contact points: one sphere (32 facets) per contact node of the list.
  app().display.mirror_xy = app().display.mirror_yz = false;
  app().display.contact_points_shown = true;
  hl::expose();
  p.run();
  int contacts = 0;
  for (int i = 1; i <= s.contact_point_count && i <= s.contact_nodes.extent(1); ++i)
    contacts += s.contact_nodes(i) >= 1 && s.contact_nodes(i) <= s.node_count;
  ASSERT_GT(contacts, 0);
  EXPECT_EQ(kit::facet_count(p.scene()), plain + 32 * contacts);

  // Two distance picks: two more spheres in one more material.
  app().display.contact_points_shown = false;
  app().result_view.distance_node_1 = 5;
  app().result_view.distance_node_2 = 9;
  hl::expose();
  p.run();
  EXPECT_EQ(kit::facet_count(p.scene()), plain + 2 * 32);
  EXPECT_EQ(p.boxes().size(), 0u);
}

TEST_F(ResultFieldScenario, DeformationOnlyClearsTheLegendAndTheColourBarFollows) {
  show_result(put_step("weld4_fem1.r3d", {}));
  p.menu(40068);
  EXPECT_TRUE(p.menu_enabled(40023));
  // "Save colorbar as image..." writes the legend pane.
  p.answer_file(p.path("Work/bar.bmp"));
  p.menu(40023);
  EXPECT_TRUE(p.exists("Work/bar.bmp"));
  EXPECT_EQ(p.boxes().size(), 0u);

  p.menu(40030);
  EXPECT_EQ(app().loop.scene_content, 0);
  EXPECT_EQ(app().result_field.legend_code, 3);
  EXPECT_FALSE(p.menu_enabled(40023));
  EXPECT_FALSE(legend_has("Current density"));
  // A rebuild of the mesh view leaves the legend pane empty.
  hl::expose();
  p.run();
  EXPECT_FALSE(legend_has("Current density"));
}

TEST_F(ResultFieldScenario, TheMenuOffersThirtySevenOfTheFortyCommands) {
  int offered = 0;
  for (const auto& c : results::field_commands()) {
    const kit::MenuNode* n = kit::model::find_menu_node(c.command);
    if (!n) continue;
    ++offered;
    EXPECT_EQ(n->text, c.menu_text) << c.command;
  }
  EXPECT_EQ(offered, 37);
  for (int id : {40073, 40074, 40075}) EXPECT_EQ(kit::model::find_menu_node(id), nullptr) << id;
}

TEST_F(ResultFieldScenario, NoDataAvailableAfterAFailedRead) {
  p.write_file("Work/bad_fem1.r3d", "short");
  show_result(p.path("Work/bad_fem1.r3d"));
  p.answer_box(1);
  // The item is greyed with nothing loaded; the loop may still post the command.
  kit::Message m;
  m.type = kit::msg_menu;
  m.id = 40069;
  kit::model::queue().push_back(m);
  p.run();
  ASSERT_GE(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes().back().text, "No data available");
  EXPECT_EQ(p.boxes().back().title, "An error occured");
  EXPECT_EQ(app().loop.scene_content, 1);
}

}  // namespace
