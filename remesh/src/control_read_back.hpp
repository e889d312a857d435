// The held control values taking what a read of dorvax3.dat delivered: every record before the failing
// one. Shared by the CAD surface dialog and the remesh wizard.
#pragma once

#include <cstdint>

#include "formats/remesh_control.hpp"

namespace remesh::detail {

// `with_refinement`: the refinement radius (record 18) and the two centres (records 19 and 20) are taken
// too; otherwise they are read and dropped. The last two items of record 15 and the four of record 16
// hold one value, `shared_reserved`.
inline void take_control_records(formats::remesh_control::Control& c, int& shared_reserved,
                                 const formats::remesh_control::Control& back, std::int64_t last_read,
                                 bool with_refinement) {
  // Each test takes record N only when the read got at least that far. For example, a last_read of
  // 7 takes records 1 to 7 and keeps the held counts and statuses of record 8 onward. A last_read
  // of 0 takes nothing.
  if (last_read >= 1) c.target_path = back.target_path;
  if (last_read >= 2) {
    c.input_kind = back.input_kind, c.object_count = back.object_count, c.selected_object = back.selected_object;
  }
  if (last_read >= 3) c.reserved_3 = back.reserved_3, c.transfer_method = back.transfer_method;
  if (last_read >= 4)
    c.symmetry_xy = back.symmetry_xy, c.symmetry_yz = back.symmetry_yz, c.symmetry_zx = back.symmetry_zx;
  if (last_read >= 5) c.angular_symmetry = back.angular_symmetry, c.symmetry_angle = back.symmetry_angle;
  if (last_read >= 6) {
    c.box_type = back.box_type, c.reserved_6a = back.reserved_6a, c.reserved_6b = back.reserved_6b;
    c.reserved_6c = back.reserved_6c;
  }
  if (last_read >= 7) {
    c.cell_count = back.cell_count, c.edge_angle = back.edge_angle, c.repair_rounds = back.repair_rounds;
    c.repair_rounds_2 = back.repair_rounds_2;
  }
  if (last_read >= 8) {
    c.generated_node_count = back.generated_node_count, c.generated_element_count = back.generated_element_count;
    c.edges_reproduced = back.edges_reproduced, c.element_test_passed = back.element_test_passed;
  }
  if (last_read >= 9) c.tuning_angle = back.tuning_angle, c.reprojection_tolerance = back.reprojection_tolerance;
  // Record 10 carries the remesher's status, so a read that stops earlier leaves status_remesh as
  // held.
  if (last_read >= 10) c.status_surface = back.status_surface, c.status_remesh = back.status_remesh;
  if (last_read >= 11) c.reserved_11 = back.reserved_11, c.status_assemble = back.status_assemble;
  if (last_read >= 12) c.status_renumber = back.status_renumber, c.status_transfer = back.status_transfer;
  if (last_read >= 13) c.status_contact = back.status_contact, c.status_boundary = back.status_boundary;
  if (last_read >= 14) c.reserved_14a = back.reserved_14a, c.reserved_14b = back.reserved_14b;
  // Record 15 brings the refinement flag and shape, and its last item becomes shared_reserved.
  if (last_read >= 15) {
    c.refinement_on = back.refinement_on, c.refinement_shape = back.refinement_shape;
    shared_reserved = back.reserved_15b;
  }
  // When record 16 was read too, its last item replaces the value from record 15.
  if (last_read >= 16) shared_reserved = back.reserved_16d;
  if (last_read >= 17) {
    c.reserved_17 = back.reserved_17, c.box_centre_x = back.box_centre_x, c.box_centre_y = back.box_centre_y;
    c.box_centre_z = back.box_centre_z;
  }
  // The box rotation is always taken. The refinement radius from the same record is taken only
  // with with_refinement; the CAD dialog passes false, so it keeps its own.
  if (last_read >= 18) {
    c.box_rotation_z = back.box_rotation_z, c.box_rotation_y = back.box_rotation_y;
    c.box_rotation_x = back.box_rotation_x;
    if (with_refinement) c.refinement_radius = back.refinement_radius;
  }
  // The two refinement centres follow the same rule as the radius. Without with_refinement they
  // are read and dropped.
  if (with_refinement && last_read >= 19) {
    c.refinement_centre_1_x = back.refinement_centre_1_x, c.refinement_centre_1_y = back.refinement_centre_1_y;
    c.refinement_centre_1_z = back.refinement_centre_1_z;
  }
  if (with_refinement && last_read >= 20) {
    c.refinement_centre_2_x = back.refinement_centre_2_x, c.refinement_centre_2_y = back.refinement_centre_2_y;
    c.refinement_centre_2_z = back.refinement_centre_2_z;
  }
  // Records 21 to 23 are the two object lists and the list of remeshed objects, taken as whole
  // strings.
  if (last_read >= 21) c.object_list_1 = back.object_list_1;
  if (last_read >= 22) c.object_list_2 = back.object_list_2;
  if (last_read >= 23) c.remeshed_objects = back.remeshed_objects;
}

}  // namespace remesh::detail
