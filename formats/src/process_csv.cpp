/*
 * Builds the process-curve CSV: up to three header rows (weld, column owner, column name), one
 * data row per step, then an optional weld strength test section. The layout counts (electrical,
 * tools, welds, objects, interfaces) fix both the headers and the number of values in every row,
 * so the header builders and column_count must stay in step. The headers are plain strings ending
 * in CRLF, while the data rows go through a formatted text buffer. Writing encodes first and only
 * then replaces the file, so a rejected content leaves the file untouched.
 */
#include "formats/process_csv.hpp"

#include <span>
#include <string>

#include "sysio/atomic_file.hpp"
#include "sysio/format.hpp"
#include "sysio/text_file.hpp"

namespace formats::process_csv {

namespace {

constexpr const char* line_end = "\r\n";

// The column-owner row: who owns each column after the step and time fields. One routine for every
// combination of counts: the electrical totals, the tool fields and the weld groups each where present.
std::string owners(const ProcessCsvLayout& l) {
  // Two empty fields stand over the Step and Time columns.
  std::string s = ",,";
  // Electrical columns are present only when the count is exactly 1.
  if (l.electrical == 1) s += "Total,Total,Total,Total,";
  for (int t = 1; t <= l.tools; ++t)
    for (int k = 0; k < 3; ++k) s += "Tool " + std::to_string(t) + ",";
  // Each weld group is its total, one column per object, then four per interface; this is the same
  // group size that column_count and weld_row use.
  for (int w = 1; w <= l.welds; ++w) {
    s += "Total,";
    for (int o = 1; o <= l.objects; ++o) s += "Object " + std::to_string(o) + ",";
    for (int j = 1; j <= l.interfaces; ++j)
      for (int k = 0; k < 4; ++k) s += "Interface " + std::to_string(j) + ",";
  }
  return s;
}

bool any_columns(const ProcessCsvLayout& l) { return l.electrical == 1 || l.tools >= 1 || l.welds >= 1; }

}  // namespace

std::int64_t column_count(const ProcessCsvLayout& l) {
  // The Time column plus the values; the Step field is written separately and is not counted. For
  // example, electrical 1, tools 2, welds 1, objects 2 and interfaces 1 give 1+4+6+1*(1+2+4) = 18.
  return 1 + 4 * std::int64_t(l.electrical) + 3 * std::int64_t(l.tools) +
         std::int64_t(l.welds) * (1 + std::int64_t(l.objects) + 4 * std::int64_t(l.interfaces));
}

std::string weld_row(const ProcessCsvLayout& l) {
  if (l.welds < 1) return {};
  // The commas skip Step, Time and the electrical and tool columns: with electrical 1 and tools 2,
  // that is 2+4+6 = 12 empty fields before the first weld label.
  std::string s(std::size_t(2 + 4 * l.electrical + 3 * l.tools), ',');
  const std::int64_t group = 1 + std::int64_t(l.objects) + 4 * std::int64_t(l.interfaces);
  for (int w = 1; w <= l.welds; ++w) {
    const std::string field = "Weld " + std::to_string(w) + ",";
    // The label is repeated across every column of its weld's group, so each column carries its
    // weld number.
    for (std::int64_t k = 0; k < group; ++k) s += field;
  }
  return s + line_end;
}

std::string owner_row(const ProcessCsvLayout& l) { return any_columns(l) ? owners(l) + line_end : std::string(); }

std::string column_name_row(const ProcessCsvLayout& l) {
  if (!any_columns(l)) return {};
  std::string s = "Step,Time [ms],";
  if (l.electrical == 1) s += "Voltage [V],Current [kA],Resistance [uOhm],Power [kW],";
  for (int t = 1; t <= l.tools; ++t) s += "Force [kN],Displacement [mm],Velocity [mm/s],";
  for (int w = 1; w <= l.welds; ++w) {
    // Starting at 0 gives objects+1 names: the weld total, then one per object.
    for (int o = 0; o <= l.objects; ++o) s += "Melted volume [mm3],";
    for (int j = 1; j <= l.interfaces; ++j)
      s += "Melted area [mm2],Melted mean diameter [mm2],Current [kA],Current [%],";
  }
  return s + line_end;
}

Outcome encode(const ProcessCsvContent& c, std::string& out) {
  const std::int64_t columns = column_count(c.layout);
  // The values are row-major with exactly rows × columns entries; a mismatch is rejected before
  // anything is written.
  if (c.rows < 0 || std::int64_t(c.values.size()) != std::int64_t(c.rows) * columns)
    return failed(Status::damaged, "the values do not match the rows and columns");
  static const sysio::Format strength{"(I7,',',F17.7,',',F17.7,',',F17.7)"};
  std::string text = weld_row(c.layout) + owner_row(c.layout) + column_name_row(c.layout);
  sysio::TextBuffer buf(sysio::FieldPolicy::Widen);
  // One record per data row: the step, then every value followed by its comma.
  const sysio::Format row = sysio::Format::with_repeat("(I7,',',#(F17.7,','))", int(columns));
  const bool any = any_columns(c.layout);  // without any curve columns the file has no data rows
  // The step written is the row number k, counted from 1, not a value taken from the data. With no
  // curve columns, no rows are written even though the size check above still passed.
  for (std::int32_t k = 1; any && k <= c.rows; ++k)
    buf.write(row, k, std::span<const float>(c.values.data() + std::int64_t(k - 1) * columns, std::size_t(columns)));
  if (!c.strength_test.empty()) {
    // The strength section follows the curve rows and has its own title and column row.
    buf.write_text("Weld strength testing");
    buf.write_text("Step,Time [ms],Elongation [mm],Load [kN]");
    for (const StrengthTestRow& r : c.strength_test) buf.write(strength, r.step, r.time, r.elongation, r.load);
  }
  // The header strings come first, then everything the buffer recorded.
  out = std::move(text) + buf.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const ProcessCsvContent& c) {
  std::string text;
  if (Outcome o = encode(c, text); !o) return o;
  // Replaced whole: a failed write keeps the old file.
  if (sysio::IoStatus st = sysio::write_file_atomically(path, text); !st.ok())
    return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::process_csv
