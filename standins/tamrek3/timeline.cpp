#include "timeline.hpp"

#include <algorithm>
#include <cmath>

namespace tamrek3 {

namespace {

constexpr double default_force = 3000.0;  // N, when no tool is force-controlled

// Steps of a phase: its length divided by its time step, the last step shortened to end the phase
// exactly. A time step that is not positive gives no steps.
void add_phase(std::vector<TimeStep>& out, Phase phase, int weld, double length_s, double dt, double& time,
               double& weld_time, const TimeStep& proto) {
  if (!(dt > 0) || !(length_s > 0)) return;
  const double count = std::ceil(length_s / dt - 1e-9);
  if (!(count >= 1) || count > 1e6) return;
  double done = 0;
  for (int i = 1; i <= static_cast<int>(count); ++i) {
    TimeStep s = proto;
    s.phase = phase;
    s.weld = weld;
    s.dt = std::min(dt, length_s - done);
    done += s.dt;
    time += s.dt;
    weld_time += s.dt;
    s.time = time;
    s.weld_time = weld_time;
    s.number = static_cast<int>(out.size());
    out.push_back(s);
  }
}

// The force of the moving tool: the first force-controlled step of the programme's tools.
double programme_force(const formats::run_data_file::Program& p) {
  for (const formats::run_data_file::ToolSteps& t : p.tool_steps)
    for (const std::array<double, 4>& v : t.steps)
      if (std::lround(v[0]) == 1 && v[3] > 0) return v[3] * 1000.0;
  return default_force;
}

}  // namespace

std::vector<TimeStep> build_timeline(const formats::run_data_file::Content& d) {
  std::vector<TimeStep> out(1);
  double time = 0;
  const auto& dt = d.step_control;  // squeeze, weld, hold, off, idle [s]
  if (d.simulation_type != 3) {
    for (std::size_t w = 0; w < d.welds.size(); ++w) {
      const int weld = static_cast<int>(w) + 1;
      const int q = std::clamp(d.welds[w].program, 1, static_cast<int>(d.programs.size()));
      const formats::run_data_file::Program& p = d.programs[static_cast<std::size_t>(q - 1)];
      TimeStep proto;
      proto.force = programme_force(p);
      proto.input_kind = p.line_integer;
      double weld_time = 0;
      add_phase(out, Phase::squeeze, weld, p.closing[0] / 1000.0, dt[0], time, weld_time, proto);
      for (const formats::run_data_file::Pulse& u : p.pulses) {
        TimeStep on = proto;
        on.level = u.values[3];
        on.current = p.line_integer == 1 ? u.values[3] * 1000.0 : 0.0;  // other inputs: set by the model
        add_phase(out, Phase::weld, weld, u.values[0] / 1000.0, dt[1], time, weld_time, on);
        add_phase(out, Phase::cool, weld, u.values[1] / 1000.0, dt[1], time, weld_time, proto);
      }
      add_phase(out, Phase::hold, weld, p.closing[2] / 1000.0, dt[2], time, weld_time, proto);
    }
  }
  const bool testing = d.simulation_type == 3 || (d.simulation_type == 2);
  if (testing) {
    TimeStep proto;
    proto.weld = std::max(1, static_cast<int>(d.welds.size()));
    double speed = 0;
    if (!d.tool_connections.empty()) {
      const auto& v = d.tool_connections.front().velocity;
      speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    proto.test_speed = speed > 0 ? speed : 1.0;
    double weld_time = 0;
    // The test's duration is held in ms, its time step in s.
    add_phase(out, Phase::test, proto.weld, d.testing_reals[0] / 1000.0, d.testing_reals[1], time, weld_time, proto);
  }
  return out;
}

std::vector<int> saved_steps(const std::vector<TimeStep>& timeline, int interval) {
  std::vector<int> out;
  const int last = static_cast<int>(timeline.size()) - 1;
  if (last < 1) return out;
  const int k = std::max(1, interval);
  std::vector<int> all;
  for (int n = k; n <= last; n += k) all.push_back(n);
  // A phase change to the test also saves the last welding step, so that both kinds end saved.
  for (int n = 1; n < last; ++n)
    if (timeline[static_cast<std::size_t>(n)].phase != Phase::test &&
        timeline[static_cast<std::size_t>(n) + 1].phase == Phase::test)
      all.push_back(n);
  all.push_back(last);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  if (static_cast<int>(all.size()) <= max_saved_steps) return all;
  // Thinned evenly: entry round(i * size / max) for i = 1..max, which always keeps the last.
  const std::size_t size = all.size();
  for (int i = 1; i <= max_saved_steps; ++i)
    out.push_back(all[(static_cast<std::size_t>(i) * size) / max_saved_steps - 1]);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tamrek3
