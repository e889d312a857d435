// The routing tables: menu commands, push buttons and field changes.
#include "shell/route_tables.hpp"

#include <algorithm>
#include <vector>

namespace shell {
namespace {

constexpr int H(Handler h) { return static_cast<int>(h); }
constexpr Step call(Handler h, int action, int arg = 0) { return {Op::call, H(h), action, arg}; }

// Short forms of the handler calls, named as the routing notes them.
constexpr Step W(int a, int sub = 0) { return call(Handler::wizard, a, sub); }
constexpr Step LIB(int op) { return call(Handler::object_library, op, 0); }
constexpr Step BLK(int a, int arg = 0) { return call(Handler::block_mesher, a, arg); }
constexpr Step RMS(int a) { return call(Handler::remesh, a); }
constexpr Step SRF(int a) { return call(Handler::cad_surface, a); }
constexpr Step BAT(int a) { return call(Handler::batch, a); }
constexpr Step PREF(int a) { return call(Handler::preferences, a); }
constexpr Step PATHS(int a) { return call(Handler::library_paths, a); }
constexpr Step NOD(int a) { return call(Handler::nodal_curves, a); }
constexpr Step DIST(int a) { return call(Handler::node_distance, a); }
constexpr Step OPT(int a) { return call(Handler::options, a, 101); }
constexpr Step SIM(int mode) { return call(Handler::simulation, mode); }
constexpr Step VF(int a) { return call(Handler::view_frame, a); }
constexpr Step SEL(int dialog) { return {Op::select, dialog, 0, 0}; }
constexpr Step HIDE{Op::hide, 0, 0, 0};
constexpr Step HIDE_SENDER{Op::hide_sender, 0, 0, 0};
constexpr Step FIT_ON{Op::fit_on, 0, 0, 0};
constexpr Step FIT_OFF{Op::fit_off, 0, 0, 0};
constexpr Step LIM(int count_field) { return {Op::limit_else, count_field, 0, 0}; }
constexpr Step LIMT(int count_field) { return {Op::limit_then, count_field, 0, 0}; }
constexpr Step LOC(Local l, int b = 0) { return {Op::local, static_cast<int>(l), b, 0}; }

const std::vector<MenuRoute>& menu_table() {
  static const std::vector<MenuRoute> t = [] {
    std::vector<MenuRoute> v = {
        // File
        {6149, {W(1)}},
        {6150, {W(23)}},
        {40019, {W(26)}},
        {6463, {BAT(1)}},
        {6464, {BAT(2)}},
        {6479, {call(Handler::curves_csv_export, 0)}},
        {6650, {call(Handler::gid_export, 0)}},
        {40005, {LOC(Local::exit_program)}},
        // Input
        {6013, {LOC(Local::edit_data_file), W(14)}},
        {6465, {BAT(3)}},
        {6717, {PREF(1)}},
        // Simulation
        {40020, {SIM(1)}},
        {40012, {SIM(2)}},
        {40025, {SIM(3)}},
        // Batch Run
        {6467, {BAT(9)}},
        {6468, {BAT(10)}},
        {6469, {BAT(11)}},
        // Remesh
        {40054, {LOC(Local::remesh)}},
        // Results
        {40086, {LOC(Local::process_curves), call(Handler::process_curves_view, 0)}},
        {6266, {LOC(Local::animations)}},
        {6268, {LOC(Local::nodal_result_curves)}},
        {40030, {LOC(Local::deformation_only), call(Handler::mesh_view, 0)}},
        // View
        {40004, {LOC(Local::options_menu)}},
        {6801, {DIST(1)}},
        {6378, {VF(1)}},
        {6379, {VF(2)}},
        {40024, {LOC(Local::save_graph_image)}},
        {40023, {LOC(Local::save_colorbar_image)}},
        // Libraries
        {40060, {LOC(Local::library_menu, 1)}},
        {40002, {LOC(Local::library_menu, 2)}},
        {40059, {call(Handler::database_editor, 1)}},
        {40011, {call(Handler::database_editor, 2)}},
        {6911, {PATHS(1)}},
        // Help
        {40018, {LOC(Local::about_box)}},
        // Floating menu 30002
        {40055, {LOC(Local::high_definition)}},
        {40040, {LOC(Local::render_style)}},
        {40042, {LOC(Local::render_style)}},
        {40043, {LOC(Local::render_style)}},
        {40044, {LOC(Local::render_style)}},
        {40047, {LOC(Local::view_preset)}},
        {40048, {LOC(Local::view_preset)}},
        {40049, {LOC(Local::view_preset)}},
        {40050, {LOC(Local::view_preset)}},
    };
    // The 40 result distributions.
    std::vector<int> dist = {40003, 40084, 40069, 40068, 6638, 6639, 6640, 6641, 6642, 6643, 6644};
    for (int id = 40070; id <= 40075; ++id) dist.push_back(id);  // velocity, force
    for (int id = 40031; id <= 40038; ++id) dist.push_back(id);  // stress
    for (int id = 40061; id <= 40067; ++id) dist.push_back(id);  // strain
    for (int id = 40076; id <= 40083; ++id) dist.push_back(id);  // strain rate
    for (int id : dist) v.push_back({id, {LOC(Local::result_distribution)}});
    std::sort(v.begin(), v.end(), [](const MenuRoute& a, const MenuRoute& b) { return a.id < b.id; });
    return v;
  }();
  return t;
}

const std::vector<ButtonRoute>& button_table() {
  static const std::vector<ButtonRoute> t = [] {
    std::vector<ButtonRoute> v = {
        // Input wizard
        {6012, {W(2)}},
        {6014, {SEL(6001), W(16)}},
        {1343, {W(3, 3)}},
        {1548, {W(20)}},
        {6252, {W(36)}},
        {6016, {W(15)}},
        {1584, {W(3, 12)}},
        {6269, {W(3, 37)}},
        {6882, {W(3, 81)}},
        {6883, {W(3, 82)}},
        {6884, {W(3, 83)}},
        {1082, {W(3, 27)}},
        {1436, {W(3, 28)}},
        {1460, {W(3, 29)}},
        {1570, {W(3, 10), W(3, 14)}},
        {1571, {W(3, 11), W(3, 14)}},
        {6572, {W(79)}},
        {6573, {W(83)}},
        {6061, {SEL(111), W(16)}},
        {6062, {W(17)}},
        {1585, {W(4)}},
        {6044, {W(22)}},
        {6179, {W(3, 8)}},
        {6180, {W(3, 9)}},
        {6253, {W(39)}},
        {6254, {W(37)}},
        {6255, {W(38)}},
        {6874, {W(5, 76)}},
        {6875, {W(5, 77)}},
        {6876, {W(5, 78)}},
        {6877, {W(5, 79)}},
        {1598, {W(5, 20)}},
        {6878, {W(5, 80)}},
        {1601, {W(5, 26)}},
        {1621, {W(5, 25)}},
        {6273, {W(5, 51)}},
        {6274, {W(5, 53)}},
        {6275, {W(5, 54)}},
        {6276, {W(5, 55)}},
        {6277, {W(5, 56)}},
        {6187, {W(5, 38)}},
        {6188, {W(5, 39)}},
        {1631, {W(5, 24)}},
        {1630, {W(5, 22)}},
        {6055, {SEL(120), W(16)}},
        {1634, {W(6)}},
        {1636, {W(7)}},
        {6096, {W(73)}},
        {6066, {LOC(Local::weld_program_delete_guard), W(74)}},
        {6326, {W(63)}},
        {6204, {LOC(Local::weld_curve_toggle)}},
        {6052, {SEL(6051), W(16)}},
        {6053, {W(18)}},
        {6054, {W(12)}},
        {6041, {W(54)}},
        {6047, {W(56)}},
        {6286, {W(46)}},
        {6319, {W(47)}},
        {6301, {SEL(1666), W(49)}},
        {6302, {SEL(1666), W(50)}},
        {6303, {SEL(1666), W(51)}},
        {6732, {LOC(Local::reference_pick_node)}},
        {6735, {LOC(Local::reference_pick_object)}},
        {6733, {LOC(Local::reference_clear), W(52)}},
        {6284, {SEL(1666), W(16)}},
        {6285, {W(19)}},
        {6282, {W(43)}},
        {6421, {W(64)}},
        {6422, {W(65)}},
        {6423, {W(66)}},
        {6424, {W(67)}},
        {6425, {W(68)}},
        {6426, {W(69)}},
        {6427, {W(41)}},
        {6199, {W(13), LOC(Local::start_simulation_selected)}},
        {6113, {SEL(6112), W(16)}},
        {6114, {W(44)}},
        {6115, {W(13)}},
        // Object library and its tool dialogs; closing buttons of the surface page
        {6019, {LIB(9)}},
        {6021, {LIB(10)}},
        {6017, {LIB(7)}},
        {6018, {LIB(8)}},
        {6198, {LIB(21)}},
        {6197, {LIB(22)}},
        {6488, {LIB(43)}},
        {6388, {LIB(34)}},
        {6890, {LIB(52)}},
        {6159, {LIB(6)}},
        {6389, {LIB(28)}},
        {6022, {LIB(2)}},
        {6163, {LIB(14)}},
        {6162, {SEL(1659), HIDE, SEL(1658)}},
        {6167, {LIB(13)}},
        {6166, {SEL(1660), HIDE, SEL(1658)}},
        {6203, {LIB(23)}},
        {6202, {SEL(1662), HIDE, SEL(1658)}},
        {6232, {LIB(27)}},
        {6233, {LIB(25)}},
        {6234, {LIB(26)}},
        {6172, {LIB(17)}},
        {1644, {LIB(15)}},
        {1643, {LIB(16)}},
        {6390, {LIB(29)}},
        {6391, {LIB(30)}},
        {6392, {LIB(31)}},
        {6393, {LIB(33)}},
        {6394, {LIB(32)}},
        {6406, {LIB(35)}},
        {6407, {LIB(42)}},
        {6492, {LIB(44)}},
        {6489, {LIB(45)}},
        {6490, {LIB(46)}},
        {6762, {LIB(50)}},
        {6794, {LIB(50)}},
        {6763, {LIB(51)}},
        {6795, {LIB(51)}},
        {6907, {LIB(53)}},
        {6908, {LIB(54)}},
        {6909, {LIB(55)}},
        {1368, {LIB(19)}},
        {1369, {LIB(20)}},
        // Building-block editor, pages 110 and 114
        {1336, {BLK(2), BLK(4)}},
        {1394, {BLK(2), BLK(12), BLK(1), BLK(4)}},
        {1395, {LOC(Local::blocks_to_mesh_control)}},
        {1334, {BLK(2), BLK(3), BLK(8), LIB(11)}},
        {1419, {BLK(14), BLK(15)}},
        {1420, {LOC(Local::blocks_to_geometry)}},
        {1422, {BLK(14), BLK(3), BLK(8), LIB(12)}},
        // Surface page 112, remesh pages 113 and 116
        {1371, {FIT_ON, SRF(2), SRF(9), FIT_OFF}},
        {1372, {SRF(2), SRF(4)}},
        {1452, {FIT_ON, RMS(2), RMS(9), FIT_OFF}},
        {1456, {RMS(2), RMS(4)}},
        {1529, {RMS(2), RMS(23)}},
        {1466, {LOC(Local::remesh_to_object_page)}},
        {1465, {HIDE_SENDER}},
        {1457, {RMS(14), RMS(21), RMS(15)}},
        {1532, {RMS(14), RMS(17)}},
        {1486, {RMS(14), RMS(18)}},
        {1491, {RMS(14), RMS(20)}},
        {1490, {RMS(14), RMS(19)}},
        {1510, {LOC(Local::remesh_to_model_page)}},
        {1511, {HIDE_SENDER}},
        {1512, {HIDE_SENDER}},
        // Options, nodal result curves, distance tool, About box
        {1037, {OPT(2), LOC(Local::options_ok)}},
        {1038, {LOC(Local::options_cancel)}},
        {1041, {LOC(Local::light_reset)}},
        {1036, {LOC(Local::colour_range_reset)}},
        {1032, {LOC(Local::cut_plane_flip)}},
        {6564, {OPT(3)}},
        {6565, {OPT(4)}},
        {6566, {OPT(5)}},
        {6567, {OPT(6)}},
        {6568, {OPT(7)}},
        {6261, {LOC(Local::nodal_node_pick)}},
        {6372, {NOD(4)}},
        {6374, {NOD(5)}},
        {6550, {LOC(Local::nodal_diagram_toggle)}},
        {6721, {NOD(16)}},
        {6864, {NOD(27)}},
        {6865, {NOD(23)}},
        {6866, {NOD(24)}},
        {6868, {NOD(24)}},
        {6867, {NOD(25)}},
        {6870, {NOD(25)}},
        {6869, {NOD(28), LOC(Local::nodal_show_result)}},
        {6847, {DIST(3), LOC(Local::main_view_rebuild)}},
        {6848, {DIST(2), LOC(Local::main_view_rebuild)}},
        {1075, {HIDE_SENDER}},
        // Preferences, library paths, batch file
        {6656, {PREF(2), PREF(16)}},
        {6361, {PREF(3)}},
        {6912, {PATHS(4)}},
        {6913, {PATHS(5)}},
        {6914, {PATHS(6)}},
        {6915, {PATHS(7)}},
        {6927, {PATHS(8)}},
        {6916, {PATHS(2)}},
        {6917, {PATHS(3)}},
        {6474, {BAT(4)}},
        {6475, {BAT(5)}},
        {6476, {BAT(6)}},
        {6477, {BAT(7)}},
        // Process curves dialog 103
        {6347, {LOC(Local::curve_apply)}},
        {1052, {LOC(Local::curve_apply_close)}},
        {6348, {LOC(Local::curve_marker_back)}},
        {6350, {LOC(Local::curve_marker_forward)}},
        {6349, {LOC(Local::curve_marker_toggle)}},
        {6353, {LOC(Local::curve_saved_back)}},
        {6354, {LOC(Local::curve_saved_forward)}},
        {6355, {LOC(Local::curve_range_reset)}},
        {6352, {LOC(Local::curve_show_result)}},
        {6480, {call(Handler::curves_csv_export, 0)}},
    };
    std::sort(v.begin(), v.end(), [](const ButtonRoute& a, const ButtonRoute& b) { return a.id < b.id; });
    return v;
  }();
  return t;
}

// Adds one row per field of a list (rows of the tables that name several fields).
void rows(std::vector<FieldRoute>& v, std::initializer_list<int> fields, Route inside, Route leaving = {},
          int only_dialog = 0) {
  for (int f : fields) v.push_back({f, only_dialog, inside, leaving});
}
void range_rows(std::vector<FieldRoute>& v, int first, int last, Route inside, Route leaving = {}) {
  for (int f = first; f <= last; ++f) v.push_back({f, 0, inside, leaving});
}

const std::vector<FieldRoute>& field_table() {
  static const std::vector<FieldRoute> t = [] {
    std::vector<FieldRoute> v;
    const Route none{};
    // Options 101
    rows(v, {1035}, {LOC(Local::options_cut)});
    rows(v, {1060, 1061, 1062}, {LOC(Local::options_mirror)});
    rows(v, {1655}, {LOC(Local::options_max_melting)});
    rows(v, {6321}, {LOC(Local::options_contact_points)});
    // Process curves 103
    rows(v, {1042}, {LOC(Local::curve_min_step)}, {LOC(Local::curve_min_step)});
    rows(v, {1044}, {LOC(Local::curve_refresh)}, {LOC(Local::curve_refresh)});
    rows(v, {6357, 6358}, none, {LOC(Local::curve_refresh)});
    rows(v, {1045, 1053, 6405}, {LOC(Local::curve_refresh)});
    rows(v, {1054}, {LOC(Local::curve_kind_change)});
    rows(v, {1059}, {LOC(Local::curve_absolute)});
    rows(v, {6228}, {LOC(Local::curve_auto)});
    rows(v, {6404}, {LOC(Local::curve_weld)});
    rows(v, {6872}, {LOC(Local::curve_letter)});
    rows(v, {6351}, {LOC(Local::curve_marker_track)});
    // Building blocks 110
    rows(v, {1086}, {LOC(Local::block_count_changed)});
    const Route block_number{BLK(5), LIMT(1086), BLK(1), BLK(2), BLK(4)};
    rows(v, {1087}, block_number, block_number);
    rows(v, {1310, 1311, 1312}, {LOC(Local::block_coordinate_system)});
    {
      const Route check{LOC(Local::block_range_check)};
      rows(v, {1122, 1121, 1116, 1313, 1314, 1398}, none, check);
      rows(v, {1315, 1316, 1317, 1318, 1319, 1320, 1085, 1097}, none, check);
      rows(v, {1321, 1322, 1323, 1324, 1325, 1326, 1093, 1327}, none, check);
      rows(v, {1328, 1329, 1330, 1331, 1332, 1333, 1090, 1100}, none, check);
      for (int f = 1228; f <= 1298; f += 2) v.push_back({f, 0, none, check});
    }
    // Mesh control 114
    rows(v, {1407}, {BLK(16), LIMT(1406), BLK(13), BLK(14), BLK(15)});
    // Wizard step 2, dialog 111
    {
      const Route active{SEL(111), LIM(1356), W(3, 14)};
      rows(v, {1342}, active, active);
      const Route opposing{SEL(111), LIM(1356), W(42)};
      rows(v, {6049}, opposing, opposing);
      const Route connection{SEL(111), LIM(6574), W(81)};
      rows(v, {6575}, connection, connection);
    }
    rows(v, {6023}, {W(8)});
    rows(v, {6024}, {W(9)});
    rows(v, {6025}, {W(10)});
    rows(v, {6026}, {W(11)});
    rows(v, {6382, 6383}, {SEL(111), LOC(Local::cooling_exclusive), W(3, 45), W(3, 14)});
    rows(v, {6146}, {W(75)});
    rows(v, {6037}, {W(3, 32)});
    rows(v, {6038}, {W(3, 33)});
    rows(v, {6116}, none, {W(3, 31)});
    rows(v, {6051}, {LOC(Local::slider_value)});
    rows(v, {1572}, {LOC(Local::layer_interval, 1564), W(90), W(89)});
    rows(v, {1573}, {LOC(Local::layer_interval, 1566), W(90), W(89)});
    rows(v, {1574}, {LOC(Local::layer_interval, 1568), W(90), W(89)});
    rows(v, {1590, 1591, 1592}, {W(34)});
    rows(v, {6570}, {W(78)});
    range_rows(v, 6588, 6595, none, {W(80)});
    rows(v, {6604}, none, {W(80)});
    rows(v, {6597, 6598}, {W(82)});
    rows(v, {6627, 6628}, {W(84)});
    // Wizard step 3, dialog 120
    rows(v, {1600}, {LIM(1595), W(5, 21)});
    rows(v, {6345, 6346, 6798}, {W(33)});
    rows(v, {6095, 6147, 6800}, {W(27)});
    // Wizard step 4, dialog 6051
    rows(v, {6097}, {SEL(6051), LIM(6099), W(72)});
    rows(v, {6231}, {W(35)});
    rows(v, {6208, 6209}, {W(57)});
    rows(v, {6104, 6105, 6106, 6107, 6219, 6220}, {W(30)}, {W(30)});
    rows(v, {6221, 6222}, {W(77)}, {W(77)});
    rows(v, {6223}, {W(31)}, {W(31)});
    rows(v, {6102}, {SEL(6051), LOC(Local::electrical_input_unit), W(30)});
    rows(v, {6103}, {W(85)}, {W(85)});
    rows(v, {6094}, {SEL(6051), W(28)}, {SEL(6051), W(28)});
    rows(v, {6207}, {SEL(6051), LIM(6094), W(29)}, {SEL(6051), LIM(6094), W(29)});
    rows(v, {6335, 6336}, {W(61)});
    rows(v, {6337}, {W(62)});
    rows(v, {6329}, {W(59)}, {W(59)});
    rows(v, {6330}, {SEL(6051), LIMT(6329), W(60)}, {SEL(6051), LIMT(6329), W(60)});
    rows(v, {6342, 6343, 6344}, {W(58)}, {W(58)});
    // Wizard step 5, dialog 1666
    rows(v, {6293}, {SEL(1666), LIM(6292), W(55)}, {SEL(1666), LIM(6292), W(55)});
    rows(v, {6294}, {SEL(1666), LOC(Local::available_programs), W(45)},
         {SEL(1666), LOC(Local::available_programs), W(45)});
    rows(v, {6299}, {SEL(1666), LIM(6298), W(48)}, {SEL(1666), LIM(6298)});
    rows(v, {6283}, {SEL(1666), W(45)});
    rows(v, {6736}, {SEL(1666), LOC(Local::reference_manual), W(88), W(52)});
    // 6632 and 6633 also exist in the Preferences dialog; only the step-5 fields take this route.
    rows(v, {6632, 6633}, none, {W(52)}, 1666);
    rows(v, {6731, 6849}, none, {W(52)});
    rows(v, {6311, 6312, 6313}, {W(53)});
    // Wizard step 6, dialog 6112
    rows(v, {6132}, none, {LOC(Local::save_interval_copy)});
    rows(v, {6155, 6156}, {W(24)});
    rows(v, {6462}, {SEL(6112), LOC(Local::weld_strength_testing), W(71)});
    rows(v, {6446}, {SEL(6112), LIM(6445), W(40)}, {SEL(6112), LIM(6445), W(40)});
    range_rows(v, 6449, 6455, none, {W(70)});
    range_rows(v, 6456, 6460, none, {W(76)});
    rows(v, {6487}, none, {W(76)});
    // Wizard side dialogs
    rows(v, {6027, 6030}, {W(21)});
    rows(v, {6177}, {W(3, 40)});
    rows(v, {6178}, {W(3, 41)});
    rows(v, {6181, 6182}, {W(3, 42)});
    rows(v, {6194, 6195, 6196}, {W(3, 43)});
    rows(v, {6260}, {LOC(Local::join_second_object), W(3, 46)}, {LOC(Local::join_second_object), W(3, 46)});
    rows(v, {6481, 6482}, {SEL(1664), LOC(Local::join_kind)});
    // Object library and mesh tools
    rows(v, {6064}, {LIB(4)});
    rows(v, {6068}, {LIB(5)});
    rows(v, {1638}, {LIB(18)}, {LIB(18)});
    rows(v, {6108}, {LIB(48)}, {LIB(48)});
    rows(v, {6645, 6646}, {LIB(48)});
    rows(v, {6240, 6241, 6242, 6243}, {LIB(24)});
    rows(v, {6245, 6247}, {LIB(24)}, {LIB(24)});
    rows(v, {6237}, none, {LIB(24)});
    rows(v, {6409}, {LIB(36)}, {LIB(36)});
    rows(v, {6410}, {LIB(37)}, {LIB(37)});
    rows(v, {6411}, {LIB(38)}, {LIB(38)});
    rows(v, {6412}, {LIB(39)}, {LIB(39)});
    rows(v, {6413}, {LIB(40)}, {LIB(40)});
    rows(v, {6414}, {LIB(41)}, {LIB(41)});
    rows(v, {6493, 6494}, {LIB(47)});
    range_rows(v, 6503, 6509, none, {LIB(47)});
    rows(v, {6892, 6893}, {LIB(56)});
    range_rows(v, 6900, 6906, none, {LIB(56)});
    rows(v, {6910}, {LIB(57)});
    rows(v, {6742}, {LIB(49)});
    rows(v, {6780}, {LIB(49)});
    // Surface page 112
    rows(v, {1388}, {SRF(2), SRF(10)});
    rows(v, {1389}, {SRF(2), SRF(11)});
    rows(v, {1545, 1546, 1547, 6084}, {SRF(10)});
    rows(v, {1504, 1505}, {SEL(112), LOC(Local::cad_symmetry), SRF(10)});
    rows(v, {6085, 1391, 1390, 6637, 6638, 6639}, none, {SEL(112), LOC(Local::cad_box_field), SRF(10)});
    rows(v, {6511}, {SEL(112), LOC(Local::cad_refine_box), SRF(10)});
    rows(v, {6512, 6513}, {SRF(10)});
    range_rows(v, 6520, 6526, {SRF(10)}, {SRF(10)});
    // Remesh pages 113 and 116
    rows(v, {1480}, {RMS(2), RMS(10)});
    rows(v, {1481}, {RMS(2), RMS(11)});
    rows(v, {1531}, {RMS(2), RMS(22), RMS(10)});
    rows(v, {1520}, {LOC(Local::remesh_angular_symmetry)});
    rows(v, {1508}, {RMS(14), RMS(16)});
    rows(v, {1509}, {RMS(14), RMS(15)});
    // Nodal result curves 1665
    rows(v, {6359, 6366}, {NOD(17)});
    rows(v, {6365}, {NOD(2)}, {NOD(2)});
    rows(v, {6367}, none, {NOD(3)});
    rows(v, {6651, 6652}, {NOD(15)});
    // The z fields take the routes of x and y and of r and s: both actions read all three values.
    rows(v, {6368, 6369, 6370}, none, {NOD(13)});
    rows(v, {6653, 6654, 6655}, none, {NOD(14)});
    rows(v, {6376}, {NOD(9)});
    rows(v, {6377}, {NOD(10)});
    rows(v, {6553}, {NOD(11)});
    rows(v, {6375}, {NOD(12)});
    rows(v, {6861, 6862}, {NOD(19)}, {NOD(19)});
    rows(v, {6859}, none, {NOD(21)});
    rows(v, {6860}, none, {NOD(20)});
    rows(v, {6863}, {NOD(22)});
    rows(v, {6871}, {NOD(26)});
    // Batch file, distance tool, preferences
    rows(v, {6472}, {BAT(8)});
    rows(v, {6846}, none, {DIST(5), LOC(Local::main_view_rebuild)});
    rows(v, {6665}, {PREF(5)});
    rows(v, {6666}, {PREF(6)});
    rows(v, {6672}, none, {PREF(4)});
    rows(v, {6667}, {PREF(8)});
    rows(v, {6668}, {PREF(9)});
    rows(v, {6673}, none, {PREF(7)});
    rows(v, {6669}, {PREF(11)});
    rows(v, {6670}, {PREF(12)});
    rows(v, {6674}, none, {PREF(10)});
    rows(v, {6681, 6682}, {PREF(13)});
    range_rows(v, 6708, 6712, none, {PREF(18)});
    rows(v, {6713}, none, {PREF(17)});
    rows(v, {6677}, none, {PREF(15)});
    std::stable_sort(v.begin(), v.end(), [](const FieldRoute& a, const FieldRoute& b) { return a.field < b.field; });
    return v;
  }();
  return t;
}

}  // namespace

std::span<const MenuRoute> menu_routes() { return menu_table(); }
std::span<const ButtonRoute> button_routes() { return button_table(); }
std::span<const FieldRoute> field_routes() { return field_table(); }

const MenuRoute* find_menu_route(int id) {
  const auto& t = menu_table();
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const MenuRoute& r, int v) { return r.id < v; });
  return it != t.end() && it->id == id ? &*it : nullptr;
}

const ButtonRoute* find_button_route(int id) {
  const auto& t = button_table();
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const ButtonRoute& r, int v) { return r.id < v; });
  return it != t.end() && it->id == id ? &*it : nullptr;
}

const FieldRoute* find_field_route(int field, int dialog) {
  const auto& t = field_table();
  auto it = std::lower_bound(t.begin(), t.end(), field, [](const FieldRoute& r, int v) { return r.field < v; });
  for (; it != t.end() && it->field == field; ++it)
    if (it->only_dialog == 0 || it->only_dialog == dialog) return &*it;
  return nullptr;
}

}  // namespace shell
