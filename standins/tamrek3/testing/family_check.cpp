/*
 * Checks a written result family against the rules its files must keep, recording a text fault for
 * each breach instead of stopping. check_family lists the step files once and reads them in rising
 * step order. For each it checks the length against the layout, the header records, the
 * temperatures and the range pair, and for steps above 0 also the neutral file and the restart
 * pair. While doing so it collects the welding and test step numbers and each tool's mean height
 * per step. Those collections then drive the checks of the .elc, .wld, per-tool .tfc and .wst
 * files. Only an empty step list ends the check early.
 */
#include "family_check.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "formats/neutral_result_file.hpp"
#include "formats/process_files.hpp"
#include "formats/restart_file.hpp"
#include "formats/result_step_file.hpp"
#include "formats/solver_input.hpp"

namespace tamrek3_testing {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;
namespace pf = formats::process_files;

std::string FamilyReport::text() const {
  std::string s;
  for (const std::string& f : faults) s += f + "\n";
  return s;
}

namespace {

// Mixed tolerance: two values are close when their difference is within abs plus rel times the
// larger magnitude. For example, 100 and 100.1 with rel 2e-3 have a bound of about 0.2, so they
// count as close.
bool close(double a, double b, double rel, double abs = 1e-6) {
  return std::fabs(a - b) <= abs + rel * std::max(std::fabs(a), std::fabs(b));
}

// A file that cannot be opened yields an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The steps n of "<stem>_fem<n>.r3d" in the folder, found by one listing.
std::vector<int> listed_steps(const fs::path& stem) {
  std::vector<int> out;
  const std::string prefix = stem.filename().string() + "_fem";
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(stem.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.substr(name.size() - 4) != ".r3d")
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (digits.size() > 1 && digits[0] == '0') continue;
    out.push_back(std::stoi(digits));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Sums every third value starting at index 2, that is, each point's z. A tool with no points gives
// 0 instead of dividing by zero.
double mean_tool_z(const rsf::Content& c, int tool) {
  const rsf::Tool& t = c.tools[static_cast<std::size_t>(tool)];
  double s = 0;
  for (int k = 0; k < t.point_count; ++k) s += t.points[3 * static_cast<std::size_t>(k) + 2];
  return t.point_count > 0 ? s / t.point_count : 0.0;
}

}  // namespace

FamilyReport check_family(const fs::path& data_file, const FamilyCheckOptions& opt) {
  FamilyReport rep;
  auto fault = [&](const std::string& s) { rep.faults.push_back(s); };
  const std::string data = data_file.string();
  // The stem drops the four characters of ".i3d" and beside drops three and keeps the dot. For
  // "w.i3d" that gives "w" and "w.", so beside + "elc" is "w.elc".
  const std::string stem = data.substr(0, data.size() - 4);
  const std::string beside = data.substr(0, data.size() - 3);
  auto step_path = [&](int n) { return fs::path(stem + "_fem" + std::to_string(n) + ".r3d"); };

  formats::solver_input::MeshInput mesh;
  formats::solver_input::ToolInput tools;
  // A failed read is recorded and the checks go on; the count comparison below then compares
  // against the default mesh and tools.
  if (opt.counts_from_solver_input) {
    if (!formats::solver_input::read_mesh(stem + "_fem.dat", mesh)) fault("the mesh input cannot be read");
    if (!formats::solver_input::read_tools(stem + "_tool.dat", tools)) fault("the tool input cannot be read");
  }
  rep.steps = listed_steps(stem);
  // Every later check needs at least one step, and rep.steps.back() is used for _last.r3d.
  if (rep.steps.empty()) {
    fault("no step file");
    return rep;
  }

  std::vector<int> welding_steps, test_steps;
  std::map<int, std::vector<double>> tool_z;  // step -> mean z of each tool
  std::vector<float> last_peak;
  int last_nodes = -1;
  for (int n : rep.steps) {
    const std::string at = step_path(n).filename().string() + ": ";
    rsf::Content c;
    // An unreadable step adds no welding or test step and no tool_z entry, so it drops out of the
    // process-file checks as well.
    if (formats::Outcome o = rsf::read(step_path(n), c); !o) {
      fault(at + "cannot be read (" + o.detail + ")");
      continue;
    }
    const rsf::Header& h = c.header;
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(step_path(n)));
    const core::ResultStepLayout l = rsf::layout_of(c);
    // Every record takes 8 bytes, so the size must be 8 times the layout's last record plus the
    // trailing zero records.
    if (size != 8 * (l.last + c.trailing_zero_records)) fault(at + "its length differs from its layout");
    if (h.revision != 4.0) fault(at + "record 1 is not 4.0");
    if (h.step() != n || h.ints[7] != n) fault(at + "records 2 and 7 do not hold the step number");
    if (h.reals[19] != h.reals[20]) fault(at + "records 19 and 20 differ");
    if (h.kind() != 1 && h.kind() != 6) fault(at + "the kind of step is neither 1 nor 6");
    // Step 0 joins neither list. Kind 6 goes to the test steps and any other kind to the welding
    // steps.
    if (n > 0) (h.kind() == 6 ? test_steps : welding_steps).push_back(n);
    if (opt.counts_from_solver_input && (h.node_count() != mesh.node_count || h.element_count() != mesh.element_count ||
                                         h.tool_count() != static_cast<int>(tools.tools.size())))
      fault(at + "its counts differ from the solver input");
    if (h.ints[37] != 1 || h.ints[42] != 1 || h.ints[43] != 1 || h.ints[53] != 1 || h.ints[54] != 1)
      fault(at + "a header flag is not set");
    if (c.extension.metallurgy() != 1 || c.extension.second_coordinates() != 1 || c.extension.second_tool_nodes() != 1)
      fault(at + "the metallurgy or the undeformed references are missing");
    // Temperatures: room + 273 <= temperature <= peak, in K.
    const double floor_k = c.room_temperature + 273.0;
    bool temps = true;
    for (std::size_t i = 0; i < c.temperature.size(); ++i)
      if (c.temperature[i] < floor_k - 1e-3 || c.temperature[i] > c.peak_temperature[i] + 1e-3) temps = false;
    if (!temps) fault(at + "a temperature lies below room + 273 K or above its peak");
    // Peaks are compared only with the previous step read, and only when its node count and peak
    // field size are the same.
    if (last_nodes == h.node_count() && last_peak.size() == c.peak_temperature.size())
      for (std::size_t i = 0; i < last_peak.size(); ++i)
        if (c.peak_temperature[i] < last_peak[i] - 1e-3) {
          fault(at + "a peak temperature fell");
          break;
        }
    last_peak = c.peak_temperature;
    last_nodes = h.node_count();
    // The range pairs hold the written fields' extremes: row 3 the temperature.
    if (c.object_head.size() == 66 && !c.temperature.empty()) {
      const auto [lo, hi] = std::minmax_element(c.temperature.begin(), c.temperature.end());
      if (!close(c.object_head[4], *lo, 1e-6) || !close(c.object_head[5], *hi, 1e-6))
        fault(at + "the temperature range pair differs from the field");
    }
    // Step 0 records tool heights as well; they give the .tfc check a base before step 1 and set
    // the tool count used there.
    std::vector<double> zs;
    for (int t = 0; t < h.tool_count(); ++t) zs.push_back(mean_tool_z(c, t));
    tool_z[n] = zs;
    // Step 0 gets no neutral file and no restart pair checks.
    if (n == 0) continue;
    // The neutral file: element values the means of the step's nodal values.
    const fs::path neu_path = stem + "_fem" + std::to_string(n) + ".neu";
    formats::neutral_result_file::Content u;
    if (formats::Outcome o = formats::neutral_result_file::read(neu_path, u); !o) {
      fault(neu_path.filename().string() + ": cannot be read (" + o.detail + ")");
    } else if (u.node_count != h.node_count() || u.element_count != h.element_count()) {
      fault(neu_path.filename().string() + ": its counts differ from the step file");
    } else {
      // Nodal stress is stored component by component: component comp of 1-based node id sits at
      // comp * N + id - 1. With N = 100, component 2 of node 5 is index 204. The element loop
      // stops at the first mismatch.
      const std::size_t N = static_cast<std::size_t>(u.node_count);
      bool means = true;
      for (std::size_t e = 0; e < static_cast<std::size_t>(u.element_count) && means; ++e)
        for (int comp = 0; comp < 8; ++comp) {
          double s = 0;
          for (int k = 0; k < 8; ++k)
            s += c.stress[static_cast<std::size_t>(comp) * N + static_cast<std::size_t>(c.connectivity[8 * e + k] - 1)];
          if (!close(u.stress[8 * e + static_cast<std::size_t>(comp)], s / 8.0, 1e-5, 1e-4)) means = false;
        }
      if (!means) fault(neu_path.filename().string() + ": the element stresses are not the nodal means");
    }
    // Restart pair, version 4.00.
    formats::restart_file::Workpiece w;
    formats::restart_file::ToolSet ts;
    const fs::path rst = stem + "_fem_" + std::to_string(n) + ".rst";
    const fs::path tst = stem + "_tool_" + std::to_string(n) + ".rst";
    if (!formats::restart_file::read_workpiece(rst, w) || !formats::restart_file::read_tools(tst, ts))
      fault(rst.filename().string() + ": the restart pair cannot be read");
    else if (formats::restart_file::parse_format_version(w.title) != 4.0 ||
             w.title.compare(w.title.find_first_not_of(' '), 5, "4.00_") != 0)
      fault(rst.filename().string() + ": the title does not begin with 4.00_");
  }

  if (opt.expect_last) {
    const fs::path last = stem + "_last.r3d";
    if (!fs::exists(last))
      fault("_last.r3d is missing");
    else if (slurp(last) != slurp(step_path(rep.steps.back())))
      fault("_last.r3d differs from the last step file");
  }

  // Process files: one record for every calculated step, so their steps run without a gap up to the
  // last saved step of their kind (the electrical file from step 2 on).
  auto consecutive = [](const std::vector<int>& s, int first, int last) {
    // True only for a non-empty list that starts at first, ends at last and rises by exactly 1.
    // {2, 3, 4} passes for 2 and 4; {2, 4} and a repeated step fail.
    if (s.empty() || s.front() != first || s.back() != last) return false;
    for (std::size_t i = 1; i < s.size(); ++i)
      if (s[i] != s[i - 1] + 1) return false;
    return true;
  };
  // The highest step in any .tfc file; the .wst records are expected to start right after it.
  int last_welding_record = 0;
  pf::ElectricalFile elc;
  if (!welding_steps.empty()) {
    const int last = welding_steps.back();
    if (!pf::read_electrical(beside + "elc", elc)) fault(".elc cannot be read");
    std::vector<int> s;
    for (const pf::ElectricalRecord& r : elc.records) {
      s.push_back(r.step);
      // Expects U = R * 1e-6 * I. For example, R = 100 and I = 9000 give U = 0.9.
      if (!close(r.voltage, r.resistance * 1e-6 * r.current, 2e-3, 1e-5))
        fault(".elc: U is not R I at step " + std::to_string(r.step));
    }
    // Tested only when the last welding step is at least 2, since the .elc records start at step
    // 2.
    if (last >= 2 && !consecutive(s, 2, last)) fault(".elc: its steps are not every welding step from 2 on");
    pf::WeldFile wld;
    if (!pf::read_weld(beside + "wld", wld)) {
      fault(".wld cannot be read");
    } else {
      std::vector<int> ws;
      std::map<int, double> volume;  // per weld: the nugget never shrinks
      for (const pf::WeldStep& st : wld.steps) {
        ws.push_back(st.step);
        const int per = pf::nugget_values(wld.header);
        std::size_t line = 0;
        // Each step's nugget lines hold per values each, and one line counter runs across all
        // welds of the step. Each weld's volume is the sum of the last value of its lines. With
        // per = 4 and counts {2, 1}, weld 1 sums indices 3 and 7 and weld 2 takes index 11.
        for (std::size_t r = 0; r < st.nugget_counts.size(); ++r) {
          double v = 0;
          for (int k = 0; k < st.nugget_counts[r]; ++k, ++line)
            v += st.nuggets[line * static_cast<std::size_t>(per) + static_cast<std::size_t>(per - 1)];
          // A weld without nugget lines keeps its earlier volume instead of resetting it to 0.
          if (st.nugget_counts[r] == 0) continue;
          if (volume.count(static_cast<int>(r)) && v < volume[static_cast<int>(r)] - 1e-6)
            fault(".wld: the nugget of weld " + std::to_string(r + 1) + " shrank at step " + std::to_string(st.step));
          volume[static_cast<int>(r)] = v;
        }
      }
      if (!consecutive(ws, 1, last)) fault(".wld: its steps are not every welding step");
    }
    // The tool count comes from the lowest step read; tool_z is not empty here because every
    // welding step was read. At most 9 tools are checked.
    for (int t = 1; t <= static_cast<int>(tool_z.begin()->second.size()) && t <= 9; ++t) {
      std::string tfc("_");
      tfc += std::to_string(t);
      tfc += ".tfc";
      pf::ToolFile tf;
      if (!pf::read_tool(stem + tfc, tf)) {
        fault(tfc + " cannot be read");
        continue;
      }
      if (tf.version != 4.0) fault(tfc + ": the version is not 4.00");
      std::vector<int> s;
      // The displacement the records add between two saved steps is the tool's own movement.
      int saved = -1;
      double moved = 0;
      for (const pf::ToolRecord& r : tf.records) {
        // The base is the saved step just before the first record. With records 1 to 4 and saved
        // steps 0, 2 and 4, the sum of dt times v over records 1 and 2 is compared with z(2) -
        // z(0), then the sum over records 3 and 4 with z(4) - z(2).
        if (saved < 0 && s.empty() && tool_z.count(r.step - 1)) saved = r.step - 1;
        s.push_back(r.step);
        moved += static_cast<double>(r.time_increment) * r.velocity;
        // Records of unsaved steps only add to the running displacement.
        if (!tool_z.count(r.step)) continue;
        if (saved >= 0) {
          const double z = tool_z[r.step][static_cast<std::size_t>(t - 1)] - tool_z[saved][static_cast<std::size_t>(t - 1)];
          if (!close(moved, z, 2e-3, 2e-5))
            fault(tfc + ": the displacement differs from the tool's at step " + std::to_string(r.step));
        }
        saved = r.step;
        moved = 0;
      }
      if (!consecutive(s, 1, last)) fault(tfc + ": its steps are not every welding step");
      if (!s.empty()) last_welding_record = std::max(last_welding_record, s.back());
    }
  }
  if (!test_steps.empty()) {
    pf::StrengthTestFile wst;
    if (!pf::read_strength_test(beside + "wst", wst)) {
      fault(".wst cannot be read");
    } else {
      std::vector<int> s;
      for (const pf::StrengthTestRecord& r : wst.records) s.push_back(r.step);
      // After welding, the test records must start one step after the last .tfc record; for
      // example, .tfc up to 40 means .wst runs from 41. A test-only family starts at its own first
      // record. A first step above the earliest saved test step means records are missing before
      // it.
      const int first = welding_steps.empty() ? (s.empty() ? 0 : s.front()) : last_welding_record + 1;
      if (!consecutive(s, first, test_steps.back()) || first > test_steps.front())
        fault(".wst: its steps are not every test step");
      if (wst.header.version != 4.0) fault(".wst: the version is not 4.00");
    }
  }
  return rep;
}

}  // namespace tamrek3_testing
