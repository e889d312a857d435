// The loader of the process curves: reads the file of the curve kind, keeps the points of the step range
// and works out the axis box, titles, marker values and the result file of the marked step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "curves/process_curves.hpp"
#include "formats/process_files.hpp"
#include "sysio/fsutil.hpp"

namespace curves {

namespace pf = formats::process_files;

namespace {

// Version gates, compared in single precision as the files' readers do.
bool above(double version, double gate) { return static_cast<float>(version) > static_cast<float>(gate); }
bool below(double version, double gate) { return static_cast<float>(version) < static_cast<float>(gate); }

constexpr const char* kind_titles[14] = {"Tool force [kN]",
                                         "Tool displacement [mm]",
                                         "Tool velocity [mm/s]",
                                         "Voltage [V]",
                                         "Current [kA]",
                                         "Total resistance [uOhm]",
                                         "Power [kW]",
                                         "Current through weld [kA]",
                                         "Current through weld [%]",
                                         "Melted volume [mm3]",
                                         "Melted volume in object [mm3]",
                                         "Melted area at interface [mm2]",
                                         "Melted mean diameter at interface [mm]",
                                         "Load [kN]"};
constexpr const char* axis_titles[3] = {"Time [ms]", "Step number", "Elongation [mm]"};

// The points of one load: the set's x and y, and the per-point tables kept for this call only.
struct Points {
  core::ProcessCurveSet& s;
  std::vector<float> step, time, elongation, speed;
  std::vector<std::int32_t> weld;  // the tool file's weld number per point, when the curve is of tool 1
  std::int32_t previous_step = 0;

  explicit Points(core::ProcessCurveSet& set) : s(set) {}

  int count() const { return static_cast<int>(step.size()); }

  // A record at `st`: a new point when its step is above the last stored one, else the last point anew.
  void add(std::int32_t st, float time_ms, float elong, float sp, float yv) {
    if (s.absolute_values == 1) yv = std::fabs(yv);
    float xv = 0.0f;
    if (s.x_axis == core::curve_axis_time)
      xv = time_ms;
    else if (s.x_axis == core::curve_axis_step)
      xv = static_cast<float>(st);
    else if (s.x_axis == core::curve_axis_elongation && s.curve_kind == 14)
      xv = elong;
    if (step.empty() || st > previous_step) {
      step.push_back(static_cast<float>(st));
      if (!weld.empty() || record_welds) weld.push_back(current_weld);
      time.push_back(time_ms);
      elongation.push_back(elong);
      speed.push_back(sp);
      s.x.push_back(xv);
      s.y.push_back(yv);
    } else {
      step.back() = static_cast<float>(st);
      if (!weld.empty()) weld.back() = current_weld;
      time.back() = time_ms;
      elongation.back() = elong;
      speed.back() = sp;
      s.x.back() = xv;
      s.y.back() = yv;
    }
    previous_step = st;
  }

  bool record_welds = false;
  std::int32_t current_weld = 0;

  void clear() {
    weld.clear();
    step.clear();
    time.clear();
    elongation.clear();
    speed.clear();
    s.x.clear();
    s.y.clear();
  }
};

// Where a record stands against the step range.
enum class InRange { skip, keep, stop };
InRange range_of(const core::ProcessCurveSet& s, std::int32_t st) {
  if (st > s.last_step) return InRange::stop;
  if (st < s.first_step) return InRange::skip;
  return InRange::keep;
}

int rounded(float v) {
  if (!(std::fabs(v) < 2.1e9f)) return v < 0 ? -2100000000 : 2100000000;
  return static_cast<int>(std::lround(v));
}

// Kinds 1-3: the tool file of the chosen tool.
bool read_tool_curve(core::ProcessCurveSet& s, const std::string& stem, Points& p) {
  if (!sysio::exists(tool_file_name(stem, 1))) return false;
  if (s.tool < 1 || s.tool > 9) return false;
  pf::ToolCursor c;
  if (!pf::open_tool(tool_file_name(stem, s.tool), c)) return false;
  const bool welds = above(c.version, 2.559);
  // The first tool's curve also gives the weld at the marker: its weld numbers are kept per point.
  if (s.tool == 1 && welds) {
    p.record_welds = true;
    p.weld.assign(p.step.size(), 0);  // the origin has none
  }
  std::int32_t weld = 1;
  float displacement = 0.0f;  // a single-precision running sum, as the curve's reals are
  pf::ToolRecord r;
  while (pf::next_tool(c, r)) {
    p.current_weld = r.weld;
    const InRange in = range_of(s, r.step);
    if (in == InRange::stop) break;
    if (welds && r.weld > weld) {
      weld = r.weld;
      displacement = 0.0f;
      if (!s.y.empty()) s.y.back() = 0.0f;  // the curve drops to 0 at the end of the previous weld
    }
    displacement += r.time_increment * r.velocity;
    if (in == InRange::skip) continue;
    float v = 0.0f;
    if (s.curve_kind == 1)
      v = r.force / 1000.0f;
    else if (s.curve_kind == 2)
      v = displacement;
    else
      v = r.velocity;
    p.add(r.step, r.process_time * 1000.0f, 0.0f, 0.0f, v);
  }
  return true;
}

// Kinds 4-7: the electrical file, after a leading point at step 1 when the range starts there.
bool read_electrical_curve(core::ProcessCurveSet& s, const std::string& stem, Points& p) {
  if (s.first_step == 1) p.add(1, 0.0f, 0.0f, 0.0f, 0.0f);
  pf::ElectricalCursor c;
  if (!pf::open_electrical(electrical_file_name(stem), c)) return false;
  pf::ElectricalRecord r;
  while (pf::next_electrical(c, r)) {
    const InRange in = range_of(s, r.step);
    if (in == InRange::stop) break;
    if (in == InRange::skip) continue;
    float v = 0.0f;
    switch (s.curve_kind) {
      case 4:
        v = r.voltage;
        break;
      case 5:
        v = r.current / 1000.0f;
        break;
      case 6:
        v = r.resistance;
        break;
      default:
        v = r.power / 1000.0f;
        break;
    }
    p.add(r.step, r.time * 1000.0f, 0.0f, 0.0f, v);
  }
  return true;
}

// Kinds 8-13: one row, interface or object and nugget of the weld file.
bool read_weld_curve(core::ProcessCurveSet& s, const std::string& stem, Points& p, LoadEffects& e) {
  pf::WeldCursor c;
  if (!pf::open_weld(weld_file_name(stem), c)) return false;  // missing, or a header that cannot be read
  const pf::WeldHeader& h = c.header;
  if (below(h.version, 3.209) && s.weld_row < 1) return false;
  if (below(h.version, 3.669) || s.weld_row < 0) {
    if (s.nugget != 0) e.nugget_forced = true;
    s.nugget = 0;
  }
  if (s.weld_row == 0 || s.weld_row > h.welds || s.weld_row < -h.further) return false;
  const int kind = s.curve_kind;
  const int index = s.interface_or_object;
  if (kind == 11 ? (index < 1 || index > h.objects) : (index < 1 || index > h.interfaces)) return false;
  const int row = s.weld_row > 0 ? s.weld_row : h.welds - s.weld_row;  // 1-based row of the file
  const std::size_t per_line = static_cast<std::size_t>(pf::nugget_values(h));
  const std::size_t ni = static_cast<std::size_t>(h.interfaces), no = static_cast<std::size_t>(h.objects);
  // Offset of the value chosen within a nugget line.
  std::size_t offset = 0;
  switch (kind) {
    case 8:
    case 9:
      offset = static_cast<std::size_t>(index - 1);
      break;
    case 10:
      offset = 2 * ni + no;
      break;
    case 11:
      offset = 2 * ni + static_cast<std::size_t>(index - 1);
      break;
    default:  // 12, 13: the melted area
      offset = ni + static_cast<std::size_t>(index - 1);
      break;
  }
  std::int32_t largest = 1;  // the largest nugget count of the row seen
  pf::WeldStep w;
  while (pf::next_weld(c, w)) {
    // The row's nugget lines within the block.
    std::size_t first_line = 0;
    std::int32_t count = 1;
    if (row <= h.welds) {
      for (int k = 0; k < row - 1; ++k) first_line += static_cast<std::size_t>(w.nugget_counts[std::size_t(k)]);
      count = w.nugget_counts[std::size_t(row - 1)];
    } else {
      for (std::int32_t k : w.nugget_counts) first_line += static_cast<std::size_t>(k);
      first_line += static_cast<std::size_t>(row - h.welds - 1);
    }
    largest = std::max(largest, count);
    const InRange in = range_of(s, w.step);
    if (in == InRange::stop) break;
    if (in == InRange::skip) continue;
    const auto value = [&](int nugget) {
      return w.nuggets[(first_line + std::size_t(nugget - 1)) * per_line + offset];
    };
    float v = 0.0f;
    if (s.nugget == 0) {
      for (int k = 1; k <= count; ++k) v += value(k);
    } else if (s.nugget <= count) {
      v = value(s.nugget);
    }
    float y = 0.0f;
    switch (kind) {
      case 8:
        y = v / 1000.0f;
        if (std::fabs(y) < 1e-4f) y = 0.0f;
        break;
      case 9: {
        const float total = w.current / 1000.0f;
        if (std::fabs(total) > 1e-4f) {
          y = (v / 1000.0f) * 100.0f / total;
          if (y < 0.01f) y = 0.0f;
          if (y > 99.99f) y = 100.0f;
        }
        break;
      }
      case 13:
        y = v > 1e-4f ? std::sqrt(4.0f * v / 3.1415925f) : 0.0f;
        break;
      default:
        y = v;
        break;
    }
    p.add(w.step, w.time * 1000.0f, 0.0f, 0.0f, y);
  }
  return s.nugget <= largest;
}

// Kind 14: the strength-test file, the load against elongation, time or step.
bool read_strength_curve(core::ProcessCurveSet& s, const std::string& stem, Points& p) {
  pf::StrengthTestCursor c;
  if (!pf::open_strength_test(strength_test_file_name(stem), c)) return false;
  float elongation = 0.0f;  // a single-precision running sum, as the curve's reals are
  pf::StrengthTestRecord r;
  while (pf::next_strength_test(c, r)) {
    elongation += r.time_increment * r.last[1];
    const InRange in = range_of(s, r.step);
    if (in == InRange::stop) break;
    if (in == InRange::skip) continue;
    p.add(r.step, r.time * 1000.0f, elongation, r.last[1], r.last[2] / 1000.0f);
  }
  return true;
}

// The step numbers of the case's result files present, from one listing of the case folder.
struct ResultSteps {
  std::vector<std::int64_t> binary, neutral;  // sorted

  explicit ResultSteps(const std::string& stem) {
    const std::filesystem::path path(stem);
    const std::string prefix = path.filename().string() + "_fem";
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    for (const std::string& name : sysio::list_folder(dir, sysio::ListOptions{})) {
      if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string_view ext = std::string_view(name).substr(name.size() - 4);
      const bool bin = ext == ".r3d", neu = ext == ".neu";
      if (!bin && !neu) continue;
      const std::string_view digits = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
      // Written in decimal without leading zeros or blanks: other spellings are other files.
      if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) continue;
      std::int64_t n = 0;
      bool ok = true;
      for (char ch : digits) {
        if (ch < '0' || ch > '9') ok = false;
        n = n * 10 + (ch - '0');
      }
      if (ok) (bin ? binary : neutral).push_back(n);
    }
    std::sort(binary.begin(), binary.end());
    std::sort(neutral.begin(), neutral.end());
  }
  static bool has(const std::vector<std::int64_t>& v, std::int64_t n) {
    return std::binary_search(v.begin(), v.end(), n);
  }
  // 2 a binary step file, 1 a neutral one, 0 none.
  int kind_of(std::int64_t n) const { return has(binary, n) ? 2 : has(neutral, n) ? 1 : 0; }
};

void widen(float lo, float hi, float& out_lo, float& out_hi) {
  out_lo = lo - 0.05f * std::fabs(lo);
  out_hi = hi + 0.05f * std::fabs(hi);
}

}  // namespace

std::string case_stem(std::string_view data_file) {
  const std::size_t dot = data_file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(data_file.substr(0, dot));
}

std::string tool_file_name(std::string_view stem, int tool) {
  return std::string(stem) + "_" + std::to_string(tool) + ".tfc";
}
std::string electrical_file_name(std::string_view stem) { return std::string(stem) + ".elc"; }
std::string weld_file_name(std::string_view stem) { return std::string(stem) + ".wld"; }
std::string strength_test_file_name(std::string_view stem) { return std::string(stem) + ".wst"; }
std::string step_file_name(std::string_view stem, std::int64_t step, bool neutral) {
  return std::string(stem) + "_fem" + std::to_string(step) + (neutral ? ".neu" : ".r3d");
}

LoadEffects load_process_curve(core::ProcessCurveSet& s, std::string_view data_file) {
  LoadEffects e;
  const std::string stem = case_stem(data_file);
  // 1: the capacity, in 64-bit: the points never outnumber the steps of the range and the origin.
  const std::int64_t capacity = std::int64_t(s.last_step) + 1 + (s.origin_point == 1 ? 1 : 0);
  if (s.marker_index > capacity) s.marker_index = static_cast<int>(capacity);
  Points p(s);
  p.clear();
  s.unavailable = 0;
  bool available = false;
  try {
    if (s.origin_point == 1 && s.curve_kind != 14) p.add(0, 0.0f, 0.0f, 0.0f, 0.0f);
    if (stem.empty()) {
      available = false;
    } else if (s.curve_kind >= 1 && s.curve_kind <= 3) {
      available = read_tool_curve(s, stem, p);
    } else if (s.curve_kind >= 4 && s.curve_kind <= 7) {
      available = read_electrical_curve(s, stem, p);
    } else if (s.curve_kind >= 8 && s.curve_kind <= 13) {
      available = read_weld_curve(s, stem, p, e);
    } else if (s.curve_kind == 14) {
      available = read_strength_curve(s, stem, p);
    }
  } catch (const std::bad_alloc&) {
    available = false;  // more points than memory holds: nothing half-made is kept
  }
  int n = p.count();
  // 9: no points, no curve.
  if (n == 0) s.marker_step = 0.0f;
  if (!available || n == 0) {
    p.clear();
    s.x.shrink_to_fit();
    s.y.shrink_to_fit();
    s.point_count = 0;
    s.unavailable = 1;
    s.caption_axis = 0;
    return e;
  }
  // 10: the electrical curve's leading point takes the time before the first two records.
  if (s.curve_kind >= 4 && s.curve_kind <= 7 && n >= 4 && s.first_step == 1) p.time[1] = 2 * p.time[2] - p.time[3];
  // 11: the strength test starts one step before its first record, at elongation and load 0.
  if (s.curve_kind == 14) {
    const int s1 = rounded(p.step[0]);
    if (s.first_step < s1) {
      if (n == 1) {
        s.first_step = s1;
      } else {
        s.first_step = s1 - 1;
        const float st = p.step[0] - 1.0f, t = 2 * p.time[0] - p.time[1];
        p.step.insert(p.step.begin(), st);
        p.time.insert(p.time.begin(), t);
        p.speed.insert(p.speed.begin(), p.speed[0]);
        p.elongation.insert(p.elongation.begin(), 0.0f);
        const float xv = s.x_axis == core::curve_axis_time ? t : s.x_axis == core::curve_axis_step ? st : 0.0f;
        s.x.insert(s.x.begin(), xv);
        s.y.insert(s.y.begin(), 0.0f);
        ++n;
      }
      e.first_step_changed = true;
    }
  }
  s.point_count = n;
  // 12: the marker within the points; the first opening places it on the last point.
  if (s.marker_index > n) s.marker_index = n;
  if (s.marker_index < -n) s.marker_index = -n;
  if (s.first_placement == 1 && s.call_mode == 1) s.marker_index = n;
  if (s.first_placement == 1 && s.call_mode == -1) s.marker_index = -n;
  const int last_point_step = rounded(p.step[std::size_t(n - 1)]);
  if (s.call_mode == 1 || s.call_mode == -1) {
    s.last_step = last_point_step;
    e.last_step_changed = true;
  }
  if (s.last_step > last_point_step) {
    s.last_step = last_point_step;
    e.last_step_changed = true;
  }
  // 13: the marker to the nearest point with a result file (one listing of the folder for the call).
  const ResultSteps results(stem);
  if (s.call_mode == 2) {
    for (int i = s.marker_index - 1; i >= 1; --i) {
      const int st = rounded(p.step[std::size_t(i - 1)]);
      if ((st >= s.first_step || s.first_step == 1) && results.kind_of(st) != 0) {
        s.marker_index = i;
        s.file_kind = results.kind_of(st);
        break;
      }
    }
  } else if (s.call_mode == 3) {
    for (int i = std::max(s.marker_index + 1, 1); i <= n; ++i) {
      const int st = rounded(p.step[std::size_t(i - 1)]);
      if (st <= s.last_step && results.kind_of(st) != 0) {
        s.marker_index = i;
        s.file_kind = results.kind_of(st);
        break;
      }
    }
  }
  // 15: the axis box.
  const auto [xlo, xhi] = std::minmax_element(s.x.begin(), s.x.end());
  s.axis_box[0] = *xlo;
  s.axis_box[2] = *xhi;
  if (s.automatic_range == 1 || s.call_mode == 1 || s.call_mode == -1 || s.call_mode == 4) {
    const auto [ylo, yhi] = std::minmax_element(s.y.begin(), s.y.end());
    widen(*ylo, *yhi, s.value_min, s.value_max);
    e.value_range_changed = true;
  }
  s.axis_box[1] = s.value_min;
  s.axis_box[3] = s.value_max;
  // 16: the titles.
  s.x_title = s.x_axis >= 1 && s.x_axis <= 3 ? axis_titles[s.x_axis - 1] : "";
  s.y_title = kind_titles[s.curve_kind - 1];
  // 17: the marker's values and its result file.
  if (s.marker_index < 1) {
    s.caption_axis = 0;
  } else {
    s.caption_axis = s.x_axis;
    const std::size_t i = std::size_t(s.marker_index - 1);
    s.marker_speed = p.speed[i];
    s.marker_elongation = p.elongation[i];
    s.marker_time = p.time[i];
    s.marker_value = s.y[i];
    const int st = rounded(p.step[i]);
    s.marker_step = static_cast<float>(st);
    const int kind = results.kind_of(st);
    if (kind != 0) {
      e.show_result = true;
      s.file_kind = kind;
      s.result_path = step_file_name(stem, st, kind == 1);
    }
  }
  // 18: the weld at the marker, from the first tool file.
  s.weld_at_marker = 0;
  if (p.record_welds) {
    // Read with the curve: the first point of the marker step in the first tool file.
    s.weld_at_marker = 1;
    const int want = rounded(s.marker_step);
    if (want != 0)
      for (int i = 0; i < n; ++i)
        if (rounded(p.step[std::size_t(i)]) == want && std::size_t(i) < p.weld.size()) {
          s.weld_at_marker = p.weld[std::size_t(i)];
          break;
        }
  } else if (s.curve_kind != 14) {
    pf::ToolCursor c;
    if (pf::open_tool(tool_file_name(stem, 1), c) && above(c.version, 2.559)) {
      s.weld_at_marker = 1;
      const int want = rounded(s.marker_step);
      if (want != 0) {
        pf::ToolRecord r;
        while (pf::next_tool(c, r))
          if (r.step == want) {
            s.weld_at_marker = r.weld;
            break;
          }
      }
    }
  }
  return e;
}

}  // namespace curves
