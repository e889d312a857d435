// "Save to library" of the ISO electrode and standard workpiece dialogs: the dimension checks of each
// type in their order, the builders and the switching of pictures and fields when the type changes.
#include <cstdio>
#include <cmath>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "library/parametric_objects.hpp"
#include "meshgen/meshgen.hpp"

namespace library {

namespace {

// Each message is paired with one condition in check_iso_electrode or check_standard_sheet. It is
// shown only when its condition is the first failing one in that list.
constexpr const char* d1_small = "Geometric parameter d1 has to be greater than 4mm.";
constexpr const char* d2_small = "Geometric parameter d2 has to be at least 3.5mm.";
constexpr const char* l1_small = "Geometric parameter l1 has to be greater than 4mm.";
constexpr const char* a_negative = "Geometric parameter a has to be positive.";
constexpr const char* l2_small = "Geometric parameter l2 is too small.";
constexpr const char* d2_big = "Geometric parameter d2 is too big compared to geometric parameter d1.";
constexpr const char* d3_big = "Geometric parameter d3 is too big compared to geometric parameter d1.";
constexpr const char* l2_big = "Geometric parameter l2 is too big compared to geometric parameter l1.";
constexpr const char* l2_big_r2 = "Geometric parameter l2 is too big compared to geometric parameters l1 and R2.";
constexpr const char* a_big = "Geometric parameter a is too big compared to remaining geometric parameters.";
constexpr const char* r1_small_d1 = "Geometric parameter R1 is too small compared to geometric parameter d1.";
constexpr const char* r1_small_d2 = "Geometric parameter R1 is too small compared to geometric parameter d2.";
constexpr const char* r2_small = "Geometric parameter R2 is too small compared to geometric parameters d1 and d2.";
constexpr const char* sheet_r_small = "Geometric parameter R has to be greater than 2mm.";
constexpr const char* sheet_l1_small = "Geometric parameter l1 has to be greater than 3mm.";
constexpr const char* sheet_l1_near_r = "Geometric parameter l1 is too small compared to geometric parameter R.";

// Formats the limit with three decimals, so d1 = 16 gives "... R2 can be at most d1/2 = 8.000mm."
// snprintf truncates to the 32-byte buffer rather than writing past it.
std::string r2_big_text(float limit) {
  char value[32];
  std::snprintf(value, sizeof value, "%.3f", static_cast<double>(limit));
  return std::string("Geometric parameter R2 is too big compared to geometric parameter d1: the cap's outline would "
                     "leave its diameter. R2 can be at most d1/2 = ") +
         value + "mm.";
}

// The condition is already evaluated when the list is built; only its message is carried along.
struct Check {
  bool fails;
  const char* text;
};

// Returns the message of the first failing entry in list order. When several dimensions are wrong,
// the order of the entries decides which one the user hears about. Every condition is computed
// before the scan, including b0_flank_limit. An all-passing or empty list gives nullopt.
std::optional<std::string> first_failure(std::initializer_list<Check> checks) {
  for (const Check& c : checks)
    if (c.fails) return std::string(c.text);
  return std::nullopt;
}

// OK-only exclamation box under the save-to-library title; used for every rejection in this file.
void exclaim(const std::string& text) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, save_to_library_title);
}

// The flank angle at which the cone of a B0 cap would reach the height of the bore bottom.
float b0_flank_limit(const IsoElectrodeParameters& p) {
  // When d1 is not above 0.95 d2, this returns 0 and avoids dividing by a near-zero or negative d1
  // - d2. Any positive a then fails. The negated comparison also sends NaN here.
  if (!(p.d1 > 0.95f * p.d2)) return 0.0f;
  // Rise l1 - l2 over half the diameter difference, in degrees. For d1 = 16, d2 = 10, l1 = 20, l2
  // = 17: atan(6/6) = 45, so a may be at most 45.
  return std::atan(2.0f * (p.l1 - p.l2) / (p.d1 - p.d2)) * 180.0f / 3.1415927f;
}

// A set the mesher cannot take is refused with a message. A generation that runs but does not
// report ok returns false without a message here.
bool generate(std::string_view object_path, const core::BuildingBlockSet& set) {
  if (!blocks_can_be_meshed(set)) {
    exclaim(cannot_mesh_text);
    return false;
  }
  return meshgen::generate_block_mesh(object_path, set) == meshgen::GenerateStatus::ok;
}

// An empty or unreadable field reads as 0, so it is checked exactly like an entered 0.
float field(const kit::DialogRef& d, int id) { return static_cast<float>(d.get_real(id).value_or(0.0)); }

// The fields of each type (d1, d2, d3, R1, R2, l1, l2, e, a).
constexpr bool iso_fields_shown[6][9] = {{true, false, true, true, false, true, true, false, false},
                                         {true, true, true, true, false, true, true, false, true},
                                         {true, false, true, false, false, true, true, false, false},
                                         {true, true, true, true, false, true, true, true, true},
                                         {true, true, true, true, true, true, true, false, false},
                                         {true, true, true, true, true, true, true, false, true}};

}  // namespace

// A type not listed yields nullopt, meaning no failure. Callers therefore range-check the type
// themselves, as save_iso_electrode_to_library and build_iso_electrode do. Absolute minimums come
// before the relations between parameters in each list.
std::optional<std::string> check_iso_electrode(int type, const IsoElectrodeParameters& p) {
  switch (type) {
    case iso_a0:
      // A0 example: l1 = 20 allows l2 up to 17, so l2 = 17.5 reports l2_big. R1 must be at least
      // d1.
      return first_failure({{p.d1 < 4.0f, d1_small},
                            {p.l1 < 4.0f, l1_small},
                            {p.l2 < 0.05f, l2_small},
                            {p.d3 > p.d1 - 0.05f, d3_big},
                            {p.l2 > p.l1 - 3.0f, l2_big},
                            {p.R1 < p.d1, r1_small_d1}});
    case iso_b0:
      // The 3.4999 bound lets an entered 3.5 pass. The l2 limit follows d2: for l1 = 20 and d2 =
      // 10, l2 may be at most 15.
      return first_failure({{p.d1 < 4.0f, d1_small},
                            {p.d2 < 3.4999f, d2_small},
                            {p.l1 < 4.0f, l1_small},
                            {p.a < 0.0f, a_negative},
                            {p.l2 < 0.05f, l2_small},
                            {p.d2 > 0.9f * p.d1, d2_big},
                            {p.d3 > p.d1 - 0.05f, d3_big},
                            {p.l2 > p.l1 - 0.5f * p.d2, l2_big},
                            {p.a > b0_flank_limit(p), a_big},
                            {p.R1 < p.d2, r1_small_d2}});
    case iso_c0:
      return first_failure({{p.d1 < 4.0f, d1_small},
                            {p.l1 < 4.0f, l1_small},
                            {p.l2 < 0.05f, l2_small},
                            {p.d3 > p.d1 - 0.05f, d3_big},
                            {p.l2 > p.l1 - 3.0f, l2_big}});
    // D0 always fails, so it can never be saved through the dialog.
    case iso_d0:
      return std::string(d0_not_available_text);
    case iso_f1:
    case iso_g0: {
      // F1 and G0 share these checks. For l1 = 20 and R2 = 6, l2 may be at most 13. For d1 = 16
      // and d2 = 10, R2 must be at least 3. The upper R2 bound is tested only when every check
      // here passed.
      auto failure = first_failure({{p.d1 < 4.0f, d1_small},
                            {p.d2 < 3.4999f, d2_small},
                            {p.l1 < 4.0f, l1_small},
                            {p.l2 < 0.05f, l2_small},
                            {p.d2 > 0.9f * p.d1, d2_big},
                            {p.d3 > p.d1 - 0.05f, d3_big},
                            {p.l2 > p.l1 - 1.0f - p.R2, l2_big_r2},
                            {p.R1 < p.d2, r1_small_d2},
                            {p.R2 < (p.d1 - p.d2) * 0.5f, r2_small}});
      // The flank sphere ends at the outer diameter at the height of its centre: a radius beyond d1/2
      // would bulge the outline past the cap's diameter.
      if (!failure && p.R2 > p.d1 * 0.5f) failure = r2_big_text(p.d1 * 0.5f);
      return failure;
    }
    // Unknown types pass unchecked.
    default:
      return std::nullopt;
  }
}

// Only R and l1 are checked; t and l2 are not. With R = 5, l1 = 5.5 passes the minimums but fails
// the distance check, since 0.5 < 1.
std::optional<std::string> check_standard_sheet(const SheetDimensions& d) {
  return first_failure(
      {{d.R < 2.0f, sheet_r_small}, {d.l1 < 3.0f, sheet_l1_small}, {d.l1 - d.R < 1.0f, sheet_l1_near_r}});
}

bool build_iso_electrode(std::string_view object_path, int type, const IsoElectrodeParameters& p) {
  // Rejects types outside a0..g0, and D0, without a message. Dimensions are not checked here.
  if (type < iso_a0 || type > iso_g0 || type == iso_d0) return false;
  return generate(object_path, lay_out_iso_electrode(type, p));
}
// The fixed-type builders run no dimension checks, so callers must pass values that satisfy
// check_iso_electrode.
bool build_iso_electrode_a0(std::string_view path, const IsoElectrodeParameters& p) {
  return build_iso_electrode(path, iso_a0, p);
}
bool build_iso_electrode_b0(std::string_view path, const IsoElectrodeParameters& p) {
  return build_iso_electrode(path, iso_b0, p);
}
bool build_iso_electrode_c0(std::string_view path, const IsoElectrodeParameters& p) {
  return build_iso_electrode(path, iso_c0, p);
}
bool build_iso_electrode_f1(std::string_view path, const IsoElectrodeParameters& p) {
  return build_iso_electrode(path, iso_f1, p);
}
bool build_iso_electrode_g0(std::string_view path, const IsoElectrodeParameters& p) {
  return build_iso_electrode(path, iso_g0, p);
}
// The sheet builders do not run check_standard_sheet either.
bool build_squared_sheet(std::string_view path, const SheetDimensions& d) {
  return generate(path, lay_out_standard_sheet(squared_sheet, d));
}
bool build_rectangular_sheet(std::string_view path, const SheetDimensions& d) {
  return generate(path, lay_out_standard_sheet(rectangular_sheet, d));
}

// Fields 6753..6761 are copied into shape_parameters before any check, so the caller keeps the
// entered values even when the save is refused. built is only ever set to 1, on success, and never
// cleared here.
void save_iso_electrode_to_library(std::string_view object_path, int& built, std::array<float, 9>& shape_parameters) {
  const kit::DialogRef d{1675};
  // A missing selection reads as 0 and goes through the same range check below.
  const int type = d.get_list(6742).value_or(0);
  for (int k = 0; k < 9; ++k) shape_parameters[static_cast<std::size_t>(k)] = field(d, 6753 + k);
  const IsoElectrodeParameters p{shape_parameters[0], shape_parameters[1], shape_parameters[2],
                                 shape_parameters[3], shape_parameters[4], shape_parameters[5],
                                 shape_parameters[6], shape_parameters[7], shape_parameters[8]};
  // An out-of-range type returns silently, with shape_parameters already overwritten.
  if (type < iso_a0 || type > iso_g0) return;
  if (std::optional<std::string> why = check_iso_electrode(type, p)) {
    exclaim(*why);
    return;
  }
  if (build_iso_electrode(object_path, type, p)) built = 1;
}

// Only the first four entries of shape_parameters are written; the other five keep their earlier
// values.
void define_standard_workpiece(std::string_view object_path, int& built, std::array<float, 9>& shape_parameters) {
  const kit::DialogRef d{1676};
  const int shape = d.get_list(6780).value_or(0);
  // The values are kept before any check, so the record holds what the user entered.
  for (int k = 0; k < 4; ++k) shape_parameters[static_cast<std::size_t>(k)] = field(d, 6790 + k);
  const SheetDimensions s{shape_parameters[0], shape_parameters[1], shape_parameters[2], shape_parameters[3]};
  // An unknown shape returns without a message.
  if (shape != squared_sheet && shape != rectangular_sheet) return;
  if (std::optional<std::string> why = check_standard_sheet(s)) {
    exclaim(*why);
    return;
  }
  const bool ok =
      shape == squared_sheet ? build_squared_sheet(object_path, s) : build_rectangular_sheet(object_path, s);
  if (ok) built = 1;
}

// type is 1-based: it selects table row type - 1 and picture 6763 + type, so type 2 shows picture
// 6765. Each parameter has an edit field 6753 + k and a counterpart 6770 + k that is shown in its
// place when the parameter is unused. Exactly one of each pair is visible.
void show_iso_electrode_type(int type) {
  if (type < 1 || type > 6) return;
  const kit::DialogRef d{1675};
  d.put_picture(6741, 6763 + type);
  for (int k = 0; k < 9; ++k) {
    const bool on = iso_fields_shown[type - 1][k];
    d.set_field_state(6753 + k, on ? kit::fs_enabled : kit::fs_hidden);
    d.set_field_state(6770 + k, on ? kit::fs_hidden : kit::fs_enabled);
  }
}

// Of fields 6790..6793, the squared sheet hides only 6791, and each hidden field's counterpart f -
// 4 is shown instead.
void show_standard_sheet_shape(int shape) {
  if (shape != squared_sheet && shape != rectangular_sheet) return;
  const kit::DialogRef d{1676};
  const bool rectangular = shape == rectangular_sheet;
  d.put_picture(6779, rectangular ? 6797 : 6796);
  for (int f = 6790; f <= 6793; ++f) {
    const bool on = f != 6791 || rectangular;
    d.set_field_state(f, on ? kit::fs_enabled : kit::fs_hidden);
    d.set_field_state(f - 4, on ? kit::fs_hidden : kit::fs_enabled);
  }
}

}  // namespace library
