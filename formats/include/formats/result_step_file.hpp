// Result step files (.r3d): <case>_fem<n>.r3d for every saved step and <case>_last.r3d, 8-byte
// little-endian records (a real fills its record as a double, an integer takes the first four bytes
// and four zero bytes). A header of 57 records, then the body blocks at the positions of
// core::result_step_layout; the initial result file is the same layout with every result zero.
//
// The content is the file as stored: every block a flat array in file order (node-major or
// component-major as the block is laid out), reals in single precision (the readers keep floats; the
// writer widens them exactly). A block the header leaves out is an empty array.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/result_step_layout.hpp"
#include "formats/outcome.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/bytes.hpp"
#include "sysio/direct_file.hpp"

namespace formats::result_step_file {

inline constexpr int max_tools = 9;
inline constexpr int object_head_records = 66;  // 33 (min, max) pairs in front of the object values

// Records 1-57. `ints` holds the integer records 2-17 and 30-57 at their record numbers, `reals` the
// real records 18-29; the other entries are unused.
struct Header {
  double revision = core::step_file_revision;  // record 1
  std::array<std::int32_t, 58> ints{};
  std::array<double, 58> reals{};

  std::int32_t step() const { return ints[2]; }
  std::int32_t kind() const { return ints[4]; }  // 1 welding, 6 weld strength test
  std::int32_t node_count() const { return ints[30]; }
  std::int32_t element_count() const { return ints[31]; }
  std::int32_t tool_count() const { return ints[34]; }
  std::int32_t object_count() const { return ints[57]; }
};

// One tool surface of the tool block.
struct Tool {
  std::int32_t facet_count = 0;
  std::int32_t point_count = 0;
  float value = 0;
  std::array<float, 10> extra{};     // the ten records per tool that no reader interprets
  std::vector<float> points;         // 3 x point_count, x y z per point
  std::vector<std::int32_t> facets;  // 3 x facet_count, point numbers 1..point_count of this tool
};

// The extension header (12 integers) and what it switches on.
struct Extension {
  std::array<std::int32_t, 12> values{};  // M, K, C, D, then eight more
  std::int32_t count_p = 0, count_q = 0;  // revisions above 3.429
  std::int32_t metallurgy() const { return values[0]; }
  std::int32_t extension_count() const { return values[1]; }
  std::int32_t second_coordinates() const { return values[2]; }
  std::int32_t second_tool_nodes() const { return values[3]; }
};

// The whole file. Arrays of blocks that no reader interprets may be left empty by a writer: they are
// written as zeros (the size still follows the header). Every other present block must be whole.
struct Content {
  Header header;
  std::vector<float> coordinates;                // 3N, node-major
  std::vector<std::int32_t> connectivity;        // 8E
  std::vector<std::int32_t> element_objects;     // E
  std::vector<float> velocity;                   // 3N, node-major
  std::vector<float> force;                      // 3N, node-major
  std::vector<float> element_value;              // E, not interpreted (may be empty)
  std::vector<float> relative_density;           // N
  std::vector<float> strain_rate;                // 8N, component-major
  std::vector<float> element_values;             // 7E, not interpreted (may be empty)
  std::vector<float> strain;                     // 7N, component-major
  std::vector<float> stress;                     // 8N, component-major
  std::vector<float> peak_temperature;           // N, K
  std::vector<float> temperature;                // N, K
  std::vector<float> current_density;            // N, A/mm2
  std::int32_t contact_count = 0;                // as stored
  std::vector<std::int32_t> node_groups;         // (4 + h37) N: the first of each group is 0 or a contact node
  std::vector<std::uint64_t> optional_region_1;  // raw records, not interpreted (may be empty)
  std::vector<std::int32_t> node_pairs;          // 2N when h42 = 1
  std::vector<std::int32_t> node_integers;       // N when h43 = 1
  std::vector<std::uint64_t> optional_region_2;  // raw records, not interpreted (may be empty)
  std::vector<std::int32_t> node_positions;      // N when h53 = 1
  std::vector<float> object_head;                // 66 when h54 = 1: the (min, max) pairs of 33 fields
  std::vector<float> melting_temperatures;       // K (= h57) when h54 = 1, degrees Celsius
  std::vector<Tool> tools;                       // T (= h34) tool surfaces
  std::vector<std::uint64_t> tool_block_rest;    // raw records behind the facets within h56 (may be empty)
  float room_temperature = 0;                    // degrees Celsius, revisions above 2.909
  std::vector<float> element_values_25;          // h55 E, not interpreted (may be empty)
  Extension extension;                           // revisions above 3.309 (and 3.429 for P, Q)
  std::vector<float> metallurgy;                 // 10N when M = 1, field by field
  std::vector<std::uint64_t> extension_region;   // raw records, not interpreted (may be empty)
  std::vector<float> second_coordinates;         // 3N when C = 1
  std::int32_t second_tool_head = 0;             // when D = 1: the one integer in front of the points
  std::vector<float> second_tool_points;         // 3 x (tool point total) when D = 1
  std::int64_t trailing_zero_records = 0;        // zero records behind the last block (the initial file has one)
};

// Sets the header records that follow from the arrays: 30 N and 31 E (from the coordinates and the
// object numbers), 34 T, 35 and 36 the largest facet and point counts, 56 the tool block's size, and
// 57 K from the melting temperatures when the object block is present (record 54 = 1).
void set_counts(Content& c);

// The header's tool-block size for these tools: 13 T + 3 (points) + 3 (facets).
std::int64_t tool_block_records(const std::vector<Tool>& tools);

// The layout of a content record (header and tail values as the content holds them).
core::ResultStepLayout layout_of(const Content& c);
core::ResultStepHeader core_header(const Header& h);

// Sizes consistent with the header, counts and numbers within their limits, for the writer: counts
// not negative, T <= 9, every tool's counts within records 35 and 36 and record 56 holding the tool
// block, connectivity and contact nodes within 1..N, object numbers at least 1, facet points within
// 1..P_t. Status::damaged with a detail naming the first fault.
Outcome check(const Content& c);

// The exact bytes (tests and small steps).
Outcome encode(const Content& c, std::vector<std::byte>& out);
// The bytes in record order into an open file, in chunks of about a MiB, without committing.
Outcome stream(const Content& c, sysio::AtomicFile& file);
// check, stream and an atomic replace; the old file stays on failure.
Outcome write(const std::filesystem::path& path, const Content& c);

struct ReadOptions {
  // Also keep the blocks that no reader interprets (encode then gives the bytes back exactly).
  bool keep_uninterpreted = false;
};

// Reads a whole step. Never throws; on any failure `out` is unchanged. The counts of the header are
// checked against the file length before anything is allocated, and every stored number against its
// range (T <= 9, P_t <= record 36, F_t <= record 35, record 56 holding the tool block, connectivity
// and contact nodes in 1..N, object numbers >= 1, facet points in 1..P_t, flags 42, 43, 53, 54 of 0
// or 1, and without the object block K <= E). Status::missing for no file, Status::damaged otherwise; `offset` names
// the byte of the fault when known. Every block is read with few large preads and decoded in bulk.
Outcome read(const std::filesystem::path& path, Content& out, ReadOptions options = {});
Outcome read_bytes(std::span<const std::byte> bytes, Content& out, ReadOptions options = {});
// The same, reading into the arrays of `scratch` and swapping it with `out` at the end: `scratch` then
// holds what `out` held (after a failure: anything, and `out` is unchanged). Steps of one mesh read
// one after the other this way take no new memory.
Outcome read(const std::filesystem::path& path, Content& out, Content& scratch, ReadOptions options = {});

// An open step file whose header and block positions have been read and checked: the handle for
// reading single blocks (the animation's frames, the nodal curves).
struct OpenStep {
  sysio::DirectReader file;
  Header header;
  std::vector<Tool> tools;  // counts and values only (points and facets empty)
  Extension extension;
  core::ResultStepLayout layout;
  std::int64_t records = 0;        // whole records in the file
  std::vector<std::byte> scratch;  // the reads' chunk buffer, kept from one read to the next
};

// Opens the file and checks the header, the tool counts and the tail values: every block lies within
// the file. Reads only the header, the 3T tool records and the extension records.
Outcome open(const std::filesystem::path& path, OpenStep& out);
// Header records 1-57 alone (the step number, the kind, the counts), checked as open checks them.
Outcome read_header(const std::filesystem::path& path, Header& out);

// Single reads by 64-bit record numbers, within the file: `count` reals (narrowed to float) or
// integers starting at record `first`. One pread each; Status::damaged when a record lies beyond the
// end of the file.
Outcome read_reals(OpenStep& s, std::int64_t first, std::span<float> out);
Outcome read_integers(OpenStep& s, std::int64_t first, std::span<std::int32_t> out);
// `count` reals kept in double precision, from record `first` (one pread): for values that are computed
// on before they are narrowed (the damage factor is 1 - v in double precision).
Outcome read_doubles(OpenStep& s, std::int64_t first, std::span<double> out);
// A whole block (or its part from record offset `skip` within the block).
Outcome read_block(OpenStep& s, core::StepBlock b, std::span<float> out, std::int64_t skip = 0);
Outcome read_block(OpenStep& s, core::StepBlock b, std::span<std::int32_t> out, std::int64_t skip = 0);

// Records as they lie in the file, for decoding straight into the caller's arrays.
struct Records {
  const std::byte* bytes = nullptr;
  std::size_t count = 0;
  double real(std::size_t k) const { return sysio::load_f64(bytes + 8 * k); }
  std::int32_t integer(std::size_t k) const { return sysio::load_i32(bytes + 8 * k); }
};

inline constexpr std::size_t chunk_records = std::size_t(1) << 15;  // 256 KiB: a chunk stays in cache

inline Outcome records_beyond_end(const OpenStep& s) {
  return failed(Status::damaged, "records beyond the end of the file", 0, 8 * s.records);
}

// Records first .. first + count - 1, a chunk at a time (one pread each into the open step's buffer):
// take(Records chunk, std::size_t at) with `at` the chunk's first record counted from `first`.
template <class Take>
Outcome read_chunks(OpenStep& s, std::int64_t first, std::int64_t count, Take&& take) {
  if (count <= 0) return {};
  if (first < 1 || first - 1 + count > s.records) return records_beyond_end(s);
  if (s.scratch.size() < 8 * chunk_records) s.scratch.resize(8 * chunk_records);
  for (std::int64_t done = 0; done < count;) {
    const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(chunk_records), count - done));
    if (s.file.raw(first + done, std::span<std::byte>(s.scratch.data(), 8 * n)) != sysio::RecStatus::Ok)
      return records_beyond_end(s);
    take(Records{s.scratch.data(), n}, std::size_t(done));
    done += std::int64_t(n);
  }
  return {};
}

// `runs` runs of `entries` records each, one after the other from record `first` (a block stored
// component by component), side by side: a chunk of entries at a time, the chunk of every run read
// with one pread; take(const Records* runs, std::size_t at, std::size_t n) for entries at .. at + n - 1.
// At most 16 runs.
template <class Take>
Outcome read_side_by_side(OpenStep& s, std::int64_t first, int runs, std::int64_t entries, Take&& take) {
  if (runs <= 0 || entries <= 0) return {};
  std::array<Records, 16> chunk{};
  if (runs > int(chunk.size())) return failed(Status::damaged, "more runs than can be read side by side");
  if (first < 1 || first - 1 + std::int64_t(runs) * entries > s.records) return records_beyond_end(s);
  const std::size_t per_run = std::max<std::size_t>(1, chunk_records / std::size_t(runs));
  if (s.scratch.size() < 8 * per_run * std::size_t(runs)) s.scratch.resize(8 * per_run * std::size_t(runs));
  for (std::int64_t done = 0; done < entries;) {
    const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(per_run), entries - done));
    for (int r = 0; r < runs; ++r) {
      std::byte* to = s.scratch.data() + 8 * per_run * std::size_t(r);
      if (s.file.raw(first + std::int64_t(r) * entries + done, std::span<std::byte>(to, 8 * n)) != sysio::RecStatus::Ok)
        return records_beyond_end(s);
      chunk[std::size_t(r)] = Records{to, n};
    }
    take(chunk.data(), std::size_t(done), n);
    done += std::int64_t(n);
  }
  return {};
}

}  // namespace formats::result_step_file
