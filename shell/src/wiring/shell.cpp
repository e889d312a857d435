// The shell's own routes (the main window's menus and the dialogs of the subsystems that are reached
// through handler slots) and the repaints of the view modes it serves.
#include "../locals.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

#include "kit/dialog.hpp"

namespace shell {

namespace {

// Short forms of the steps, named as the routing notes them.
constexpr Step W(int a, int sub = 0) { return call_step(Handler::wizard, a, sub); }
constexpr Step LIB(int op) { return call_step(Handler::object_library, op, 0); }
constexpr Step BLK(int a, int arg = 0) { return call_step(Handler::block_mesher, a, arg); }
constexpr Step RMS(int a) { return call_step(Handler::remesh, a); }
constexpr Step SRF(int a) { return call_step(Handler::cad_surface, a); }
constexpr Step BAT(int a) { return call_step(Handler::batch, a); }
constexpr Step NOD(int a) { return call_step(Handler::nodal_curves, a); }
constexpr Step DIST(int a) { return call_step(Handler::node_distance, a); }
constexpr Step OPT(int a) { return call_step(Handler::options, a, 101); }
constexpr Step SIM(int mode) { return call_step(Handler::simulation, mode); }
constexpr Step SEL(int dialog) { return select_step(dialog); }
constexpr Step HIDE{Op::hide, 0, 0, 0};
constexpr Step HIDE_SENDER{Op::hide_sender, 0, 0, 0};
constexpr Step FIT_ON{Op::fit_on, 0, 0, 0};
constexpr Step FIT_OFF{Op::fit_off, 0, 0, 0};
constexpr Step LIM(int count_field) { return limit_step(count_field); }
constexpr Step LIMT(int count_field) { return limit_then_step(count_field); }
constexpr Step RUN(StepFn fn, int b = 0) { return run_step(fn, b); }
constexpr Step call(Handler h, int action, int arg = 0) { return call_step(h, action, arg); }

void add_menus(RouteTable& t) {
  t.menus = {
      // File
      {6149, {W(1)}},
      {6150, {W(23)}},
      {40019, {W(26)}},
      {6463, {BAT(1)}},
      {6464, {BAT(2)}},
      {6479, {call(Handler::curves_csv_export, 0)}},
      {6650, {call(Handler::gid_export, 0)}},
      {40005, {RUN(exit_program)}},
      // Input
      {6013, {RUN(edit_data_file), W(14)}},
      {6465, {BAT(3)}},
      // Simulation
      {40020, {SIM(1)}},
      {40012, {SIM(2)}},
      {40025, {SIM(3)}},
      // Batch Run
      {6467, {BAT(9)}},
      {6468, {BAT(10)}},
      {6469, {BAT(11)}},
      // Remesh
      {40054, {RUN(remesh)}},
      // Results
      {40086, {RUN(process_curves_command), call(Handler::process_curves_view, 0)}},
      {6266, {RUN(animations)}},
      {6268, {RUN(nodal_result_curves)}},
      {40030, {RUN(deformation_only), call(Handler::mesh_view, 0)}},
      // View
      {40004, {RUN(options_menu)}},
      {6801, {DIST(1)}},
      {40024, {RUN(save_graph_image)}},
      {40023, {RUN(save_colorbar_image)}},
      // Libraries
      {40060, {RUN(library_menu, 1)}},
      {40002, {RUN(library_menu, 2)}},
      // Help
      {40018, {RUN(about)}},
      // Floating menu 30002
      {40055, {RUN(high_definition_command)}},
      {40040, {RUN(render_style)}},
      {40042, {RUN(render_style)}},
      {40043, {RUN(render_style)}},
      {40044, {RUN(render_style)}},
      {40047, {RUN(view_preset)}},
      {40048, {RUN(view_preset)}},
      {40049, {RUN(view_preset)}},
      {40050, {RUN(view_preset)}},
  };
  std::vector<int> dist = {40003, 40084, 40069, 40068, 6638, 6639, 6640, 6641, 6642, 6643, 6644};
  for (int id = 40070; id <= 40075; ++id) dist.push_back(id);  // velocity, force
  for (int id = 40031; id <= 40038; ++id) dist.push_back(id);  // stress
  for (int id = 40061; id <= 40067; ++id) dist.push_back(id);  // strain
  for (int id = 40076; id <= 40083; ++id) dist.push_back(id);  // strain rate
  for (int id : dist) t.menus.push_back({id, {RUN(result_distribution)}});
}

void add_buttons(RouteTable& t) {
  t.buttons = {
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
      {6066, {RUN(weld_program_delete_guard), W(74)}},
      {6326, {W(63)}},
      {6204, {RUN(weld_curve_toggle)}},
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
      {6732, {RUN(reference_pick_node)}},
      {6735, {RUN(reference_pick_object)}},
      {6733, {RUN(reference_clear), W(52)}},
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
      {6199, {RUN(start_simulation_selected)}},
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
      {1395, {RUN(blocks_to_mesh_control)}},
      {1334, {BLK(2), BLK(3), BLK(8), LIB(11)}},
      {1419, {BLK(14), BLK(15)}},
      {1420, {RUN(blocks_to_geometry)}},
      {1422, {BLK(14), BLK(3), BLK(8), LIB(12)}},
      // Surface page 112, remesh pages 113 and 116
      {1371, {FIT_ON, SRF(2), SRF(9), FIT_OFF}},
      {1372, {SRF(2), SRF(4)}},
      {1452, {FIT_ON, RMS(2), RMS(9), FIT_OFF}},
      {1456, {RMS(2), RMS(4)}},
      {1529, {RMS(2), RMS(23)}},
      {1466, {RUN(remesh_to_object_page)}},
      {1465, {HIDE_SENDER}},
      {1457, {RMS(14), RMS(21), RMS(15)}},
      {1532, {RMS(14), RMS(17)}},
      {1486, {RMS(14), RMS(18)}},
      {1491, {RMS(14), RMS(20)}},
      {1490, {RMS(14), RMS(19)}},
      {1510, {RUN(remesh_to_model_page)}},
      {1511, {HIDE_SENDER}},
      {1512, {HIDE_SENDER}},
      // Options, nodal result curves, distance tool, About box
      {1037, {OPT(2), RUN(options_ok)}},
      {1038, {RUN(options_cancel)}},
      {1041, {RUN(light_reset)}},
      {1036, {RUN(colour_range_reset)}},
      {1032, {RUN(cut_plane_flip)}},
      {6564, {OPT(3)}},
      {6565, {OPT(4)}},
      {6566, {OPT(5)}},
      {6567, {OPT(6)}},
      {6568, {OPT(7)}},
      {6261, {RUN(nodal_node_pick)}},
      {6372, {NOD(4)}},
      {6374, {NOD(5)}},
      {6550, {RUN(nodal_diagram_toggle)}},
      {6721, {NOD(16)}},
      {6864, {NOD(27)}},
      {6865, {NOD(23)}},
      {6866, {NOD(24)}},
      {6868, {NOD(24)}},
      {6867, {NOD(25)}},
      {6870, {NOD(25)}},
      {6869, {NOD(28), RUN(nodal_show_result)}},
      {6847, {DIST(3), RUN(main_view_rebuild)}},
      {6848, {DIST(2), RUN(main_view_rebuild)}},
      {1075, {HIDE_SENDER}},
      // Preferences, library paths, batch file
      {6474, {BAT(4)}},
      {6475, {BAT(5)}},
      {6476, {BAT(6)}},
      {6477, {BAT(7)}},
      // Process curves dialog 103
      {6347, {RUN(curve_apply)}},
      {1052, {RUN(curve_apply_close)}},
      {6348, {RUN(curve_marker_back)}},
      {6350, {RUN(curve_marker_forward)}},
      {6349, {RUN(curve_marker_toggle)}},
      {6353, {RUN(curve_saved_back)}},
      {6354, {RUN(curve_saved_forward)}},
      {6355, {RUN(curve_range_reset)}},
      {6352, {RUN(curve_show_result)}},
      {6480, {call(Handler::curves_csv_export, 0)}},
  };
}

void add_fields(RouteTable& t) {
  const Route none{};
  // Options 101
  field_rows(t, {1035}, {RUN(options_cut)});
  field_rows(t, {1060, 1061, 1062}, {RUN(options_mirror)});
  field_rows(t, {1655}, {RUN(options_max_melting)});
  field_rows(t, {6321}, {RUN(options_contact_points)});
  // Process curves 103
  field_rows(t, {1042}, {RUN(curve_min_step)}, {RUN(curve_min_step)});
  field_rows(t, {1044}, {RUN(curve_refresh)}, {RUN(curve_refresh)});
  field_rows(t, {6357, 6358}, none, {RUN(curve_refresh)});
  field_rows(t, {1045, 1053, 6405}, {RUN(curve_refresh)});
  field_rows(t, {1054}, {RUN(curve_kind_change)});
  field_rows(t, {1059}, {RUN(curve_absolute)});
  field_rows(t, {6228}, {RUN(curve_auto)});
  field_rows(t, {6404}, {RUN(curve_weld)});
  field_rows(t, {6872}, {RUN(curve_letter)});
  field_rows(t, {6351}, {RUN(curve_marker_track)});
  // Building blocks 110
  field_rows(t, {1086}, {RUN(block_count_changed)});
  const Route block_number{BLK(5), LIMT(1086), BLK(1), BLK(2), BLK(4)};
  field_rows(t, {1087}, block_number, block_number);
  field_rows(t, {1310, 1311, 1312}, {RUN(block_coordinate_system)});
  {
    const Route check{RUN(block_range_check)};
    field_rows(t, {1122, 1121, 1116, 1313, 1314, 1398}, none, check);
    field_rows(t, {1315, 1316, 1317, 1318, 1319, 1320, 1085, 1097}, none, check);
    field_rows(t, {1321, 1322, 1323, 1324, 1325, 1326, 1093, 1327}, none, check);
    field_rows(t, {1328, 1329, 1330, 1331, 1332, 1333, 1090, 1100}, none, check);
    for (int f = 1228; f <= 1298; f += 2) t.fields.push_back({f, 0, none, check});
  }
  // Mesh control 114
  field_rows(t, {1407}, {BLK(16), LIMT(1406), BLK(13), BLK(14), BLK(15)});
  // Wizard step 2, dialog 111
  {
    const Route active{SEL(111), LIM(1356), W(3, 14)};
    field_rows(t, {1342}, active, active);
    const Route opposing{SEL(111), LIM(1356), W(42)};
    field_rows(t, {6049}, opposing, opposing);
    const Route connection{SEL(111), LIM(6574), W(81)};
    field_rows(t, {6575}, connection, connection);
  }
  field_rows(t, {6023}, {W(8)});
  field_rows(t, {6024}, {W(9)});
  field_rows(t, {6025}, {W(10)});
  field_rows(t, {6026}, {W(11)});
  field_rows(t, {6382, 6383}, {SEL(111), RUN(cooling_exclusive), W(3, 45), W(3, 14)});
  field_rows(t, {6146}, {W(75)});
  field_rows(t, {6037}, {W(3, 32)});
  field_rows(t, {6038}, {W(3, 33)});
  field_rows(t, {6116}, none, {W(3, 31)});
  field_rows(t, {6051}, {RUN(slider_value)});
  field_rows(t, {1572}, {RUN(layer_interval, 1564), W(90), W(89)});
  field_rows(t, {1573}, {RUN(layer_interval, 1566), W(90), W(89)});
  field_rows(t, {1574}, {RUN(layer_interval, 1568), W(90), W(89)});
  field_rows(t, {1590, 1591, 1592}, {W(34)});
  field_rows(t, {6570}, {W(78)});
  field_range_rows(t, 6588, 6595, none, {W(80)});
  field_rows(t, {6604}, none, {W(80)});
  field_rows(t, {6597, 6598}, {W(82)});
  field_rows(t, {6627, 6628}, {W(84)});
  // Wizard step 3, dialog 120
  field_rows(t, {1600}, {LIM(1595), W(5, 21)});
  field_rows(t, {6345, 6346, 6798}, {W(33)});
  field_rows(t, {6095, 6147, 6800}, {W(27)});
  // Wizard step 4, dialog 6051
  field_rows(t, {6097}, {SEL(6051), LIM(6099), W(72)});
  field_rows(t, {6231}, {W(35)});
  field_rows(t, {6208, 6209}, {W(57)});
  field_rows(t, {6104, 6105, 6106, 6107, 6219, 6220}, {W(30)}, {W(30)});
  field_rows(t, {6221, 6222}, {W(77)}, {W(77)});
  field_rows(t, {6223}, {W(31)}, {W(31)});
  field_rows(t, {6102}, {SEL(6051), RUN(electrical_input_unit), W(30)});
  field_rows(t, {6103}, {W(85)}, {W(85)});
  field_rows(t, {6094}, {SEL(6051), W(28)}, {SEL(6051), W(28)});
  field_rows(t, {6207}, {SEL(6051), LIM(6094), W(29)}, {SEL(6051), LIM(6094), W(29)});
  field_rows(t, {6335, 6336}, {W(61)});
  field_rows(t, {6337}, {W(62)});
  field_rows(t, {6329}, {W(59)}, {W(59)});
  field_rows(t, {6330}, {SEL(6051), LIMT(6329), W(60)}, {SEL(6051), LIMT(6329), W(60)});
  field_rows(t, {6342, 6343, 6344}, {W(58)}, {W(58)});
  // Wizard step 5, dialog 1666
  field_rows(t, {6293}, {SEL(1666), LIM(6292), W(55)}, {SEL(1666), LIM(6292), W(55)});
  field_rows(t, {6294}, {SEL(1666), RUN(available_programs), W(45)}, {SEL(1666), RUN(available_programs), W(45)});
  field_rows(t, {6299}, {SEL(1666), LIM(6298), W(48)}, {SEL(1666), LIM(6298)});
  field_rows(t, {6283}, {SEL(1666), W(45)});
  field_rows(t, {6736}, {SEL(1666), RUN(reference_manual), W(88), W(52)});
  // 6632 and 6633 also exist in the Preferences dialog; only the step-5 fields take this route.
  field_rows(t, {6632, 6633}, none, {W(52)}, 1666);
  field_rows(t, {6731, 6849}, none, {W(52)});
  field_rows(t, {6311, 6312, 6313}, {W(53)});
  // Wizard step 6, dialog 6112
  field_rows(t, {6132}, none, {RUN(save_interval_copy)});
  field_rows(t, {6155, 6156}, {W(24)});
  field_rows(t, {6462}, {SEL(6112), RUN(weld_strength_testing), W(71)});
  field_rows(t, {6446}, {SEL(6112), LIM(6445), W(40)}, {SEL(6112), LIM(6445), W(40)});
  field_range_rows(t, 6449, 6455, none, {W(70)});
  field_range_rows(t, 6456, 6460, none, {W(76)});
  field_rows(t, {6487}, none, {W(76)});
  // Wizard side dialogs
  field_rows(t, {6027, 6030}, {W(21)});
  field_rows(t, {6177}, {W(3, 40)});
  field_rows(t, {6178}, {W(3, 41)});
  field_rows(t, {6181, 6182}, {W(3, 42)});
  field_rows(t, {6194, 6195, 6196}, {W(3, 43)});
  field_rows(t, {6260}, {RUN(join_second_object), W(3, 46)}, {RUN(join_second_object), W(3, 46)});
  field_rows(t, {6481, 6482}, {SEL(1664), RUN(join_kind)});
  // Object library and mesh tools
  field_rows(t, {6064}, {LIB(4)});
  field_rows(t, {6068}, {LIB(5)});
  field_rows(t, {1638}, {LIB(18)}, {LIB(18)});
  field_rows(t, {6108}, {LIB(48)}, {LIB(48)});
  field_rows(t, {6645, 6646}, {LIB(48)});
  field_rows(t, {6240, 6241, 6242, 6243}, {LIB(24)});
  field_rows(t, {6245, 6247}, {LIB(24)}, {LIB(24)});
  field_rows(t, {6237}, none, {LIB(24)});
  field_rows(t, {6409}, {LIB(36)}, {LIB(36)});
  field_rows(t, {6410}, {LIB(37)}, {LIB(37)});
  field_rows(t, {6411}, {LIB(38)}, {LIB(38)});
  field_rows(t, {6412}, {LIB(39)}, {LIB(39)});
  field_rows(t, {6413}, {LIB(40)}, {LIB(40)});
  field_rows(t, {6414}, {LIB(41)}, {LIB(41)});
  field_rows(t, {6493, 6494}, {LIB(47)});
  field_range_rows(t, 6503, 6509, none, {LIB(47)});
  field_rows(t, {6892, 6893}, {LIB(56)});
  field_range_rows(t, 6900, 6906, none, {LIB(56)});
  field_rows(t, {6910}, {LIB(57)});
  field_rows(t, {6742}, {LIB(49)});
  field_rows(t, {6780}, {LIB(49)});
  // Surface page 112
  field_rows(t, {1388}, {SRF(2), SRF(10)});
  field_rows(t, {1389}, {SRF(2), SRF(11)});
  field_rows(t, {1545, 1546, 1547, 6084}, {SRF(10)});
  field_rows(t, {1504, 1505}, {SEL(112), RUN(cad_symmetry), SRF(10)});
  field_rows(t, {6085, 1391, 1390, 6637, 6638, 6639}, none, {SEL(112), RUN(cad_box_field), SRF(10)});
  field_rows(t, {6511}, {SEL(112), RUN(cad_refine_box), SRF(10)});
  field_rows(t, {6512, 6513}, {SRF(10)});
  field_range_rows(t, 6520, 6526, {SRF(10)}, {SRF(10)});
  // Remesh pages 113 and 116
  field_rows(t, {1480}, {RMS(2), RMS(10)});
  field_rows(t, {1481}, {RMS(2), RMS(11)});
  field_rows(t, {1531}, {RMS(2), RMS(22), RMS(10)});
  field_rows(t, {1520}, {RUN(remesh_angular_symmetry)});
  field_rows(t, {1508}, {RMS(14), RMS(16)});
  field_rows(t, {1509}, {RMS(14), RMS(15)});
  // Nodal result curves 1665
  field_rows(t, {6359, 6366}, {NOD(17)});
  field_rows(t, {6365}, {NOD(2)}, {NOD(2)});
  field_rows(t, {6367}, none, {NOD(3)});
  field_rows(t, {6651, 6652}, {NOD(15)});
  // The z fields take the routes of x and y and of r and s: both actions read all three values.
  field_rows(t, {6368, 6369, 6370}, none, {NOD(13)});
  field_rows(t, {6653, 6654, 6655}, none, {NOD(14)});
  field_rows(t, {6376}, {NOD(9)});
  field_rows(t, {6377}, {NOD(10)});
  field_rows(t, {6553}, {NOD(11)});
  field_rows(t, {6375}, {NOD(12)});
  field_rows(t, {6861, 6862}, {NOD(19)}, {NOD(19)});
  field_rows(t, {6859}, none, {NOD(21)});
  field_rows(t, {6860}, none, {NOD(20)});
  field_rows(t, {6863}, {NOD(22)});
  field_rows(t, {6871}, {NOD(26)});
  // Batch file, distance tool
  field_rows(t, {6472}, {BAT(8)});
  field_rows(t, {6846}, none, {DIST(5), RUN(main_view_rebuild)});
}

// The view modes served through handler slots until their owners' wiring files add their own hooks.
void repaint_block_editor(AppState& app, bool) { route_call(app, Handler::block_mesher, 4); }

void repaint_cad_surface(AppState& app, bool) {
  const int shown = kit::DialogRef{112}.get_radio(1388).value_or(0);
  if (shown == 1) route_call(app, Handler::cad_surface, 10);
  if (shown == 2) route_call(app, Handler::cad_surface, 11);
}

void repaint_wizard_model(AppState& app, bool resized) {
  route_call(app, Handler::wizard, 25);
  if (!resized) route_call(app, Handler::wizard, 32);
}

void repaint_remesh(AppState& app, bool) {
  int shown = kit::DialogRef{113}.get_radio(1480).value_or(0);
  if (shown == 0) shown = kit::DialogRef{116}.get_radio(1508).value_or(0);
  if (shown == 1) route_call(app, Handler::remesh, 10);
  if (shown == 2) route_call(app, Handler::remesh, 11);
}

void repaint_object_library(AppState& app, bool resized) {
  if (!resized) route_call(app, Handler::object_library, 3, 0);
}

void repaint_movement_preview(AppState& app, bool) { route_call(app, Handler::wizard, 52); }
void repaint_nodal_curve_diagram(AppState& app, bool) { route_call(app, Handler::nodal_curves, 8); }
void repaint_nodal_curve_model(AppState& app, bool) { route_call(app, Handler::nodal_curves, 7); }

}  // namespace

RouteTable shell_routes() {
  RouteTable t;
  add_menus(t);
  add_buttons(t);
  add_fields(t);
  return t;
}

void wire_shell(AppState& app) {
  add_repaint_hook(app, ViewMode::splash, &repaint_splash);
  add_repaint_hook(app, ViewMode::main_view, &repaint_main_view);
  add_repaint_hook(app, ViewMode::nodal_curve_diagram, &repaint_nodal_curve_diagram);
  add_repaint_hook(app, ViewMode::block_editor, &repaint_block_editor);
  add_repaint_hook(app, ViewMode::cad_surface, &repaint_cad_surface);
  add_repaint_hook(app, ViewMode::wizard_model, &repaint_wizard_model);
  add_repaint_hook(app, ViewMode::remesh, &repaint_remesh);
  add_repaint_hook(app, ViewMode::object_library, &repaint_object_library);
  add_repaint_hook(app, ViewMode::movement_preview, &repaint_movement_preview);
  add_repaint_hook(app, ViewMode::nodal_curve_model, &repaint_nodal_curve_model);
}

}  // namespace shell
