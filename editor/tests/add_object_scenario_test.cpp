// Adding library objects on the headless program with a small library in its folder: the listings of
// the "Add object..." dialog, the placements, cooled nodes, the checks of the object files (a damaged
// object adds nothing), the limits of the model, and the layers added on the objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/hex_jacobians.hpp"
#include "editor/add_object.hpp"
#include "editor/model_editor.hpp"
#include "editor/surface_layers.hpp"
#include "kit/dialog.hpp"
#include "library_fixtures.hpp"
#include "scenario/program.hpp"

namespace {

namespace fs = std::filesystem;
using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

const kit::DialogRef d111{111};
const kit::DialogRef d1661{1661};

class AddObject : public ::testing::Test {
 protected:
  scenario::Program p;
  editor::ModelEditorState state;
  editor::ModelEditWords words;
  std::unique_ptr<editor::EditorContext> cx;
  fs::path electrodes, workpieces;

  void SetUp() override {
    p.start();
    shell::AppState& a = p.app();
    cx = std::make_unique<editor::EditorContext>(
        editor::EditorContext{a.case_data, words, a.paths, a.window.graphics_windows, a.program.scene_capacity,
                              a.camera, a.display, a.program.fit_view_request, a.loop.view_mode, a.settings.materials,
                              state, &a.program, &a.settings.preferences});
    electrodes = p.folder() / "Libraries" / "Electrodes";
    workpieces = p.folder() / "Libraries" / "Workpieces";
    op(editor::op::empty_model);
  }

  int op(int code) { return editor::handle_model_action(code, *cx); }
  core::ObjectTable& objects() { return p.app().case_data.objects; }

  // Opens the dialog on `library`, picks the category and object (items from 1), the placement and
  // the flips, and presses "Add object".
  void add(int library, int category, int object, int placement = 1, std::array<int, 3> flips = {0, 0, 0}) {
    op(editor::op::add_object);
    ASSERT_TRUE(d1661.shown());
    if ((library == 1) != (d1661.get_radio(6181).value_or(2) == 1)) {
      d1661.put_radio(library == 1 ? 6181 : 6182);
      op(editor::op::library_changed);
    }
    d1661.put_choice(6177, category);
    op(editor::op::category_changed);
    d1661.put_choice(6178, object);
    op(editor::op::object_changed);
    d1661.put_radio_index(6184, placement);
    for (int k = 0; k < 3; ++k) d1661.put_check(6194 + k, flips[static_cast<std::size_t>(k)]);
    op(editor::op::place_object);
  }

  // z range of the nodes of object k.
  std::pair<float, float> z_range(int k) {
    float lo = 1e9f, hi = -1e9f;
    const core::ModelMesh& m = state.mesh;
    for (int e = 1; e <= m.element_count; ++e)
      if (m.ElementObjectIds(e) == k)
        for (int c = 1; c <= 8; ++c) {
          lo = std::min(lo, m.NodeCoordinates(3, m.ElementConnectivity(c, e)));
          hi = std::max(hi, m.NodeCoordinates(3, m.ElementConnectivity(c, e)));
        }
    return {lo, hi};
  }
  float min_coordinate(int k, int axis) {
    float lo = 1e9f;
    const core::ModelMesh& m = state.mesh;
    for (int e = 1; e <= m.element_count; ++e)
      if (m.ElementObjectIds(e) == k)
        for (int c = 1; c <= 8; ++c) lo = std::min(lo, m.NodeCoordinates(axis, m.ElementConnectivity(c, e)));
    return lo;
  }
};

TEST_F(AddObject, ListingsNamesAndCategories) {
  // Lower-case folder and file names, both spellings of the extension and of the mesh file, and a
  // file of another kind that is not listed.
  write_object(electrodes / "caps", "a16", mob_text(3), box_mesh(2, 2, 2, -1, -1, 0));
  write_object(electrodes / "caps", "B20", mob_text(6), box_mesh(1, 1, 3, 0, 0, 0), ".MOB", ".GEN");
  library_fixtures::write_text(electrodes / "caps" / "notes.txt", "x");
  write_object(electrodes / "Tips", "T1", mob_text(3), box_mesh(1, 1, 1, 0, 0, 0));
  objects().case_object_count = 0;
  state.add_object.library = 1;
  op(editor::op::add_object);
  const kit::FieldModel& categories = p.field(1661, 6177);
  // Byte order of the names on disk ("Tips" before "caps"); "caps" shown as "Caps".
  ASSERT_EQ(categories.items, (std::vector<std::string>{"Tips", "Caps"}));
  d1661.put_choice(6177, 2);
  op(editor::op::category_changed);
  EXPECT_EQ(p.field(1661, 6178).items, (std::vector<std::string>{"B20", "A16"}));
  EXPECT_EQ(state.add_object.folder_entries, 4);       // ".", "..", Tips, caps
  EXPECT_EQ(d1661.get_integer(6888).value_or(-1), 3);  // from "B20.GEN"
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  d1661.put_choice(6178, 2);
  op(editor::op::object_changed);
  EXPECT_EQ(d1661.get_integer(6888).value_or(-1), 8);
  d1661.put_radio_index(6184, 4);
  op(editor::op::place_object);
  ASSERT_EQ(objects().case_object_count, 1);
  EXPECT_EQ(objects().object_name(1), "A16");
  EXPECT_EQ(objects().category_name(1), "Electrodes\\Caps");
  EXPECT_EQ(objects().object_kind(1), core::object_kind_electrode);
  EXPECT_EQ(objects().material_number(1), p.app().settings.preferences.electrode_material);
  EXPECT_EQ(d111.get_string(6270).value_or(""), "A16");
  EXPECT_EQ(d111.get_string(6267).value_or(""), "Electrodes\\Caps");
  EXPECT_EQ(d111.get_integer(1356).value_or(-1), 1);
  EXPECT_FALSE(d1661.shown());
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);

  // The chosen category vanishes: the dialog comes back on the first one.
  EXPECT_EQ(state.add_object.category_entry, 4);
  fs::rename(electrodes / "caps", p.folder() / "caps");
  op(editor::op::add_object);
  EXPECT_EQ(p.field(1661, 6177).items, (std::vector<std::string>{"Tips"}));
  EXPECT_EQ(state.add_object.category_entry, 3);
  EXPECT_EQ(d1661.get_list(6178).value_or(-1), 1);  // Tips holds one object only
  op(editor::op::cancel_add_object);
  fs::rename(p.folder() / "caps", electrodes / "caps");
  state.add_object.category_entry = 4;
  state.add_object.object = 2;
  fs::remove_all(electrodes / "Tips");
  op(editor::op::add_object);
  EXPECT_EQ(p.field(1661, 6177).items, (std::vector<std::string>{"Caps"}));
  EXPECT_EQ(state.add_object.category_entry, 3);
  EXPECT_EQ(d1661.get_list(6178).value_or(-1), 2);  // the remembered object
  op(editor::op::cancel_add_object);
  EXPECT_FALSE(d1661.shown());
}

TEST_F(AddObject, EmptyAndMissingLibraries) {
  // The workpiece library holds only "." and ".."; the electrode library the path file names does not
  // exist.
  fs::remove_all(workpieces);
  fs::create_directories(workpieces);
  p.write_file("libpath.lps", (p.folder() / "Missing").string() + "\r\n");
  op(editor::op::add_object);
  EXPECT_TRUE(p.field(1661, 6177).items.empty());
  EXPECT_TRUE(p.field(1661, 6178).items.empty());
  EXPECT_EQ(d1661.field_state(6180).value_or(-1), kit::fs_disabled);
  for (int b : {6194, 6195, 6196}) EXPECT_EQ(d1661.field_state(b).value_or(-1), kit::fs_disabled);
  EXPECT_EQ(d1661.get_integer(6888).value_or(-1), 0);
  EXPECT_EQ(state.add_object.folder_entries, 2);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);
  d1661.put_radio(6181);
  op(editor::op::library_changed);
  EXPECT_EQ(state.add_object.folder_entries, 0);
  EXPECT_TRUE(p.field(1661, 6177).items.empty());
  // A library path file naming a drive-letter folder lists nothing either.
  write_object(workpieces / "Sheets", "S1", mob_text(3), box_mesh(1, 1, 1, 0, 0, 0));
  p.write_file("libpath.lps", std::string(256, ' ') + "\r\n" + "D:\\Libraries\\Workpieces" + "\r\n");
  d1661.put_radio(6182);
  op(editor::op::library_changed);
  EXPECT_TRUE(p.field(1661, 6177).items.empty());
  p.write_file("libpath.lps", "\r\n" + (p.folder() / "Libraries" / "Workpieces").string() + "\r\n");
  op(editor::op::library_changed);
  EXPECT_EQ(p.field(1661, 6177).items, (std::vector<std::string>{"Sheets"}));
}

TEST_F(AddObject, Placements) {
  // A 2 x 2 x 1 block from (5, 5, 7) in the file.
  write_object(workpieces / "Sheets", "P", mob_text(3), box_mesh(2, 2, 1, 5, 5, 7));
  struct Case {
    int placement;
    float low_z;
  } first[] = {{1, 0.0f}, {2, 0.0f}, {3, -1.0f}, {4, 7.0f}};
  for (const Case& c : first) {
    op(editor::op::empty_model);
    objects().case_object_count = 0;
    add(2, 1, 1, c.placement);
    ASSERT_EQ(objects().case_object_count, 1) << c.placement;
    EXPECT_EQ(z_range(1).first, c.low_z) << c.placement;
    EXPECT_EQ(min_coordinate(1, 1), c.placement == 4 ? 5.0f : 0.0f);
    EXPECT_EQ(min_coordinate(1, 2), c.placement == 4 ? 5.0f : 0.0f);
  }
  // A second object on a model reaching from z = 7 to 8: on top starts at 9, underneath ends at 6.
  add(2, 1, 1, 1);
  EXPECT_EQ(z_range(2).first, 9.0f);
  add(2, 1, 1, 3);
  EXPECT_EQ(z_range(3).second, 6.0f);
  EXPECT_EQ(state.mesh.ObjectBoxes(3, 2, 3), 6.0f);
  EXPECT_EQ(state.mesh.ObjectCentroids(3, 3), 5.5f);
  // Flipped in z in its own extent, at its original position.
  add(2, 1, 1, 4, {0, 0, 1});
  EXPECT_EQ(z_range(4), (std::pair{7.0f, 8.0f}));
  EXPECT_TRUE(core::all_corner_jacobians_positive(state.mesh.ElementConnectivity, state.mesh.NodeCoordinates, 1,
                                                  state.mesh.element_count));
}

TEST_F(AddObject, OnTopOfTheSelectedObjectPushesTheObjectsAbove) {
  // Objects at z 0..2, 3..5 and 5..20 from their files; the new one is 2 mm high.
  write_object(workpieces / "W", "A", mob_text(3), box_mesh(1, 1, 1, 0, 0, 0, 1.0f, 2.0f));
  write_object(workpieces / "W", "B", mob_text(3), box_mesh(1, 1, 1, 0, 0, 3, 1.0f, 2.0f));
  write_object(workpieces / "W", "C", mob_text(3), box_mesh(1, 1, 1, 0, 0, 5, 1.0f, 15.0f));
  add(2, 1, 1, 4);
  add(2, 1, 2, 4);
  add(2, 1, 3, 4);
  state.mesh.active_object = 1;
  add(2, 1, 1, 2);
  EXPECT_EQ(z_range(4), (std::pair{3.0f, 5.0f}));
  EXPECT_EQ(z_range(1), (std::pair{0.0f, 2.0f}));
  EXPECT_EQ(z_range(2), (std::pair{6.0f, 8.0f}));
  EXPECT_EQ(z_range(3), (std::pair{8.0f, 23.0f}));
  EXPECT_EQ(state.mesh.ObjectBoxes(3, 1, 3), 8.0f);
  EXPECT_EQ(state.mesh.ObjectBoxes(3, 2, 3), 23.0f);
  EXPECT_EQ(state.mesh.ObjectCentroids(3, 2), 7.0f);
  // The selected object at the top: nothing moves, the new one sits 1 mm above it.
  state.mesh.active_object = 3;
  add(2, 1, 1, 2);
  EXPECT_EQ(z_range(5), (std::pair{24.0f, 26.0f}));
  EXPECT_EQ(z_range(2), (std::pair{6.0f, 8.0f}));
}

TEST_F(AddObject, CooledNodesAndRevisions) {
  // Revision 2.549 is an old file: its cooled-node lines are not read; 2.55 marks them.
  write_object(electrodes / "Caps", "Old", mob_text(3, {1, 2}, 8, " 2.549"), box_mesh(1, 1, 1, 0, 0, 0));
  write_object(electrodes / "Caps", "New", mob_text(3, {1, 2}, 8, " 2.55"), box_mesh(1, 1, 1, 0, 0, 0));
  write_object(electrodes / "Caps", "Short", "  3\r\n", box_mesh(1, 1, 1, 0, 0, 0));  // version 0, type on line 1
  add(1, 1, 1, 1);                                                                    // "New"
  add(1, 1, 2, 1);                                                                    // "Old"
  add(1, 1, 3, 1);                                                                    // "Short"
  ASSERT_EQ(objects().case_object_count, 3);
  const core::ModelMesh& m = state.mesh;
  int marked = 0;
  for (int n = 1; n <= m.node_count; ++n)
    if (m.NodeKindPairs(1, n) == 1) {
      ++marked;
      EXPECT_EQ(m.NodeKindPairs(2, n), 1);
      EXPECT_LE(n, 2);
    }
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(objects().cooling_kind(1), 2);
  EXPECT_EQ(objects().cooling_kind(2), 0);
  EXPECT_EQ(objects().cooling_kind(3), 0);
  EXPECT_EQ(d111.field_state(6382).value_or(-1), kit::fs_disabled);
}

TEST_F(AddObject, DamagedObjectsAddNothing) {
  const auto good = box_mesh(1, 1, 1, 0, 0, 0);
  write_object(workpieces / "S", "A_good", mob_text(3), good);
  write_object(workpieces / "S", "B_cut", mob_text(3), good);
  {
    std::string g = p.read_file("Libraries/Workpieces/S/B_cut.gen");
    p.write_file("Libraries/Workpieces/S/B_cut.gen", g.substr(0, g.size() / 2));
  }
  auto bad_node = good;
  write_object(workpieces / "S", "C_node", mob_text(3), good);
  {
    std::string g = p.read_file("Libraries/Workpieces/S/C_node.gen");
    const std::size_t at = g.rfind("       8");  // the last element's last node: 9 is past the nodes
    g.replace(at, 8, "       9");
    p.write_file("Libraries/Workpieces/S/C_node.gen", g);
  }
  write_object(workpieces / "S", "D_cool0", mob_text(3, {0}, 8), good);
  write_object(workpieces / "S", "E_type7", mob_text(7), good);
  write_object(workpieces / "S", "F_unmeshed", library_fixtures::surface_mob_text(0, 1, 1), good);
  add(2, 1, 1, 1);
  ASSERT_EQ(objects().case_object_count, 1);
  struct Case {
    int item;
    const char* title;
    const char* text;
  } cases[] = {
      {2, "Add object...", "File is damaged or contain inappropriate data"},
      {3, "Add object...", "File is damaged or contain inappropriate data"},
      {4, "Open...", "File is damaged or contain inappropriate data"},
      {5, "Open...", "File is damaged or contain inappropriate data"},
      {6, "Add object...", "Object is not yet meshed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const core::ObjectTable before = objects();
    const core::ModelMesh mb = state.mesh;
    const std::size_t boxes = p.boxes().size();
    add(2, 1, c.item, 1);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().title, c.title);
    EXPECT_EQ(p.boxes().back().text, c.text);
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(state.mesh.node_count, mb.node_count);
    EXPECT_EQ(state.mesh.NodeCoordinates, mb.NodeCoordinates);
    EXPECT_EQ(state.mesh.ElementConnectivity, mb.ElementConnectivity);
    EXPECT_EQ(state.mesh.ObjectBoxes, mb.ObjectBoxes);
    EXPECT_EQ(state.mesh.active_object, mb.active_object);
    EXPECT_EQ(d111.get_integer(1356).value_or(-1), 1);
  }
  // Type 7 is listed but has no preview.
  op(editor::op::add_object);
  d1661.put_choice(6178, 5);
  op(editor::op::object_changed);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);
  op(editor::op::cancel_add_object);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);
}

TEST_F(AddObject, SurfaceMeshWarningsAndLimits) {
  const auto good = box_mesh(1, 1, 1, 0, 0, 0);
  write_object(workpieces / "S", "Edges", library_fixtures::surface_mob_text(1, 0, 1), good);
  write_object(workpieces / "S", "Test", library_fixtures::surface_mob_text(1, 1, 0), good);
  add(2, 1, 1, 1);
  ASSERT_EQ(objects().case_object_count, 1);
  EXPECT_EQ(p.boxes().back().text, "Mesh does not satisfy all edges. Please consider remeshing this object.");
  add(2, 1, 2, 1);
  ASSERT_EQ(objects().case_object_count, 2);
  EXPECT_EQ(p.boxes().back().text, "Mesh did not pass element condition test. Please consider remeshing this object.");

  // A model near the node limit refuses an object that would pass it.
  core::ModelMesh& m = state.mesh;
  const std::int32_t nodes = m.node_count;
  core::resize_object_arrays(m.element_count, m.element_count, 99995, nodes, m,
                             p.app().case_data.connections.node_codes);
  m.node_count = 99995;
  add(2, 1, 1, 1);
  EXPECT_EQ(objects().case_object_count, 2);
  EXPECT_EQ(p.boxes().back().text, "The model cannot have more than 99999 nodes or 99999 elements.");
  m.node_count = nodes;
  // Object 100 is refused.
  objects().case_object_count = editor::max_model_objects;
  op(editor::op::add_object);
  op(editor::op::place_object);
  EXPECT_EQ(p.boxes().back().text, "The model cannot have more than 99 objects.");
  EXPECT_EQ(objects().case_object_count, editor::max_model_objects);
}

// A workpiece sheet with an electrode on top, as the tests of the layers start from.
class Layers : public AddObject {
 protected:
  void SetUp() override {
    AddObject::SetUp();
    write_object(workpieces / "Sheets", "Sheet", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
    write_object(electrodes / "Caps", "Cap", mob_text(3), box_mesh(2, 2, 2, 0, 0, 0));
    add(2, 1, 1, 1);
    add(1, 1, 1, 1);  // z 2..4, at x, y 0..2
    state.mesh.active_object = 1;
    state.mesh.layer_settings(core::layer_setting_thickness, 1) = 0.2f;
  }
  // Material 24 of the loaded table given the melting point t, or taken out (t < 0).
  void material_24(double t) {
    formats::MaterialTable& table = p.app().settings.materials;
    int i = formats::find_material(table, 24);
    if (t < 0) {
      if (i > 0) table.material_numbers(i) = 9024;
      return;
    }
    if (i == 0) {
      i = ++table.material_count;
      table.material_numbers(i) = 24;
    }
    table.property_record_1(2, i) = t;
  }
};

TEST_F(Layers, UpperAndLowerLayerOnTheSheet) {
  material_24(420.0);
  op(editor::op::add_upper_layer);
  core::ObjectTable& o = objects();
  ASSERT_EQ(o.case_object_count, 3);
  EXPECT_EQ(state.mesh.active_object, 3);
  EXPECT_EQ(o.object_kind(3), core::object_kind_interface);
  EXPECT_EQ(o.object_origin(3), core::object_origin_layer);
  EXPECT_EQ(o.material_number(3), 0);
  EXPECT_EQ(o.category_name(3), "Added upper layer");
  EXPECT_EQ(o.object_name(3), "Interface");
  EXPECT_EQ(o.coating_parent(3), 1);
  EXPECT_EQ(o.interface_objects(3, 1), 1);
  EXPECT_EQ(o.interface_objects(3, 2), 2);  // the cap, by its centroid: the layer has no faces yet
  EXPECT_FLOAT_EQ(o.layer_thickness(3), 0.2f);
  EXPECT_EQ(o.surface_condition(3), 250);
  EXPECT_EQ(o.squeeze_out_temperatures(1, 3), -420.0f);
  EXPECT_EQ(o.squeeze_out_temperatures(2, 3), -756.0f);
  EXPECT_EQ(p.app().case_data.model_changed, 1);
  EXPECT_EQ(d111.get_integer(1342).value_or(-1), 3);
  EXPECT_EQ(d111.get_string(6267).value_or(""), "Added upper layer");
  EXPECT_EQ(d111.get_string(6035).value_or(""), "Interface conditions:");
  EXPECT_EQ(state.mesh.element_count, 16 + 8 + 16);
  EXPECT_TRUE(core::all_corner_jacobians_positive(state.mesh.ElementConnectivity, state.mesh.NodeCoordinates, 25, 40));
  // The whole face list: the layer's nodes under the cap meet it first.
  op(editor::op::select_object);
  op(editor::op::attach_layers);
  EXPECT_EQ(o.interface_objects(3, 2), 2);

  material_24(-1.0);
  state.mesh.active_object = 1;
  op(editor::op::add_lower_layer);
  ASSERT_EQ(o.case_object_count, 4);
  EXPECT_EQ(o.category_name(4), "Added lower layer");
  EXPECT_EQ(o.layer_links(core::layer_link_above, 1), 3);
  EXPECT_EQ(o.layer_links(core::layer_link_below, 1), 4);
  EXPECT_EQ(o.layer_links(core::layer_link_above, 4), 1);
  EXPECT_EQ(o.squeeze_out_temperatures(1, 4), 0.0f);
  EXPECT_EQ(o.squeeze_out_temperatures(2, 4), 0.0f);
  EXPECT_EQ(o.interface_objects(4, 2), 1);  // nothing below: the base
  // Both layer buttons off for the base object.
  state.mesh.active_object = 1;
  op(editor::op::select_object);
  EXPECT_EQ(d111.field_state(1570).value_or(-1), kit::fs_disabled);
  EXPECT_EQ(d111.field_state(1571).value_or(-1), kit::fs_disabled);
}

// A new layer's completion temperature is 1.8 times the melting point with the single-precision 1.8
// the squeeze-out settings use: for 1083 the two readings of 1.8 give different floats.
TEST_F(Layers, CompletionTemperatureAsTheSqueezeOutSettingsGiveIt) {
  const double melting = 1083.0;
  material_24(melting);
  op(editor::op::add_upper_layer);
  const core::ObjectTable& o = objects();
  const int layer = state.mesh.active_object;
  ASSERT_EQ(o.object_kind(layer), core::object_kind_interface);
  EXPECT_EQ(o.squeeze_out_temperatures(1, layer), static_cast<float>(-melting));
  EXPECT_EQ(o.squeeze_out_temperatures(2, layer), static_cast<float>(-(static_cast<double>(1.8f) * melting)));
  EXPECT_NE(o.squeeze_out_temperatures(2, layer), static_cast<float>(-1.8 * melting));  // the fixture shows the difference
}

TEST_F(Layers, ToolConnectionQuestionAndMovementSlots) {
  core::CaseData& c = p.app().case_data;
  c.connections.tool_connection_count = 1;
  core::resize_tool_connections(1, 0, c.connections);
  c.connections.node_codes(3) = 1;
  // No: nothing changes.
  p.answer_box(2);
  op(editor::op::add_upper_layer);
  EXPECT_EQ(objects().case_object_count, 2);
  EXPECT_EQ(c.connections.tool_connection_count, 1);
  EXPECT_EQ(p.boxes().back().title, "Add layer");
  EXPECT_EQ(p.boxes().back().text,
            "This action may conflict with the specified tool connections for weld strength testing.\n\nWould you "
            "like to reset these tool connections and continue adding a layer?");
  // With a tool: the layer's slot copies its base's, the tool's slot and the flag after it move up.
  c.tool_count = 1;
  auto& f = c.movements.moved_object_flags;
  f = core::OneBased<std::int32_t, 3>(1, 1, 12);
  f(1, 1, 1) = 1;  // the sheet moves
  f(1, 1, 3) = 1;  // tool 1
  f(1, 1, 4) = 1;  // after the hold time
  p.answer_box(1);
  op(editor::op::add_upper_layer);
  ASSERT_EQ(objects().case_object_count, 3);
  EXPECT_EQ(c.connections.tool_connection_count, 0);
  EXPECT_EQ(c.connections.node_codes(3), 0);
  ASSERT_EQ(f.extent(3), 13);
  const std::vector<int> slots = {f(1, 1, 1), f(1, 1, 2), f(1, 1, 3), f(1, 1, 4), f(1, 1, 5), f(1, 1, 6)};
  EXPECT_EQ(slots, (std::vector<int>{1, 0, 1, 1, 1, 0}));
  // A face range that no face meets: the message, the model as it was.
  state.mesh.active_object = 2;
  state.mesh.layer_settings(core::layer_setting_face_range, 2) = 0.0f;
  state.mesh.layer_settings(core::layer_setting_thickness, 2) = 0.1f;
  objects().symmetry_xy = 0;
  const std::int32_t elements = state.mesh.element_count;
  op(editor::op::add_lower_layer);  // the cap's bottom faces down: it gets one
  EXPECT_EQ(objects().case_object_count, 4);
  state.mesh.active_object = 2;
  objects().layer_links(core::layer_link_limit_z, 2) = 1;
  state.mesh.layer_settings(core::layer_setting_z_from, 2) = 50.0f;
  state.mesh.layer_settings(core::layer_setting_z_to, 2) = 60.0f;
  const std::int32_t before = state.mesh.element_count;
  op(editor::op::add_upper_layer);
  EXPECT_EQ(state.mesh.element_count, before);
  EXPECT_GT(before, elements);
  EXPECT_EQ(p.boxes().back().title, "Add upper layer...");
}

}  // namespace
