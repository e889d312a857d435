// Gathering one node's history from the step files of a case: one listing for the names, then per file
// the header in one pread, the node-number block in chunks up to the node's identifier, and the 33
// values in a few short preads at the positions of the step layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/result_step_layout.hpp"
#include "curves/nodal_curves.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/fsutil.hpp"

namespace curves {

namespace {

namespace fs = std::filesystem;
using core::StepBlock;

constexpr int highest_probe = 9998;
constexpr std::int64_t scan_chunk = 8192;  // records of the node-number block per pread

std::int32_t int_at(const std::byte* p) {
  const std::uint32_t v =
      std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  return static_cast<std::int32_t>(v);
}

double real_at(const std::byte* p) {
  std::uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = v << 8 | std::uint64_t(p[k]);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// The folder listing of a case and the file name prefix of its steps.
struct StepNames {
  sysio::NameSet names;
  std::string prefix;  // "<case name>_fem"

  explicit StepNames(const std::string& case_path) {
    const auto slash = case_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : case_path.substr(0, slash + 1);
    names = sysio::NameSet(dir.empty() ? fs::path(".") : fs::path(dir));
    prefix = (slash == std::string::npos ? case_path : case_path.substr(slash + 1)) + "_fem";
  }
  bool has(int n) const { return names.contains(prefix + std::to_string(n) + ".r3d"); }
};

// One step file opened with its header read and its block positions known.
struct OpenedStep {
  sysio::DirectReader file;
  std::array<std::byte, 8 * core::step_header_records> head{};
  core::ResultStepLayout layout;
  std::int32_t integer(int k) const { return int_at(head.data() + 8 * (k - 1)); }
  float real(int k) const { return static_cast<float>(real_at(head.data() + 8 * (k - 1))); }
};

// The block positions the header read gives.
bool place_blocks(OpenedStep& s) {
  core::ResultStepHeader h;
  h.revision = s.real(1);
  for (int k = 2; k <= core::step_header_records; ++k) h.f[std::size_t(k)] = s.integer(k);
  s.layout = core::result_step_layout(h);
  return s.layout.valid;
}

bool open_step(const std::string& path, OpenedStep& s) {
  return sysio::DirectReader::open(path, s.file).ok() && s.file.records() >= core::step_header_records &&
         s.file.raw(1, s.head) == sysio::RecStatus::Ok && place_blocks(s);
}

bool ok(sysio::RecStatus st) { return st == sysio::RecStatus::Ok; }

// The position (from 1) of `identifier` in the node-number block, 0 when the block lacks it; -1 when the
// block cannot be read.
std::int64_t find_identifier(OpenedStep& s, std::int32_t identifier, std::vector<std::byte>& buffer) {
  const std::int64_t first = s.layout.start_of(StepBlock::node_positions);
  const std::int64_t size = s.layout.size_of(StepBlock::node_positions);
  // Small first reads for a node near the start of the block, growing to the full chunk.
  std::int64_t chunk = 512;
  for (std::int64_t done = 0; done < size; chunk = std::min(2 * chunk, scan_chunk)) {
    const std::int64_t n = std::min(chunk, size - done);
    buffer.resize(std::size_t(8 * n));
    if (!ok(s.file.raw(first + done, std::span<std::byte>(buffer.data(), buffer.size())))) return -1;
    for (std::int64_t k = 0; k < n; ++k)
      if (int_at(buffer.data() + 8 * k) == identifier) return done + k + 1;
    done += n;
  }
  return 0;
}

enum class StepEnd { counted, skipped, end_of_scan, failed };

// Reads one step of the history into `values` (33) and `time`.
StepEnd read_step(const std::string& path, int n, std::int32_t identifier, float room, std::array<float, 33>& values,
                  float& time, std::vector<std::byte>& buffer) {
  OpenedStep s;
  if (!sysio::DirectReader::open(path, s.file).ok() || s.file.records() < 4) return StepEnd::failed;
  // A step of kind 6 ends the scan even when the rest of its header is short.
  if (s.file.records() < core::step_header_records) {
    std::int32_t kind = 0;
    if (!ok(s.file.integer(4, kind))) return StepEnd::failed;
    return kind == 6 ? StepEnd::end_of_scan : StepEnd::failed;
  }
  if (!ok(s.file.raw(1, s.head))) return StepEnd::failed;
  if (s.integer(4) == 6) return StepEnd::end_of_scan;
  if (!place_blocks(s)) return StepEnd::failed;
  if (s.layout.size_of(StepBlock::node_positions) == 0) return StepEnd::skipped;
  const std::int64_t p = find_identifier(s, identifier, buffer);
  if (p < 0) return StepEnd::failed;
  if (p == 0) return StepEnd::skipped;

  time = 1000.0f * s.real(20);
  if (n != s.integer(7)) time = time + 1000.0f * s.real(19);

  const std::int64_t nn = s.layout.size_of(StepBlock::peak_temperature);
  const auto at = [&](StepBlock b) { return s.layout.start_of(b) + p - 1; };
  std::array<double, 3> three{};
  double one = 0;
  auto single = [&](std::int64_t record, float& out) {
    if (!ok(s.file.reals(record, std::span<double>(&one, 1)))) return false;
    out = static_cast<float>(one);
    return true;
  };
  float v = 0;
  // 1 peak temperature, 6 temperature: degrees Celsius, not below the room temperature.
  if (!single(at(StepBlock::peak_temperature), v)) return StepEnd::failed;
  values[0] = std::max(room, v - 273.0f);
  if (!single(at(StepBlock::relative_density), v)) return StepEnd::failed;
  float d = 1.0f - v;
  values[1] = d < 0.015f ? 0.0f : d;
  const std::int64_t coords = s.layout.start_of(StepBlock::node_coordinates) + 3 * (p - 1);
  if (!ok(s.file.reals(coords, std::span<double>(three)))) return StepEnd::failed;
  for (int k = 0; k < 3; ++k) values[std::size_t(2 + k)] = static_cast<float>(three[std::size_t(k)]);
  if (!single(at(StepBlock::temperature), v)) return StepEnd::failed;
  values[5] = std::max(room, v - 273.0f);
  if (!single(at(StepBlock::current_density), v)) return StepEnd::failed;
  values[6] = v;
  const std::int64_t velocity = s.layout.start_of(StepBlock::velocity) + 3 * (p - 1);
  if (!ok(s.file.reals(velocity, std::span<double>(three)))) return StepEnd::failed;
  for (int k = 0; k < 3; ++k) values[std::size_t(7 + k)] = static_cast<float>(three[std::size_t(k)]);
  // Component-major blocks: component k of the node lies k node counts further on.
  const auto components = [&](StepBlock b, int count, int index) {
    for (int k = 0; k < count; ++k)
      if (!single(at(b) + k * nn, values[std::size_t(index + k)])) return false;
    return true;
  };
  if (!components(StepBlock::stress, 8, 10) || !components(StepBlock::strain, 7, 18) ||
      !components(StepBlock::strain_rate, 8, 25))
    return StepEnd::failed;
  return StepEnd::counted;
}

// The identifier of node `node` in the node-number block of `path`; 0 with ok when the file has no block
// or the node lies outside it (the position is then the node number itself, which no step can match
// beyond its count).
bool read_identifier(const std::string& path, std::int32_t node, std::int32_t& identifier) {
  OpenedStep s;
  if (!open_step(path, s)) return false;
  const std::int64_t size = s.layout.size_of(StepBlock::node_positions);
  if (node < 1 || node > size) {
    identifier = node;
    return true;
  }
  return ok(s.file.integer(s.layout.start_of(StepBlock::node_positions) + node - 1, identifier));
}

int nearest(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

std::string case_for_scan(const std::string& data_path) {
  // Only trailing blanks go: leading ones are part of the path.
  const auto last = data_path.find_last_not_of(' ');
  const std::string right = last == std::string::npos ? std::string() : data_path.substr(0, last + 1);
  return right.size() < 5 ? std::string() : right.substr(0, right.size() - 4);
}

std::string case_for_open(const std::string& data_path) {
  const auto dot = data_path.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return {};
  return data_path.substr(0, dot);
}

std::string step_file_name(const std::string& case_path, int n) {
  return case_path + "_fem" + std::to_string(n) + ".r3d";
}

int highest_step_file(const std::string& case_path) {
  const StepNames names(case_path);
  for (int n = highest_probe; n >= 0; --n)
    if (names.has(n)) return n;
  return -1;
}

int first_step_file_from_one(const std::string& case_path) {
  const StepNames names(case_path);
  for (int n = 1; n <= highest_probe; ++n)
    if (names.has(n)) return n;
  return -1;
}

NodalGatherResult gather_nodal_history(const NodalGatherInput& in, NodalHistory& out,
                                       const std::function<void(int)>& progress) {
  const auto put = [&](int v) {
    if (progress) progress(v);
  };
  put(0);
  // The probes from 9998 downwards, as the bar counts them: k-th probe at min(40, nint(k / 8000 x 40)).
  const StepNames names(in.case_path);
  int highest = -1;
  for (int n = highest_probe, k = 1; n >= 0; --n, ++k) {
    put(std::min(40, nearest(static_cast<float>(k) / 8000.0f * 40.0f)));
    if (names.has(n)) {
      highest = n;
      break;
    }
  }
  if (highest < 0) return {NodalGatherEnd::no_step_file, {}};
  const int candidates = highest + 1;

  std::int32_t identifier = 0;
  if (!read_identifier(in.identifier_file, in.node, identifier)) return {NodalGatherEnd::failed, in.identifier_file};

  NodalHistory h;
  h.candidates = candidates;
  h.step_numbers.create(candidates);
  h.times.create(candidates);
  h.quantities.create(nodal_quantity_count, candidates);
  std::array<float, 33> values{};
  std::vector<std::byte> buffer;
  int m = 0;
  for (int n = 0; n < candidates; ++n) {
    put(40 + nearest(static_cast<float>(n + 1) / static_cast<float>(candidates) * 60.0f));
    if (!names.has(n)) continue;
    const std::string path = step_file_name(in.case_path, n);
    float time = 0;
    const StepEnd end = read_step(path, n, identifier, in.room_temperature, values, time, buffer);
    if (end == StepEnd::failed) return {NodalGatherEnd::failed, path};
    if (end == StepEnd::end_of_scan) break;
    if (end == StepEnd::skipped) continue;
    ++m;
    h.step_numbers(m) = static_cast<float>(n);
    h.times(m) = time;
    for (int i = 1; i <= nodal_quantity_count; ++i) h.quantities(i, m) = values[std::size_t(i - 1)];
  }
  h.point_count = m;
  out = std::move(h);
  return {NodalGatherEnd::gathered, {}};
}

}  // namespace curves
