// The building-block editor: one routine for the actions of its two pages, the generation and the
// display of the edited object's mesh.
#include <algorithm>

#include "formats/block_mesh_control_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "generator_failure.hpp"
#include "mesh_rollback.hpp"
#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace meshgen {

namespace {

using Action = BlockEditorAction;

// --- the geometry page ---
constexpr int f_block_count = 1086, f_selected_block = 1087;
// Filling selects the radio at f_system + system - 1 for a system of 1..3; storing reads the
// group's value through this first field and takes it as the system only when it is 1..3.
constexpr int f_system = 1310;  // first of the radio group 1310, 1311, 1312
// Entry c is the field of component c + 1 of the block's origin. The field numbers are not in
// order, so the tables, not arithmetic, give each field.
constexpr int origin_fields[3] = {1122, 1121, 1116};
constexpr int rotation_fields[3] = {1398, 1314, 1313};  // components 1, 2, 3
// Row j, column c is the field of component c + 1 of point j + 1. Only points 1..20 are on the
// page; the origin and rotations use the two tables above.
constexpr int point_fields[20][3] = {{1315, 1321, 1328}, {1316, 1322, 1329}, {1317, 1323, 1330}, {1318, 1324, 1331},
                                     {1319, 1325, 1332}, {1320, 1326, 1333}, {1085, 1093, 1090}, {1097, 1327, 1100},
                                     {1228, 1252, 1276}, {1230, 1254, 1278}, {1232, 1256, 1280}, {1234, 1258, 1282},
                                     {1236, 1260, 1284}, {1238, 1262, 1286}, {1240, 1264, 1288}, {1242, 1266, 1290},
                                     {1244, 1268, 1292}, {1246, 1270, 1294}, {1248, 1272, 1296}, {1250, 1274, 1298}};
// Indexed [column][point], the other way round from point_fields. Each row gets the text
// labels[column] of the block's system.
constexpr int label_fields[3][20] = {{1162, 1163, 1164, 1165, 1134, 1135, 1084, 1096, 1107, 1118,
                                      1128, 1138, 1148, 1158, 1168, 1178, 1188, 1198, 1226, 1218},
                                     {1173, 1174, 1175, 1176, 1181, 1182, 1089, 1099, 1108, 1119,
                                      1129, 1139, 1149, 1159, 1169, 1179, 1189, 1199, 1251, 1219},
                                     {1195, 1196, 1213, 1144, 1145, 1146, 1092, 1214, 1110, 1120,
                                      1130, 1140, 1150, 1160, 1170, 1180, 1190, 1200, 1300, 1220}};
// Unit fields exist for the first two columns only, so the third column's values show no unit.
constexpr int unit_fields[2][20] = {{1184, 1185, 1186, 1191, 1192, 1091, 1193, 1194, 1253, 1255,
                                     1259, 1257, 1261, 1265, 1263, 1267, 1269, 1273, 1271, 1275},
                                    {1215, 1216, 1151, 1221, 1152, 1094, 1222, 1223, 1277, 1279,
                                     1283, 1281, 1285, 1289, 1287, 1291, 1293, 1297, 1295, 1299}};
constexpr int f_corner_picture = 1112, f_side_picture = 1111;
// The corner bitmap is also put on the mesh-control page's picture field.
constexpr int corner_bitmap = 40027, side_bitmap = 40028;

// --- the mesh-control page ---
constexpr int f_control_block_count = 1406, f_control_selected = 1407;
// Entry d serves direction d + 1 of the selected block's mesh control, for both filling and
// storing.
constexpr int division_fields[3] = {1408, 1409, 1410};
constexpr int factor_fields[3] = {1411, 1412, 1450};
// kind_buttons[d][k] shows concentration kind k + 1 of direction d + 1. The row's first button is
// the one read back as the group's value.
constexpr int kind_buttons[3][4] = {{1448, 1447, 1446, 1445}, {1444, 1443, 1442, 1441}, {1440, 1439, 1438, 1437}};
// Each direction shows the same four bitmaps: picture [d][k] gets kind_bitmaps[k].
constexpr int kind_pictures[3][4] = {{1430, 1431, 1423, 1425}, {1426, 1427, 1428, 1429}, {1432, 1433, 1434, 1435}};
constexpr int kind_bitmaps[4] = {40085, 40087, 40088, 40089};
constexpr int f_control_picture = 1424;

// Passed to split_main_window the first time a mesh is drawn; later draws reuse the panes already
// made.
constexpr int pane_share = 90;  // percent of the main area for the 3D view

// Column texts of the point table by the block's system.
struct ColumnTexts {
  // One label per coordinate column, picked by the block's system through set_column_texts.
  const char* labels[3];
  // Units are padded to four characters, so "mm  " and "deg." take the same width.
  const char* units[2];
};
// Entry system - 1 is used, so system 1 labels columns x, y, z and system 3 labels them r, s, t.
constexpr ColumnTexts column_texts[3] = {{{"x:", "y:", "z:"}, {"mm  ", "mm  "}},
                                         {{"r:", "s:", "z:"}, {"deg.", "mm  "}},
                                         {{"r:", "s:", "t:"}, {"deg.", "deg."}}};

// Default shapes of points 1..20 by system; points not listed are (0, 0, 0).
struct ShapePoint {
  // A point number 1..20 in the block's own frame, followed by its three coordinates in the
  // system's column order.
  int point;
  float a, b, c;
};
constexpr ShapePoint cartesian_shape[] = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0},
                                          {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}};
// The corners lie at radii 0.5 and 1.0, angles 0 and 90 and heights 0 and 1. Points 10, 12, 18 and
// 20 sit at 45 degrees between them.
constexpr ShapePoint cylindrical_shape[] = {
    {1, 0.5f, 0, 0},    {2, 1.0f, 0, 0},     {3, 1.0f, 90, 0},     {4, 0.5f, 90, 0},    {5, 0.5f, 0, 1.0f},
    {6, 1.0f, 0, 1.0f}, {7, 1.0f, 90, 1.0f}, {8, 0.5f, 90, 1.0f},  {10, 1.0f, 45, 0},   {12, 0.5f, 45, 0},
    {15, 0, 90, 0},     {16, 0, 90, 0},      {18, 1.0f, 45, 1.0f}, {20, 0.5f, 45, 1.0f}};
// The third coordinate is 90 for points 1..4, 30 for points 5..8 and 60 for points 13..16, which
// sit between those two layers.
constexpr ShapePoint polar_shape[] = {{1, 0.5f, 0, 90},   {2, 1.0f, 0, 90},   {3, 1.0f, 90, 90}, {4, 0.5f, 90, 90},
                                      {5, 0.5f, 0, 30},   {6, 1.0f, 0, 30},   {7, 1.0f, 90, 30}, {8, 0.5f, 90, 30},
                                      {10, 1.0f, 45, 90}, {12, 0.5f, 45, 90}, {13, 0.5f, 0, 60}, {14, 1.0f, 0, 60},
                                      {15, 1.0f, 90, 60}, {16, 0.5f, 90, 60}, {17, 0, 0, 30},    {18, 1.0f, 45, 30},
                                      {19, 0, 0, 30},     {20, 0.5f, 45, 30}};

// The page the call works on: 110 or 114 when one of them is current, else none.
kit::DialogRef current_page() {
  // Any other current dialog gives a reference with id 0. Every get and put helper below then does
  // nothing, so actions run safely with neither page open.
  const int d = kit::current_dialog();
  return kit::DialogRef{d == geometry_page || d == mesh_control_page ? d : 0};
}

// A field the page lacks is neither read nor written; an empty or unreadable field keeps the value.
void get_int(const kit::DialogRef& page, int field, std::int32_t& into) {
  // `into` is written only when the page yields an integer. A caller that pre-loads the current
  // value therefore keeps it when the field is empty.
  if (page.id == 0 || !page.has_field(field)) return;
  if (const auto v = page.get_integer(field)) into = *v;
}
void get_real(const kit::DialogRef& page, int field, float& into) {
  if (page.id == 0 || !page.has_field(field)) return;
  // The page's value is narrowed to float, the precision the block arrays hold.
  if (const auto v = page.get_real(field)) into = static_cast<float>(*v);
}
void put_int(const kit::DialogRef& page, int field, int value) {
  // Like the other put helpers, this skips silently when there is no page or the field is missing.
  // The fill routines rely on that on either page.
  if (page.id != 0 && page.has_field(field)) page.put_integer(field, value);
}
void put_real(const kit::DialogRef& page, int field, float value) {
  if (page.id != 0 && page.has_field(field)) page.put_real(field, value);
}
void put_text(const kit::DialogRef& page, int field, std::string_view text) {
  if (page.id != 0 && page.has_field(field)) page.put_string(field, text);
}
void put_picture(const kit::DialogRef& page, int field, int bitmap) {
  if (page.id != 0 && page.has_field(field)) page.put_picture(field, bitmap);
}

bool block_exists(const core::BuildingBlockSet& set, int b) {
  // Block b must be within the count, and every one of the three arrays must also hold at least b
  // blocks. This guards indexing when the count has moved ahead of the arrays' storage, or the
  // arrays were never created.
  return b >= 1 && b <= set.block_count && set.block_system.exists() && set.block_system.count() >= b &&
         set.block_points.exists() && set.block_points.extent(3) >= b && set.block_mesh_control.exists() &&
         set.block_mesh_control.extent(3) >= b;
}

void set_column_texts(BlockEditorState& st, int system) {
  // A system outside 1..3 leaves the previous labels and units in place.
  if (system < 1 || system > 3) return;
  const ColumnTexts& t = column_texts[system - 1];
  for (int c = 0; c < 3; ++c) st.labels[std::size_t(c)] = t.labels[c];
  for (int c = 0; c < 2; ++c) st.units[std::size_t(c)] = t.units[c];
}

// Points 1..20 of block b to (0, 0, 0), then the default shape of the system; frame untouched.
void reset_to_default_shape(core::BuildingBlockSet& set, int b, int system) {
  // Only points 1..20 are cleared. Rows beyond 20 of the block's 22 stored points keep their
  // values.
  for (int j = 1; j <= 20; ++j)
    for (int c = 1; c <= 3; ++c) set.block_points(c, j, b) = 0.0f;
  // Writes a, b, c as components 1, 2, 3 of each listed point. Points absent from the table keep
  // the zero set just above.
  auto apply = [&](const auto& shape) {
    for (const ShapePoint& p : shape) {
      set.block_points(1, p.point, b) = p.a;
      set.block_points(2, p.point, b) = p.b;
      set.block_points(3, p.point, b) = p.c;
    }
  };
  // A system outside 1..3 matches none of these tests and leaves all 20 points at zero.
  if (system == 1) apply(cartesian_shape);
  if (system == 2) apply(cylindrical_shape);
  if (system == 3) apply(polar_shape);
}

void fill_geometry_page(BlockEditorState& st, const kit::DialogRef& page) {
  core::BuildingBlockSet& set = st.set;
  // The count and selection are written before the block check, so the fields show them even when
  // the selected block has no storage.
  put_int(page, f_block_count, set.block_count);
  put_int(page, f_selected_block, set.selected_block);
  const int b = set.selected_block;
  if (!block_exists(set, b)) return;
  const int system = set.block_system(b);
  // A stored system outside 1..3 leaves the radio group and the column texts as they were.
  if (system >= 1 && system <= 3) {
    if (page.id != 0 && page.has_field(f_system + system - 1)) page.put_radio(f_system + system - 1);
    set_column_texts(st, system);
  }
  for (int c = 0; c < 3; ++c) {
    put_real(page, origin_fields[c], set.block_points(c + 1, core::block_point_origin, b));
    put_real(page, rotation_fields[c], set.block_points(c + 1, core::block_point_rotations, b));
  }
  for (int j = 0; j < 20; ++j)
    for (int c = 0; c < 3; ++c) put_real(page, point_fields[j][c], set.block_points(c + 1, j + 1, b));
  // Every one of the 20 rows is relabelled from the current texts, so a change of system renames
  // the whole table at once.
  for (int j = 0; j < 20; ++j) {
    for (int c = 0; c < 3; ++c) put_text(page, label_fields[c][j], st.labels[std::size_t(c)]);
    for (int c = 0; c < 2; ++c) put_text(page, unit_fields[c][j], st.units[std::size_t(c)]);
  }
  put_picture(page, f_corner_picture, corner_bitmap);
  put_picture(page, f_side_picture, side_bitmap);
}

void store_geometry_page(core::BuildingBlockSet& set, const kit::DialogRef& page) {
  const int b = set.selected_block;
  if (!block_exists(set, b)) return;
  if (page.id != 0 && page.has_field(f_system)) {
    // A missing radio value becomes 0 and is ignored, keeping the stored system. The labels follow
    // only at the next fill.
    const int system = page.get_radio(f_system).value_or(0);
    if (system >= 1 && system <= 3) set.block_system(b) = system;
  }
  for (int c = 0; c < 3; ++c) {
    // Empty or unreadable fields keep the stored number, so a partly filled page changes only what
    // was typed.
    get_real(page, origin_fields[c], set.block_points(c + 1, core::block_point_origin, b));
    get_real(page, rotation_fields[c], set.block_points(c + 1, core::block_point_rotations, b));
  }
  for (int j = 0; j < 20; ++j)
    for (int c = 0; c < 3; ++c) get_real(page, point_fields[j][c], set.block_points(c + 1, j + 1, b));
}

void fill_mesh_control_page(const core::BuildingBlockSet& set, const kit::DialogRef& page) {
  // The pictures go in before the block check, so they appear even when no block can be shown.
  put_picture(page, f_control_picture, corner_bitmap);
  for (int d = 0; d < 3; ++d)
    for (int k = 0; k < 4; ++k) put_picture(page, kind_pictures[d][k], kind_bitmaps[k]);
  put_int(page, f_control_block_count, set.block_count);
  put_int(page, f_control_selected, set.selected_block);
  const int b = set.selected_block;
  if (!block_exists(set, b)) return;
  for (int d = 0; d < 3; ++d) {
    put_int(page, division_fields[d], set.block_mesh_control(d + 1, core::block_divisions, b));
    put_int(page, factor_fields[d], set.block_mesh_control(d + 1, core::block_density_factor, b));
    const int kind = set.block_mesh_control(d + 1, core::block_concentration, b);
    if (page.id == 0 || !page.has_field(kind_buttons[d][0])) continue;
    // A stored kind outside 1..4 is not left as it was: the row's first button gets
    // put_radio_index with 0.
    if (kind >= 1 && kind <= 4)
      page.put_radio(kind_buttons[d][kind - 1]);
    else
      page.put_radio_index(kind_buttons[d][0], 0);
  }
}

void store_mesh_control_page(core::BuildingBlockSet& set, const kit::DialogRef& page) {
  const int b = set.selected_block;
  if (!block_exists(set, b)) return;
  for (int d = 0; d < 3; ++d) {
    get_int(page, division_fields[d], set.block_mesh_control(d + 1, core::block_divisions, b));
    get_int(page, factor_fields[d], set.block_mesh_control(d + 1, core::block_density_factor, b));
    if (page.id == 0 || !page.has_field(kind_buttons[d][0])) continue;
    // A missing value reads as 0. Any kind outside 1..4 keeps the stored concentration.
    const int kind = page.get_radio(kind_buttons[d][0]).value_or(0);
    if (kind >= 1 && kind <= 4) set.block_mesh_control(d + 1, core::block_concentration, b) = kind;
  }
}

void new_object(BlockEditorContext& ctx) {
  core::BuildingBlockSet& set = ctx.editor.set;
  // Asks for the view to be fitted to the new object on its next draw.
  ctx.words.fit_view_request = true;
  set.block_count = 1;
  set.selected_block = 1;
  // A single Cartesian block, with 5 divisions, kind 1 and factor 2 in each direction. These are
  // the same values resize_meshgen_arrays gives to added blocks.
  set.block_system = core::OneBased<std::int32_t, 1>::filled({1}, 1);
  set.block_mesh_control.create(3, 3, 1, 0);
  for (int d = 1; d <= 3; ++d) {
    set.block_mesh_control(d, core::block_divisions, 1) = 5;
    set.block_mesh_control(d, core::block_concentration, 1) = 1;
    set.block_mesh_control(d, core::block_density_factor, 1) = 2;
  }
  // 22 points per block, all zero, before the default cube fills points 1..8.
  set.block_points.create(3, 22, 1, 0.0f);
  reset_to_default_shape(set, 1, 1);
  set_column_texts(ctx.editor, 1);
}

// Removes the selected block; the last block is then the selected one. An object keeps one block.
bool delete_selected_block(core::BuildingBlockSet& set, const kit::DialogRef& page) {
  if (set.block_count <= 1) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, last_block_text, delete_block_title);
    return false;
  }
  const int n = set.block_count;
  // Shifts every later block down by one: all 22 points, the system and the 3 x 3 control.
  // Example: 4 blocks with 2 selected moves 3 to 2 and 4 to 3, then gives count 3 and selection 3.
  // The arrays are not shrunk here; the caller's resize_meshgen_arrays does that.
  for (int b = set.selected_block; b < n; ++b) {
    set.block_system(b) = set.block_system(b + 1);
    for (int j = 1; j <= 22; ++j)
      for (int c = 1; c <= 3; ++c) set.block_points(c, j, b) = set.block_points(c, j, b + 1);
    for (int k = 1; k <= 3; ++k)
      for (int d = 1; d <= 3; ++d) set.block_mesh_control(d, k, b) = set.block_mesh_control(d, k, b + 1);
  }
  set.block_count = n - 1;
  set.selected_block = set.block_count;
  put_int(page, f_block_count, set.block_count);
  put_int(page, f_selected_block, set.selected_block);
  return true;
}

bool same_set(const core::BuildingBlockSet& a, const core::BuildingBlockSet& b) {
  // mesh_top_z is not compared. The object path is checked separately by repaint_editor.
  return a.block_count == b.block_count && a.selected_block == b.selected_block && a.block_system == b.block_system &&
         a.block_points == b.block_points && a.block_mesh_control == b.block_mesh_control;
}

// One failure box per user action: a second failure while the same event is handled stays silent.
void report(BlockEditorContext& ctx, const std::string& text, const char* title) {
  BlockEditorState& st = ctx.editor;
  // event_serial tells events apart: only the first failure of one event shows a box.
  if (st.failure_reported && st.failure_event == ctx.event_serial) return;
  st.failure_reported = true;
  st.failure_event = ctx.event_serial;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}

bool may_report(const BlockEditorContext& ctx) {
  return !(ctx.editor.failure_reported && ctx.editor.failure_event == ctx.event_serial);
}

void draw_retained(BlockEditorContext& ctx) {
  // Nothing is drawn until a generation has made the panes.
  if (ctx.drawing_panes[0] == 0) return;
  kit::select_gl_target(kit::Target{kit::Target::pane, ctx.drawing_panes[0], 0});
  kit::set_lights(ctx.display.light_1, ctx.display.light_2);
  view::redraw_view(ctx.words.camera, ctx.display);
}

// Save (3), show (4) and update (15): mesh control passed on for 3 and 15, the control file, for 3
// the object file, the generator, then the mesh read, placed and drawn. A failure leaves the object
// file and its mesh as they were and keeps the edits. Only a save keeps the mesh it made: a show or an
// update puts the object's own mesh back once the new one is read, so the object file and its mesh
// stay a pair however the editor is left (the program's end included) until both are saved together.
// The object being edited: the one the editor was opened on, else (a set never opened) the program's.
const std::string& edited_object(const BlockEditorContext& ctx) {
  return ctx.editor.object_path.empty() ? ctx.object_path : ctx.editor.object_path;
}

void generate_and_show(BlockEditorContext& ctx, Action action) {
  BlockEditorState& st = ctx.editor;
  core::BuildingBlockSet& set = st.set;
  // A single block has nothing to pass its mesh control on to.
  if ((action == Action::save || action == Action::update_mesh) && set.block_count >= 2)
    propagate_block_mesh_control(set, set.selected_block);
  // Recorded before any check can fail. A repaint with the same set and path then does not rerun a
  // failing generation, and draws nothing while attempt_shown is false.
  if (action == Action::save) st.save_succeeded = false;
  st.attempted = true;
  st.attempt_shown = false;
  st.attempted_set = set;
  st.attempted_path = edited_object(ctx);
  // Every exit path calls this, so the view mode is back to the block editor whatever happened.
  const auto done = [&] { ctx.view_mode = core::ViewMode::block_editor; };

  // Trailing blanks are trimmed. companion_mesh_path refuses anything not ending in .mob or .MOB.
  const std::string object_path(sysio::trim_right(edited_object(ctx)));
  const std::optional<std::string> mesh_path = companion_mesh_path(object_path);
  if (!mesh_path) {
    report(ctx, "The object file name must end in .mob:\r\n" + object_path, generate_title);
    return done();
  }
  const formats::Outcome control = write_block_mesh_control_file(set, object_path);
  if (!control) {
    const std::string where = sysio::join(sysio::program_folder().string(), control_file_name);
    // Only a write failure names the full control-file path. A refusal's detail is already the
    // whole message.
    report(ctx,
           control.status == formats::Status::write_failed
               ? "The file " + where + " could not be written.\r\n" + control.detail
               : control.detail,
           generate_title);
    return done();
  }
  detail::Rollback rollback;
  // The object's current mesh is set aside before the generator can overwrite it, so roll_back can
  // restore it.
  if (!detail::set_mesh_aside(rollback, object_path, *mesh_path)) {
    report(ctx, "The file " + *mesh_path + " could not be replaced.", generate_title);
    return done();
  }
  if (action == Action::save) {
    // The object file's bytes are kept before writing, so a later failure can restore the old
    // object file as well.
    detail::keep_object_bytes(rollback);
    const formats::Outcome written = write_building_block_object(object_path, set);
    if (!written) {
      detail::roll_back(rollback);
      report(ctx, "The file " + object_path + " could not be written.\r\n" + written.detail, generate_title);
      return done();
    }
    rollback.object_written = true;
  }

  kit::begin_busy_wait();
  const GeneratorRun run =
      run_block_mesh_generator([] { kit::busy_wait_tick(); }, [] { return kit::busy_wait_cancelled(); });
  // The busy wait ends before the result is checked, so any failure box appears outside it.
  kit::end_busy_wait();
  if (!run.ok()) {
    detail::roll_back(rollback);
    report(ctx, detail::generator_failure_text(run), generate_title);
    return done();
  }

  if (ctx.drawing_panes[0] == 0) ctx.drawing_panes = kit::split_main_window(pane_share);
  view::clear_drawing_panes(ctx.drawing_panes);
  kit::select_gl_target(kit::Target{kit::Target::pane, ctx.drawing_panes[0], 0});

  const int n = set.block_count;
  // Each block's origin and rotations are copied into 3 x n arrays for placing the generated nodes
  // in the global frame.
  core::OneBased<float, 2> origins(3, n), rotations(3, n);
  for (int b = 1; b <= n; ++b)
    for (int c = 1; c <= 3; ++c) {
      origins(c, b) = set.block_points(c, core::block_point_origin, b);
      rotations(c, b) = set.block_points(c, core::block_point_rotations, b);
    }
  // When a box was already shown for this event, the reader is told not to show one, but still
  // gets the generator's last stderr line to place under its own box.
  const bool quiet = !may_report(ctx);
  if (!read_block_mesh_result(origins, rotations, n, set.selected_block, object_path, set.mesh_top_z, ctx.words, !quiet,
                              run.reason)) {
    detail::roll_back(rollback);
    if (!quiet) {
      // The reader showed its own box, so the event is marked as reported, and later failures in
      // it stay silent.
      ctx.editor.failure_reported = true;
      ctx.editor.failure_event = ctx.event_serial;
    }
    return done();
  }
  if (action == Action::save)
    detail::commit(rollback);
  else
    detail::roll_back(rollback);
  // Set only after a mesh was read and placed. Repaints then redraw this picture without
  // generating again.
  st.attempt_shown = true;
  if (action == Action::save) st.save_succeeded = true;
  kit::set_lights(ctx.display.light_1, ctx.display.light_2);
  view::redraw_view(ctx.words.camera, ctx.display);
  done();
}

// A repaint or resize: the picture of the last attempt again, a new generation only for a set or
// object that changed since.
void repaint_editor(BlockEditorContext& ctx) {
  const BlockEditorState& st = ctx.editor;
  // Unchanged set and object: the retained picture, or nothing when the last attempt failed.
  if (st.attempted && same_set(st.attempted_set, st.set) && st.attempted_path == edited_object(ctx)) {
    if (st.attempt_shown) draw_retained(ctx);
    return;
  }
  generate_and_show(ctx, Action::show_mesh);
}

}  // namespace

int run_block_mesher_dialog(BlockEditorContext& ctx, int action_code, int system_request) {
  BlockEditorState& st = ctx.editor;
  core::BuildingBlockSet& set = st.set;
  const kit::DialogRef page = current_page();
  const Action action = static_cast<Action>(action_code);
  // A repaint is answered before the save flag and the count fields are touched.
  if (action == Action::show_mesh && system_request == repaint_request) {
    repaint_editor(ctx);
    return 0;
  }
  // A save that ends early for any reason has not saved.
  if (action == Action::save) st.save_succeeded = false;

  // Codes 1..5 are geometry-page actions. Those and codes 12..16 act on the selected block and get
  // the count, selection and resize handling below.
  const bool geometry_action = action_code >= 1 && action_code <= 5;
  const bool block_action = geometry_action || (action_code >= 12 && action_code <= 16);
  if (geometry_action) {
    // The count only grows here (blocks go with "Delete selected block"), and stays within what
    // the control file can number; the store into the previous block keeps that guard too.
    std::int32_t typed = set.block_count;
    get_int(page, f_block_count, typed);
    // Example: with 3 blocks, typing 2 puts 3 back into the field and returns before the action
    // runs.
    if (typed < set.block_count || typed > formats::block_mesh_control::max_blocks) {
      put_int(page, f_block_count, set.block_count);
      return 0;
    }
    set.block_count = typed;
    // The "previous" store keeps the selection held in the set, so the page's values go to the
    // block that was shown, not to the newly typed one.
    if (action != Action::store_geometry_previous) get_int(page, f_selected_block, set.selected_block);
  }
  if (action == Action::fill_mesh_control || action == Action::store_mesh_control || action == Action::update_mesh)
    get_int(page, f_control_selected, set.selected_block);
  if (action == Action::store_mesh_control || action == Action::update_mesh ||
      action == Action::store_mesh_control_previous) {
    std::int32_t count = set.block_count;
    get_int(page, f_control_block_count, count);
    // Unlike the geometry page, this count may shrink, anywhere within 1..max_blocks.
    if (count >= 1 && count <= formats::block_mesh_control::max_blocks) set.block_count = count;
  }
  if (block_action) {
    if (set.selected_block < 1) set.selected_block = 1;
    // A selection past the count stops the action with 0.
    if (set.selected_block > set.block_count) return 0;
  }
  if (action == Action::delete_block && !delete_selected_block(set, page)) return 0;
  if (block_action)
    resize_meshgen_arrays(set.block_system, set.block_mesh_control, set.block_count, set.block_points, set.mesh_top_z);

  // A system request replaces the selected block's points 1..20 with that system's default shape
  // before the switch, so the fill that follows shows it.
  if (block_action && system_request >= 1 && system_request <= 3 && block_exists(set, set.selected_block))
    reset_to_default_shape(set, set.selected_block, system_request);

  switch (action) {
    case Action::fill_geometry:
      fill_geometry_page(st, page);
      break;
    case Action::store_geometry:
    case Action::store_geometry_previous:
      store_geometry_page(set, page);
      break;
    case Action::save:
    case Action::show_mesh:
    case Action::update_mesh:
      generate_and_show(ctx, action);
      break;
    case Action::open_object: {
      // All or nothing: a file that does not read leaves the set as it was.
      st.object_path = ctx.object_path;
      if (read_building_block_object(ctx.object_path, set)) fill_geometry_page(st, page);
      break;
    }
    case Action::new_object:
      st.object_path = ctx.object_path;
      new_object(ctx);
      fill_geometry_page(st, page);
      break;
    case Action::delete_control_file:
      // Removes the control file from the program folder, where write_block_mesh_control_file put
      // it.
      sysio::remove_file(sysio::join(sysio::program_folder().string(), control_file_name));
      break;
    case Action::fill_mesh_control:
      fill_mesh_control_page(set, page);
      break;
    case Action::store_mesh_control:
    case Action::store_mesh_control_previous:
      store_mesh_control_page(set, page);
      break;
    default:
      break;
  }
  // 1 only for a save whose generation, write and read-back all succeeded; everything else returns
  // 0.
  return action == Action::save && st.save_succeeded ? 1 : 0;
}

}  // namespace meshgen
