#pragma once
// What the case file routines take from the shell's settings: the Preferences values of a new case,
// the material block entries out of the material table, the machine types, and the reload of both
// databases that New and Edit perform.

#include <cstdint>

#include "casefiles/case_defaults.hpp"
#include "casefiles/input_file_writer.hpp"
#include "formats/input_data_file.hpp"
#include "shell/state.hpp"

namespace shell {

casefiles::NewCaseSettings new_case_settings(const Preferences& p);

// The material block entry of material number `number` (the first entry holding it): constants
// and tables as the data file writes them, and the derived limits. False when the table lacks it.
//   group a: 0.0, then values b, c, d of property record 1
//   tables, in file order: curves 1, 2, 6, 8, 3, 9, 10, 7, then curve 11 (five values a row)
//   groups b to e: property records 2 (three reals), 3, 4 and 8
//   limits: K, e0, n = record 3 values 1-3; r, m, s = record 4 values 1-3; Smin, Lgiven = record 6
//           values 1 and 2
bool material_block_entry(const MaterialTable& t, std::int32_t number, formats::input_data_file::Material& out);

// The writer's sources on the state: the loaded material table, the case's machine table and the
// program folder. The returned material lookup refers to `app`.
casefiles::InputFileSources input_file_sources(const AppState& app);

// The material database, then the case's machine database; a machine database that cannot be
// loaded gives its message and the one-machine fallback table.
void reload_case_databases(AppState& app);

}  // namespace shell
