// The process-curve CSV export: the process files read under the export's own row rule, the tables put
// side by side, the chooser and the checks, then the file.
#include "curves/process_csv_export.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <filesystem>
#include <new>
#include <vector>

#include "formats/process_files.hpp"
#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace curves {

namespace pf = formats::process_files;
namespace pc = formats::process_csv;

namespace {

constexpr int max_rows = 10000;

// The row rule: a step above the previous one opens a row, the same step replaces the current row; the
// reading stops at a step above 10000 or above the common count, and at a gap between the rows and the
// steps. Returns the row to fill (1-based), or 0 to stop.
struct RowRule {
  int rows = 0;
  std::int32_t previous = 0;
  bool keep_gap_row = false;  // the electrical file keeps the row a gap opened (it stays zero)

  int accept(std::int32_t step, int b) {
    if (step > max_rows || step > b) return 0;
    const bool opened = step > previous;
    if (opened) ++rows;
    previous = step;
    if (rows != step) {
      if (opened && !keep_gap_row) --rows;
      return 0;
    }
    return rows;
  }
};

struct ToolTable {
  std::vector<std::array<float, 4>> rows;  // time, force, displacement, velocity
};

// `<case>`: the data file path up to its last "."; the whole path when it has none.
std::string case_of(std::string_view data_file) {
  const std::size_t dot = data_file.rfind('.');
  return std::string(dot == std::string_view::npos ? data_file : data_file.substr(0, dot));
}

int read_tool_table(const std::string& path, int b, ToolTable& t) {
  pf::ToolCursor c;
  if (!pf::open_tool(path, c)) return -1;
  const bool welds = static_cast<float>(c.version) > 2.559f;
  RowRule rule;
  std::int32_t weld = 1;
  float displacement = 0.0f;  // a single-precision running sum, as the curve's reals are
  pf::ToolRecord r;
  while (pf::next_tool(c, r)) {
    const int row = rule.accept(r.step, b);
    if (row == 0) break;
    if (welds && r.weld > weld && !t.rows.empty()) {
      weld = r.weld;
      t.rows.back()[2] = 0.0f;
      displacement = 0.0f;
    }
    displacement += r.time_increment * r.velocity;
    if (row > static_cast<int>(t.rows.size())) t.rows.resize(std::size_t(row));
    t.rows[std::size_t(row - 1)] = {r.process_time * 1000.0f, r.force / 1000.0f, displacement,
                                    r.velocity};
  }
  return rule.rows;
}

}  // namespace

pc::ProcessCsvContent read_process_csv_tables(std::string_view data_file) {
  pc::ProcessCsvContent out;
  pc::ProcessCsvLayout& l = out.layout;
  const std::string stem = case_of(data_file);
  int b = max_rows;

  // Tool files 1, 2, ... up to the first that cannot be opened.
  std::vector<ToolTable> tools;
  for (int t = 1; t <= 9; ++t) {
    ToolTable table;
    const int rows = read_tool_table(stem + "_" + std::to_string(t) + ".tfc", b, table);
    if (rows < 0) break;
    tools.push_back(std::move(table));
    b = std::min(b, rows);
  }
  l.tools = static_cast<int>(tools.size());

  // The electrical file: row 1 is the zero row, so the first record carries step 2.
  std::vector<std::array<float, 5>> electrical;  // time, voltage, current, resistance, power
  {
    pf::ElectricalCursor c;
    if (pf::open_electrical(stem + ".elc", c)) {
      l.electrical = 1;
      RowRule rule;
      rule.rows = 1;
      rule.keep_gap_row = true;
      electrical.resize(1);
      pf::ElectricalRecord r;
      while (pf::next_electrical(c, r)) {
        const int row = rule.accept(r.step, b);
        if (row == 0) break;
        if (row > static_cast<int>(electrical.size())) electrical.resize(std::size_t(row));
        electrical[std::size_t(row - 1)] = {r.time * 1000.0f, r.voltage, r.current / 1000.0f, r.resistance,
                                            r.power / 1000.0f};
      }
      electrical.resize(std::size_t(rule.rows));
      b = std::min(b, rule.rows);
    }
  }

  // The weld file, whole layout: per weld the totals over the step's nuggets; further rows not exported.
  std::vector<float> weld_values;  // rows x W x (1 + 1 + O + 4I): time, total volume, object volumes, interfaces
  std::int64_t per_weld = 0;
  int weld_rows = 0;
  {
    pf::WeldCursor c;
    const formats::Outcome o = pf::open_weld(stem + ".wld", c);
    if (o.status != formats::Status::missing) {
      if (!o) {
        b = 0;  // a header that cannot be read: no rows
      } else {
        const pf::WeldHeader& h = c.header;
        l.welds = h.welds;
        l.objects = h.objects;
        l.interfaces = h.interfaces;
        per_weld = 2 + std::int64_t(h.objects) + 4 * std::int64_t(h.interfaces);
        const std::size_t per_line = std::size_t(pf::nugget_values(h));
        const std::size_t ni = std::size_t(h.interfaces), no = std::size_t(h.objects);
        RowRule rule;
        pf::WeldStep s;
        std::vector<float> sums(per_line);
        while (pf::next_weld(c, s)) {
          const int row = rule.accept(s.step, b);
          if (row == 0) break;
          const std::size_t at = std::size_t(row - 1) * std::size_t(h.welds) * std::size_t(per_weld);
          if (at + std::size_t(h.welds) * std::size_t(per_weld) > weld_values.size())
            weld_values.resize(at + std::size_t(h.welds) * std::size_t(per_weld), 0.0f);
          std::size_t line = 0;
          for (int w = 0; w < h.welds; ++w) {
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int k = 0; k < s.nugget_counts[std::size_t(w)]; ++k, ++line)
              for (std::size_t j = 0; j < per_line; ++j) sums[j] += s.nuggets[line * per_line + j];
            float* v = weld_values.data() + at + std::size_t(w) * std::size_t(per_weld);
            v[0] = s.time * 1000.0f;
            v[1] = sums[2 * ni + no];
            for (std::size_t o2 = 0; o2 < no; ++o2) v[2 + o2] = sums[2 * ni + o2];
            for (std::size_t j = 0; j < ni; ++j) {
              float* g = v + 2 + no + 4 * j;
              float current = sums[j] / 1000.0f;
              if (std::fabs(current) < 1e-4f) current = 0.0f;
              const float total = s.current / 1000.0f;
              float share = 0.0f;
              if (std::fabs(total) > 1e-4f) {
                share = current * 100.0f / total;
                if (share > 99.99f) share = 100.0f;
                if (share < 0.01f) share = 0.0f;
              }
              const float area = sums[ni + j];
              g[0] = area;
              g[1] = area > 1e-4f ? std::sqrt(4.0f * area / 3.1415925f) : 0.0f;
              g[2] = current;
              g[3] = share;
            }
          }
        }
        weld_rows = rule.rows;
        b = std::min(b, rule.rows);
      }
    }
  }

  // The strength test: its own rows, neither the gap test nor the common count.
  {
    pf::StrengthTestCursor c;
    if (pf::open_strength_test(stem + ".wst", c)) {
      float elongation = 0.0f;  // a single-precision running sum, as the curve's reals are
      std::int32_t previous = 0;
      pf::StrengthTestRecord r;
      while (pf::next_strength_test(c, r)) {
        elongation += r.time_increment * r.last[1];
        const pc::StrengthTestRow row{r.step, r.time * 1000.0f, elongation, r.last[2] * 0.001f};
        if (r.step > previous || out.strength_test.empty()) {
          if (out.strength_test.size() >= std::size_t(max_rows)) break;
          out.strength_test.push_back(row);
        } else {
          out.strength_test.back() = row;
        }
        previous = r.step;
      }
    }
  }

  // The data rows, 1..b (the file holds none without any curve columns).
  out.rows = b;
  const std::int64_t n = pc::column_count(l);
  out.values.assign(std::size_t(std::int64_t(out.rows) * n), 0.0f);
  for (int k = 1; k <= out.rows; ++k) {
    float* v = out.values.data() + std::int64_t(k - 1) * n;
    const std::size_t i = std::size_t(k - 1);
    const auto weld_at = [&](int w) -> const float* {
      if (k > weld_rows) return nullptr;
      return weld_values.data() + (i * std::size_t(l.welds) + std::size_t(w)) * std::size_t(per_weld);
    };
    if (l.tools >= 1)
      v[0] = i < tools[0].rows.size() ? tools[0].rows[i][0] : 0.0f;
    else if (l.electrical == 1)
      v[0] = i < electrical.size() ? electrical[i][0] : 0.0f;
    else if (const float* w = weld_at(0))
      v[0] = w[0];
    std::int64_t col = 1;
    if (l.electrical == 1) {
      for (int j = 1; j <= 4; ++j) v[col++] = i < electrical.size() ? electrical[i][std::size_t(j)] : 0.0f;
    }
    for (const ToolTable& t : tools)
      for (int j = 1; j <= 3; ++j) v[col++] = i < t.rows.size() ? t.rows[i][std::size_t(j)] : 0.0f;
    for (int w = 0; w < l.welds; ++w) {
      const float* g = weld_at(w);
      for (std::int64_t j = 1; j < per_weld; ++j) v[col++] = g ? g[j] : 0.0f;
    }
  }
  return out;
}

void export_process_curves_csv(const std::string& data_file) {
  pc::ProcessCsvContent tables;
  try {
    tables = read_process_csv_tables(data_file);
  } catch (const std::bad_alloc&) {
    tables.rows = 0;
    tables.layout = {};
    tables.values.clear();
  }
  const auto box = [](const char* text) { kit::message_box(kit::bb_ok, kit::bi_exclamation, text, csv_export_title); };
  if (tables.rows < 2) {
    box("Process curves not available");
    return;
  }
  const std::optional<std::string> chosen =
      kit::choose_save_file("Comma-separated values|*.csv;*.CSV|", csv_export_title, case_of(data_file) + ".csv", 1);
  if (!chosen) return;
  const std::string path(sysio::trim_right(*chosen));
  const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  if (ext != ".csv" && ext != ".CSV") {
    box("File type must be *.csv");
    return;
  }
  if (sysio::exists(path) &&
      kit::message_box(kit::bb_yes_no, kit::bi_question, "The selected file already exists. Do you want to replace it?",
                       csv_export_title) != 1)
    return;
  if (tables.layout.welds > 99) return box("More than 99 welds requires a software update");
  if (tables.layout.objects > 99) return box("More than 99 objects requires a software update");
  if (tables.layout.interfaces > 99) return box("More than 99 relevant interfaces requires a software update");
  if (!pc::write(path, tables)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "The selected file is open. Cannot export process curves.\r\n" + path, csv_export_title);
  }
}

}  // namespace curves
