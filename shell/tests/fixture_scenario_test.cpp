// The scenario fixture itself: the program folder it starts in, the wiring it starts with, and the
// double click at a point of the scene landing where the kit's camera shows that point.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "shell/route_tables.hpp"

namespace fs = std::filesystem;

namespace {

TEST(ScenarioFixture, StartsInAFreshFolderWithTheSampleDatabasesAndRemovesIt) {
  fs::path where;
  {
    scenario::Program p;
    where = p.folder();
    EXPECT_EQ(fs::current_path(), where);
    EXPECT_TRUE(p.exists("Material.dbs"));
    EXPECT_TRUE(p.exists("Machine.dbs"));
    EXPECT_FALSE(p.exists("prefs.dbs"));
    p.start();
    EXPECT_TRUE(p.running());
    EXPECT_EQ(p.app().program.program_directory, where.string());
    // Every wired subsystem is there: the settings fill their slots, the routes have one owner per id.
    EXPECT_TRUE(shell::handler_registered(p.app(), shell::Handler::preferences));
    EXPECT_TRUE(shell::handler_registered(p.app(), shell::Handler::library_paths));
    EXPECT_TRUE(shell::routes().duplicates.empty());
    p.write_file("note.txt", std::string("a\0b", 3));
    EXPECT_EQ(p.read_file("note.txt"), std::string("a\0b", 3));
    EXPECT_EQ(p.read_file("missing.txt"), "");
  }
  EXPECT_FALSE(fs::exists(where));
  EXPECT_NE(fs::current_path(), where);

  scenario::Program bare{{.sample_databases = false}};
  EXPECT_NE(bare.folder(), where);
  EXPECT_FALSE(bare.exists("Material.dbs"));
}

TEST(ScenarioFixture, RestartKeepsTheFolderAndGivesAFreshState) {
  scenario::Program p;
  p.start();
  p.app().process_curves.curve_kind = 9;
  p.write_file("kept.txt", "x");
  p.restart();
  EXPECT_EQ(p.app().process_curves.curve_kind, 5);
  EXPECT_TRUE(p.exists("kept.txt"));
  EXPECT_TRUE(p.running());
}

// The pixel of a scene point agrees with the kit's own conversion of pixels (the one the pick routines
// use), in both directions of the view, and points behind the eye or outside the view give none.
TEST(ScenarioFixture, ScenePointsMapToThePixelsTheKitPicks) {
  scenario::Program p{{.sample_databases = false, .width = 1000, .height = 600}};
  p.start();
  kit::set_camera({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  struct Case {
    std::array<float, 3> point;
    double nx, ny;  // where the kit's normalised coordinates must put the pixel centre
  };
  // At depth d the view is d/3 wide and d/3 * 600/1000 high.
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, 0.5, 0.5},
                                         {{10.0f / 12, 0, 0}, 0.75, 0.5},
                                         {{0, -0.5f, 0}, 0.5, 0.25},
                                         {{-0.5f, 0.3f, 5}, 0.2, 0.8}}) {
    const auto px = p.pixel_of(c.point);
    ASSERT_TRUE(px) << c.point[0] << " " << c.point[1];
    const auto n = kit::pixel_to_normalised((*px)[0], (*px)[1]);
    EXPECT_NEAR(n[0], c.nx, 0.5 / 1000 + 1e-9) << c.point[0];
    EXPECT_NEAR(n[1], c.ny, 0.5 / 600 + 1e-9) << c.point[1];
  }
  EXPECT_FALSE(p.pixel_of({0, 0, 11}));    // behind the eye
  EXPECT_FALSE(p.pixel_of({4.0f, 0, 0}));  // beyond the right edge
  EXPECT_FALSE(p.double_click_at({0, 0, 20}));

  // The double click arrives where the pick looks.
  const auto px = p.pixel_of({10.0f / 12, 0, 0});
  ASSERT_TRUE(p.double_click_at({10.0f / 12, 0, 0}));
  EXPECT_EQ(p.app().camera.pick_x, (*px)[0]);
  EXPECT_EQ(p.app().camera.pick_y, (*px)[1]);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Point info");
}

}  // namespace
