// "Active tool:" of wizard step 3 on the whole program: a tool number typed into it and left (Tab, a click
// on a button) is taken as the arrows take it, the panel and the picture with it, so that "Delete tool" and
// "Update size" act on the tool the panel shows; a number beyond the tool count is refused with one box.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "layer_model.hpp"
#include "scenario/program.hpp"

namespace {

namespace hl = kit::headless;
const kit::DialogRef d120{120};

// What step 3 shows: every control of dialog 120 (state, text, value, caption), the active tool and the
// picture's facets with their colours.
struct Shown {
  std::vector<std::tuple<int, int, std::string, int, std::string>> fields;
  int active = 0;
  std::vector<float> x, y, z;
  std::vector<std::uint32_t> colours;
  bool operator==(const Shown&) const = default;
};

struct StepThree {
  scenario::Program p;
  core::CaseData& c() { return p.app().case_data; }
  core::ModelMesh& m() { return p.app().model_editor.mesh; }

  // Step 3 of a new case with tools on top (1), at the bottom (2) and on the right (3): tool 3 shown.
  void three_tools() {
    p.start();
    p.answer_file(p.path("Work/tools.i3d"));
    p.menu(6149);
    const layer_model::Model lm = layer_model::stacked_model(p.app().settings.materials.material_numbers(1));
    c().objects = lm.o;
    m() = lm.m;
    c().connections.node_codes = lm.codes;
    m().active_object = 1;
    p.click(6001, 6012);
    ASSERT_TRUE(p.shown(111));
    kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);  // as after the objects were added
    c().model_changed = 1;
    p.click(111, 1585);
    ASSERT_TRUE(p.shown(120));
    for (int add : {1598, 6878, 6874}) p.click(120, add);
    ASSERT_EQ(c().tool_count, 3);
    ASSERT_EQ(m().active_tool, 3);
    ASSERT_TRUE(p.boxes().empty());
  }

  Shown shown() {
    Shown s;
    for (const kit::FieldModel& f : kit::model::dialogs().at(120).fields)
      s.fields.emplace_back(f.id, f.state, f.text, f.value, f.caption);
    s.active = m().active_tool;
    const kit::SceneData& scene = p.scene();
    s.x = scene.x;
    s.y = scene.y;
    s.z = scene.z;
    for (std::size_t f = 0; f < scene.facet_material.size(); ++f)
      s.colours.push_back(kit::material_colour(scene, scene.facet_material[f]));
    return s;
  }

  float width(int k, int t) { return m().tool_widths(k, t); }
};

// Typed and left by Tab: the same panel, the same picture and the same active tool as the arrows moving
// the spin to that number. Typed and followed by Enter ("Next >"): the tool is taken before step 3 closes.
TEST(TypedTool, ATypedToolNumberIsTakenAsTheArrowsTakeIt) {
  enum class Leave { tab, enter };
  for (const int tool : {1, 2}) {
    Shown by_arrows;
    {
      StepThree t;
      t.three_tools();
      if (::testing::Test::HasFatalFailure()) return;
      hl::step_spin(120, 1600, tool - 3);
      t.p.run();
      by_arrows = t.shown();
      ASSERT_EQ(by_arrows.active, tool);
    }
    for (const Leave how : {Leave::tab, Leave::enter}) {
      SCOPED_TRACE(std::to_string(tool) + (how == Leave::tab ? " and Tab" : " and Enter"));
      StepThree t;
      t.three_tools();
      if (::testing::Test::HasFatalFailure()) return;
      const Shown before = t.shown();
      t.p.type(120, 1600, std::to_string(tool));
      if (how == Leave::tab) {
        hl::tab(120);
        t.p.run();
        EXPECT_EQ(t.shown(), by_arrows);
      } else {
        // Enter presses "Next >": the tool is taken before step 3 closes.
        hl::press_enter(120);
        t.p.run();
        EXPECT_EQ(t.m().active_tool, tool);
      }
      EXPECT_NE(before.active, tool);
      EXPECT_TRUE(t.p.boxes().empty());
    }
  }
}

// Tool 2 shown, 1 typed and left with Tab: "Update size" resizes tool 1 with the widths typed after it,
// and "Delete tool" deletes tool 1, the one shown; so it does when the click on "Delete tool" is what
// leaves the spin.
TEST(TypedTool, DeleteAndUpdateSizeActOnTheToolShown) {
  for (const bool tab_first : {true, false}) {
    SCOPED_TRACE(tab_first ? "Tab, then the button" : "the button at once");
    StepThree t;
    t.three_tools();
    if (::testing::Test::HasFatalFailure()) return;
    scenario::Program& p = t.p;
    hl::step_spin(120, 1600, -1);
    p.run();
    ASSERT_EQ(t.m().active_tool, 2);
    const float right_width = t.width(1, 3);
    const float bottom_z = t.m().tool_surface_nodes(2, 1, 3);

    if (tab_first) {
      p.type(120, 1600, "1");
      hl::tab(120);
      p.run();
      EXPECT_EQ(t.m().active_tool, 1);
      EXPECT_EQ(p.text(120, 1600), "1");
      EXPECT_NEAR(d120.get_real(1626).value_or(0), t.width(1, 1), 1e-4);
      p.type(120, 1626, "3.0");
      p.click(120, 1630);
      EXPECT_FLOAT_EQ(t.width(1, 1), 3.0f);
      EXPECT_NEAR(t.width(1, 2), 2.4f, 1e-5);
      EXPECT_FLOAT_EQ(t.width(1, 3), right_width);
      // Back to tool 2 by the arrows, then 1 typed and left once more.
      hl::step_spin(120, 1600, 1);
      p.run();
      ASSERT_EQ(t.m().active_tool, 2);
      p.type(120, 1600, "1");
      hl::tab(120);
      p.run();
      EXPECT_EQ(t.m().active_tool, 1);
    } else {
      p.type(120, 1600, "1");
    }
    // "Delete tool": tool 1 goes, the former tool 2 (the bottom plate) becomes tool 1.
    p.click(120, 1601);
    ASSERT_EQ(t.c().tool_count, 2);
    EXPECT_FLOAT_EQ(t.m().tool_surface_nodes(1, 1, 3), bottom_z);
    EXPECT_NEAR(t.width(1, 1), 2.4f, 1e-5);
    EXPECT_FLOAT_EQ(t.width(1, 2), right_width);
    EXPECT_EQ(p.text(120, 1600), std::to_string(t.m().active_tool));
    EXPECT_EQ(p.text(120, 1595), "2");
    EXPECT_TRUE(p.boxes().empty());
  }
}

// A number beyond the tool count is refused with one box naming 1 to the count; nothing changes, and the
// click that left the spin is dropped.
TEST(TypedTool, ATypedToolNumberBeyondTheCountIsRefused) {
  StepThree t;
  t.three_tools();
  if (::testing::Test::HasFatalFailure()) return;
  scenario::Program& p = t.p;
  hl::step_spin(120, 1600, -1);
  p.run();
  const Shown before = t.shown();
  for (const char* typed : {"4", "99"}) {
    SCOPED_TRACE(typed);
    p.type(120, 1600, typed);
    p.click(120, 1601);  // "Delete tool"
    EXPECT_EQ(t.shown(), before);
    EXPECT_EQ(t.c().tool_count, 3);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].title, "Value out of range");
    EXPECT_EQ(p.boxes()[0].text,
              "The value typed for \"Active tool\" is out of range: enter a number from 1 to 3.\n"
              "The field keeps its previous value.");
    hl::clear_records();
  }
  // The arrows stop at the count as ever: one step beyond is put back without a box.
  hl::step_spin(120, 1600, 1);
  hl::step_spin(120, 1600, 1);
  p.run();
  EXPECT_EQ(t.m().active_tool, 3);
  EXPECT_EQ(p.text(120, 1600), "3");
  EXPECT_TRUE(p.boxes().empty());
}

}  // namespace
