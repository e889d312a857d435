// The CAD surface page in the whole program on the headless kit, with fake remeshers made of shell
// lines: the paths it derives, the control file it hands over, the boxes of each outcome in order, the
// stages of its fields, the files left behind, and the object file it saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cad_surface_fixture.hpp"
#include "formats/library_object_file.hpp"
#include "kit/headless.hpp"
#include "shell/wiring.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = cad_fixture;
constexpr int D = remesh::cad_dialog_id;
const char* const tip = "lib/caps/tip.mob";

struct Box {
  std::string title, text;
  bool operator==(const Box&) const = default;
};

std::vector<Box> boxes(const scenario::Program& p) {
  std::vector<Box> out;
  for (const auto& b : p.boxes()) out.push_back({b.title, b.text});
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

int state(const scenario::Program& p, int field) { return p.field(D, field).state; }

// The page for tip.mob with a box surface loaded from surfaces/tip.stl; the boxes so far are cleared.
void loaded_page(scenario::Program& p) {
  p.start();
  fs::create_directories(p.path("surfaces"));
  p.write_file("surfaces/tip.stl", fx::ascii_stl(fx::capped_cylinder(3.0f, 0.0f, 4.0f, 12)));
  fx::open_page(p, tip);
  fx::load_stl(p, "surfaces/tip.stl");
  ASSERT_TRUE(p.boxes().empty()) << p.boxes().front().text;
  ASSERT_EQ(p.field(D, 1366).value, 1);
}

const std::string completed = "All-hexahedral meshing has completed. Evaluate the mesh before proceeding.";
const std::string internal_damaged = "File is damaged or contain inappropriate data";

TEST(CadSurfaceScenario, PathsControlFileStagesAndTheSavedObject) {
  scenario::Program p;
  loaded_page(p);
  const auto& chooser = p.choosers().back();
  EXPECT_EQ(chooser.filter, "STL surface|*.stl;*.STL|");
  EXPECT_EQ(chooser.title, "Load CAD surface");
  EXPECT_TRUE(p.exists("lib/caps/fem3_srf.tri.msh"));
  // After the surface: meshing values and Generate open, the mesh radio and Save not yet.
  for (int f : {1376, 1370, 1377, 1544, 1390, 1391, 6085, 1372, 1388, 1545, 1546, 1547, 1367})
    EXPECT_EQ(state(p, f), kit::fs_enabled) << f;
  for (int f : {1389, 1368, 6511, 1534, 1541, 6637}) EXPECT_EQ(state(p, f), kit::fs_disabled) << f;

  p.write_file("mesh.gen", fx::one_hex_mesh());
  p.write_file("reply.dat", fx::reply(0, 8, 1, 1, 1));
  fx::install_remesher(p, "cp '" + p.path("reply.dat") + "' dorvax3.dat\ncp '" + p.path("mesh.gen") + "' '" +
                              p.path("lib/caps/tip.gen") + "'");
  p.click(D, 1372);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Generate mesh...", completed}}));
  EXPECT_EQ(p.boxes().front().icon, kit::bi_none);
  // The remesher ran in the surface's folder (made current by the chooser) on the control file written
  // there, with the object's companion as its target; the file is gone after the read-back.
  EXPECT_EQ(trimmed(p.read_file("ran_in.txt")), p.path("surfaces"));
  const std::vector<std::string> sent = lines(p.read_file("sent.dat"));
  ASSERT_EQ(sent.size(), 23u);
  EXPECT_EQ(trimmed(sent[0]), p.path("lib/caps/tip.gen"));
  EXPECT_EQ(sent[6].substr(0, 8), "   -1000");  // automatic increase off: the count negated
  EXPECT_FALSE(p.exists("surfaces/dorvax3.dat"));
  // The stage of a generated mesh.
  EXPECT_EQ(p.field(D, 1365).value, 1);
  EXPECT_EQ(p.field(D, 1389).value, 1);
  EXPECT_EQ(state(p, 1389), kit::fs_enabled);
  EXPECT_EQ(state(p, 1368), kit::fs_enabled);
  for (int f : {1371, 1482, 1507}) EXPECT_EQ(state(p, f), kit::fs_disabled) << f;
  EXPECT_EQ(p.text(D, 1382), "8");
  EXPECT_EQ(p.text(D, 1383), "1");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::cad_surface);

  // With automatic increase the count goes as it is.
  p.click(D, 1367);
  p.click(D, 1372);
  EXPECT_EQ(lines(p.read_file("sent.dat"))[6].substr(0, 8), "    1000");

  // The object file as "Save" writes it (take, then write), read back by the library's reader.
  shell::call_handler(p.app(), core::Handler::cad_surface, 2);
  shell::call_handler(p.app(), core::Handler::cad_surface, 3);
  EXPECT_FALSE(p.app().cad_surface_state.save_failed);
  const std::string mob = p.read_file(tip);
  EXPECT_EQ(lines(mob), (std::vector<std::string>{"  4.00", "   2", "    1000       8       1", "   1   1", "   3   3",
                                                  "   1   1   2", "   1   0   0   0   0", "      0.4500000E+02",
                                                  "  45.0  60.0", "       0"}));
  formats::library_object::LibraryObject o;
  ASSERT_TRUE(formats::library_object::read(p.path(tip), o));
  EXPECT_EQ(o.mesh_type, 2);
  EXPECT_EQ(o.surface.counts, (std::array<std::int32_t, 3>{1000, 8, 1}));
  EXPECT_EQ(o.surface.result[2], 2);
}

// The cell count takes no typed number below 1 (its sign in the control file is the "Automatic increase"
// check box's): 0 and -5 are refused with one box, and the field, what the remesher receives and the
// saved object keep the count as it was; 1 is the least count taken; the check box still gives the sign.
TEST(CadSurfaceScenario, ACellCountBelowOneIsRefused) {
  const std::string said =
      "The value typed for \"Number of cells in bounding box\" is out of range: enter a number of at least 1.\n"
      "The field keeps its previous value.";
  struct Case {
    const char* typed;
    int count;  // what the page then holds
  };
  const Case cases[] = {{"0", 1000}, {"-5", 1000}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    scenario::Program p;
    loaded_page(p);
    if (HasFatalFailure()) return;
    p.enter(D, 1376, c.typed, 1377);
    if (c.count == 1000) {
      EXPECT_EQ(boxes(p), (std::vector<Box>{{"Value out of range", said}}));
      EXPECT_EQ(p.text(D, 1376), "1000");
    } else {
      EXPECT_TRUE(p.boxes().empty());
    }
    // The remesher answers with the count it used, as a positive number.
    formats::remesh_control::Control answer;
    ASSERT_TRUE(formats::remesh_control::read_text(fx::reply(0, 8, 1, 1, 1), answer));
    answer.cell_count = c.count;
    std::string reply;
    ASSERT_TRUE(formats::remesh_control::encode(answer, reply));
    p.write_file("reply.dat", reply);
    p.write_file("mesh.gen", fx::one_hex_mesh());
    fx::install_remesher(p, "cp '" + p.path("reply.dat") + "' dorvax3.dat\ncp '" + p.path("mesh.gen") + "' '" +
                                p.path("lib/caps/tip.gen") + "'");
    char count[16];
    const auto sent_count = [&] { return lines(p.read_file("sent.dat"))[6].substr(0, 8); };
    p.click(D, 1372);
    std::snprintf(count, sizeof count, " %7d", -c.count);
    EXPECT_EQ(sent_count(), count);
    p.click(D, 1367);  // automatic increase on: the count goes as it is
    p.click(D, 1372);
    std::snprintf(count, sizeof count, " %7d", c.count);
    EXPECT_EQ(sent_count(), count);
    p.click(D, 1367);
    p.click(D, 1372);
    std::snprintf(count, sizeof count, " %7d", -c.count);
    EXPECT_EQ(sent_count(), count);
    // The saved object holds the count without a sign.
    shell::call_handler(p.app(), core::Handler::cad_surface, 2);
    shell::call_handler(p.app(), core::Handler::cad_surface, 3);
    formats::library_object::LibraryObject o;
    ASSERT_TRUE(formats::library_object::read(p.path(tip), o));
    EXPECT_EQ(o.surface.counts[0], c.count);
  }
}

// The extension must be exactly lower or upper case; a refused name is kept as the chooser's next start.
TEST(CadSurfaceScenario, SurfaceFileExtensions) {
  scenario::Program p;
  p.start();
  fs::create_directories(p.path("surfaces"));
  const std::string stl = fx::ascii_stl(fx::capped_cylinder(3.0f, 0.0f, 4.0f, 8));
  p.write_file("surfaces/UP.STL", stl);
  p.write_file("surfaces/mixed.Stl", stl);
  fx::open_page(p, tip);
  fx::load_stl(p, "surfaces/mixed.Stl");
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Load CAD surface...", "File type must be *.stl"}}));
  EXPECT_FALSE(p.exists("lib/caps/fem3_srf.tri.msh"));
  EXPECT_EQ(p.app().cad_surface_state.chosen_surface_path, p.path("surfaces/mixed.Stl"));
  fx::load_stl(p, "surfaces/UP.STL");
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.choosers().back().initial, p.path("surfaces/mixed.Stl"));
  EXPECT_EQ(p.field(D, 1366).value, 1);

  // A triangle mesh is copied as it is; its own extension rule and filter.
  p.click(D, 1507);
  p.answer_file(p.path("surfaces/UP.STL"));
  p.click(D, 1371);
  EXPECT_EQ(p.choosers().back().filter, "MSH surface|*.msh;*.MSH|");
  EXPECT_EQ(boxes(p).back(), (Box{"Load CAD surface...", "File type must be *.msh"}));
  const std::string working = p.read_file("lib/caps/fem3_srf.tri.msh");
  p.write_file("lib/caps/other.MSH", working);
  p.answer_file(p.path("lib/caps/other.MSH"));
  p.click(D, 1371);
  EXPECT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.read_file("lib/caps/fem3_srf.tri.msh"), working);
  // The working surface chosen itself is not copied onto itself (which would empty it).
  p.answer_file(p.path("lib/caps/fem3_srf.tri.msh"));
  p.click(D, 1371);
  EXPECT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.read_file("lib/caps/fem3_srf.tri.msh"), working);
}

// "Show bounding box" before any surface was loaded: the empty working path is reported as unreadable,
// once; repaints read no file and bring no box back.
TEST(CadSurfaceScenario, BoundingBoxBeforeAnyLoadAndRepaints) {
  scenario::Program p;
  p.start();
  fx::open_page(p, tip);
  p.click(D, 6084);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.field(D, 1366).value, 0);
  EXPECT_EQ(state(p, 1372), kit::fs_disabled);

  // A shown surface whose file goes away: expose and resize draw the retained picture, silently.
  fs::create_directories(p.path("surfaces"));
  p.write_file("surfaces/tip.stl", fx::ascii_stl(fx::capped_cylinder(3.0f, 0.0f, 4.0f, 8)));
  fx::load_stl(p, "surfaces/tip.stl");
  ASSERT_EQ(p.boxes().size(), 1u);
  fs::remove(p.path("lib/caps/fem3_srf.tri.msh"));
  const std::size_t facets = p.scene().facet_material.size();
  kit::headless::expose();
  kit::headless::resize(1000, 700);
  p.run();
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.scene().facet_material.size(), facets);
  // A user's change reads the file again and reports it, once.
  p.click(D, 1546);
  EXPECT_EQ(p.boxes().size(), 2u);
  kit::headless::expose();
  p.run();
  EXPECT_EQ(p.boxes().size(), 2u);
}

// Each outcome of a remesher run: the boxes in order, whether the mesh stage comes, what is left of the
// control file, and which mesh lies beside the object afterwards.
TEST(CadSurfaceScenario, RemesherOutcomes) {
  const std::string reply_ok = "cp REPLY dorvax3.dat\ncp MESH GEN";
  const std::vector<Box> mesh_damaged = {{"mesh3.gen...", internal_damaged}, {"Internal file...", internal_damaged}};
  struct Case {
    std::string name;
    std::string body;  // REPLY, MESH, GEN stand for the reply, the new mesh and the object's companion
    std::string reply;
    bool stale_mesh;  // a mesh lies beside the object before the run
    std::vector<Box> want;
    bool stage;
    bool control_left;
  };
  const auto g = [](const char* t) { return Box{"Generate mesh...", t}; };
  std::vector<Case> cases = {
      {"status 1",
       reply_ok,
       fx::reply(1, 8, 1, 1, 1),
       false,
       {g("Control file dorvax3.dat was damaged.")},
       false,
       false},
      {"status 2",
       reply_ok,
       fx::reply(2, 8, 1, 1, 1),
       false,
       {g("Triangular surface mesh *.tri.msh is damaged or contain inappropriate data.")},
       false,
       false},
      {"status 3",
       reply_ok,
       fx::reply(3, 8, 1, 1, 1),
       false,
       {g("Due to previous errors: This window needs to be closed and remeshing has to start over.")},
       false,
       false},
      {"status 4",
       reply_ok,
       fx::reply(4, 8, 1, 1, 1),
       true,
       {g("All vertices were not captured by a node.")},
       false,
       false},
      {"status 5",
       reply_ok,
       fx::reply(5, 8, 1, 1, 1),
       false,
       {g("Number of nodes exceeds allocation (contact software developer).")},
       false,
       false},
      {"status 6",
       reply_ok,
       fx::reply(6, 8, 1, 1, 1),
       false,
       {g("Maximum number of allowable elements in bounding box reached without satisfying geometry. Simplify "
          "surface geometry and retry meshing.")},
       false,
       false},
      {"status 7", reply_ok, fx::reply(7, 8, 1, 1, 1), true, {}, false, false},
      {"status -1", reply_ok, fx::reply(-1, 8, 1, 1, 1), false, {}, false, false},
      {"flags 0 and 0",
       reply_ok,
       fx::reply(0, 8, 1, 0, 0),
       false,
       {g(completed.c_str()), g("All edges were not reproduced by element sides."),
        g("The mesh did not pass the element condition test.")},
       true,
       false},
      {"no mesh written", "cp REPLY dorvax3.dat", fx::reply(0, 8, 1, 1, 1), false, {}, false, false},
      {"a stale mesh not replaced", "cp REPLY dorvax3.dat", fx::reply(0, 8, 1, 1, 1), true, {}, false, false},
      {"a crash", "kill -SEGV $$", "", true, {g("The remesher dorvax3 ended abnormally.")}, false, true},
      {"end of file at record 23",
       "head -n 22 REPLY > dorvax3.dat\ncp MESH GEN",
       fx::reply(0, 8, 1, 1, 1),
       true,
       {{"Internal file...", internal_damaged}},
       false,
       true},
  };
  for (Case& c : cases)
    if (c.name == "no mesh written" || c.name == "a stale mesh not replaced") {
      c.want = {g(completed.c_str())};
      c.want.insert(c.want.end(), mesh_damaged.begin(), mesh_damaged.end());
    }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenario::Program p;
    loaded_page(p);
    p.write_file("mesh.gen", fx::one_hex_mesh());
    p.write_file("reply.dat", c.reply);
    const std::string stale = "stale mesh, not read\r\n";
    if (c.stale_mesh) p.write_file("lib/caps/tip.gen", stale);
    std::string body = c.body;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"REPLY", "'" + p.path("reply.dat") + "'"},
                                     {"MESH", "'" + p.path("mesh.gen") + "'"},
                                     {"GEN", "'" + p.path("lib/caps/tip.gen") + "'"}})
      for (std::size_t at; (at = body.find(key)) != std::string::npos;) body.replace(at, key.size(), value);
    fx::install_remesher(p, body);
    p.click(D, 1372);
    EXPECT_EQ(boxes(p), c.want);
    for (const auto& b : p.boxes())
      EXPECT_EQ(b.icon, b.text == completed ? kit::bi_none : kit::bi_exclamation) << b.text;
    EXPECT_EQ(p.field(D, 1365).value, c.stage ? 1 : 0);
    EXPECT_EQ(state(p, 1368), c.stage ? kit::fs_enabled : kit::fs_disabled);
    EXPECT_EQ(state(p, 1371), c.stage ? kit::fs_disabled : kit::fs_enabled);
    EXPECT_EQ(p.exists("surfaces/dorvax3.dat"), c.control_left);
    // The mesh of this run stays only with the stage; otherwise the one from before returns.
    const std::string gen = p.read_file("lib/caps/tip.gen");
    if (c.stage)
      EXPECT_EQ(gen, fx::one_hex_mesh());
    else if (c.stale_mesh)
      EXPECT_EQ(gen, stale);
    else
      EXPECT_FALSE(p.exists("lib/caps/tip.gen"));
    EXPECT_FALSE(p.exists("lib/caps/tip.gen.previous"));
  }
}

// No remesher, or a control file that cannot be written: a box naming it, and nothing runs.
TEST(CadSurfaceScenario, NothingStartsWithoutARemesherOrAControlFile) {
  {
    scenario::Program p;
    loaded_page(p);
    p.write_file("lib/caps/tip.gen", "old");
    p.click(D, 1372);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Generate mesh...", "The remesher dorvax3 could not be started."}}));
    EXPECT_EQ(p.read_file("lib/caps/tip.gen"), "old");
    EXPECT_EQ(state(p, 1368), kit::fs_disabled);
  }
  {
    scenario::Program p;
    loaded_page(p);
    fx::install_remesher(p, "");
    fs::create_directory(p.path("surfaces/dorvax3.dat"));  // the current folder cannot take the file
    p.click(D, 1372);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].title, "Generate mesh...");
    EXPECT_NE(p.boxes()[0].text.find(p.path("surfaces/dorvax3.dat")), std::string::npos) << p.boxes()[0].text;
    EXPECT_FALSE(p.exists("ran_in.txt"));
  }
  {
    // A cell count too wide for its field is refused before anything is written.
    scenario::Program p;
    loaded_page(p);
    fx::install_remesher(p, "");
    p.enter(D, 1376, "12345678", 1377);
    p.click(D, 1372);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].title, "Generate mesh...");
    EXPECT_FALSE(p.exists("ran_in.txt"));
    EXPECT_FALSE(p.exists("surfaces/dorvax3.dat"));
  }
}

}  // namespace
