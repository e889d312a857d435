// The remeshing control file "dorvax3.dat": 23 text records shared by the main program, the step
// programs and the remesher. Record 1 and records 21 to 23 are 256-character fields; records 2 to
// 20 are numbers written in fixed layouts and read in free form, one read per record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::remesh_control {

inline constexpr const char* file_name = "dorvax3.dat";
inline constexpr int record_count = 23;
inline constexpr std::size_t text_width = 256;

// Reals are held as double. The main program and the renumbering step keep them in single
// precision: they read with Precision::single (each real parsed straight to float) and set only
// float values, so the same encode gives their bytes.
enum class Precision { single, dual };

struct Control {
  std::string target_path;  // record 1, trailing blanks removed
  // record 2
  int reserved_2 = 0, input_kind = 1, object_count = 0, selected_object = 0;
  // record 3
  int reserved_3 = 0, transfer_method = 1;
  // record 4
  int symmetry_xy = 0, symmetry_yz = 0, symmetry_zx = 0;
  // record 5
  int angular_symmetry = 0;
  double symmetry_angle = 45.0;
  // record 6
  int box_type = 0, reserved_6a = 0, reserved_6b = 0, reserved_6c = 0;
  // record 7
  int cell_count = 1000;
  double edge_angle = 45.0;
  int repair_rounds = 3, repair_rounds_2 = 3;
  // record 8
  int generated_node_count = 0, generated_element_count = 0, edges_reproduced = 0, element_test_passed = 0;
  // record 9
  double tuning_angle = 60.0, reprojection_tolerance = 0.01;
  // records 10 to 14: the status slots
  int status_surface = 0, status_remesh = 0;
  int reserved_11 = 0, status_assemble = 0;
  int status_renumber = 0, status_transfer = 0;
  int status_contact = 0, status_boundary = 0;
  int reserved_14a = 0, reserved_14b = 0;
  // record 15
  int refinement_on = 0, refinement_shape = 0, reserved_15a = 0, reserved_15b = 0;
  // record 16
  int reserved_16a = 0, reserved_16b = 0, reserved_16c = 0, reserved_16d = 0;
  // record 17
  double reserved_17 = 0, box_centre_x = 0, box_centre_y = 0, box_centre_z = 0;
  // record 18
  double box_rotation_z = 0, box_rotation_y = 0, box_rotation_x = 0, refinement_radius = 0;
  // records 19, 20
  double refinement_centre_1_x = 0, refinement_centre_1_y = 0, refinement_centre_1_z = 0;
  double refinement_centre_2_x = 0, refinement_centre_2_y = 0, refinement_centre_2_z = 0;
  // records 21 to 23, each one blank-free token
  std::string object_list_1 = "none", object_list_2 = "none", remeshed_objects = "none";
};

// The values a step program holds before it reads the file: every integer -1, every real -1.0,
// every text "error".
Control start_values();

// Reads `path` record by record into `c`. A failure stops at the record concerned: the items of
// the records before it keep the values read, the others keep what `c` held. The outcome names
// the record (line) and the fault. A missing file is Status::missing and changes nothing.
Outcome read(const std::filesystem::path& path, Control& c, Precision precision = Precision::dual);
Outcome read_text(std::string_view text, Control& c, Precision precision = Precision::dual);

// The exact bytes of the 23 records (CR LF ends). A value that does not fit its field (I3, I7,
// F5.1 outside -99.9 to 999.9, F10.4), a non-finite real, or a path or list over 256 bytes is
// refused (Status::too_large; the detail names the record and the item) and `out` is left empty.
Outcome encode(const Control& c, std::string& out);

// Writes the file in place (an exchange file another program reads) with every write checked;
// nothing is written when encode refuses.
Outcome write(const std::filesystem::path& path, const Control& c);

// Dash-joined lists of whole numbers ("1-3-5", "none" for an empty list).
// Reads `count` entries from the left as the readers of these lists do: each entry ends at the
// first "-" (the last one at the first blank or the end). A token that is not a whole number, or
// fewer entries than asked, is refused with the position. Linear in the length of the text.
Outcome read_dash_list(std::string_view text, int count, std::vector<int>& out);
// The numbers joined by "-" without blanks or leading zeros; "none" for an empty list.
std::string join_dash_list(const std::vector<int>& values);
// A set of object numbers written as a list: the flags 1..n that are set, ascending.
std::string join_flag_list(const std::vector<bool>& flags_from_1);
// Reads a list of object numbers into flags (index 1..n, all clear for "none"). Every entry is
// read; one that is not a whole number in 1..n has no effect.
std::vector<bool> read_flag_list(std::string_view text, int n);

// Entry k (from 1) of a per-object list such as object_list_2: the text is shifted left over its
// blanks, an entry ends at the first "-" (the last one at the first blank) and is removed with its
// "-", k times. No value when the list has fewer entries or entry k is not a whole number ("none"
// has no entry 1).
std::optional<int> object_list_entry(std::string_view text, int k);

}  // namespace formats::remesh_control
