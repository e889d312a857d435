/*
 * Reads and writes a result step file as a run of 8-byte records numbered from 1: a fixed header,
 * then blocks whose starts and sizes come from core::result_step_layout. Reading goes through
 * Source, which serves records either from an open DirectReader a chunk at a time or from a byte
 * span. read_head decodes the header, tool counts and tail counts into the final layout, and
 * read_source then fills a scratch Content block by block, checking indices, before swapping it
 * into the caller's Content. Writing runs check, then emit walks the same block order and streams
 * records through Emitter into a byte vector or an AtomicFile. OpenStep keeps an opened file, its
 * layout and one reused chunk buffer so that single blocks can be read later with read_block.
 */
#include "formats/result_step_file.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "array_sizes.hpp"
#include "sysio/bytes.hpp"
#include "sysio/memory.hpp"

namespace formats::result_step_file {

namespace {

using core::StepBlock;

// Sets the size of both the read scratch buffer and the Emitter buffer: 2^17 records of 8 bytes
// each.
constexpr std::size_t kChunkRecords = std::size_t(1) << 17;  // 1 MiB of records

// Records are 1-based and 8 bytes wide, so record 1 starts at byte 0 and record 3 at byte 16.
std::int64_t byte_of(std::int64_t record) { return 8 * (record - 1); }

// A record of 0 or below means the error has no position, which is passed on as byte -1.
Outcome damaged(std::string detail, std::int64_t record = 0) {
  return failed(Status::damaged, std::move(detail), 0, record > 0 ? byte_of(record) : -1);
}

// ---- reading -----------------------------------------------------------------------------------------

// The bytes of a step: an open file (read a chunk at a time with one pread each) or a buffer.
struct Source {
  // Null means the records come from `mem` instead of a file.
  sysio::DirectReader* file = nullptr;
  std::span<const std::byte> mem;
  // The number of whole records available; every read range is checked against it.
  std::int64_t records = 0;
  std::vector<std::byte> scratch;  // one chunk of a file, reused

  // Records first .. first + count - 1, decoded by `take(const std::byte*, index, n)` in chunks.
  template <class Take>
  bool each_chunk(std::int64_t first, std::size_t count, std::size_t chunk, Take&& take) {
    // Rejects a range that starts before record 1 or ends past the last record before any byte is
    // read; with records = 100, first = 95 and count = 10 the end is 104 and the call fails.
    if (first < 1 || first - 1 + std::int64_t(count) > records) return false;
    if (!file) {
      // A memory source needs no chunking: the whole range goes to `take` at once with output
      // offset 0.
      take(mem.data() + 8 * (first - 1), std::size_t(0), count);
      return true;
    }
    for (std::size_t done = 0; done < count;) {
      const std::size_t n = std::min(chunk, count - done);
      // The scratch buffer only ever grows, so later reads of the same or smaller chunks allocate
      // nothing.
      if (scratch.size() < 8 * n) scratch.resize(8 * n);
      // One raw read per chunk; any status other than Ok stops the loop, and the output may then
      // be partly filled.
      if (file->raw(first + std::int64_t(done), std::span<std::byte>(scratch.data(), 8 * n)) != sysio::RecStatus::Ok)
        return false;
      // `done` tells `take` where in the output this chunk's values belong.
      take(scratch.data(), done, n);
      done += n;
    }
    return true;
  }
  // Each record holds a double, narrowed to float on the way out.
  bool reals(std::int64_t first, std::span<float> out, std::size_t chunk = kChunkRecords) {
    return each_chunk(first, out.size(), chunk, [&](const std::byte* p, std::size_t at, std::size_t n) {
      float* o = out.data() + at;
      for (std::size_t k = 0; k < n; ++k) o[k] = static_cast<float>(sysio::load_f64(p + 8 * k));
    });
  }
  // Each record's value is decoded with load_i32 from its first four bytes.
  bool integers(std::int64_t first, std::span<std::int32_t> out, std::size_t chunk = kChunkRecords) {
    return each_chunk(first, out.size(), chunk, [&](const std::byte* p, std::size_t at, std::size_t n) {
      std::int32_t* o = out.data() + at;
      for (std::size_t k = 0; k < n; ++k) o[k] = sysio::load_i32(p + 8 * k);
    });
  }
  // Whole 64-bit records, undecoded, for the header and for blocks kept verbatim.
  bool raw(std::int64_t first, std::span<std::uint64_t> out) {
    return each_chunk(first, out.size(), kChunkRecords, [&](const std::byte* p, std::size_t at, std::size_t n) {
      std::uint64_t* o = out.data() + at;
      for (std::size_t k = 0; k < n; ++k) o[k] = sysio::load_le64(p + 8 * k);
    });
  }
};

// What the header, the tool counts and the tail values give: enough to place every block.
struct Head {
  // The header as read: record numbers index its int and real arrays directly.
  Header header;
  std::vector<Tool> tools;  // counts, values and the ten records (when kept)
  Extension extension;
  // The final layout, built with the tail values, so it places every block including those behind
  // the tool block.
  core::ResultStepLayout layout;
};

// Block and extension flags must be exactly 0 or 1.
bool is_flag(std::int32_t v) { return v == 0 || v == 1; }

using detail::size_to;

// Copies extension values into the tail only as far as the revision has them: an extension header
// gives the metallurgy flag and extension count, extension counts add the second coordinate and
// second tool node flags and P, Q. The tool node total is summed for every revision.
core::ResultStepTail tail_of(const Extension& e, const std::vector<Tool>& tools, float revision) {
  core::ResultStepTail t;
  if (core::step_has_extension_header(revision)) {
    t.metallurgy = e.values[0];
    t.extension_count = e.values[1];
    if (core::step_has_extension_counts(revision)) {
      t.second_coordinates = e.values[2];
      t.second_tool_nodes = e.values[3];
      t.count_p = e.count_p;
      t.count_q = e.count_q;
    }
  }
  for (const Tool& tl : tools) t.tool_node_total += tl.point_count;
  return t;
}

// Decodes in an order where each step only trusts what was checked before it: header records,
// their counts and flags, a first layout without tail, a bounds check up to the tool block, the
// tool counts, then the extension header and P, Q, and finally the full layout. `keep_extra`
// decides whether each tool's ten extra records are decoded.
Outcome read_head(Source& src, Head& out, bool keep_extra) {
  // Every header record must exist; the reported position is the end of the file.
  if (src.records < core::step_header_records)
    return failed(Status::damaged, "the file is shorter than the step header", 0, 8 * src.records);
  std::array<std::uint64_t, core::step_header_records> words{};
  if (!src.raw(1, words)) return damaged("the step header cannot be read", 1);
  Header& h = out.header;
  // Record 1 is the revision, stored as a double.
  h.revision = std::bit_cast<double>(words[0]);
  for (int k = 2; k <= core::step_header_records; ++k) {
    const std::uint64_t w = words[std::size_t(k - 1)];
    // Records 18..29 are doubles; every other header record keeps only its low 32 bits, as a
    // signed int.
    if (k >= 18 && k <= 29)
      h.reals[std::size_t(k)] = std::bit_cast<double>(w);
    else
      h.ints[std::size_t(k)] = std::bit_cast<std::int32_t>(std::uint32_t(w & 0xffffffffu));
  }
  // `f` is indexed by record number, so f[34] is record 34.
  const auto& f = h.ints;
  // Records 30..57 are counts and flags, and all must be non-negative before any of them sizes a
  // block or an allocation.
  for (int k :
       {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57})
    if (f[std::size_t(k)] < 0) return damaged("a count of the step header is negative", k);
  // Record 34 is the tool count, capped at max_tools.
  if (f[34] > max_tools) return damaged("more than 9 tools", 34);
  // Records 42, 43, 53 and 54 switch blocks on or off and must be 0 or 1.
  for (int k : {42, 43, 53, 54})
    if (!is_flag(f[std::size_t(k)])) return damaged("a block flag of the step header is neither 0 nor 1", k);
  // Without the object block nothing in the file backs the object count: a mesh has no more objects
  // than elements. With it, the melting temperatures must lie within the file.
  if (f[54] == 0 && f[57] > f[31]) return damaged("the object count is above the element count", 57);

  // core_header passes the revision as a float and only the integer records.
  const core::ResultStepHeader ch = core_header(h);
  // This layout leaves the tail at its defaults; it places every block up to the extension header
  // correctly because their sizes need only the header counts.
  const core::ResultStepLayout first = core::result_step_layout(ch);
  // `valid` is false when the counts would place records beyond what the layout can represent.
  if (!first.valid) return damaged("the counts of the step header give a file beyond any size", 30);
  const std::int64_t tool_start = first.start_of(StepBlock::tool_surfaces);
  // Every block up to the tool block lies within the file: counts too large for it allocate nothing.
  if (tool_start - 1 + first.size_of(StepBlock::tool_surfaces) > src.records)
    return failed(Status::damaged, "the file ends before the blocks its header counts", 0, 8 * src.records);

  // The tool counts: three records per tool at the start of the tool block.
  const int T = f[34];
  // Tools start default-initialised and are filled from the counts read below.
  out.tools.assign(std::size_t(T), Tool{});
  // Each tool takes 13 records before points and facets: 3 counts and 10 extra records. Two tools
  // with 4 points and 2 facets each need 26 + 2 × (12 + 6) = 62 records, so record 56 must be at
  // least 62.
  std::int64_t needed = 13 * std::int64_t(T);
  if (T > 0) {
    // Checked before allocating 13 × T words, so a tool block too short for its counts is caught
    // before its records are read.
    if (f[56] < needed) return damaged("the tool block is shorter than its tools", 56);
    // The count triples of all tools come first, then ten extra records per tool; one raw read
    // takes both.
    std::vector<std::uint64_t> w(std::size_t(13 * T));
    if (!src.raw(tool_start, w)) return damaged("the tool block cannot be read", tool_start);
    for (int t = 0; t < T; ++t) {
      Tool& tl = out.tools[std::size_t(t)];
      // Tool t's triple is facet count, point count and value, at 3t, 3t+1 and 3t+2.
      tl.facet_count = std::bit_cast<std::int32_t>(std::uint32_t(w[std::size_t(3 * t)] & 0xffffffffu));
      tl.point_count = std::bit_cast<std::int32_t>(std::uint32_t(w[std::size_t(3 * t + 1)] & 0xffffffffu));
      tl.value = static_cast<float>(std::bit_cast<double>(w[std::size_t(3 * t + 2)]));
      // Records 35 and 36 hold the largest facet and point counts; each tool must stay within
      // them.
      if (tl.facet_count < 0 || tl.facet_count > f[35])
        return damaged("a tool's facet count is negative or above the largest facet count", tool_start + 3 * t);
      if (tl.point_count < 0 || tl.point_count > f[36])
        return damaged("a tool's point count is negative or above the largest point count", tool_start + 3 * t + 1);
      needed += 3 * std::int64_t(tl.point_count) + 3 * std::int64_t(tl.facet_count);
      // The extras follow all 3 × T count records, so tool t's ten start at word 3 × T + 10 × t.
      if (keep_extra)
        for (int k = 0; k < 10; ++k)
          tl.extra[std::size_t(k)] = static_cast<float>(std::bit_cast<double>(w[std::size_t(3 * T + 10 * t + k)]));
    }
    // With points and facets added, `needed` is the tool block's full demand; record 56 may be
    // larger, and the difference is the rest of the tool block.
    if (f[56] < needed) return damaged("the tool block is shorter than its points and facets", 56);
  }

  // The tail: the extension header and the counts P, Q decide the blocks behind the room temperature.
  const float rev = ch.revision;
  // Reset so that revisions without an extension header leave zeros in the extension.
  out.extension = Extension{};
  if (core::step_has_extension_header(rev)) {
    const std::int64_t at = first.start_of(StepBlock::extension_header);
    // The extension header is read as integers, one per record, filling `values`.
    if (!src.integers(at, out.extension.values))
      return failed(Status::damaged, "the file ends in its tail", 0, 8 * src.records);
    if (core::step_has_extension_counts(rev)) {
      // Where P and Q sit depends on the metallurgy flag, so a tail holding only that flag is
      // enough to place them.
      core::ResultStepTail t;
      t.metallurgy = out.extension.values[0];
      const std::int64_t pq = core::result_step_layout(ch, t).start_of(StepBlock::extension_counts);
      std::array<std::int32_t, 2> c{};
      if (!src.integers(pq, c)) return failed(Status::damaged, "the file ends in its tail", 0, 8 * src.records);
      out.extension.count_p = c[0];
      out.extension.count_q = c[1];
      // Both flags are checked only after P and Q were read, so an error here still reports the
      // flag's record.
      if (!is_flag(out.extension.values[2]) || !is_flag(out.extension.values[3]))
        return damaged("a flag of the extension header is neither 0 nor 1", at + 2);
    }
    // The metallurgy flag must be 0 or 1 for every revision that has an extension header.
    if (!is_flag(out.extension.values[0])) return damaged("the metallurgy flag is neither 0 nor 1", at);
  }
  // The final layout, now with metallurgy, extension counts, second blocks and tool node total.
  out.layout = core::result_step_layout(ch, tail_of(out.extension, out.tools, rev));
  if (!out.layout.valid) return damaged("the counts of the step tail are negative or beyond any size");
  // `last` is the layout's final record; a file may run past it, and those extra records count as
  // trailing records when reading.
  if (out.layout.last > src.records)
    return failed(Status::damaged, "the file ends before the blocks its header counts", 0, 8 * src.records);
  return {};
}

// The first entry outside lo..hi, or -1.
std::int64_t first_outside(std::span<const std::int32_t> v, std::int32_t lo, std::int32_t hi) {
  for (std::size_t k = 0; k < v.size(); ++k)
    if (v[k] < lo || v[k] > hi) return std::int64_t(k);
  return -1;
}

// Reads into `c`, reusing its arrays, and swaps it with `out` once the whole step has been read.
Outcome read_source(Source& src, Content& out, Content& c, ReadOptions opt) {
  Head head;
  if (Outcome o = read_head(src, head, opt.keep_uninterpreted); !o) return o;
  const core::ResultStepLayout& l = head.layout;
  const Header& h = head.header;
  // N is the header's node count; connectivity and contact checks use it as the upper bound.
  const std::size_t N = std::size_t(h.node_count());
  const float rev = static_cast<float>(h.revision);
  const auto at = [&](StepBlock b) { return l.start_of(b); };
  const auto size = [&](StepBlock b) { return std::size_t(l.size_of(b)); };
  // One outcome serves every short read, with the position at the end of the file.
  const Outcome cut = failed(Status::damaged, "a block cannot be read", 0, 8 * src.records);

  // Fields filled only under a revision, flag or option are reset first, so a reused `c` cannot
  // keep values from an earlier step.
  c.header = h;
  c.contact_count = 0;
  c.room_temperature = 0;
  c.second_tool_head = 0;
  c.trailing_zero_records = 0;
  for (std::vector<float>* v : {&c.element_value, &c.element_values, &c.element_values_25, &c.object_head,
                                &c.melting_temperatures, &c.second_tool_points})
    v->clear();
  for (std::vector<std::uint64_t>* v :
       {&c.optional_region_1, &c.optional_region_2, &c.extension_region, &c.tool_block_rest})
    v->clear();
  // Sizes the vector to its block through size_to, then reads the block's doubles into it.
  auto reals = [&](StepBlock b, std::vector<float>& v) {
    size_to(v, size(b));
    return src.reals(at(b), v);
  };
  auto ints = [&](StepBlock b, std::vector<std::int32_t>& v) {
    size_to(v, size(b));
    return src.integers(at(b), v);
  };
  // Verbatim blocks are read only when keep_uninterpreted is set; otherwise they stay empty from
  // the clearing above.
  auto raw = [&](StepBlock b, std::vector<std::uint64_t>& v) {
    if (!opt.keep_uninterpreted) return true;
    v.resize(size(b));
    return src.raw(at(b), v);
  };
  // Blocks of reals that are kept only with keep_uninterpreted; otherwise they stay empty.
  auto kept_reals = [&](StepBlock b, std::vector<float>& v) { return !opt.keep_uninterpreted || reals(b, v); };

  if (!reals(StepBlock::node_coordinates, c.coordinates) || !ints(StepBlock::connectivity, c.connectivity) ||
      !ints(StepBlock::element_objects, c.element_objects))
    return cut;
  // Connectivity holds 1-based node numbers: with N = 10, an entry of 0 or 11 fails, reported at
  // that entry's record.
  if (std::int64_t k = first_outside(c.connectivity, 1, std::int32_t(N)); k >= 0)
    return damaged("an element names a node outside the mesh", at(StepBlock::connectivity) + k);
  // Object numbers start at 1 and have no upper bound here.
  if (std::int64_t k = first_outside(c.element_objects, 1, INT32_MAX); k >= 0)
    return damaged("an element's object number is below 1", at(StepBlock::element_objects) + k);
  if (!reals(StepBlock::velocity, c.velocity) || !reals(StepBlock::force, c.force) ||
      !kept_reals(StepBlock::element_value, c.element_value) ||
      !reals(StepBlock::relative_density, c.relative_density) || !reals(StepBlock::strain_rate, c.strain_rate) ||
      !kept_reals(StepBlock::element_values, c.element_values) || !reals(StepBlock::strain, c.strain) ||
      !reals(StepBlock::stress, c.stress) || !reals(StepBlock::peak_temperature, c.peak_temperature) ||
      !reals(StepBlock::temperature, c.temperature) || !reals(StepBlock::current_density, c.current_density))
    return cut;
  {
    std::array<std::int32_t, 1> count{};
    // The contact count is a single integer record and may range over 0..N.
    if (!src.integers(at(StepBlock::contact_count), count)) return cut;
    c.contact_count = count[0];
    if (c.contact_count < 0 || std::size_t(c.contact_count) > N)
      return damaged("the contact node count is negative or above the node count", at(StepBlock::contact_count));
  }
  if (!ints(StepBlock::node_groups, c.node_groups)) return cut;
  {
    // Node groups come in runs of 4 + record 37 integers, one run per node; with record 37 = 2 the
    // first entries are at 0, 6, 12 and so on, and each must lie in 0..N.
    const std::size_t g = std::size_t(4 + h.ints[37]);
    for (std::size_t k = 0; k < N; ++k) {
      const std::int32_t v = c.node_groups[g * k];
      if (v < 0 || std::size_t(v) > N)
        return damaged("a node group names a contact node outside the mesh",
                       at(StepBlock::node_groups) + std::int64_t(g * k));
    }
  }
  if (!raw(StepBlock::optional_region_1, c.optional_region_1) || !ints(StepBlock::node_pairs, c.node_pairs) ||
      !ints(StepBlock::node_values, c.node_integers) || !raw(StepBlock::optional_region_2, c.optional_region_2) ||
      !ints(StepBlock::node_positions, c.node_positions))
    return cut;
  // Only with record 54 set: object_head_records reals, then as many melting temperatures as
  // record 57 counts.
  if (h.ints[54] == 1) {
    const std::int64_t b = at(StepBlock::object_values);
    c.object_head.resize(object_head_records);
    c.melting_temperatures.resize(std::size_t(h.ints[57]));
    if (!src.reals(b, c.object_head) || !src.reals(b + object_head_records, c.melting_temperatures)) return cut;
  }
  // The tool block: counts (read with the header), ten records per tool, points, then facets.
  c.tools = std::move(head.tools);
  {
    // Points start after the 13 count and extra records of every tool.
    std::int64_t r = at(StepBlock::tool_surfaces) + 13 * std::int64_t(c.tools.size());
    for (Tool& t : c.tools) {
      // The points of all tools come first, three reals per point, then the facets of all tools,
      // three integers per facet.
      t.points.resize(3 * std::size_t(t.point_count));
      if (!src.reals(r, t.points)) return cut;
      r += 3 * std::int64_t(t.point_count);
    }
    for (Tool& t : c.tools) {
      t.facets.resize(3 * std::size_t(t.facet_count));
      if (!src.integers(r, t.facets)) return cut;
      // Facet entries are 1-based into their own tool's points, so a tool with 4 points accepts
      // 1..4.
      if (std::int64_t k = first_outside(t.facets, 1, t.point_count); k >= 0)
        return damaged("a tool facet names a point outside its tool", r + k);
      r += 3 * std::int64_t(t.facet_count);
    }
    // Whatever record 56 reserves past the facets is kept verbatim; `r` is the record after the
    // last facet.
    if (opt.keep_uninterpreted) {
      c.tool_block_rest.resize(std::size_t(at(StepBlock::tool_surfaces) + size(StepBlock::tool_surfaces) - r));
      if (!src.raw(r, c.tool_block_rest)) return cut;
    }
  }
  // Only revisions with a room temperature have it and the element values behind it.
  if (core::step_has_room_temperature(rev)) {
    std::array<float, 1> room{};
    if (!src.reals(at(StepBlock::room_temperature), room)) return cut;
    c.room_temperature = room[0];
    if (!kept_reals(StepBlock::element_values_25, c.element_values_25)) return cut;
  }
  c.extension = head.extension;
  // For revisions without these blocks the layout gives them size 0, so the reads leave the
  // vectors empty.
  if (!reals(StepBlock::metallurgy, c.metallurgy) || !raw(StepBlock::extension_region, c.extension_region) ||
      !reals(StepBlock::second_coordinates, c.second_coordinates))
    return cut;
  // The second tool node block is one integer record followed by reals.
  if (const std::size_t s = size(StepBlock::second_tool_nodes); s > 0) {
    std::array<std::int32_t, 1> head_int{};
    c.second_tool_points.resize(s - 1);
    if (!src.integers(at(StepBlock::second_tool_nodes), head_int) ||
        !src.reals(at(StepBlock::second_tool_nodes) + 1, c.second_tool_points))
      return cut;
    c.second_tool_head = head_int[0];
  }
  // Records past the layout's end are only counted, and emit writes them back as zeros.
  if (opt.keep_uninterpreted) c.trailing_zero_records = src.records - l.last;
  // Swapping hands the new step to `out` and gives `c` the old arrays, whose capacity the next
  // read can reuse.
  std::swap(out, c);
  return {};
}

// ---- writing -----------------------------------------------------------------------------------------

// Emits records into chunks of about a MiB handed to `put` (bool(std::span<const std::byte>)).
template <class Put>
struct Emitter {
  // The sink for full chunks; it returns false to stop all further output.
  Put& put;
  // Allocated at its full chunk size once; records are encoded straight into it.
  std::vector<std::byte> buf = std::vector<std::byte>(kChunkRecords * 8);
  std::size_t used = 0;  // records in buf
  // Sticky: after one failed put, every later write stops and flush keeps returning false.
  bool ok = true;

  // When `ok` is already false the buffered records are dropped; `used` is reset either way.
  bool flush() {
    if (ok && used > 0) ok = put(std::span<const std::byte>(buf.data(), used * 8));
    used = 0;
    return ok;
  }
  // Room for up to `want` records; returns how many fit before the next flush.
  std::size_t room(std::size_t want) {
    // Flushes only a full buffer, so a record never straddles two chunks.
    if (used == kChunkRecords) flush();
    return std::min(want, kChunkRecords - used);
  }
  // An empty vector writes its block as zeros; otherwise `v` must hold at least `count` values.
  void reals(std::span<const float> v, std::size_t count) {
    if (v.empty()) return zeros(count);
    for (std::size_t done = 0; done < count && ok;) {
      const std::size_t n = room(count - done);
      std::byte* p = buf.data() + 8 * used;
      // Floats are widened to doubles, one per record.
      for (std::size_t k = 0; k < n; ++k) sysio::store_f64(p + 8 * k, static_cast<double>(v[done + k]));
      used += n;
      done += n;
    }
  }
  void real(double v) {
    // Makes sure one record fits before writing it.
    room(1);
    sysio::store_f64(buf.data() + 8 * used++, v);
  }
  void integers(std::span<const std::int32_t> v, std::size_t count) {
    if (v.empty()) return zeros(count);
    for (std::size_t done = 0; done < count && ok;) {
      const std::size_t n = room(count - done);
      std::byte* p = buf.data() + 8 * used;
      for (std::size_t k = 0; k < n; ++k) {
        // The integer fills the first four bytes and the other four are written as zero.
        sysio::store_i32(p + 8 * k, v[done + k]);
        sysio::store_le32(p + 8 * k + 4, 0);
      }
      used += n;
      done += n;
    }
  }
  // Routes a single integer through the chunked path, so it flushes like any other record.
  void integer(std::int32_t v) { integers(std::span<const std::int32_t>(&v, 1), 1); }
  void raw(std::span<const std::uint64_t> v, std::size_t count) {
    // As with reals, an empty vector means the block is written as zeros.
    if (v.empty()) return zeros(count);
    for (std::size_t done = 0; done < count && ok;) {
      const std::size_t n = room(count - done);
      std::byte* p = buf.data() + 8 * used;
      for (std::size_t k = 0; k < n; ++k) sysio::store_le64(p + 8 * k, v[done + k]);
      used += n;
      done += n;
    }
  }
  // Zeros are written chunk by chunk, so any count fits the fixed buffer.
  void zeros(std::size_t count) {
    for (std::size_t done = 0; done < count && ok;) {
      const std::size_t n = room(count - done);
      std::memset(buf.data() + 8 * used, 0, 8 * n);
      used += n;
      done += n;
    }
  }
};

// Writes the header and then every block in the order read_source reads them, each sized by the
// layout of `c`, so blocks left empty in `c` still take their full size as zeros. Returns whether
// every chunk reached `put`.
template <class Put>
bool emit(const Content& c, Put&& put) {
  const core::ResultStepLayout l = layout_of(c);
  const Header& h = c.header;
  const auto size = [&](StepBlock b) { return std::size_t(l.size_of(b)); };
  Emitter<Put> e{put};

  // The header mirrors read_head: record 1 and records 18..29 as doubles, the rest as integers.
  e.real(h.revision);
  for (int k = 2; k <= core::step_header_records; ++k) {
    if (k >= 18 && k <= 29)
      e.real(h.reals[std::size_t(k)]);
    else
      e.integer(h.ints[std::size_t(k)]);
  }
  e.reals(c.coordinates, size(StepBlock::node_coordinates));
  e.integers(c.connectivity, size(StepBlock::connectivity));
  e.integers(c.element_objects, size(StepBlock::element_objects));
  e.reals(c.velocity, size(StepBlock::velocity));
  e.reals(c.force, size(StepBlock::force));
  e.reals(c.element_value, size(StepBlock::element_value));
  e.reals(c.relative_density, size(StepBlock::relative_density));
  e.reals(c.strain_rate, size(StepBlock::strain_rate));
  e.reals(c.element_values, size(StepBlock::element_values));
  e.reals(c.strain, size(StepBlock::strain));
  e.reals(c.stress, size(StepBlock::stress));
  e.reals(c.peak_temperature, size(StepBlock::peak_temperature));
  e.reals(c.temperature, size(StepBlock::temperature));
  e.reals(c.current_density, size(StepBlock::current_density));
  e.integer(c.contact_count);
  e.integers(c.node_groups, size(StepBlock::node_groups));
  e.raw(c.optional_region_1, size(StepBlock::optional_region_1));
  e.integers(c.node_pairs, size(StepBlock::node_pairs));
  e.integers(c.node_integers, size(StepBlock::node_values));
  e.raw(c.optional_region_2, size(StepBlock::optional_region_2));
  e.integers(c.node_positions, size(StepBlock::node_positions));
  // The object block is present only when the layout gives it records; its size covers the head
  // and the melting temperatures.
  if (size(StepBlock::object_values) > 0) {
    e.reals(c.object_head, object_head_records);
    e.reals(c.melting_temperatures, size(StepBlock::object_values) - object_head_records);
  }
  // The tool block in read order: count triples, ten extras per tool, all points, all facets, then
  // the rest up to record 56.
  if (size(StepBlock::tool_surfaces) > 0) {
    for (const Tool& t : c.tools) {
      e.integer(t.facet_count);
      e.integer(t.point_count);
      e.real(static_cast<double>(t.value));
    }
    for (const Tool& t : c.tools) e.reals(t.extra, t.extra.size());
    for (const Tool& t : c.tools) e.reals(t.points, t.points.size());
    for (const Tool& t : c.tools) e.integers(t.facets, t.facets.size());
    // The rest is record 56 minus what the tools use; with no kept rest it is written as zeros.
    e.raw(c.tool_block_rest, std::size_t(h.ints[56] - tool_block_records(c.tools)));
  }
  if (size(StepBlock::room_temperature) > 0) {
    e.real(static_cast<double>(c.room_temperature));
    e.reals(c.element_values_25, size(StepBlock::element_values_25));
  }
  if (size(StepBlock::extension_header) > 0) {
    // The extension header is written as 12 integer records.
    e.integers(c.extension.values, 12);
    e.reals(c.metallurgy, size(StepBlock::metallurgy));
  }
  if (size(StepBlock::extension_counts) > 0) {
    e.integer(c.extension.count_p);
    e.integer(c.extension.count_q);
    e.raw(c.extension_region, size(StepBlock::extension_region));
    e.reals(c.second_coordinates, size(StepBlock::second_coordinates));
    if (size(StepBlock::second_tool_nodes) > 0) {
      e.integer(c.second_tool_head);
      e.reals(c.second_tool_points, size(StepBlock::second_tool_nodes) - 1);
    }
  }
  // Trailing records beyond the layout come back as zeros.
  e.zeros(std::size_t(c.trailing_zero_records));
  // The final flush writes the last partial chunk; its result covers every earlier put too.
  return e.flush();
}

// An empty vector stands for a block that emit writes as zeros; otherwise the size must match
// exactly.
template <class T>
bool whole_or_empty(const std::vector<T>& v, std::int64_t want) {
  return v.empty() || std::int64_t(v.size()) == want;
}

}  // namespace

// Only the revision, narrowed to float, and the integer records go into the core header; records
// 18..29 are not copied.
core::ResultStepHeader core_header(const Header& h) {
  core::ResultStepHeader ch;
  ch.revision = static_cast<float>(h.revision);
  for (int k = 2; k <= core::step_header_records; ++k) ch.f[std::size_t(k)] = h.ints[std::size_t(k)];
  return ch;
}

// One tool with 4 points and 2 facets needs 13 + 12 + 6 = 31 records.
std::int64_t tool_block_records(const std::vector<Tool>& tools) {
  std::int64_t n = 0;
  for (const Tool& t : tools) n += 13 + 3 * std::int64_t(t.point_count) + 3 * std::int64_t(t.facet_count);
  return n;
}

// Places every block of `c` from its header and the tail derived from its extension and tools.
core::ResultStepLayout layout_of(const Content& c) {
  const core::ResultStepHeader ch = core_header(c.header);
  return core::result_step_layout(ch, tail_of(c.extension, c.tools, ch.revision));
}

// Derives the header counts from the arrays, so check and emit agree after `c` was edited: node
// count from coordinates / 3, element count from object numbers, tool and largest counts from the
// tools, record 56 as the bare tool block with no rest. Record 57 follows the melting temperatures
// only when the object block flag is set.
void set_counts(Content& c) {
  auto& f = c.header.ints;
  f[30] = std::int32_t(c.coordinates.size() / 3);
  f[31] = std::int32_t(c.element_objects.size());
  f[34] = std::int32_t(c.tools.size());
  std::int32_t facets = 0, points = 0;
  for (const Tool& t : c.tools) {
    facets = std::max(facets, t.facet_count);
    points = std::max(points, t.point_count);
  }
  f[35] = facets;
  f[36] = points;
  f[56] = std::int32_t(tool_block_records(c.tools));
  if (f[54] == 1) f[57] = std::int32_t(c.melting_temperatures.size());
}

// Applies read_head's header rules to content built in memory, then requires each array to fit the
// layout: mandatory arrays exactly, optional ones whole or empty, followed by the same range
// checks as reading.
Outcome check(const Content& c) {
  const auto& f = c.header.ints;
  // All records 30..57 must be non-negative.
  for (int k = 30; k <= 57; ++k)
    if (f[std::size_t(k)] < 0) return damaged("a count of the step header is negative", k);
  if (f[34] > max_tools) return damaged("more than 9 tools", 34);
  for (int k : {42, 43, 53, 54})
    if (!is_flag(f[std::size_t(k)])) return damaged("a block flag of the step header is neither 0 nor 1", k);
  // Without the object block nothing in the file backs the object count: a mesh has no more objects
  // than elements. With it, the melting temperatures must lie within the file.
  if (f[54] == 0 && f[57] > f[31]) return damaged("the object count is above the element count", 57);
  const float rev = static_cast<float>(c.header.revision);
  // The same flag rules as read_head, applied only to the revisions that have those extension
  // fields.
  if (core::step_has_extension_header(rev) && !is_flag(c.extension.values[0]))
    return damaged("the metallurgy flag is neither 0 nor 1");
  if (core::step_has_extension_counts(rev) && (!is_flag(c.extension.values[2]) || !is_flag(c.extension.values[3])))
    return damaged("a flag of the extension header is neither 0 nor 1");
  const core::ResultStepLayout l = layout_of(c);
  if (!l.valid) return damaged("the counts give a file beyond any size");
  // Record 30 is the node count and record 31 the element count.
  const std::int64_t N = f[30], E = f[31];
  const auto sz = [&](StepBlock b) { return l.size_of(b); };
  struct Need {
    bool ok;
    const char* what;
  };
  // Coordinates, connectivity and object numbers must match exactly; every other block may be
  // empty and is then written as zeros. Connectivity takes eight nodes per element.
  const Need needs[] = {
      {std::int64_t(c.coordinates.size()) == 3 * N, "node coordinates"},
      {std::int64_t(c.connectivity.size()) == 8 * E, "connectivity"},
      {std::int64_t(c.element_objects.size()) == E, "element object numbers"},
      {whole_or_empty(c.velocity, 3 * N), "velocity"},
      {whole_or_empty(c.force, 3 * N), "force"},
      {whole_or_empty(c.element_value, E), "element value"},
      {whole_or_empty(c.relative_density, N), "relative density"},
      {whole_or_empty(c.strain_rate, 8 * N), "strain rate"},
      {whole_or_empty(c.element_values, 7 * E), "element values"},
      {whole_or_empty(c.strain, 7 * N), "strain"},
      {whole_or_empty(c.stress, 8 * N), "stress"},
      {whole_or_empty(c.peak_temperature, N), "peak temperature"},
      {whole_or_empty(c.temperature, N), "temperature"},
      {whole_or_empty(c.current_density, N), "current density"},
      {whole_or_empty(c.node_groups, sz(StepBlock::node_groups)), "node groups"},
      {whole_or_empty(c.optional_region_1, sz(StepBlock::optional_region_1)), "first optional region"},
      {whole_or_empty(c.node_pairs, sz(StepBlock::node_pairs)), "node pairs"},
      {whole_or_empty(c.node_integers, sz(StepBlock::node_values)), "node integers"},
      {whole_or_empty(c.optional_region_2, sz(StepBlock::optional_region_2)), "second optional region"},
      {whole_or_empty(c.node_positions, sz(StepBlock::node_positions)), "node positions"},
      {f[54] == 0 || whole_or_empty(c.object_head, object_head_records), "object ranges"},
      {f[54] == 0 || whole_or_empty(c.melting_temperatures, f[57]), "melting temperatures"},
      {std::int64_t(c.tools.size()) == f[34], "tools (record 34)"},
      {f[56] >= tool_block_records(c.tools), "tool block (record 56)"},
      {whole_or_empty(c.tool_block_rest, f[56] - tool_block_records(c.tools)), "records behind the tool facets"},
      {whole_or_empty(c.element_values_25, sz(StepBlock::element_values_25)),
       "element values behind the room "
       "temperature"},
      {whole_or_empty(c.metallurgy, sz(StepBlock::metallurgy)), "metallurgy"},
      {whole_or_empty(c.extension_region, sz(StepBlock::extension_region)), "extension region"},
      {whole_or_empty(c.second_coordinates, sz(StepBlock::second_coordinates)), "second coordinates"},
      {sz(StepBlock::second_tool_nodes) == 0 ||
           whole_or_empty(c.second_tool_points, sz(StepBlock::second_tool_nodes) - 1),
       "second tool points"},
      {c.trailing_zero_records >= 0, "trailing records"},
  };
  // The first mismatch ends the check, naming the block.
  for (const Need& n : needs)
    if (!n.ok) return damaged(std::string("the ") + n.what + " do not match the header's counts");
  for (const Tool& t : c.tools) {
    // Tools must fit under records 35 and 36 and carry exactly three points' reals and three facet
    // entries per count.
    if (t.facet_count < 0 || t.point_count < 0 || t.facet_count > f[35] || t.point_count > f[36])
      return damaged("a tool's counts lie outside 0 and the largest counts of records 35 and 36");
    if (t.points.size() != 3 * std::size_t(t.point_count) || t.facets.size() != 3 * std::size_t(t.facet_count))
      return damaged("a tool's points or facets do not match its counts");
    if (first_outside(t.facets, 1, t.point_count) >= 0) return damaged("a tool facet names a point outside its tool");
  }
  if (first_outside(c.connectivity, 1, std::int32_t(N)) >= 0)
    return damaged("an element names a node outside the mesh");
  if (first_outside(c.element_objects, 1, INT32_MAX) >= 0) return damaged("an element's object number is below 1");
  if (c.contact_count < 0 || c.contact_count > N) return damaged("the contact node count lies outside 0..N");
  // Node groups are checked only when present; an empty block is written as zeros, which pass.
  if (!c.node_groups.empty()) {
    const std::size_t g = std::size_t(4 + f[37]);
    for (std::size_t k = 0; k < std::size_t(N); ++k)
      if (c.node_groups[g * k] < 0 || c.node_groups[g * k] > N)
        return damaged("a node group names a contact node outside the mesh");
  }
  return {};
}

// Builds the whole file in memory; the reserve matches the final size, so the vector does not
// reallocate while emit appends.
Outcome encode(const Content& c, std::vector<std::byte>& out) {
  if (Outcome o = check(c); !o) return o;
  std::vector<std::byte> bytes;
  const core::ResultStepLayout l = layout_of(c);
  bytes.reserve(std::size_t(l.last + c.trailing_zero_records) * 8);
  // A hint about the buffer just reserved; the bytes written do not depend on it.
  sysio::prefer_huge_pages(bytes.data(), bytes.capacity());
  emit(c, [&](std::span<const std::byte> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  // `out` changes only when the whole file was built.
  out = std::move(bytes);
  return {};
}

// Writes into a file already created; `st` keeps the last write status, so a failed chunk reports
// its own message.
Outcome stream(const Content& c, sysio::AtomicFile& file) {
  if (Outcome o = check(c); !o) return o;
  sysio::IoStatus st;
  const bool ok = emit(c, [&](std::span<const std::byte> b) {
    st = file.write(b);
    return st.ok();
  });
  if (!ok) return failed(Status::write_failed, st.message());
  return {};
}

// Content is checked before the file is created, so invalid content leaves no file; a failed
// stream discards the file, and only commit makes the result visible.
Outcome write(const std::filesystem::path& path, const Content& c) {
  if (Outcome o = check(c); !o) return o;
  sysio::AtomicFile file;
  sysio::IoStatus st = sysio::AtomicFile::create(path, file);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  if (Outcome o = stream(c, file); !o) {
    file.discard();
    return o;
  }
  st = file.commit();
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

namespace {

// A missing file is reported as missing; every other open failure as damaged.
Outcome open_reader(const std::filesystem::path& path, sysio::DirectReader& file) {
  const sysio::IoStatus st = sysio::DirectReader::open(path, file);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return {};
}

}  // namespace

// Uses a scratch Content that lives only for this call.
Outcome read(const std::filesystem::path& path, Content& out, ReadOptions options) {
  Content scratch;
  return read(path, out, scratch, options);
}

// Passing the same scratch across calls lets each read reuse the arrays of the step before.
Outcome read(const std::filesystem::path& path, Content& out, Content& scratch, ReadOptions options) {
  sysio::DirectReader file;
  if (Outcome o = open_reader(path, file); !o) return o;
  // The record count comes from the reader and bounds every range read from this file.
  Source src{&file, {}, file.records(), {}};
  return read_source(src, out, scratch, options);
}

// Only whole records count: bytes past the last multiple of 8 are ignored.
Outcome read_bytes(std::span<const std::byte> bytes, Content& out, ReadOptions options) {
  Source src{nullptr, bytes, std::int64_t(bytes.size() / 8), {}};
  Content scratch;
  return read_source(src, out, scratch, options);
}

// Reads and checks only the header, tool counts and tail, leaving blocks for read_block. `out` is
// replaced only on success, so a failed open leaves the previous step usable.
Outcome open(const std::filesystem::path& path, OpenStep& out) {
  OpenStep s;
  if (Outcome o = open_reader(path, s.file); !o) return o;
  s.records = s.file.records();
  Source src{&s.file, {}, s.records, {}};
  Head head;
  if (Outcome o = read_head(src, head, false); !o) return o;
  s.header = head.header;
  s.tools = std::move(head.tools);
  s.extension = head.extension;
  s.layout = head.layout;
  s.scratch = std::move(out.scratch);  // a step opened in the place of another keeps its buffer
  out = std::move(s);
  return {};
}

// Opens the step fully, including its tool and tail checks, and keeps only the header.
Outcome read_header(const std::filesystem::path& path, Header& out) {
  OpenStep s;
  if (Outcome o = open(path, s); !o) return o;
  out = s.header;
  return {};
}

namespace {

// Block reads go through one chunk buffer kept with the open step: a block of any size is read a
// chunk at a time into memory the reads already own, never into a fresh buffer its own size.
template <class Read>
Outcome read_through(OpenStep& s, Read&& read) {
  // The chunk buffer moves into the Source and back even when the read fails, so the open step
  // never loses it.
  Source src{&s.file, {}, s.records, std::move(s.scratch)};
  const bool ok = read(src);
  s.scratch = std::move(src.scratch);
  // The only failure each_chunk reports here is a range outside the file or a failed chunk read,
  // both given as damaged at the end of the file.
  if (!ok) return failed(Status::damaged, "records beyond the end of the file", 0, 8 * s.records);
  return {};
}

}  // namespace

// Reads any record range as reals, block boundaries aside; only the file's end bounds it.
Outcome read_reals(OpenStep& s, std::int64_t first, std::span<float> out) {
  return read_through(s, [&](Source& src) { return src.reals(first, out); });
}

Outcome read_integers(OpenStep& s, std::int64_t first, std::span<std::int32_t> out) {
  return read_through(s, [&](Source& src) { return src.integers(first, out); });
}

// `skip` counts records from the block's start; for a block of 100 records, skip = 90 with 20
// values goes past its end and fails before any read.
Outcome read_block(OpenStep& s, core::StepBlock b, std::span<float> out, std::int64_t skip) {
  if (skip < 0 || skip + std::int64_t(out.size()) > s.layout.size_of(b))
    return failed(Status::damaged, "a read beyond its block");
  return read_reals(s, s.layout.start_of(b) + skip, out);
}

// The integer form keeps the same bounds as the real form above.
Outcome read_block(OpenStep& s, core::StepBlock b, std::span<std::int32_t> out, std::int64_t skip) {
  if (skip < 0 || skip + std::int64_t(out.size()) > s.layout.size_of(b))
    return failed(Status::damaged, "a read beyond its block");
  return read_integers(s, s.layout.start_of(b) + skip, out);
}

}  // namespace formats::result_step_file
