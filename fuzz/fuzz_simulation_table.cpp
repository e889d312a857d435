// The first simulation parameter table of a case, as a data file hands it to the wizard: read
// into rows, or refused as damaged with nothing kept. Every row takes at least six characters of
// the text, so a text can never give more rows than that.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.hpp"
#include "wizard/simulation_tables.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::string text(in.rest_text());
  std::vector<core::SimulationTables::Row> rows{{1, 1, 1.0f, 1.0f}};
  const auto damage = wizard::read_table_rows(text, rows);
  if (damage && !rows.empty()) std::abort();
  if (!damage && rows.size() > text.size() / 6) std::abort();
  return 0;
}
