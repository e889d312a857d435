#pragma once
// parse_simulation_tables: the values the data file stores that no dialog edits directly, made
// afresh before every write of the data file: the rows of the first simulation parameter table, the
// distinct materials with their Hill coefficients, the distinct tabulated material data files, the
// contact factors of the interfaces, the mechanical profiles of the tools (per programme), the
// contact code and the symmetry factor. The weld time of every programme is recomputed from its
// pulses and stored back.

#include <optional>
#include <string>

#include "core/case_data.hpp"

namespace wizard {

// Where the first table's text cannot be read: the 1-based row and the text of the field.
struct TableDamage {
  int row = 0;
  std::string field;
};

// The refusal shown instead of writing a data file whose table text is damaged (OK, exclamation).
std::string table_damage_text(const TableDamage& d);
inline constexpr const char* table_damage_title = "Save data file...";

// One row of the first table: six fields separated by blanks (CR and LF count as blanks), the
// sixth closed by ";", a blank or the end of the text. Fields 1 to 4 are integers (sign and
// digits), 5 and 6 reals in free format. A field that is not such a number, a last row with fewer
// than six fields or a text longer than 5000 characters is damage; `rows` is then left empty.
std::optional<TableDamage> read_table_rows(const std::string& text, std::vector<core::SimulationTables::Row>& rows);

// Fills `out` from the case (every list created anew) and stores back into `c` the programmes' weld
// times and the names of the tabulated files in file-number order (the data file writer reads them
// there). Nothing else of the case changes. On damage in the table text nothing changes at all and
// the damage is returned.
std::optional<TableDamage> parse_simulation_tables(core::CaseData& c, core::SimulationTables& out);

// The weld time of programme p as the data file stores it: the end and cooling times of its pulses,
// summed in single precision.
float pulses_weld_time(const core::CaseData& c, int p);

// The contact factor of an interface for its surface-condition slider position, worked out in
// double precision from the single-precision constants.
float interface_contact_factor(std::int32_t position);

}  // namespace wizard
