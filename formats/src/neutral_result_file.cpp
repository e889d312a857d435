/*
 * Reads, checks and writes a neutral result text file: a title, node and element counts, node and
 * element record groups, up to max_tools tool blocks, a closing value and an optional tail of
 * contact nodes, node pairs and node integers. read_records parses both an in-memory text and a
 * file read in blocks, bounding every count by the byte size and every record number through
 * claim, and swaps the result into the caller's Content only after the whole file has read. encode
 * first runs check, then writes fixed columns through Columns, which keeps the first field that
 * overflows; write adds an atomic file write.
 */
#include "formats/neutral_result_file.hpp"

#include <algorithm>
#include <utility>

#include "array_sizes.hpp"
#include "fast_fields.hpp"
#include "formats/read_block.hpp"
#include "list_records.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/file_blocks.hpp"
#include "sysio/fields.hpp"
#include "sysio/memory.hpp"

namespace formats::neutral_result_file {

namespace {

// Size cap handed to FileBlocks::open, for full reads and for read_head.
constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 40;

template <class Lines>
using Records = detail::ListRecords<Lines>;

bool to_int(std::string_view t, std::int32_t& v) { return detail::list_int(t, v); }
bool to_real(std::string_view t, float& v) { return detail::list_real(t, v); }

// In-memory lines cannot fail to read; file lines carry a read status, tested once at the end.
inline bool io_ok(const fast::Lines&) { return true; }
inline bool io_ok(const fast::FileLines& l) { return l.status.ok(); }

// Marks entry k (1-based) as read; false when k is outside 1..n or was read before.
bool claim(std::vector<char>& seen, std::int32_t k) {
  if (k < 1 || std::size_t(k) > seen.size() || seen[std::size_t(k - 1)]) return false;
  seen[std::size_t(k - 1)] = 1;
  return true;
}

// Reads into `c`, reusing its arrays, and swaps it with `out` once the whole file has been read.
template <class Lines>
Outcome read_records(Lines& lines, std::int64_t bytes, Content& out, Content& c) {
  Records<Lines> r{lines};
  std::string_view tok[12];
  auto bad = [&](const char* what) { return failed(Status::damaged, what, r.line); };
  // c may hold an earlier file, so the closing value, tail flags and tail vectors are reset here;
  // the other arrays are resized and every entry is then written, since each number 1..count is
  // claimed once.
  c.closing_value = 0;
  c.has_contacts = c.has_node_pairs = c.has_node_integers = false;
  c.contact_nodes.clear();
  c.node_pairs.clear();
  c.node_integers.clear();

  // Record 1: the title, the first 256 characters of the line.
  if (lines.at_end()) return failed(Status::damaged, "the file is empty", 1);
  c.title = std::string(lines.next().substr(0, title_width));
  if (!r.next(tok, 2) || !to_int(tok[0], c.node_count) || !to_int(tok[1], c.element_count))
    return bad("the node and element counts cannot be read");
  const std::int64_t N = c.node_count, E = c.element_count;
  if (N < 0 || E < 0) return bad("a negative node or element count");
  // Every record takes a line of at least two bytes: counts the file cannot hold allocate nothing.
  if (2 * (2 * N + 5 * E) > bytes) return bad("the counts are too large for the file");
  const std::size_t n = std::size_t(N), e = std::size_t(E);

  // `seen` is reused for each group, reset to that group's size first.
  std::vector<char> seen(n);
  detail::size_to(c.coordinates, 3 * n);
  detail::size_to(c.velocity, 3 * n);
  detail::size_to(c.force, 3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t k = 0;
    float v[9];
    // One integer then nine reals: coordinates, velocity and force, three each.
    if (!r.next_numbers(&k, 1, v, 9)) return bad("a node record cannot be read");
    if (!claim(seen, k)) return bad("a node number is outside the mesh or repeated");
    // Node k's triple starts at 3(k-1): node 2 fills entries 3 to 5 of each array.
    const std::size_t at = 3 * std::size_t(k - 1);
    std::copy(v, v + 3, c.coordinates.begin() + std::ptrdiff_t(at));
    std::copy(v + 3, v + 6, c.velocity.begin() + std::ptrdiff_t(at));
    std::copy(v + 6, v + 9, c.force.begin() + std::ptrdiff_t(at));
  }

  seen.assign(e, 0);
  detail::size_to(c.element_objects, e);
  detail::size_to(c.connectivity, 8 * e);
  for (std::size_t i = 0; i < e; ++i) {
    std::int32_t v[10];
    // Ten integers: element number, object number and eight node numbers.
    if (!r.next_numbers(v, 10, nullptr, 0)) return bad("an element record cannot be read");
    if (!claim(seen, v[0])) return bad("an element number is outside the mesh or repeated");
    // Reading requires object numbers of at least 1, while check accepts 0.
    if (v[1] < 1) return bad("an element's object number is below 1");
    for (int j = 2; j < 10; ++j)
      if (v[j] < 1 || v[j] > N) return bad("an element names a node outside the mesh");
    const std::size_t at = std::size_t(v[0] - 1);
    c.element_objects[at] = v[1];
    std::copy(v + 2, v + 10, c.connectivity.begin() + std::ptrdiff_t(8 * at));
  }

  seen.assign(e, 0);
  detail::size_to(c.element_code, e);
  detail::size_to(c.current_density, e);
  detail::size_to(c.relative_density, e);
  detail::size_to(c.element_extra, e);
  for (std::size_t i = 0; i < e; ++i) {
    std::int32_t kc[2];
    float v[3];
    // Number and code as integers, then three reals.
    if (!r.next_numbers(kc, 2, v, 3)) return bad("an element value record cannot be read");
    const std::int32_t k = kc[0], code = kc[1];
    if (!claim(seen, k)) return bad("an element number is outside the mesh or repeated");
    const std::size_t at = std::size_t(k - 1);
    c.element_code[at] = code;
    c.current_density[at] = v[0];
    c.relative_density[at] = v[1];
    c.element_extra[at] = v[2];
  }

  // Records 6, 7, 8: strain rate, strain, stress per element.
  struct Block {
    std::vector<float>* values;
    int width;
  };
  // Read in this order, which encode writes in too.
  for (Block b : {Block{&c.strain_rate, 8}, Block{&c.strain, 7}, Block{&c.stress, 8}}) {
    seen.assign(e, 0);
    detail::size_to(*b.values, std::size_t(b.width) * e);
    for (std::size_t i = 0; i < e; ++i) {
      std::int32_t k = 0;
      float v[8];
      if (!r.next_numbers(&k, 1, v, b.width)) return bad("an element component record cannot be read");
      if (!claim(seen, k)) return bad("an element number is outside the mesh or repeated");
      std::copy(v, v + b.width, b.values->begin() + std::ptrdiff_t(std::size_t(b.width) * std::size_t(k - 1)));
    }
  }

  seen.assign(n, 0);
  detail::size_to(c.peak_temperature, n);
  detail::size_to(c.temperature, n);
  detail::size_to(c.node_extra, 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t k = 0;
    float v[4];
    // Number, then four reals: peak temperature, temperature and two extra values.
    if (!r.next_numbers(&k, 1, v, 4)) return bad("a node temperature record cannot be read");
    if (!claim(seen, k)) return bad("a node number is outside the mesh or repeated");
    const std::size_t at = std::size_t(k - 1);
    c.peak_temperature[at] = v[0];
    c.temperature[at] = v[1];
    c.node_extra[2 * at] = v[2];
    c.node_extra[2 * at + 1] = v[3];
  }

  // Record 10 and the tool blocks.
  std::int32_t T = 0;
  if (!r.next(tok, 1) || !to_int(tok[0], T)) return bad("the tool count cannot be read");
  // The bound is checked before `tools` is resized.
  if (T < 0 || T > max_tools) return bad("the tool count is negative or above 9");
  c.tools.resize(std::size_t(T));
  for (std::int32_t t = 1; t <= T; ++t) {
    Tool& tl = c.tools[std::size_t(t - 1)];
    std::int32_t number = 0;
    if (!r.next(tok, 4) || !to_int(tok[0], number) || !to_int(tok[1], tl.facet_count) ||
        !to_int(tok[2], tl.point_count) || !to_real(tok[3], tl.value))
      return bad("a tool record cannot be read");
    // Tools must come in order, the t-th record numbered t.
    if (number != t) return bad("a tool number differs from the tool's position");
    if (tl.facet_count < 0 || tl.point_count < 0) return bad("a tool count is negative");
    // Same size bound as for the mesh: each point and facet takes a line of at least two bytes.
    if (2 * (std::int64_t(tl.facet_count) + tl.point_count) > bytes)
      return bad("a tool count is too large for the file");
    // Two parameter records follow each tool head, six reals and then four.
    if (!r.next(tok, 6)) return bad("a tool parameter record cannot be read");
    for (int j = 0; j < 6; ++j)
      if (!to_real(tok[j], tl.parameters_1[std::size_t(j)])) return bad("a tool parameter record cannot be read");
    if (!r.next(tok, 4)) return bad("a tool parameter record cannot be read");
    for (int j = 0; j < 4; ++j)
      if (!to_real(tok[j], tl.parameters_2[std::size_t(j)])) return bad("a tool parameter record cannot be read");
    const std::size_t P = std::size_t(tl.point_count), F = std::size_t(tl.facet_count);
    tl.points.resize(3 * P);
    seen.assign(P, 0);
    for (std::size_t i = 0; i < P; ++i) {
      std::int32_t k = 0;
      float v[3];
      if (!r.next(tok, 4) || !to_int(tok[0], k) || !to_real(tok[1], v[0]) || !to_real(tok[2], v[1]) ||
          !to_real(tok[3], v[2]))
        return bad("a tool point record cannot be read");
      // Points may come in any order; each is stored at 3(k-1).
      if (!claim(seen, k)) return bad("a tool point number is outside its tool or repeated");
      std::copy(v, v + 3, tl.points.begin() + std::ptrdiff_t(3 * std::size_t(k - 1)));
    }
    tl.facets.resize(3 * F);
    seen.assign(F, 0);
    for (std::size_t i = 0; i < F; ++i) {
      std::int32_t v[4];
      if (!r.next(tok, 4)) return bad("a tool facet record cannot be read");
      for (int j = 0; j < 4; ++j)
        if (!to_int(tok[j], v[j])) return bad("a tool facet record cannot be read");
      if (!claim(seen, v[0])) return bad("a tool facet number is outside its tool or repeated");
      for (int j = 1; j < 4; ++j)
        if (v[j] < 1 || v[j] > tl.point_count) return bad("a tool facet names a point outside its tool");
      std::copy(v + 1, v + 4, tl.facets.begin() + std::ptrdiff_t(3 * std::size_t(v[0] - 1)));
    }
  }

  // Unlike the tail, the closing value is required.
  if (!r.next(tok, 1) || !to_real(tok[0], c.closing_value)) return bad("the record behind the tools cannot be read");

  // The optional tail. A count that cannot be read (the end, or no integer there) ends that part: a
  // missing contact count goes on with the node pair count, a missing node pair count ends the file.
  auto count = [&](std::int32_t& v) { return r.next(tok, 1) && to_int(tok[0], v); };
  // Each tail count lies between 0 and the node count.
  auto tail_count = [&](std::int32_t v) { return v >= 0 && v <= N; };
  std::int32_t L = 0;
  if (count(L)) {
    if (!tail_count(L)) return bad("the contact node count is negative or above the node count");
    c.has_contacts = true;
    c.contact_nodes.resize(std::size_t(L));
    for (std::int32_t& k : c.contact_nodes) {
      if (!r.next(tok, 1) || !to_int(tok[0], k)) return bad("a contact node cannot be read");
      // Contact nodes must be mesh nodes; node pairs and node integers below get no range test.
      if (k < 1 || k > N) return bad("a contact node is outside the mesh");
    }
  }
  std::int32_t N2 = 0;
  if (count(N2)) {
    if (!tail_count(N2)) return bad("the node pair count is negative or above the node count");
    c.has_node_pairs = true;
    c.node_pairs.resize(2 * std::size_t(N2));
    for (std::size_t i = 0; i < std::size_t(N2); ++i)
      if (!r.next(tok, 2) || !to_int(tok[0], c.node_pairs[2 * i]) || !to_int(tok[1], c.node_pairs[2 * i + 1]))
        return bad("a node pair cannot be read");
    // Looked for only when a node pair count was read.
    std::int32_t N1 = 0;
    if (count(N1)) {
      if (!tail_count(N1)) return bad("the node integer count is negative or above the node count");
      c.has_node_integers = true;
      c.node_integers.resize(std::size_t(N1));
      for (std::int32_t& k : c.node_integers)
        if (!r.next(tok, 1) || !to_int(tok[0], k)) return bad("a node integer cannot be read");
    }
  }
  // A file read fault can stop the lines early and look like the end of the file; the status tells
  // them apart.
  if (!io_ok(lines)) return failed(Status::damaged, "the file cannot be read to its end", r.line);
  // `out` takes the new content and `c` the old, so the caller's scratch carries reusable arrays
  // into the next call.
  std::swap(out, c);
  return {};
}

// ---- writing -----------------------------------------------------------------------------------------

template <class T>
bool sized(const std::vector<T>& v, std::int64_t n) {
  return std::int64_t(v.size()) == n;
}

}  // namespace

// A local scratch means the previous content of `out` is discarded after the swap.
Outcome read_text(std::string_view text, Content& out) {
  fast::Lines lines(text);
  Content scratch;
  // The text's size is the byte bound for all counts.
  return read_records(lines, std::int64_t(text.size()), out, scratch);
}

// Same as the three-argument read, with a scratch that lives only for this call.
Outcome read(const std::filesystem::path& path, Content& out) {
  Content scratch;
  return read(path, out, scratch);
}

// A long-lived scratch lets repeated reads reuse its arrays; a missing file is reported as
// `missing`, other open faults as `damaged`.
Outcome read(const std::filesystem::path& path, Content& out, Content& scratch) {
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, kMaxFileBytes); !st.ok())
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  fast::FileLines lines(file);
  // A larger block than read_head asks for, since the whole file is read.
  lines.block = read_block(std::size_t(1) << 18);
  return read_records(lines, file.size_at_open(), out, scratch);
}

// Reads only the title and the two counts, without bounding them by the file's size; the outputs
// change only on success.
Outcome read_head(const std::filesystem::path& path, std::string& title, std::int32_t& nodes, std::int32_t& elements) {
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, kMaxFileBytes); !st.ok())
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  fast::FileLines lines(file);
  lines.block = read_block(std::size_t(1) << 16);
  Records<fast::FileLines> r{lines};
  std::string_view tok[2];
  if (lines.at_end()) return failed(Status::damaged, "the file is empty", 1);
  std::string t(lines.next().substr(0, title_width));
  std::int32_t n = 0, e = 0;
  if (!r.next(tok, 2) || !to_int(tok[0], n) || !to_int(tok[1], e) || n < 0 || e < 0)
    return failed(Status::damaged, "the node and element counts cannot be read", r.line);
  title = std::move(t);
  nodes = n;
  elements = e;
  return {};
}

// Checks a Content before writing: counts, array lengths against the counts, node and point
// references, and the tail flags.
Outcome check(const Content& c) {
  const std::int64_t N = c.node_count, E = c.element_count;
  if (N < 0 || E < 0) return failed(Status::damaged, "a negative node or element count");
  // max_count bounds the counts written into five-column fields.
  if (N > max_count || E > max_count) return failed(Status::too_large, "more than 99999 nodes or elements");
  if (c.tools.size() > std::size_t(max_tools)) return failed(Status::damaged, "more than 9 tools");
  // Lengths follow the record layout: three reals a node in each of coordinates, velocity and
  // force, eight corners an element, eight, seven and eight components an element, two extra
  // values a node.
  const bool sizes = sized(c.coordinates, 3 * N) && sized(c.velocity, 3 * N) && sized(c.force, 3 * N) &&
                     sized(c.element_objects, E) && sized(c.connectivity, 8 * E) && sized(c.element_code, E) &&
                     sized(c.current_density, E) && sized(c.relative_density, E) && sized(c.element_extra, E) &&
                     sized(c.strain_rate, 8 * E) && sized(c.strain, 7 * E) && sized(c.stress, 8 * E) &&
                     sized(c.peak_temperature, N) && sized(c.temperature, N) && sized(c.node_extra, 2 * N);
  if (!sizes) return failed(Status::damaged, "an array does not match the node or element count");
  // Group 0 is written as the field transfer gives it (an object its group list leaves out); reading
  // it back is what reports the damage.
  for (std::int32_t o : c.element_objects)
    if (o < 0) return failed(Status::damaged, "an element's object number is below 0");
  for (std::int32_t k : c.connectivity)
    if (k < 1 || k > N) return failed(Status::damaged, "an element names a node outside the mesh");
  for (const Tool& t : c.tools) {
    if (t.facet_count < 0 || t.point_count < 0) return failed(Status::damaged, "a negative tool count");
    if (t.facet_count > max_count || t.point_count > max_count)
      return failed(Status::too_large, "more than 99999 tool points or facets");
    if (!sized(t.points, 3 * std::int64_t(t.point_count)) || !sized(t.facets, 3 * std::int64_t(t.facet_count)))
      return failed(Status::damaged, "a tool's points or facets do not match its counts");
    for (std::int32_t k : t.facets)
      if (k < 1 || k > t.point_count) return failed(Status::damaged, "a tool facet names a point outside its tool");
  }
  // Each non-empty tail part needs its flag set.
  if (!c.has_contacts && !c.contact_nodes.empty()) return failed(Status::damaged, "contact nodes without their count");
  if (!c.has_node_pairs && !c.node_pairs.empty()) return failed(Status::damaged, "node pairs without their count");
  if (!c.has_node_integers && !c.node_integers.empty())
    return failed(Status::damaged, "node integers without their count");
  // node_pairs holds two entries a pair, so its length must be even and at most 2N.
  if (std::int64_t(c.contact_nodes.size()) > N || std::int64_t(c.node_pairs.size()) > 2 * N ||
      c.node_pairs.size() % 2 != 0 || std::int64_t(c.node_integers.size()) > N)
    return failed(Status::damaged, "a tail count above the node count");
  for (std::int32_t k : c.contact_nodes)
    if (k < 1 || k > N) return failed(Status::damaged, "a contact node is outside the mesh");
  return {};
}

namespace {

// The fixed columns of the writer, put straight into the text: blanks, I5, D18.7 and the line end.
// A number that does not fit its field (or a real that is not finite) is remembered.
struct Columns {
  // The text being built, owned by encode.
  std::string& out;
  std::int64_t record = 0;  // records ended so far
  // 1-based record of the first fault, 0 while there is none.
  std::int64_t error_record = 0;
  const char* error_descriptor = nullptr;

  // Only the first fault is kept: one met while the third line is written, after two records have
  // ended, gives error_record 3.
  void fault(const char* d) {
    if (error_record == 0) {
      error_record = record + 1;
      error_descriptor = d;
    }
  }
  Columns& blanks(int n) {
    out.append(std::size_t(n), ' ');
    return *this;
  }
  Columns& i5(std::int64_t v) {
    // A false return from put_i marks an I5 fault.
    if (!sysio::put_i(out, v, 5)) fault("I5");
    return *this;
  }
  Columns& d18(float v) {
    // Written as a double, 18 columns wide with 7 digits and the D exponent letter.
    if (!sysio::put_e(out, double(v), 18, 7, 'D')) fault("D18.7");
    return *this;
  }
  void end() {
    // Every record ends in CR LF.
    out += "\r\n";
    ++record;
  }
};

}  // namespace

// check runs first, so a failing Content leaves `out` as it was.
Outcome encode(const Content& c, std::string& out) {
  if (Outcome o = check(c); !o) return o;
  const std::size_t N = std::size_t(c.node_count), E = std::size_t(c.element_count);
  // The text goes into the caller's string, whose room is kept from an earlier call; a fresh one gets
  // room for the whole text at once (lines of nodes take 263 bytes per node, those of elements 600).
  std::string text;
  // Takes over out's buffer together with its capacity.
  text.swap(out);
  text.clear();
  // Example: 1000 nodes, 2000 elements and 2 tools need 4096 + 270000 + 1240000 + 200 = 1514296
  // bytes; a buffer already that large is kept.
  const std::size_t need = 4096 + N * 270 + E * 620 + c.tools.size() * 100;
  if (text.capacity() < need) {
    std::string fresh;
    fresh.reserve(need);
    sysio::prefer_huge_pages(fresh.data(), fresh.capacity());
    text.swap(fresh);
  }
  Columns w{text};
  std::string title = c.title;
  title.resize(title_width, ' ');
  // A line break inside the title would split its record, so it counts as a fault on the A field;
  // the padded title is still written.
  if (title.find_first_of("\r\n") != std::string::npos) w.fault("A");
  w.blanks(1);
  text += title;
  w.end();
  // Second record: the node and element counts.
  w.blanks(1).i5(c.node_count).blanks(1).i5(c.element_count).end();
  // Records are numbered 1..N by position in the arrays.
  for (std::size_t k = 0; k < N; ++k) {
    w.blanks(1).i5(std::int64_t(k + 1));
    // Coordinates, velocity, then force, nine reals a line, as read_records expects.
    for (const std::vector<float>* v : {&c.coordinates, &c.velocity, &c.force})
      for (std::size_t j = 0; j < 3; ++j) w.blanks(1).d18((*v)[3 * k + j]);
    w.end();
  }
  for (std::size_t k = 0; k < E; ++k) {
    w.blanks(1).i5(std::int64_t(k + 1)).blanks(1).i5(c.element_objects[k]);
    for (std::size_t j = 0; j < 8; ++j) w.blanks(1).i5(c.connectivity[8 * k + j]);
    w.end();
  }
  // Element value lines begin with two blanks instead of one.
  for (std::size_t k = 0; k < E; ++k)
    w.blanks(2)
        .i5(std::int64_t(k + 1))
        .blanks(1)
        .i5(c.element_code[k])
        .blanks(1)
        .d18(c.current_density[k])
        .blanks(1)
        .d18(c.relative_density[k])
        .blanks(1)
        .d18(c.element_extra[k])
        .end();
  struct Block {
    const std::vector<float>* values;
    std::size_t width;
  };
  // Same order and widths as reading.
  for (Block b : {Block{&c.strain_rate, 8}, Block{&c.strain, 7}, Block{&c.stress, 8}})
    for (std::size_t k = 0; k < E; ++k) {
      w.blanks(1).i5(std::int64_t(k + 1));
      for (std::size_t j = 0; j < b.width; ++j) w.blanks(1).d18((*b.values)[b.width * k + j]);
      w.end();
    }
  for (std::size_t k = 0; k < N; ++k)
    w.blanks(1)
        .i5(std::int64_t(k + 1))
        .blanks(1)
        .d18(c.peak_temperature[k])
        .blanks(1)
        .d18(c.temperature[k])
        .blanks(1)
        .d18(c.node_extra[2 * k])
        .blanks(1)
        .d18(c.node_extra[2 * k + 1])
        .end();
  // The tool count, then per tool its head, two parameter lines, its points and its facets.
  w.blanks(1).i5(std::int64_t(c.tools.size())).end();
  for (std::size_t t = 0; t < c.tools.size(); ++t) {
    const Tool& tl = c.tools[t];
    // Tool heads are numbered by position, which reading requires.
    w.blanks(1)
        .i5(std::int64_t(t + 1))
        .blanks(4)
        .i5(tl.facet_count)
        .blanks(4)
        .i5(tl.point_count)
        .blanks(2)
        .d18(tl.value)
        .end();
    for (float v : tl.parameters_1) w.blanks(1).d18(v);
    w.end();
    for (float v : tl.parameters_2) w.blanks(1).d18(v);
    w.end();
    for (std::size_t i = 0; i < std::size_t(tl.point_count); ++i)
      w.blanks(1)
          .i5(std::int64_t(i + 1))
          .blanks(4)
          .d18(tl.points[3 * i])
          .blanks(2)
          .d18(tl.points[3 * i + 1])
          .blanks(2)
          .d18(tl.points[3 * i + 2])
          .end();
    for (std::size_t j = 0; j < std::size_t(tl.facet_count); ++j)
      w.blanks(1)
          .i5(std::int64_t(j + 1))
          .blanks(4)
          .i5(tl.facets[3 * j])
          .blanks(2)
          .i5(tl.facets[3 * j + 1])
          .blanks(2)
          .i5(tl.facets[3 * j + 2])
          .end();
  }
  w.blanks(1).d18(c.closing_value).end();
  // A later tail part needs the counts before it: a part that is absent in front of one that is
  // present is written as a count of 0.
  if (c.has_contacts || c.has_node_pairs || c.has_node_integers) {
    // Example: with only node integers present, a contact count of 0 and a node pair count of 0
    // come before the integers.
    w.blanks(1).i5(std::int64_t(c.contact_nodes.size())).end();
    for (std::int32_t k : c.contact_nodes) w.blanks(1).i5(k).end();
  }
  if (c.has_node_pairs || c.has_node_integers) {
    // The pair count is half the vector's length.
    w.blanks(1).i5(std::int64_t(c.node_pairs.size() / 2)).end();
    for (std::size_t i = 0; i < c.node_pairs.size(); i += 2)
      w.blanks(1).i5(c.node_pairs[i]).blanks(1).i5(c.node_pairs[i + 1]).end();
  }
  if (c.has_node_integers) {
    w.blanks(1).i5(std::int64_t(c.node_integers.size())).end();
    for (std::int32_t k : c.node_integers) w.blanks(1).i5(k).end();
  }
  // Field faults are checked once, at the end, reporting the first fault's record and descriptor.
  if (w.error_record != 0)
    return failed(Status::too_large, std::string("a value does not fit its field (") + w.error_descriptor + ")",
                  w.error_record);
  out = std::move(text);
  return {};
}

// Nothing reaches the disk when encoding fails; otherwise the text goes to write_file_atomically.
Outcome write(const std::filesystem::path& path, const Content& c) {
  std::string text;
  if (Outcome o = encode(c, text); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(path, text);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::neutral_result_file
