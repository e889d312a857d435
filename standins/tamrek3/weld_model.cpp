/*
 * Turns a run's inputs and start state into synthetic weld results. make_geometry reads the mesh,
 * object materials and tools, finds the weld spots from the tools' undeformed positions, and gives
 * every node a spot, a heating weight, a share of the tool's movement and a contact face.
 * make_histories then walks the time line once to integrate current, resistance, heat, temperature
 * amplitude, tool position and test load. process_values and compute_step evaluate a single step
 * from the Geometry and Histories alone; compute_step calls process_values first and then fills
 * the nodal fields. Later stages rely on Geometry.spots never being empty, which find_spots
 * guarantees.
 */
#include "weld_model.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/one_based.hpp"
#include "core/volumes.hpp"

namespace tamrek3 {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double contact_resistance = 250e-6;  // Ohm per spot, cold
constexpr double bulk_resistance = 90e-6;      // Ohm per spot, once the nugget has formed
constexpr double resistance_heat = 30.0;       // J over which the contact resistance fades
constexpr double heat_capacity = 3.6e-3;       // J/(mm^3 K)
constexpr double cooling_time = 0.06;          // s, the electrodes' cooling
constexpr double stiffness = 40000.0;          // N/mm of the machine and electrodes
constexpr double expansion = 1.2e-5;           // 1/K
constexpr double modulus = 210000.0;           // MPa
constexpr double yield_cold = 400.0;           // MPa
constexpr double nugget_strength = 350.0;      // MPa over the nugget's area in the strength test
// Kelvin bounds of the cooling range used in compute_step: 1073 K is 800 °C and 773 K is 500 °C,
// the ends of its t8/5 interval.
constexpr double austenite_k = 1073.0, bainite_k = 773.0;

double sq(double v) { return v * v; }

// Axis-aligned bounding box that starts inverted, so the first add sets both corners; empty()
// stays true until a point is added.
struct Box {
  std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  void add(const double* p) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  bool empty() const { return lo[0] > hi[0]; }
};

// Object numbers are 1-based; 0 and out-of-range numbers are never electrodes, and only object
// kind 1 counts as one.
bool is_electrode(const Geometry& g, int object) {
  return object >= 1 && object <= static_cast<int>(g.object_kind.size()) && g.object_kind[object - 1] == 1;
}

// The spots: tools grouped by the position of their centre across z; each group's highest and lowest
// tools give the faces. Without a pair of tools the workpieces' extent stands in.
std::vector<Spot> find_spots(const Geometry& g, const Box& work) {
  struct ToolBox {
    Box box;
    std::array<double, 3> centre{};
  };
  std::vector<ToolBox> boxes;
  for (const auto& t : g.tools.tools) {
    ToolBox b;
    // Each tool's box spans its nodes; a tool without nodes leaves the box empty and is skipped.
    for (int k = 0; k < t.node_count; ++k) b.box.add(&t.nodes[3 * static_cast<std::size_t>(k)]);
    if (b.box.empty()) continue;
    for (int a = 0; a < 3; ++a) b.centre[a] = 0.5 * (b.box.lo[a] + b.box.hi[a]);
    boxes.push_back(b);
  }
  std::vector<std::vector<int>> groups;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    bool placed = false;
    for (auto& grp : groups) {
      const ToolBox& f = boxes[static_cast<std::size_t>(grp.front())];
      // Greedy grouping: a tool joins the first group whose first member's centre lies within 1.0
      // across x and y, so the result depends on tool order.
      if (std::hypot(f.centre[0] - boxes[i].centre[0], f.centre[1] - boxes[i].centre[1]) < 1.0) {
        grp.push_back(i);
        placed = true;
        break;
      }
    }
    if (!placed) groups.push_back({i});
  }
  std::vector<Spot> spots;
  for (const auto& grp : groups) {
    // A lone tool in its column makes no spot.
    if (grp.size() < 2) continue;
    int up = grp.front(), down = grp.front();
    for (int i : grp) {
      if (boxes[i].centre[2] > boxes[up].centre[2]) up = i;
      if (boxes[i].centre[2] < boxes[down].centre[2]) down = i;
    }
    Spot s;
    // The gap runs from the lower face of the upper tool to the upper face of the lower tool;
    // touching or overlapping tools give no spot.
    s.top = boxes[up].box.lo[2];
    s.bottom = boxes[down].box.hi[2];
    if (s.top <= s.bottom) continue;
    s.centre = {0.5 * (boxes[up].centre[0] + boxes[down].centre[0]),
                0.5 * (boxes[up].centre[1] + boxes[down].centre[1]), 0.5 * (s.top + s.bottom)};
    s.half_gap = 0.5 * (s.top - s.bottom);
    const double reach =
        0.5 * std::min(boxes[up].box.hi[0] - boxes[up].box.lo[0], boxes[up].box.hi[1] - boxes[up].box.lo[1]);
    // Radius is 2.5 half gaps, capped by half the upper tool's narrower width and clamped to
    // 0.25..10. Example: half gap 0.8 and a 6 by 6 upper tool give min(2.0, 3.0) = 2.0.
    s.radius = std::clamp(std::min(2.5 * s.half_gap, reach > 0 ? reach : 1e9), 0.25, 10.0);
    spots.push_back(s);
  }
  // Fallback so the list always holds one spot: the workpieces' box, or the default Spot at the
  // origin when no workpiece node was seen.
  if (spots.empty()) {
    Spot s;
    if (!work.empty()) {
      s.top = work.hi[2];
      s.bottom = work.lo[2];
      for (int a = 0; a < 3; ++a) s.centre[a] = 0.5 * (work.lo[a] + work.hi[a]);
      s.half_gap = std::max(0.5 * (s.top - s.bottom), 0.05);
      const double span = 0.5 * std::min(work.hi[0] - work.lo[0], work.hi[1] - work.lo[1]);
      // Example: sheets 20 by 10 and 1.6 thick give half gap 0.8 and span 5, so min(2.0, 0.6 * 5 =
      // 3.0) = 2.0.
      s.radius = std::clamp(std::min(2.5 * s.half_gap, span > 0 ? 0.6 * span : 1e9), 0.25, 10.0);
    }
    spots.push_back(s);
  }
  return spots;
}

// Volume of the cylinder of the spot's radius between its two faces; its heat capacity scales the
// amplitude.
double spot_volume(const Spot& s) { return pi * sq(s.radius) * 2.0 * s.half_gap; }

// Radius of the melted zone on the spot's mid plane for a peak amplitude.
double nugget_radius(const Geometry& g, const Spot& s, double peak) {
  // The amplitude is taken as peak * exp(-(r/R)^2) across the mid plane, so melting reaches r = R
  // * sqrt(ln(peak / need)). Example: peak = e * need gives r = R; a need that is not positive, or
  // a peak not above it, gives 0.
  const double need = g.workpiece_melting_k - g.initial_k;
  if (!(need > 0) || peak <= need) return 0;
  return s.radius * std::sqrt(std::log(peak / need));
}

}  // namespace

// Interfaces are the objects of kind -1; their numbers are returned 1-based.
std::vector<int> interface_objects(const Geometry& g) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(g.object_kind.size()); ++i)
    if (g.object_kind[static_cast<std::size_t>(i)] == -1) out.push_back(i + 1);
  return out;
}

Geometry make_geometry(const RunInputs& in, const std::vector<TimeStep>& timeline) {
  (void)timeline;
  Geometry g;
  const StartState& st = in.state;
  const auto& d = in.data;
  g.start_step = st.step;
  // Node count from three coordinates per node, element count from eight node numbers per element.
  g.nodes = static_cast<int>(st.coordinates.size() / 3);
  g.elements = static_cast<int>(st.connectivity.size() / 8);
  g.objects = d.third[2];
  g.start = st.coordinates;
  // Without a reference of matching size the start coordinates serve as the undeformed mesh.
  g.reference = st.reference.size() == st.coordinates.size() ? st.reference : st.coordinates;
  g.connectivity = st.connectivity;
  g.element_objects = st.element_objects;
  // Node kinds and marks are taken from the mesh only when its node count matches the start state;
  // otherwise they are zero.
  if (in.mesh.node_count == g.nodes) {
    g.node_kinds = in.mesh.node_kinds;
    g.node_marks = in.mesh.node_marks;
  } else {
    g.node_kinds.assign(2 * static_cast<std::size_t>(g.nodes), 0);
    g.node_marks.assign(static_cast<std::size_t>(g.nodes), 0);
  }
  g.tools = st.tools;
  for (const auto& t : g.tools.tools) g.tool_reference.insert(g.tool_reference.end(), t.nodes.begin(), t.nodes.end());
  // The state's tool reference replaces the start positions only when it covers exactly the same
  // number of tool node values.
  if (st.tool_reference.size() == g.tool_reference.size()) g.tool_reference = st.tool_reference;

  // Objects: kinds and melting temperatures (an interface takes the mean of its two base objects).
  g.object_kind.assign(static_cast<std::size_t>(std::max(g.objects, 0)), 2);
  // Defaults: kind 2 and 1500 °C; an object's material replaces the melting temperature only for a
  // positive kind and a material head value above 20.
  g.melting.assign(g.object_kind.size(), 1500.0);
  for (int i = 0; i < g.objects && i < static_cast<int>(d.objects.size()); ++i) {
    const auto& o = d.objects[static_cast<std::size_t>(i)];
    g.object_kind[static_cast<std::size_t>(i)] = o.kind;
    const int m = o.second;
    if (o.kind > 0 && m >= 1 && m <= static_cast<int>(d.materials.size()) && d.materials[m - 1].head[0] > 20)
      g.melting[static_cast<std::size_t>(i)] = d.materials[static_cast<std::size_t>(m - 1)].head[0];
  }
  // Runs after the first pass so that every base object's melting temperature is known before
  // interfaces average them.
  for (int i = 0; i < g.objects && i < static_cast<int>(d.objects.size()); ++i) {
    const auto& o = d.objects[static_cast<std::size_t>(i)];
    if (o.kind != -1) continue;
    // The second base number may be signed; if it names another interface, that interface's first
    // base object is used instead.
    int a = o.integers[0], b = std::abs(o.integers[1]);
    if (b >= 1 && b <= g.objects && g.object_kind[b - 1] == -1)
      b = d.objects[static_cast<std::size_t>(b - 1)].integers[0];
    if (a >= 1 && a <= g.objects && b >= 1 && b <= g.objects)
      g.melting[static_cast<std::size_t>(i)] = 0.5 * (g.melting[a - 1] + g.melting[b - 1]);
  }
  // Workpiece melting is the lowest over non-electrode objects, converted to K; with no such
  // object it is 1500 °C.
  double lowest = 1e300;
  for (int i = 0; i < g.objects; ++i)
    if (g.object_kind[static_cast<std::size_t>(i)] != 1)
      lowest = std::min(lowest, g.melting[static_cast<std::size_t>(i)]);
  g.workpiece_melting_k = (lowest < 1e299 ? lowest : 1500.0) + 273.0;
  g.initial_k = d.four[2] + 273.0;
  g.room_c = d.four[3];

  // Element volumes and heights of the reference mesh.
  core::OneBased<float, 2> xyz(3, g.nodes);
  for (std::size_t i = 0; i < g.reference.size(); ++i) xyz.storage()[i] = static_cast<float>(g.reference[i]);
  core::OneBased<std::int32_t, 2> conn(8, g.elements);
  std::copy(g.connectivity.begin(), g.connectivity.end(), conn.storage().begin());
  core::OneBased<float, 1> vol(g.elements);
  float total = 0;
  core::compute_element_volumes(xyz, conn, total, vol, g.elements);
  g.element_volume.assign(vol.storage().begin(), vol.storage().end());
  g.element_height.assign(static_cast<std::size_t>(g.elements), 0.0);
  Box work;
  // A node's object is its first element's, except that any electrode element overrides it, so
  // nodes shared with electrodes count as electrode nodes.
  std::vector<int> node_object(static_cast<std::size_t>(g.nodes), 0);
  for (int e = 0; e < g.elements; ++e) {
    double lo = 1e300, hi = -1e300;
    const int obj = g.element_objects[static_cast<std::size_t>(e)];
    for (int k = 0; k < 8; ++k) {
      // Connectivity holds 1-based node numbers.
      const int n = g.connectivity[8 * static_cast<std::size_t>(e) + static_cast<std::size_t>(k)] - 1;
      const double z = g.reference[3 * static_cast<std::size_t>(n) + 2];
      lo = std::min(lo, z);
      hi = std::max(hi, z);
      if (!is_electrode(g, obj)) work.add(&g.reference[3 * static_cast<std::size_t>(n)]);
      if (node_object[static_cast<std::size_t>(n)] == 0 || is_electrode(g, obj))
        node_object[static_cast<std::size_t>(n)] = obj;
    }
    // The height is kept above 1e-6 because process_values divides element volumes by it.
    g.element_height[static_cast<std::size_t>(e)] = std::max(hi - lo, 1e-6);
  }

  // The spots and the moving tool come from the tools' undeformed positions, so that a continued run
  // finds the same ones.
  Geometry undeformed;
  undeformed.tools = g.tools;
  std::size_t at = 0;
  // Tool nodes take the reference positions in order; values beyond the reference keep their start
  // positions.
  for (auto& t : undeformed.tools.tools)
    for (double& v : t.nodes) v = at < g.tool_reference.size() ? g.tool_reference[at++] : v;
  g.spots = find_spots(undeformed, work);
  // The moving tool is the one with the highest node z; on a tie the earlier tool stays; 0 when no
  // tool has nodes.
  double top = -1e300;
  for (std::size_t t = 0; t < undeformed.tools.tools.size(); ++t) {
    const auto& s = undeformed.tools.tools[t];
    for (int k = 0; k < s.node_count; ++k)
      if (s.nodes[3 * static_cast<std::size_t>(k) + 2] > top) {
        top = s.nodes[3 * static_cast<std::size_t>(k) + 2];
        g.moving_tool = static_cast<int>(t) + 1;
      }
  }

  const std::size_t N = static_cast<std::size_t>(g.nodes);
  g.spot_weight.assign(N, 0.0);
  g.radial.assign(N, 0.0);
  g.node_spot.assign(N, 0);
  g.node_weight.assign(N, 0.0);
  g.node_moves.assign(N, 0);
  g.node_contact.assign(N, 0);
  for (std::size_t n = 0; n < N; ++n) {
    const double* p = &g.reference[3 * n];
    double best = -1;
    for (std::size_t s = 0; s < g.spots.size(); ++s) {
      const Spot& sp = g.spots[s];
      const double r = std::hypot(p[0] - sp.centre[0], p[1] - sp.centre[1]);
      // Weight falls as a Gaussian in radius and, with 1.5 half gaps, in height. Example: a node
      // on the axis at a face gives exp(-(1/1.5)^2) ≈ 0.64.
      const double w = std::exp(-(sq(r / sp.radius) + sq((p[2] - sp.centre[2]) / (1.5 * sp.half_gap))));
      if (w > best) {
        best = w;
        g.node_spot[n] = static_cast<int>(s);
        g.radial[n] = r;
      }
    }
    const Spot& sp = g.spots[static_cast<std::size_t>(g.node_spot[n])];
    const bool electrode = is_electrode(g, node_object[n]);
    // Electrode nodes heat at 0.3 of the workpiece weight.
    g.spot_weight[n] = electrode ? 0.3 * best : best;
    // Carried by the moving tool: the upper electrodes whole, the sheets in between by their height.
    const double share = std::clamp((p[2] - sp.bottom) / (sp.top - sp.bottom), 0.0, 1.0);
    if (electrode)
      g.node_weight[n] = p[2] > sp.centre[2] ? 1.0 : 0.0;
    else
      g.node_weight[n] = share * std::exp(-sq(g.radial[n] / (2.0 * sp.radius)));
    g.node_moves[n] = g.node_weight[n] > 0 ? 1 : 0;
    // Contact nodes are workpiece nodes within the spot radius lying on a face z within 2% of the
    // half gap.
    const double tol = 0.02 * sp.half_gap + 1e-6;
    if (!electrode && g.radial[n] <= sp.radius) {
      if (std::fabs(p[2] - sp.top) <= tol) g.node_contact[n] = 1;
      if (std::fabs(p[2] - sp.bottom) <= tol) g.node_contact[n] = -1;
    }
  }
  return g;
}

Histories make_histories(const Geometry& g, const std::vector<TimeStep>& tl) {
  Histories h;
  const std::size_t n = tl.size();
  // Every history has one entry per time-line step; entry 0 stays zero except the starting
  // resistance.
  for (auto* v : {&h.current, &h.resistance, &h.heat, &h.amplitude, &h.peak, &h.tool_z, &h.force, &h.elongation,
                  &h.load, &h.damage})
    v->assign(n, 0.0);
  // Spots act in parallel and share the current evenly; only the first spot's size sets heat
  // capacity and nugget radius.
  const double spots = static_cast<double>(g.spots.size());
  const Spot& s0 = g.spots.front();
  const double capacity = heat_capacity * spot_volume(s0);
  h.resistance[0] = contact_resistance / spots;
  double weld_start_z = 0, squeeze_ms = 0;
  int weld = 0;
  // Total elongation of the whole test, used to place the load peak and scale damage.
  double test_total = 0;
  for (const TimeStep& t : tl)
    if (t.phase == Phase::test) test_total += t.dt * t.test_speed;
  double end_of_welding_z = 0, nugget_area = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const TimeStep& t = tl[i];
    // Uses the heat up to the step before, falling from contact to bulk resistance over 30 J.
    // Example: 30 J gives 90 + 160 / e ≈ 148.9 µOhm.
    const double r_spot =
        bulk_resistance + (contact_resistance - bulk_resistance) * std::exp(-h.heat[i - 1] / resistance_heat);
    const double r = r_spot / spots;
    double current = t.current;
    // Voltage input: I = V / R. Power input in kW: I = sqrt(P * 1000 / R), e.g. 2 kW over 100 µOhm
    // gives about 4472 A.
    if (t.phase == Phase::weld && t.input_kind == 0) current = t.level / r;
    if (t.phase == Phase::weld && t.input_kind == 3) current = std::sqrt(std::max(t.level, 0.0) * 1000.0 / r);
    // Current flows only in weld steps, whatever the step's own current says.
    if (t.phase != Phase::weld) current = 0;
    h.current[i] = current;
    h.resistance[i] = r;
    const double spot_power = sq(current / spots) * r_spot;
    h.heat[i] = h.heat[i - 1] + t.dt * spot_power;
    const double decay = std::exp(-t.dt / cooling_time);
    // Exact first-order lag over dt with the electrodes' cooling time; constant power settles at
    // power * cooling_time / capacity.
    h.amplitude[i] = h.amplitude[i - 1] * decay + spot_power * cooling_time / capacity * (1.0 - decay);
    h.peak[i] = std::max(h.peak[i - 1], h.amplitude[i]);
    const double rn = nugget_radius(g, s0, h.peak[i]);
    if (t.phase != Phase::test) {
      // A new weld number records the tool position of the step before and restarts the squeeze
      // ramp.
      if (t.weld != weld) {
        weld = t.weld;
        weld_start_z = h.tool_z[i - 1];
        squeeze_ms = 0;
      }
      h.force[i] = t.force;
      if (t.phase == Phase::squeeze) squeeze_ms += t.dt * 1000.0;
      // The force is applied linearly over the first 20 ms of squeeze.
      const double ramp = t.phase == Phase::squeeze ? std::min(1.0, squeeze_ms / 20.0) : 1.0;
      const double approach = t.force / stiffness * ramp;
      const double swell = expansion * h.amplitude[i] * s0.half_gap;
      const double indent = 0.1 * s0.half_gap * sq(rn / s0.radius);
      // Tool position: elastic approach down, thermal swell up, and an indentation growing with
      // the nugget radius squared.
      h.tool_z[i] = weld_start_z - approach + swell - indent;
      if (weld == 1 && weld_start_z == 0) h.tool_z[i] = -approach + swell - indent;
      // The last welding values are kept for the test steps that follow.
      end_of_welding_z = h.tool_z[i];
      nugget_area = pi * sq(rn) * spots;
    } else {
      h.elongation[i] = h.elongation[i - 1] + t.dt * t.test_speed;
      // The load curve x * exp(1 - x), x = s / sp, peaks at top_load when elongation reaches 40%
      // of the test total. Example: s = 2 * sp gives 2 / e ≈ 0.74 of the peak.
      const double s = h.elongation[i], sp = std::max(0.4 * test_total, 1e-9);
      // Nugget area in mm^2 times 350 MPa gives newtons, never below 100 N.
      const double top_load = std::max(nugget_strength * nugget_area, 100.0);
      h.load[i] = top_load * (s / sp) * std::exp(1.0 - s / sp);
      h.force[i] = h.load[i];
      // Damage is 0 until the load peak, then grows linearly to 0.95 at the end of the test.
      h.damage[i] = s > sp ? std::clamp((s - sp) / std::max(test_total - sp, 1e-9), 0.0, 1.0) * 0.95 : 0.0;
      h.tool_z[i] = end_of_welding_z + s;
    }
  }
  return h;
}

namespace {

// Temperature and peak temperature of node i at step sn [K].
double node_temperature(const Geometry& g, const Histories& h, std::size_t sn, std::size_t i) {
  // Both temperatures are scaled by the node's spot weight and floored at room temperature in K;
  // the peak is never below the current temperature.
  return std::max(g.initial_k + h.amplitude[sn] * g.spot_weight[i], g.room_c + 273.0);
}
double node_peak(const Geometry& g, const Histories& h, std::size_t sn, std::size_t i) {
  const double floor_k = g.room_c + 273.0;
  return std::max({g.initial_k + h.peak[sn] * g.spot_weight[i], node_temperature(g, h, sn, i), floor_k});
}

// The loss of density of node i at step sn: a ring around the nugget torn by the strength test.
double node_damage(const Geometry& g, const Histories& h, std::size_t sn, std::size_t i, double rn) {
  // Only moving, heated nodes lose density, and only once the test has begun to damage.
  if (!(g.node_weight[i] > 0 && g.spot_weight[i] > 0.01 && h.damage[sn] > 0)) return 0.0;
  const Spot& sp = g.spots[static_cast<std::size_t>(g.node_spot[i])];
  const double zeta = (g.reference[3 * i + 2] - sp.centre[2]) / sp.half_gap;
  // Gaussian ring at the nugget radius, 0.25 radius wide, fading over one half gap from the mid
  // plane. Example: a node at r = rn on the mid plane takes the full history damage.
  const double ring = std::exp(-sq((g.radial[i] - rn) / (0.25 * sp.radius)) - sq(zeta));
  return h.damage[sn] * ring;
}

}  // namespace

void process_values(const Geometry& g, const std::vector<TimeStep>& tl, const Histories& h, int n, StepFields& f) {
  const std::size_t N = static_cast<std::size_t>(g.nodes);
  const std::size_t E = static_cast<std::size_t>(g.elements);
  const std::size_t sn = static_cast<std::size_t>(n);
  // Step 0 is its own predecessor, so its record time and tool velocity are 0.
  const std::size_t prev = sn > 0 ? sn - 1 : 0;
  const TimeStep& t = tl[sn];
  f.number = n;
  // Kind 6 marks test steps, 1 all others; weld is at least 1 because step 0 carries weld 0.
  f.kind = t.phase == Phase::test ? 6 : 1;
  f.weld = std::max(t.weld, 1);
  f.time = t.time;
  f.dt = t.dt;
  // Every calculated step has its record: a record follows the step before it.
  f.record_dt = t.time - tl[prev].time;
  f.current = h.current[sn];
  f.resistance = h.resistance[sn];
  f.voltage = f.resistance * f.current;
  f.power = f.voltage * f.current;
  f.tool_force = h.force[sn];
  f.tool_velocity = f.record_dt > 0 ? (h.tool_z[sn] - h.tool_z[prev]) / f.record_dt : 0.0;
  // Since the start of the weld (the test: since the end of the welding).
  auto same_group = [&](std::size_t i) {
    return tl[i].phase != Phase::initial && (tl[i].phase == Phase::test) == (t.phase == Phase::test) &&
           (t.phase == Phase::test || tl[i].weld == t.weld);
  };
  std::size_t group_start = sn;
  while (group_start > 0 && same_group(group_start - 1)) --group_start;
  f.tool_displacement = h.tool_z[sn] - h.tool_z[group_start > 0 ? group_start - 1 : 0];
  f.test_speed = t.phase == Phase::test ? t.test_speed : 0.0;
  f.test_load = h.load[sn];
  const double rn = nugget_radius(g, g.spots.front(), h.peak[sn]);
  f.largest_damage = 0.0;
  if (h.damage[sn] > 0)
    for (std::size_t i = 0; i < N; ++i) f.largest_damage = std::max(f.largest_damage, node_damage(g, h, sn, i, rn));

  // The nugget: elements whose nodes' mean peak temperature reaches the melting temperature, away
  // from the electrodes, grouped by shared nodes.
  std::vector<double> peak(N);
  for (std::size_t i = 0; i < N; ++i) peak[i] = node_peak(g, h, sn, i);
  f.melted.assign(E, 0);
  std::vector<int> parent(N);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[static_cast<std::size_t>(x)] != x) {
      parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
      x = parent[static_cast<std::size_t>(x)];
    }
    return x;
  };
  for (std::size_t e = 0; e < E; ++e) {
    if (is_electrode(g, g.element_objects[e])) continue;
    double mean = 0;
    for (int k = 0; k < 8; ++k) mean += peak[static_cast<std::size_t>(g.connectivity[8 * e + k] - 1)];
    // An element melts when its nodes' mean peak temperature reaches the workpiece melting
    // temperature in K.
    if (mean / 8.0 < g.workpiece_melting_k) continue;
    f.melted[e] = 1;
    const int a = find(g.connectivity[8 * e] - 1);
    for (int k = 1; k < 8; ++k) {
      const int b = find(g.connectivity[8 * e + k] - 1);
      if (a != b) parent[static_cast<std::size_t>(b)] = a;
    }
  }
  const std::vector<int> faces = interface_objects(g);
  std::vector<int> roots;
  f.nuggets.clear();
  // Nuggets are numbered in the order of their first melted element.
  for (std::size_t e = 0; e < E; ++e) {
    if (!f.melted[e]) continue;
    const int root = find(g.connectivity[8 * e] - 1);
    auto it = std::find(roots.begin(), roots.end(), root);
    std::size_t k = static_cast<std::size_t>(it - roots.begin());
    if (it == roots.end()) {
      roots.push_back(root);
      StepFields::Nugget nu;
      nu.interface_current.assign(faces.size(), 0.0);
      nu.interface_area.assign(faces.size(), 0.0);
      nu.object_volume.assign(static_cast<std::size_t>(std::max(g.objects, 0)), 0.0);
      f.nuggets.push_back(nu);
    }
    StepFields::Nugget& nu = f.nuggets[k];
    const int obj = g.element_objects[e];
    nu.volume += g.element_volume[e];
    if (obj >= 1 && obj <= g.objects) nu.object_volume[static_cast<std::size_t>(obj - 1)] += g.element_volume[e];
    for (std::size_t j = 0; j < faces.size(); ++j)
      if (faces[j] == obj) nu.interface_area[j] += g.element_volume[e] / g.element_height[e];
  }
  // The current through each interface is shared among the nuggets by their melted areas.
  for (std::size_t j = 0; j < faces.size(); ++j) {
    double total = 0;
    for (const auto& nu : f.nuggets) total += nu.interface_area[j];
    // Each interface's current goes to nuggets in proportion to their melted area there; none
    // melted gives 0.
    for (auto& nu : f.nuggets) nu.interface_current[j] = total > 0 ? f.current * nu.interface_area[j] / total : 0.0;
  }
  // The nugget count is capped at the number of objects; later nuggets are dropped.
  if (f.nuggets.size() > static_cast<std::size_t>(std::max(g.objects, 0)))
    f.nuggets.resize(static_cast<std::size_t>(std::max(g.objects, 0)));
}

void compute_step(const Geometry& g, const std::vector<TimeStep>& tl, const Histories& h, int n, StepFields& f) {
  // Process values first; the rest fills the nodal fields from the same histories.
  process_values(g, tl, h, n, f);
  const std::size_t N = static_cast<std::size_t>(g.nodes);
  const std::size_t sn = static_cast<std::size_t>(n);
  // The start coordinates already hold the start state, so displacements are measured from tool_z
  // at the clamped start step.
  const std::size_t S = static_cast<std::size_t>(std::clamp(g.start_step, 0, static_cast<int>(tl.size()) - 1));
  const std::size_t prev = sn > 0 ? sn - 1 : 0;
  const TimeStep& t = tl[sn];
  const Spot& s0 = g.spots.front();
  const double spots = static_cast<double>(g.spots.size());
  const double rn = nugget_radius(g, s0, h.peak[sn]);

  f.coordinates.resize(3 * N);
  f.velocity.assign(3 * N, 0.0);
  f.force.assign(3 * N, 0.0);
  f.relative_density.assign(N, 1.0);
  f.strain_rate.assign(8 * N, 0.0);
  f.strain.assign(7 * N, 0.0);
  f.stress.assign(8 * N, 0.0);
  f.peak_temperature.assign(N, 0.0);
  f.temperature.assign(N, 0.0);
  f.current_density.assign(N, 0.0);
  f.metallurgy.assign(10 * N, 0.0);
  f.contact_nodes.clear();
  const double dz = h.tool_z[sn] - h.tool_z[S];
  const double dz_prev = h.tool_z[prev] - h.tool_z[S];
  // The tool force is shared evenly over the contact nodes of each face.
  int top_contacts = 0, bottom_contacts = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (g.node_contact[i] > 0) ++top_contacts;
    if (g.node_contact[i] < 0) ++bottom_contacts;
  }
  // Time to cool exponentially from 800 to 500 °C toward the initial temperature. Example: 293 K
  // gives 0.06 * ln(780 / 480) ≈ 0.029 s; an initial temperature above 773 K falls back to the
  // cooling time.
  const double t85_base = g.initial_k < bainite_k
                              ? cooling_time * std::log((austenite_k - g.initial_k) / (bainite_k - g.initial_k))
                              : cooling_time;
  // Strain along z in the column between the faces, and the thermal strain, at one step.
  auto strains = [&](std::size_t step, std::size_t i, std::array<double, 7>& e) {
    const Spot& sp = g.spots[static_cast<std::size_t>(g.node_spot[i])];
    const double mech = (h.tool_z[step] / (2.0 * sp.half_gap)) * std::exp(-sq(g.radial[i] / sp.radius));
    const double th = expansion * h.amplitude[step] * g.spot_weight[i];
    const double* p = &g.reference[3 * i];
    const double lever = (p[0] - sp.centre[0]) / sp.radius;
    e = {-0.5 * mech + th, -0.5 * mech + th, mech + th, 0.0, 0.0, 0.1 * mech * lever, std::fabs(mech)};
  };
  for (std::size_t i = 0; i < N; ++i) {
    const Spot& sp = g.spots[static_cast<std::size_t>(g.node_spot[i])];
    const double w = g.node_weight[i];
    for (int a = 0; a < 3; ++a) f.coordinates[3 * i + a] = g.start[3 * i + a];
    // Nodes move only along z, by their share of the tool's movement since the start state.
    f.coordinates[3 * i + 2] += w * dz;
    f.velocity[3 * i + 2] = t.dt > 0 ? w * (dz - dz_prev) / t.dt : 0.0;
    const double temp = node_temperature(g, h, sn, i);
    const double peak = node_peak(g, h, sn, i);
    f.temperature[i] = temp;
    f.peak_temperature[i] = peak;
    // Each spot's current over its disc area, shaped by the radial Gaussian.
    f.current_density[i] = (h.current[sn] / spots) / (pi * sq(sp.radius)) * std::exp(-sq(g.radial[i] / sp.radius));
    // Top-face nodes are pushed down and bottom-face nodes up; contact nodes are listed 1-based
    // only while force acts.
    if (g.node_contact[i] > 0) f.force[3 * i + 2] = -h.force[sn] / std::max(top_contacts, 1);
    if (g.node_contact[i] < 0) f.force[3 * i + 2] = h.force[sn] / std::max(bottom_contacts, 1);
    if (g.node_contact[i] != 0 && h.force[sn] > 0) f.contact_nodes.push_back(static_cast<std::int32_t>(i + 1));
    if (const double d = node_damage(g, h, sn, i, rn); d > 0) f.relative_density[i] = 1.0 - d;
    std::array<double, 7> e{}, ep{};
    strains(sn, i, e);
    strains(prev, i, ep);
    // Yield falls linearly from 400 MPa at the initial temperature to 2% at melting; halfway it is
    // 200 MPa.
    const double yield =
        yield_cold * std::max(0.02, 1.0 - (temp - g.initial_k) / std::max(g.workpiece_melting_k - g.initial_k, 1.0));
    // Axial stress is elastic and clamped to yield; the side stresses are 0.3 of it, component 6
    // is their difference and 7 the mean.
    const double sz = std::clamp(modulus * (e[2] - e[0]), -yield, yield);
    const double sx = 0.3 * sz;
    const std::array<double, 8> sig{
        sx, sx, sz, 0.0, 0.0, 0.3 * modulus * e[5], std::fabs(sz - sx), (2 * sx + sz) / 3.0};
    // Component-major layout: component c of node i sits at c * N + i.
    for (int c = 0; c < 7; ++c) f.strain[static_cast<std::size_t>(c) * N + i] = e[static_cast<std::size_t>(c)];
    for (int c = 0; c < 8; ++c) f.stress[static_cast<std::size_t>(c) * N + i] = sig[static_cast<std::size_t>(c)];
    for (int c = 0; c < 7; ++c)
      f.strain_rate[static_cast<std::size_t>(c) * N + i] =
          t.dt > 0 ? (e[static_cast<std::size_t>(c)] - ep[static_cast<std::size_t>(c)]) / t.dt : 0.0;
    // Rate component 6 is a magnitude; component 7 sums the three normal rates.
    f.strain_rate[6 * N + i] = std::fabs(f.strain_rate[6 * N + i]);
    f.strain_rate[7 * N + i] = f.strain_rate[i] + f.strain_rate[N + i] + f.strain_rate[2 * N + i];
    // Metallurgy from the cooling: heated above austenitising, cooled with t8/5 set by the position.
    double* m = &f.metallurgy[0];
    if (peak > austenite_k) {
      // Cooling slows with heating weight, up to twice the base time.
      const double t85 = t85_base * (1.0 + g.spot_weight[i]);
      // Austenite fraction is 1 above 1073 K and falls linearly to 0 at 773 K.
      const double aust =
          temp > austenite_k ? 1.0 : std::clamp((temp - bainite_k) / (austenite_k - bainite_k), 0.0, 1.0);
      const double done = 1.0 - aust;
      // With t8/5 near 0.03 s the martensite share of the transformed part is exp(-0.01) ≈ 0.99.
      const double mart = done * std::exp(-t85 / 3.0);
      const double bain = done * (1.0 - std::exp(-t85 / 3.0)) * 0.7;
      m[2 * N + i] = t85;
      // Cooling rate across the interval, K/s scaled by 3600, as log10.
      m[3 * N + i] = std::log10((austenite_k - bainite_k) / t85 * 3600.0);
      m[4 * N + i] = aust;
      m[5 * N + i] = mart;
      m[6 * N + i] = bain;
      m[7 * N + i] = done - mart - bain;
      m[9 * N + i] = 180.0 + 320.0 * mart;
    } else {
      // Unheated nodes keep block 7 at 1 and block 9 at 180.
      m[7 * N + i] = 1.0;
      m[9 * N + i] = 180.0;
    }
  }
  // Tools: the moving one carried with the electrodes.
  f.tool_nodes.clear();
  std::size_t at = 0;
  for (std::size_t tt = 0; tt < g.tools.tools.size(); ++tt) {
    const auto& s = g.tools.tools[tt];
    for (int k = 0; k < s.node_count; ++k, ++at) {
      const double* p = &s.nodes[3 * static_cast<std::size_t>(k)];
      f.tool_nodes.push_back(p[0]);
      f.tool_nodes.push_back(p[1]);
      // Only the moving tool is shifted, by the same z displacement as the nodes.
      f.tool_nodes.push_back(p[2] + (static_cast<int>(tt) + 1 == g.moving_tool ? dz : 0.0));
    }
  }
  (void)at;
  // Ranges of the written fields, in the order of the animation's quantities.
  f.ranges.assign(33, {0.0, 0.0});
  // Rows are 1-based; stride 3 reads one component of interleaved xyz data; an empty field keeps
  // its zero range.
  auto range = [&](int row, const double* v, std::size_t count, std::size_t stride = 1) {
    if (count == 0) return;
    double lo = v[0], hi = v[0];
    for (std::size_t i = 0; i < count; ++i) {
      lo = std::min(lo, v[i * stride]);
      hi = std::max(hi, v[i * stride]);
    }
    f.ranges[static_cast<std::size_t>(row - 1)] = {lo, hi};
  };
  range(1, f.peak_temperature.data(), N);
  range(2, f.relative_density.data(), N);
  range(3, f.temperature.data(), N);
  range(4, f.current_density.data(), N);
  for (int c = 0; c < 3; ++c) range(5 + c, f.velocity.data() + c, N, 3);
  for (int c = 0; c < 8; ++c) range(8 + c, f.stress.data() + static_cast<std::size_t>(c) * N, N);
  for (int c = 0; c < 7; ++c) range(16 + c, f.strain.data() + static_cast<std::size_t>(c) * N, N);
  for (int c = 0; c < 8; ++c) range(23 + c, f.strain_rate.data() + static_cast<std::size_t>(c) * N, N);
  for (int c = 0; c < 3; ++c) range(31 + c, f.force.data() + c, N, 3);
}

}  // namespace tamrek3
