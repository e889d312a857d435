// The animation's frames: the names of a case's step files, the quantity and component lists, the
// reference step read whole, one frame read block by block, and the colour scale of a quantity.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "animation_internal.hpp"
#include "core/result_step_layout.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "results/animation.hpp"
#include "results/result_step_read.hpp"

namespace results {

namespace rsf = formats::result_step_file;
using core::StepBlock;

namespace {

// Quantity list for result kinds other than 2, with eight entries; quantity_of_index maps its
// index 1 to quantity 1 and each later index i to quantity i + 1, so "Deformation only" at index 2
// stands for quantity 3.
constexpr const char* welding_entries[] = {"Peak temperature", "Deformation only", "Temperature", "Current density",
                                           "Velocity",         "Stress",           "Strain",      "Strain rate"};
// Quantity list for result kind 2, where the list index equals the quantity, 1 to 9.
constexpr const char* strength_entries[] = {"Peak temperature", "Damage factor",   "Deformation only",
                                            "Temperature",      "Current density", "Velocity",
                                            "Stress",           "Strain",          "Strain rate"};
// component_list takes only the first six of these direction entries and appends the last entries
// itself.
constexpr const char* component_entries[] = {"x - component",  "y - component",  "z - component", "xy - component",
                                             "yz - component", "zx - component", "Effective"};

// Legend names indexed by component - 1; each table has as many entries as component_count_of
// gives for its quantity: 3, 8, 7 and 8.
constexpr const char* velocity_names[] = {"Velocity X", "Velocity Y", "Velocity Z"};
constexpr const char* stress_names[] = {"Stress X",  "Stress Y",  "Stress Z",    "Stress XY",
                                        "Stress YZ", "Stress ZX", "Stress Eff.", "Stress Avg."};
constexpr const char* strain_names[] = {"Strain X",  "Strain Y",  "Strain Z",   "Strain XY",
                                        "Strain YZ", "Strain ZX", "Strain Eff."};
constexpr const char* strain_rate_names[] = {"Strain rate X",    "Strain rate Y",   "Strain rate Z",
                                             "Strain rate XY",   "Strain rate YZ",  "Strain rate ZX",
                                             "Strain rate Eff.", "Strain rate Vol."};

// Number of components of a quantity: velocity 3, stress 8, strain 7, strain rate 8; 0 for a
// quantity with no component choice.
int component_count_of(int quantity) {
  switch (quantity) {
    case 6:
      return 3;
    case 7:
      return 8;
    case 8:
      return 7;
    case 9:
      return 8;
    default:
      return 0;
  }
}

// Extent of dimension 1, or 0 for an array that does not exist, so the callers' min and loops work
// on absent arrays.
int array_extent(const core::OneBased<int, 1>& a) { return a.exists() ? a.extent(1) : 0; }

// Flags of a new reference step: those of the opening copy where both have the entry, 1 for the rest.
void restore_flags(core::OneBased<int, 1>& flags, const core::OneBased<int, 1>& saved, int count, bool from_copy) {
  // A negative count gives an empty array.
  flags = core::OneBased<int, 1>::filled({std::max(count, 0)}, 1);
  if (!from_copy) return;
  // Only the overlap is copied; with count 5 and a saved extent of 3, entries 1 to 3 come from the
  // copy and 4 to 5 stay 1.
  const int n = std::min(count, array_extent(saved));
  for (int i = 1; i <= n; ++i) flags(i) = saved(i);
}

// The node numbers of an open step: its node-number block, or 1..N when it has none.
bool read_node_numbers(rsf::OpenStep& s, std::vector<std::int32_t>& numbers) {
  // A negative header count is treated as zero nodes.
  const int N = std::max(s.header.node_count(), 0);
  numbers.resize(std::size_t(N));
  // Header int 53 being zero means the file has no node-number block, so each node is numbered by
  // its position.
  if (s.header.ints[53] == 0) {
    for (int i = 0; i < N; ++i) numbers[std::size_t(i)] = i + 1;
    return true;
  }
  return bool(rsf::read_block(s, StepBlock::node_positions, std::span<std::int32_t>(numbers)));
}

// Headers of kind 6 and above count no tools here, whatever their tool count says.
int tool_count_of(const rsf::Header& h) { return h.kind() >= 6 ? 0 : h.tool_count(); }

}  // namespace

namespace anim {

// The range table and the largest melting point from the object block of an open step.
bool read_range_table(formats::result_step_file::OpenStep& s, AnimationState& st) {
  // The vector holds the fixed head records followed by one melting point per object.
  const int K = std::max(s.header.object_count(), 0);
  std::vector<float> v(std::size_t(formats::result_step_file::object_head_records) + std::size_t(K));
  if (!formats::result_step_file::read_reals(s, s.layout.start_of(StepBlock::object_values), v)) return false;
  // The head's first 66 floats are read as 33 (low, high) pairs, one per range row.
  for (std::size_t r = 0; r < 33; ++r) st.range[r] = {v[2 * r], v[2 * r + 1]};
  // With no objects the maximum stays at minus the largest float, which put_scale's "above 20"
  // test then ignores.
  float m = -std::numeric_limits<float>::max();
  for (int k = 0; k < K; ++k) m = std::max(m, v[std::size_t(formats::result_step_file::object_head_records + k)]);
  st.melting_max = m;
  return true;
}

}  // namespace anim

// ---- names ----

std::string animation_case_of(const std::string& data_path) {
  // Trailing spaces are dropped before the extension is searched.
  std::string p = data_path;
  while (!p.empty() && p.back() == ' ') p.pop_back();
  const auto dot = p.find_last_of('.');
  const auto slash = p.find_last_of('/');
  // An empty result means there is no extension: no dot, a dot at the very start, or a last dot
  // inside a folder name. For example "/d/run.dat " gives "/d/run".
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) return {};
  return p.substr(0, dot);
}

std::string animation_step_path(const std::string& case_path, int step) {
  // Case "/d/run" and step 12 give "/d/run_fem12.r3d".
  return case_path + "_fem" + std::to_string(step) + ".r3d";
}

void loaded_step_of(const std::string& result_path, int& step, float& time_ms) {
  // Both outputs stay zero when the name carries no step or the header cannot be read.
  step = 0;
  time_ms = 0.0f;
  std::string p = result_path;
  while (!p.empty() && p.back() == ' ') p.pop_back();
  const auto slash = p.find_last_of('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  const auto fem = name.rfind("_fem");
  const auto dot = name.find_last_of('.');
  // dot > fem + 4 requires at least one character between "_fem" and the extension;
  // "run_fem12.r3d" yields the digits "12".
  if (fem != std::string::npos && dot != std::string::npos && dot > fem + 4) {
    const std::string digits = name.substr(fem + 4, dot - fem - 4);
    // At most nine digits keeps std::stoi within int range; any non-digit leaves the step at 0.
    if (digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      step = std::stoi(digits);
  }
  rsf::Header h;
  // Header real 19 is scaled by 1000.
  if (rsf::read_header(step_file_of(p), h)) time_ms = static_cast<float>(1000.0 * h.reals[19]);
}

// ---- quantities ----

int quantity_index_of(int result_kind, int quantity) {
  // Kind 2 uses the quantity as its index, capped at 9. Other kinds shift quantities above 1 down
  // by one, capped at 8: quantity 4 gives index 3, and quantity 2 gives index 1.
  if (result_kind == 2) return std::min(quantity, 9);
  return std::min(quantity > 1 ? quantity - 1 : quantity, 8);
}

// The inverse mapping after clamping: for kinds other than 2, index 3 gives quantity 4.
int quantity_of_index(int result_kind, int index) {
  if (result_kind == 2) return std::clamp(index, 1, 9);
  index = std::clamp(index, 1, 8);
  return index > 1 ? index + 1 : index;
}

std::vector<std::string> quantity_list(int result_kind) {
  std::vector<std::string> out;
  if (result_kind == 2)
    out.assign(std::begin(strength_entries), std::end(strength_entries));
  else
    out.assign(std::begin(welding_entries), std::end(welding_entries));
  return out;
}

std::vector<std::string> component_list(int quantity) {
  // The list's length equals component_count_of: 3 for velocity, 6 + 1 + 1 for stress, 6 + 1 for
  // strain and 6 + 1 + 1 for strain rate.
  const int n = component_count_of(quantity);
  std::vector<std::string> out;
  if (n == 0) return out;
  for (int i = 0; i < std::min(n, 6); ++i) out.emplace_back(component_entries[i]);
  if (quantity == 6) return out;
  out.emplace_back("Effective");
  if (quantity == 7) out.emplace_back("Average");
  if (quantity == 9) out.emplace_back("Volumetric");
  return out;
}

// Returns null for an unknown quantity or a component outside its table; apply_animation_quantity
// then keeps the previous legend name.
const char* quantity_legend_name(int quantity, int component) {
  const int c = component - 1;
  switch (quantity) {
    case 1:
      return "Peak temp.";
    case 2:
      return "Damage factor";
    case 4:
      return "Temperature";
    case 5:
      return "Current density";
    case 6:
      return c >= 0 && c < 3 ? velocity_names[c] : nullptr;
    case 7:
      return c >= 0 && c < 8 ? stress_names[c] : nullptr;
    case 8:
      return c >= 0 && c < 7 ? strain_names[c] : nullptr;
    case 9:
      return c >= 0 && c < 8 ? strain_rate_names[c] : nullptr;
    default:
      return nullptr;
  }
}

// Returns null for quantities without a unit, which leaves the previous legend unit in place.
const char* quantity_legend_unit(int quantity) {
  switch (quantity) {
    case 1:
    case 4:
      return "[C]";
    case 2:
    case 8:
      return "[ ]";
    case 5:
      return "[A/mm^2]";
    case 6:
      return "[mm/s]";
    case 7:
      return "[MPa]";
    case 9:
      return "[1/s]";
    default:
      return nullptr;
  }
}

// Gives a 1-based row of the 33-row range table, with the component clamped into 1..count.
// Velocity takes rows 5 to 7, stress 8 to 15, strain 16 to 22 and strain rate 23 to 30; for
// example stress component 3 gives row 10. A return of 0 means no row.
int quantity_range_row(int quantity, int component) {
  const int c = std::clamp(component, 1, std::max(component_count_of(quantity), 1));
  switch (quantity) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 3;
    case 5:
      return 4;
    case 6:
      return 4 + c;
    case 7:
      return 7 + c;
    case 8:
      return 15 + c;
    case 9:
      return 22 + c;
    default:
      return 0;
  }
}

// ---- frames ----

bool build_node_map(const std::vector<std::int32_t>& numbers, std::vector<std::int32_t>& map) {
  // Inverts the file's numbering so map[m - 1] holds the 1-based file position of node number m.
  // For example {2, 3, 1} gives {3, 1, 2}. It fails on a number outside 1..n or a repeated number.
  const std::size_t n = numbers.size();
  map.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t m = numbers[i];
    if (m < 1 || std::size_t(m) > n || map[std::size_t(m - 1)] != 0) return false;
    map[std::size_t(m - 1)] = std::int32_t(i + 1);
  }
  return true;
}

FrameOutcome load_reference_step(AnimationContext& ctx, AnimationState& st) {
  // Walks back from the last step to the newest step whose file exists; if none exists down to
  // first_step, the dialog ends.
  int n = st.last_step;
  while (!anim::file_exists(animation_step_path(st.case_path, n))) {
    if (--n < st.first_step) {
      end_animation_dialog(ctx, st);
      return FrameOutcome::ended;
    }
  }
  const std::string path = animation_step_path(st.case_path, n);
  core::ResultStepFields& s = ctx.view.step;

  // The header and the blocks the whole read does not keep: the node numbers and the range table.
  rsf::OpenStep& os = st.open;
  if (!rsf::open(path, os) || !read_node_numbers(os, st.numbers)) {
    end_animation_dialog(ctx, st);
    return FrameOutcome::ended;
  }
  std::vector<std::int32_t> map;
  if (!build_node_map(st.numbers, map)) {
    end_animation_dialog(ctx, st);
    return FrameOutcome::ended;
  }
  // Header int 54 set to 1 means the file carries the range table.
  const bool range_block = os.header.ints[54] == 1;
  if (range_block && !anim::read_range_table(os, st)) {
    end_animation_dialog(ctx, st);
    return FrameOutcome::ended;
  }
  // The start record of the room-temperature block, used below to sort read failures.
  const std::int64_t tail_record = os.layout.start_of(StepBlock::room_temperature);

  // The whole step; on failure the arrays stay as they were.
  const float room = s.room_temperature;
  // No limit is passed, so the read covers the whole step into the view's arrays, reusing the
  // state's buffers.
  const formats::Outcome o = load_result_step_file(path, s, std::numeric_limits<int>::max(), nullptr, &st.buffers);
  if (!o) {
    // The byte offset is turned into an 8-byte record number; for example offset 800 is record
    // 101. A failure at or past the room-temperature block asks for a reset instead of ending the
    // dialog.
    if (o.offset >= 0 && o.offset / 8 + 1 >= tail_record) return FrameOutcome::reset;
    end_animation_dialog(ctx, st);
    return FrameOutcome::ended;
  }
  // The range flag, node map, file and step are only stored after a successful read.
  st.range_flag = range_block ? 1 : 0;
  st.node_map = std::move(map);
  st.reference_file = path;
  st.reference_step = n;
  // The room temperature stays that of the step the main window shows; frames mark no nodes.
  s.room_temperature = room;
  s.contact_point_count = 0;
  // Visibility flags are carried over only while the result kind matches the one the dialog opened
  // with.
  const bool same_kind = ctx.result_kind == st.opening_result_kind;
  restore_flags(ctx.view.display.visible_objects, st.saved_visible_objects, s.object_count, same_kind);
  restore_flags(ctx.view.display.visible_tools, st.saved_visible_tools, s.tool_count, same_kind);
  // One display value per node, which load_animation_frame requires before it writes any.
  ctx.view.field.display_values.refill({std::max(s.node_count, 0)});
  // When playback is idle, command 7 makes the next cycle show the reference file itself.
  if (st.command == 0) st.command = 7;
  st.current_step = st.first_step;
  return FrameOutcome::loaded;
}

FrameOutcome load_animation_frame(AnimationContext& ctx, AnimationState& st, const std::string& step_path) {
  core::ResultStepFields& s = ctx.view.step;
  rsf::OpenStep& os = st.open;
  // Unlike the reference step, a frame file without a node-number block is never used.
  if (!rsf::open(step_path, os)) return FrameOutcome::abandoned;
  const rsf::Header& h = os.header;
  if (h.ints[53] == 0) return FrameOutcome::abandoned;

  // The frame is drawn on the reference step's mesh: a file of another size is not placed on it.
  const int N = s.node_count, T = s.tool_count;
  if (h.node_count() != N || std::size_t(N) != st.node_map.size() || h.element_count() != s.element_count ||
      tool_count_of(h) != T || int(os.tools.size()) < T || !s.node_coords.exists() ||
      s.node_coords.size() < 3 * std::size_t(N) || !ctx.view.field.display_values.exists() ||
      ctx.view.field.display_values.count() < N)
    return FrameOutcome::abandoned;
  std::size_t tool_points = 0;
  for (int t = 1; t <= T; ++t) {
    const int p = os.tools[std::size_t(t - 1)].point_count;
    // Each tool needs the reference step's point count and must fit the point capacity;
    // tool_points sums them for the reads below.
    if (p != s.tool_point_count(t) || p > s.tool_point_capacity) return FrameOutcome::abandoned;
    tool_points += std::size_t(p);
  }

  // Every node number must name a node of the reference step before anything is stored.
  st.numbers.resize(std::size_t(N));
  if (!rsf::read_block(os, StepBlock::node_positions, std::span<std::int32_t>(st.numbers)))
    return FrameOutcome::abandoned;
  // Each file node number is replaced by the 1-based position, in the reference step, of the same
  // number, so frames may list nodes in any order.
  for (std::int32_t& m : st.numbers) {
    if (m < 1 || m > N) return FrameOutcome::abandoned;
    m = st.node_map[std::size_t(m - 1)];
    if (m < 1) return FrameOutcome::abandoned;
  }

  st.coords.resize(3 * std::size_t(N));
  if (!rsf::read_block(os, StepBlock::node_coordinates, std::span<float>(st.coords))) return FrameOutcome::abandoned;

  // The quantity's block, in double for the conversion.
  const int k = ctx.quantity, c = ctx.component;
  // A first record of 0 means the quantity has no block, for example deformation only, and no
  // values are read.
  std::int64_t first = 0;
  int stride = 1;
  switch (k) {
    case 1:
      first = os.layout.start_of(StepBlock::peak_temperature);
      break;
    case 2:
      first = os.layout.start_of(StepBlock::relative_density);
      break;
    case 4:
      first = os.layout.start_of(StepBlock::temperature);
      break;
    case 5:
      first = os.layout.start_of(StepBlock::current_density);
      break;
    case 6:
      // Velocity is stored per node as x, y, z, so component c starts at offset c - 1 and every
      // third value is taken.
      first = os.layout.start_of(StepBlock::velocity) + (c - 1);
      stride = 3;
      break;
    case 7:
      // Stress, strain and strain rate are stored per component, N values each; with N = 100,
      // stress component 3 starts 200 records in.
      first = os.layout.start_of(StepBlock::stress) + std::int64_t(c - 1) * N;
      break;
    case 8:
      first = os.layout.start_of(StepBlock::strain) + std::int64_t(c - 1) * N;
      break;
    case 9:
      first = os.layout.start_of(StepBlock::strain_rate) + std::int64_t(c - 1) * N;
      break;
    default:
      break;
  }
  const bool values = first > 0 && N > 0;
  if (values) {
    // The read ends at the last node's value: for velocity with N = 100 that is 3 × 100 − 2 = 298
    // doubles.
    st.values.resize(std::size_t(stride) * std::size_t(N) - std::size_t(stride - 1));
    if (!rsf::read_doubles(os, first, std::span<double>(st.values))) return FrameOutcome::abandoned;
  }
  if (T > 0) {
    st.tool_coords.resize(3 * tool_points);
    // The tool-surface block starts with 13 records per tool before the point coordinates.
    const std::int64_t at = os.layout.start_of(StepBlock::tool_surfaces) + 13 * std::int64_t(T);
    if (!rsf::read_reals(os, at, std::span<float>(st.tool_coords))) return FrameOutcome::abandoned;
  }

  // Reference blocks: read before anything is stored, so a failure leaves the arrays whole.
  const bool second_coords = os.layout.size_of(StepBlock::second_coordinates) >= 3 * std::int64_t(N) && N > 0;
  const bool second_tools = os.layout.size_of(StepBlock::second_tool_nodes) >= 1 + 3 * std::int64_t(tool_points);
  std::vector<float>&reference = st.reference, &reference_tools = st.reference_tools;
  if (second_coords) {
    reference.resize(3 * std::size_t(N));
    // A failure here returns reset, not abandoned, because the reference step is set up again.
    if (!rsf::read_block(os, StepBlock::second_coordinates, std::span<float>(reference))) return FrameOutcome::reset;
  }
  if (second_tools && tool_points > 0) {
    reference_tools.resize(3 * tool_points);
    if (!rsf::read_reals(os, os.layout.start_of(StepBlock::second_tool_nodes) + 1, std::span<float>(reference_tools)))
      return FrameOutcome::reset;
  }

  // Store: each file position i at the reference position of its node.
  st.process_time = static_cast<float>(1000.0 * h.reals[19]);
  float* xyz = s.node_coords.data();
  // Coordinates are scattered to reference positions, so the mesh stays in the reference step's
  // order.
  for (int i = 0; i < N; ++i) {
    const std::size_t d = std::size_t(st.numbers[std::size_t(i)] - 1);
    for (int x = 0; x < 3; ++x) xyz[3 * d + std::size_t(x)] = st.coords[3 * std::size_t(i) + std::size_t(x)];
  }
  if (values) {
    float* out = ctx.view.field.display_values.data();
    const double room = s.room_temperature;
    for (int i = 0; i < N; ++i) {
      const double v = st.values[std::size_t(i) * std::size_t(stride)];
      double shown = v;
      // Peak temperature is shifted by 273, so 1273 is shown as 1000.
      if (k == 1) {
        shown = v - 273.0;
      } else if (k == 2) {
        // The damage value is shown as 1 − v, and anything below 0.015 is shown as 0.
        shown = 1.0 - v;
        if (shown < 0.015) shown = 0.0;
      } else if (k == 4) {
        // Temperature never shows below room: with room 20, v = 283 shows 20 and v = 573 shows
        // 300.
        shown = std::max(room, v - 273.0);
      }
      out[std::size_t(st.numbers[std::size_t(i)] - 1)] = static_cast<float>(shown);
    }
  }
  // Tool points are consumed in the same tool, point, axis order in which they were read.
  std::size_t at = 0;
  for (int t = 1; t <= T; ++t) {
    const int p = s.tool_point_count(t);
    for (int q = 1; q <= p; ++q)
      for (int x = 1; x <= 3; ++x) s.tool_points(t, q, x) = st.tool_coords[at++];
  }
  // The object count of the frame's file, never past the arrays the reference step sized.
  const int objects =
      std::min({array_extent(ctx.view.display.visible_objects), s.melting_point.exists() ? s.melting_point.count() : 0,
                s.object_kinds.exists() ? s.object_kinds.count() : 0});
  // The object count is clamped to what the reference step's arrays can hold.
  s.object_count = std::clamp(h.object_count(), 0, objects);

  // When the reference coordinates are missing or too short they are reallocated as 3 × N.
  if (!s.reference_coords.exists() || s.reference_coords.size() < 3 * std::size_t(N)) s.reference_coords.refill({3, N});
  if (second_coords) {
    float* r = s.reference_coords.data();
    for (int i = 0; i < N; ++i) {
      const std::size_t d = std::size_t(st.numbers[std::size_t(i)] - 1);
      for (int x = 0; x < 3; ++x) r[3 * d + std::size_t(x)] = reference[3 * std::size_t(i) + std::size_t(x)];
    }
  } else {
    // Without a second-position block, the reference coordinates equal the current ones.
    std::copy(xyz, xyz + 3 * std::size_t(N), s.reference_coords.data());
  }
  if (T > 0) {
    if (second_tools) {
      at = 0;
      for (int t = 1; t <= T; ++t)
        for (int q = 1; q <= s.tool_point_count(t); ++q)
          for (int x = 1; x <= 3; ++x) s.reference_tool_points(t, q, x) = reference_tools[at++];
    } else {
      s.reference_tool_points = s.tool_points;
    }
  }
  return FrameOutcome::loaded;
}

// ---- colour scale ----

namespace {

// The limits of quantity k from the range table; `floor`: temperatures not below the room temperature.
void scale_of(const AnimationContext& ctx, const AnimationState& st, bool floor, float& lo, float& hi) {
  // Both limits stay 0 when the quantity has no range row.
  const int k = ctx.quantity;
  const int row = quantity_range_row(k, ctx.component);
  lo = hi = 0.0f;
  if (row == 0) return;
  const float rlo = st.range[std::size_t(row - 1)][0], rhi = st.range[std::size_t(row - 1)][1];
  const float room = ctx.view.step.room_temperature;
  // Temperature limits are shifted by 273. Peak temperature is floored at room only when floor is
  // set, plain temperature always is: with rlo 250, rhi 800 and room 20, the limits are 20 and
  // 527.
  if (k == 1 || k == 4) {
    hi = rhi - 273.0f;
    lo = rlo - 273.0f;
    if (floor || k == 4) {
      hi = std::max(room, hi);
      lo = std::max(room, lo);
    }
  } else if (k == 2) {
    // The damage range is inverted, so the high limit comes from the low row value: with rlo 0.2
    // and rhi 0.99, hi is 0.8 and lo is 0.01, which is then zeroed.
    hi = 1.0f - rlo;
    lo = 1.0f - rhi;
    if (hi < 0.015f) hi = 0.0f;
    if (lo < 0.015f) lo = 0.0f;
  } else {
    hi = rhi;
    lo = rlo;
  }
}

// Full-range copies, the melting-point cap and the scale fields' values.
void put_scale(AnimationContext& ctx, AnimationState& st, float lo, float hi) {
  core::DisplayOptions& d = ctx.view.display;
  core::ResultFieldSelection& f = ctx.view.field;
  // The full-range and data limits keep the uncapped values; only the colour limits take the
  // melting-point cap.
  f.full_range_min = lo;
  f.full_range_max = hi;
  f.data_min = lo;
  f.data_max = hi;
  const int k = ctx.quantity;
  // The cap applies to temperatures only, when the option is on and the largest melting point lies
  // above 20 and below the high limit.
  if (d.max_melting_point_on && (k == 1 || k == 4) && st.melting_max > 20.0f && st.melting_max < hi)
    hi = st.melting_max;
  d.colour_min = lo;
  d.colour_max = hi;
  const kit::DialogRef dlg{animation_dialog};
  dlg.put_real(anim_scale_min, lo);
  dlg.put_real(anim_scale_max, hi);
}

}  // namespace

void apply_animation_quantity(AnimationContext& ctx, AnimationState& st, int field) {
  const kit::DialogRef dlg{animation_dialog};
  // A change of component applies only when the quantity has components; any other field reads the
  // quantity list and refills the component list, which clamps the component.
  if (field == anim_component) {
    if (st.component_count > 0)
      ctx.component = std::clamp(dlg.get_list(anim_component).value_or(ctx.component), 1, st.component_count);
  } else {
    const int index = dlg.get_list(anim_quantity).value_or(st.quantity_index);
    st.quantity_index = std::clamp(index, 1, st.quantity_count);
    ctx.quantity = quantity_of_index(ctx.result_kind, st.quantity_index);
    anim::fill_component_combo(ctx, st);
  }

  const int k = ctx.quantity;
  core::ResultFieldSelection& f = ctx.view.field;
  // The temperature kind is 2 for peak temperature, 1 for temperature and 0 otherwise.
  f.temperature_kind = k == 1 ? 2 : k == 4 ? 1 : 0;
  if (const char* name = quantity_legend_name(k, ctx.component)) f.legend_name = name;
  if (const char* unit = quantity_legend_unit(k)) f.legend_unit = unit;
  float lo = 0, hi = 0;
  scale_of(ctx, st, true, lo, hi);
  put_scale(ctx, st, lo, hi);
  // The scale fields and reset work only with a range table and a quantity other than deformation.
  const int state = st.range_flag == 1 && k != quantity_deformation ? kit::fs_enabled : kit::fs_disabled;
  for (int id : {anim_scale_min, anim_scale_max, anim_reset}) dlg.set_field_state(id, state);
  if (ctx.view.display.automatic_style)
    ctx.view.display.render_style = k == quantity_deformation ? core::RenderStyle::unlit : core::RenderStyle::flat;
  anim::rebuild(ctx, st, true);
  // When playback is idle, command 4 makes the next cycle read the current step again with the new
  // quantity.
  if (st.command == 0) st.command = 4;
}

void reset_animation_scale(AnimationContext& ctx, AnimationState& st) {
  float lo = 0, hi = 0;
  // Unlike a quantity change, a reset does not floor peak temperature at room, so its full range
  // shows.
  scale_of(ctx, st, false, lo, hi);
  put_scale(ctx, st, lo, hi);
  anim::rebuild(ctx, st, true);
}

}  // namespace results
