/*
 * Reads and writes a fixed-column text model file made of header records, nodes, elements, surface
 * lists, object data, tool surfaces, names, node kinds and boxes, always in one order. Writing
 * first runs check_limits, so every count and value fits its column and each array holds enough
 * entries. put_records then lays the records into one buffer through SinkWriter, which builds
 * integer records directly and falls back to the general formatter. Reading loads the whole file
 * up to a size bound, and Parser::run reads the records back in the same order, checking counts,
 * ranges and repeats. parse fills a scratch content and hands it out only on success, and
 * ModelFileReadInfo reports how far the read got.
 */
#include "formats/model_file.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/io_status.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::model_file {

namespace {

using core::OneBased;
using sysio::Format;

// Largest values that fit the integer field widths. For example, an I5 field holds at most 99999,
// and the smallest negative it holds is -9999.
constexpr int kMaxCount = 99999;    // I5 counts and record numbers
constexpr int kMaxTwoColumns = 99;  // I2
constexpr int kMaxThreeColumns = 999;
constexpr int kMaxSevenColumns = 9999999;
// Width of the path and name text records, written as A256 and read back with at most this many
// characters.
constexpr std::size_t kTextWidth = 256;

// ---------------------------------------------------------------- writing

struct Formats {
  // Fortran-style edit descriptors, one per record layout; TRn moves n columns right before the
  // next field. The reader has its own record reading and does not use these layouts.
  Format text{"(A256)"};
  Format head1{"(TR1,I5,TR2,I5,TR2,D18.7,TR2,D18.7)"};
  Format head2{"(TR1,D18.7,TR2,D18.7,TR2,D18.7,TR2,D18.7,TR2,D18.7)"};
  Format head3{"(TR1,D18.7,TR2,I5,TR2,D18.7,TR2,D18.7,TR2,I5,TR2,D18.7,TR2,I5)"};
  Format head4{"(TR1,I5,4(TR2,I5))"};
  Format head5{"(TR1,I5,2(TR2,I5))"};
  Format pair{"(TR1,I5,TR2,I5)"};
  Format node{"(TR1,I5,TR2,3(TR2,D18.7))"};
  Format element{"(TR1,I5,2(TR4,I5),7(TR2,I5))"};
  Format one{"(TR1,I5)"};
  Format code{"(TR1,I5,TR4,F7.0)"};
  Format objects{"(TR1,I5,4(TR1,I2))"};
  Format link{"(5(TR1,I2))"};
  Format tool{"(TR1,I2,2(TR1,D12.5))"};
  Format layer{"(8(TR1,D12.5))"};
  Format tool_head{"(TR1,I5,2(TR2,I5),TR2,D18.11)"};
  Format tool_settings{"(TR1,D10.3,2(TR2,D10.3),3(TR2,D12.5),TR2,F8.4,3(TR2,D10.3))"};
  Format tool_node{"(TR1,I5,TR4,D18.11,2(TR2,D18.11))"};
  Format tool_facet{"(TR1,I5,TR4,I5,2(TR2,I5))"};
  Format object_data{"(2(1X,I3),3(1X,D18.11))"};
  Format kinds{"(2(1X,I7))"};
  Format mark{"(1X,I7)"};
  Format box{"(3(1X,D18.11))"};
};

// Built once on first use; a function-local static is initialised exactly once, even when calls
// come from several threads.
const Formats& formats() {
  static const Formats f;
  return f;
}

// The tool plate's constant and its settings line: zeros but the connection value.
constexpr double kToolPlateConstant = 293.0;
// Codes 2 and 3 give 1.0 and every other code 0.0. The result goes into the seventh value of the
// tool settings line, which the reader keeps as tool_plate_values.
double connection_value(std::int32_t code) { return code == 2 || code == 3 ? 1.0 : 0.0; }

// Appends v right-justified in w columns after `gap` blanks, as the descriptors nX/TRn then Iw write
// it; false (nothing to rely on in p) when v does not fit.
inline bool put_int(char*& p, int gap, std::int32_t v, int w) {
  // Twelve characters hold any int32 in decimal, since the longest value, the minimum, needs
  // eleven characters including its sign.
  char digits[12];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
  const int n = int(r.ptr - digits);
  // Example: v = 42, gap 1, w 5 gives n = 2, so 1 + 5 - 2 = 4 blanks, then "42", filling 6
  // columns. With v = 123456 and w = 5, n = 6 > 5 and p is left where it was; fields appended by
  // earlier calls in a chain remain in the caller's buffer.
  if (n > w) return false;
  std::memset(p, ' ', std::size_t(gap + w - n));
  p += gap + w - n;
  std::memcpy(p, digits, std::size_t(n));
  p += n;
  return true;
}

// Records straight into one buffer (CR LF ends, field errors refused). The integer-only records,
// most of the file's lines, are put together here directly; a value that does not fit goes through
// the general formatter, which reports the field error.
struct SinkWriter {
  sysio::RecordSink sink;
  template <class... Items>
  void write(const Format& f, const Items&... items) {
    sysio::format_into(sink, f, items...);
  }
  void finish(const char* buf, char* p) {
    *p++ = '\r';
    *p++ = '\n';
    sink.out.append(buf, std::size_t(p - buf));
    ++sink.records;
  }
  // (TR1,I5,2(TR4,I5),7(TR2,I5))
  void element(const Format& f, std::int32_t k, std::int32_t object, const std::int32_t* nodes) {
    // The longest record is 1+5 + 2·(4+5) + 7·(2+5) = 73 columns plus CR LF, which fits in 96.
    char buf[96];
    char* p = buf;
    bool ok = put_int(p, 1, k, 5) && put_int(p, 4, object, 5) && put_int(p, 4, nodes[0], 5);
    for (int j = 1; ok && j < 8; ++j) ok = put_int(p, 2, nodes[j], 5);
    if (ok) return finish(buf, p);
    // A fast-path failure abandons the partly filled buf. The general formatter then writes the
    // whole record anew from the same values.
    write(f, k, object, std::span<const std::int32_t>(nodes, 8));
  }
  // (TR1,I5), (1X,I7) and (2(1X,I7))
  void one_int(const Format& f, std::int32_t v, int w) {
    char buf[32];
    char* p = buf;
    if (put_int(p, 1, v, w)) return finish(buf, p);
    write(f, v);
  }
  // The width is fixed at 7, so this matches (2(1X,I7)) only; the 16 columns plus CR LF fit in
  // buf.
  void two_ints(const Format& f, std::int32_t a, std::int32_t b) {
    char buf[32];
    char* p = buf;
    if (put_int(p, 1, a, 7) && put_int(p, 1, b, 7)) return finish(buf, p);
    write(f, a, b);
  }
  // A record of a blank, the number k in five columns and a fixed rest (with its record end).
  void write_numbered(int k, const std::string& rest) {
    // The result of put_int is not checked here. The caller keeps k within 1..99999 because
    // check_limits bounds the node count.
    char buf[16];
    char* p = buf;
    put_int(p, 1, k, 5);
    sink.out.append(buf, std::size_t(p - buf));
    sink.out.append(rest);
    ++sink.records;
  }
};

// The record order here must match the order in which Parser::run, object_section and tail read
// them back. A record added or moved on one side only would shift every later record.
void put_records(const ModelFileContent& c, const ModelFileWriteOptions& o, SinkWriter& out) {
  const Formats& f = formats();
  const ModelFileHeader& h = c.header;
  const int n = c.node_count, m = c.element_count, no = c.object_count, nt = c.tool_count;

  out.write(f.text, std::string_view(c.path));
  out.write(f.head1, h.header_2_1, h.time_step_count, h.time_step, h.header_2_4);
  out.write(f.head2, h.header_3_1, h.header_3_2, h.header_3_3, h.header_3_4, h.header_3_5);
  out.write(f.head3, h.header_4_1, h.header_4_2, h.header_4_3, h.header_4_4, h.header_4_5, h.header_4_6, h.header_4_7);
  out.write(f.head4, h.header_5_1, h.header_5_2, h.header_5_3, h.header_5_4, h.header_5_5);
  out.write(f.head5, h.header_6_1, h.second_save_interval, h.save_interval);
  out.write(f.pair, n, m);
  // The count is recomputed from the codes, not taken from c.coded_node_count, so it always equals
  // the number of code records written by the loop below.
  out.write(f.pair, c.surface_node_count, count_coded_nodes(c));

  const float* xyz = c.coordinates.data();
  for (int k = 1; k <= n; ++k) {
    const float* p = xyz + 3 * std::size_t(k - 1);
    out.write(f.node, k, snapped(p[0], o.zero_below), snapped(p[1], o.zero_below), snapped(p[2], o.zero_below));
  }
  const std::int32_t* conn = c.connectivity.data();
  // Connectivity is stored as 8 nodes per element, so element k's nodes begin at offset 8·(k-1).
  for (int k = 1; k <= m; ++k) out.element(f.element, k, c.element_objects(k), conn + 8 * std::size_t(k - 1));
  for (int k = 1; k <= c.surface_node_count; ++k) out.one_int(f.one, c.surface_nodes(k), 5);
  for (int k = 1; k <= n; ++k) {
    const float v = c.surface_codes(k);
    // The threshold is the one count_coded_nodes uses: a code of 0.05 is skipped, while -0.2 is
    // written.
    if (std::fabs(v) >= 0.1f) out.write(f.code, k, v);
  }
  // The node vector section is a count followed by one all-zero vector record per node; the reader
  // reads it and discards it.
  out.write(f.one, n);
  // The zero vectors differ only in their node number: the rest of the line is formatted once.
  if (n >= 1) {
    const std::string first = sysio::format_record(f.node, 1, 0.0f, 0.0f, 0.0f);
    // (TR1,I5) takes the first 6 columns, so substr(6) keeps only the three zero fields. Each
    // record then becomes a new number followed by this shared tail and the record end.
    const std::string tail = first.substr(6) + sysio::kRecordEnd;
    for (int k = 1; k <= n; ++k) out.write_numbered(k, tail);
  }

  // The object count goes into an I5 field, and the symmetry flags and the tool count into I2
  // fields.
  out.write(f.objects, no, c.symmetry_xy, c.symmetry_yz, c.symmetry_zx, nt);
  for (int k = 1; k <= no; ++k) out.write(f.link, std::span<const std::int32_t>(c.layer_links.entry(k), 5));
  for (int t = 1; t <= nt; ++t)
    out.write(f.tool, c.tool_mechanical_connection(t), c.tool_widths(1, t), c.tool_widths(2, t));
  for (int k = 1; k <= no; ++k) out.write(f.layer, std::span<const float>(c.layer_settings.entry(k), 8));
  out.write(f.one, nt);
  // The capacity record and the tool blocks appear only when there are tools, as the reader
  // expects.
  if (nt >= 1) {
    out.write(f.pair, c.facet_capacity, c.node_capacity);
    for (int t = 1; t <= nt; ++t) {
      const int nf = c.tool_facet_counts(t), np = c.tool_node_counts(t);
      // The reader reads the fourth field, which holds the plate constant, and discards it.
      out.write(f.tool_head, t, nf, np, kToolPlateConstant);
      const double z = 0.0;
      // Ten settings, all zero except the seventh, which carries connection_value.
      out.write(f.tool_settings, z, z, z, z, z, z, connection_value(c.tool_mechanical_connection(t)), z, z, z);
      for (int l = 1; l <= np; ++l)
        out.write(f.tool_node, l, c.tool_nodes(t, l, 1), c.tool_nodes(t, l, 2), c.tool_nodes(t, l, 3));
      for (int l = 1; l <= nf; ++l)
        out.write(f.tool_facet, l, c.tool_facets(t, l, 1), c.tool_facets(t, l, 2), c.tool_facets(t, l, 3));
    }
  }
  for (int k = 1; k <= no; ++k)
    out.write(f.object_data, c.naming_codes(k), c.join_partners(k), c.centroids(1, k), c.centroids(2, k),
              c.centroids(3, k));
  // Each object has two text records, the category name first and then the object name.
  for (int k = 1; k <= no; ++k) {
    out.write(f.text, std::string_view(c.category_names(k)));
    out.write(f.text, std::string_view(c.object_names(k)));
  }
  for (int k = 1; k <= n; ++k) out.two_ints(f.kinds, c.node_kinds(1, k), c.node_kinds(2, k));
  for (int k = 1; k <= n; ++k) out.one_int(f.mark, c.node_connections(k), 7);
  for (int k = 1; k <= no; ++k) {
    out.write(f.box, c.boxes(1, 1, k), c.boxes(2, 1, k), c.boxes(3, 1, k));
    out.write(f.box, c.boxes(1, 2, k), c.boxes(2, 2, k), c.boxes(3, 2, k));
  }
}

// Only a reserve hint, so an underestimate costs reallocation only. Example: 1000 nodes, 800
// elements and 5 objects give 2048 + 180000 + 24000 + 56000 + 3000 = 265048 bytes.
std::size_t estimated_size(const ModelFileContent& c) {
  return 2048 + 90 * std::size_t(c.node_count) * 2 + 24 * std::size_t(c.node_count) +
         70 * std::size_t(c.element_count) + 600 * std::size_t(c.object_count);
}

Outcome too_large(std::string what) { return failed(Status::too_large, std::move(what)); }

// Both bounds are inclusive.
bool fits(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// An array fit for `needed` entries: at least that many in its last dimension, and the given
// leading extents. Nothing is asked of an array while no entry is needed.
template <class T, int R>
bool has(const OneBased<T, R>& a, std::int64_t needed, int first = 0, int second = 0) {
  // When nothing is needed, even a missing array passes. A zero extent argument skips that extent
  // check. Example: has(coordinates, n, 3) needs count ≥ n and a first extent of exactly 3.
  if (needed <= 0) return true;
  if (!a.exists() || a.count() < needed) return false;
  if constexpr (R >= 2) {
    if (first != 0 && a.extent(1) != first) return false;
  }
  if constexpr (R >= 3) {
    if (second != 0 && a.extent(2) != second) return false;
  }
  return true;
}

// ---------------------------------------------------------------- reading

// Marks record numbers already seen so that each appears once.
struct Seen {
  // Sized n+1 so that number k indexes the vector directly; index 0 is never set.
  std::vector<unsigned char> bits;
  explicit Seen(int n) : bits(std::size_t(n) + 1, 0) {}
  // True when k lies in 1..n and was not seen before.
  bool take(std::int32_t k) {
    // std::size_t(k) >= bits.size() means k > n; k = 0 and negatives are refused by the first
    // test.
    if (k < 1 || std::size_t(k) >= bits.size() || bits[std::size_t(k)]) return false;
    bits[std::size_t(k)] = 1;
    return true;
  }
};

// Counts a final unterminated line too: "a\nb" gives 2, "a\n" gives 1, and "" gives 0.
std::int64_t count_lines(const std::string& text) {
  std::int64_t n = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

// Reads records in the order put_records writes them, into c_ and info_. A failure reports
// Status::damaged with the reader's current line and stores a failure code in info_.
class Parser {
 public:
  Parser(std::string text, ModelFileContent& c, ModelFileReadInfo& info, ModelFileReadMode mode)
      : lines_(count_lines(text)), r_(std::move(text)), c_(c), info_(info), mode_(mode) {}

  Outcome run();

 private:
  Outcome fail(int code, std::string what) {
    info_.failure_code = code;
    return failed(Status::damaged, std::move(what), r_.line_number());
  }
  // A count is plausible when it is not negative and the file has at least that many lines (a
  // bound on what it could ask to be allocated; a cut file still fails where its records end).
  bool plausible(std::int64_t count) const { return count >= 0 && count <= lines_; }
  bool object_section();
  void make_object_arrays();
  void tail();

  // Must stay declared before r_, because members are initialised in declaration order and the
  // constructor counts lines before moving text into r_.
  std::int64_t lines_;
  sysio::ListReader r_;
  ModelFileContent& c_;
  ModelFileReadInfo& info_;
  ModelFileReadMode mode_;
  // Carry object_section's failure code and message back to run, which decides whether the failure
  // is fatal.
  std::string why_;
  int why_code_ = 0;
};

Outcome Parser::run() {
  ModelFileContent& c = c_;
  ModelFileHeader& h = c.header;
  sysio::TextLine path = r_.line(kTextWidth);
  if (path.status != sysio::ReadStatus::Ok) return fail(1, "the path line is missing");
  c.path = std::move(path.text);

  if (!r_.read(h.header_2_1, h.time_step_count, h.time_step, h.header_2_4) ||
      !r_.read(h.header_3_1, h.header_3_2, h.header_3_3, h.header_3_4, h.header_3_5) ||
      !r_.read(h.header_4_1, h.header_4_2, h.header_4_3, h.header_4_4, h.header_4_5, h.header_4_6, h.header_4_7) ||
      !r_.read(h.header_5_1, h.header_5_2, h.header_5_3, h.header_5_4, h.header_5_5) ||
      !r_.read(h.header_6_1, h.second_save_interval, h.save_interval))
    return fail(1, "a header record cannot be read");
  if (!r_.read(c.node_count, c.element_count) || !r_.read(c.surface_node_count, c.coded_node_count))
    return fail(1, "the mesh counts cannot be read");
  const int n = c.node_count, m = c.element_count;
  if (!plausible(n) || !plausible(m) || !plausible(c.surface_node_count) || !plausible(c.coded_node_count))
    return fail(1, "a mesh count is negative or larger than the file");
  if (c.surface_node_count > n) return fail(1, "more surface nodes than nodes");
  if (c.coded_node_count > n) return fail(1, "more coded nodes than nodes");
  // Each node needs a node record and a node vector record, hence 2n. Example: n = 10, m = 5, 3
  // surface nodes and 2 coded nodes need 30 lines, so a 29-line file fails before any allocation.
  if (std::int64_t(n) * 2 + m + c.surface_node_count + c.coded_node_count > lines_)
    return fail(1, "the mesh counts exceed the file");

  // Arrays are sized from the counts before the records fill them. surface_nodes is sized by n,
  // which is at least the surface node count checked above.
  c.element_objects.create(m);
  c.connectivity.create(8, m);
  c.node_connections.create(n);
  c.node_kinds.create(2, n);
  c.surface_nodes.create(n);
  c.surface_codes.create(n);
  c.coordinates.create(3, n);

  {
    // n records, each with a number in 1..n and no repeats, must together be a permutation of
    // 1..n. Nodes may therefore come in any order, and every node gets coordinates.
    Seen seen(n);
    std::int32_t k = 0;
    float x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) {
      if (!r_.read(k, x, y, z)) return fail(1, "a node record cannot be read");
      if (!seen.take(k)) return fail(1, "a node number is outside 1..N or repeated");
      float* p = c.coordinates.entry(k);
      p[0] = x;
      p[1] = y;
      p[2] = z;
    }
  }
  {
    Seen seen(m);
    // An element record holds ten integers: the element number, its object and its 8 nodes.
    std::int32_t v[10];
    std::span<std::int32_t> rec(v, 10);
    for (int i = 0; i < m; ++i) {
      if (!r_.read(rec)) return fail(1, "an element record cannot be read");
      // The same permutation argument applies to elements. The object number can only be checked
      // in object_section, once the object count is known.
      if (!seen.take(v[0])) return fail(1, "an element number is outside 1..E or repeated");
      for (int j = 2; j < 10; ++j)
        if (v[j] < 1 || v[j] > n) return fail(1, "an element names a node outside 1..N");
      c.element_objects(v[0]) = v[1];
      std::copy(v + 2, v + 10, c.connectivity.entry(v[0]));
    }
  }
  // Surface nodes are stored in file order; only their range is checked, so repeats are accepted.
  for (int i = 1; i <= c.surface_node_count; ++i) {
    std::int32_t k = 0;
    if (!r_.read(k)) return fail(1, "a surface node record cannot be read");
    if (k < 1 || k > n) return fail(1, "a surface node is outside 1..N");
    c.surface_nodes(i) = k;
  }
  {
    Seen seen(n);
    std::int32_t k = 0;
    float v = 0;
    for (int i = 0; i < c.coded_node_count; ++i) {
      if (!r_.read(k, v)) return fail(1, "a surface code record cannot be read");
      if (!seen.take(k)) return fail(1, "a coded node is outside 1..N or repeated");
      c.surface_codes(k) = v;
    }
  }
  // The node vector count and the n vector records are read and discarded; the count is not
  // compared with n.
  if (!r_.read(sysio::Discard<std::int32_t>{1})) return fail(1, "the node vector count cannot be read");
  for (int i = 0; i < n; ++i)
    if (!r_.read(sysio::Discard<std::int32_t>{1}, sysio::Discard<float>{3}))
      return fail(1, "a node vector record cannot be read");

  if (!object_section()) {
    // Only a code -1 failure in solver_input mode is tolerated. A count failure, code 1, or any
    // failure in another mode ends the read with object_section's message.
    if (why_code_ != -1 || mode_ != ModelFileReadMode::solver_input) return fail(why_code_, why_);
    // Tolerated: no tools, and the closing records are read from here.
    info_.failure_code = -1;
    c.tool_count = 0;
    // If the object record failed, its count cannot be relied on; an implausible count is reset to
    // 0, so make_object_arrays allocates no more than the file could hold.
    if (!plausible(c.object_count)) c.object_count = 0;
    make_object_arrays();
    tail();
    return Outcome{};
  }

  // The tool count record may be missing (the file ends here): then the tail is read as far as it goes.
  std::int32_t t2 = 0;
  // Without this record, solver_input forces zero tools; other modes keep the object record's tool
  // count. tool_count_read stays false either way, so complete is never set.
  if (!r_.read(t2)) {
    if (mode_ == ModelFileReadMode::solver_input) c.tool_count = 0;
  } else {
    info_.tool_count_read = true;
    if (t2 != c.tool_count) return fail(1, "the two tool counts differ");
    if (c.tool_count >= 1) {
      if (!r_.read(c.facet_capacity, c.node_capacity)) return fail(1, "the tool surface capacities cannot be read");
      if (!plausible(c.facet_capacity) || !plausible(c.node_capacity))
        return fail(1, "a tool surface capacity is negative or larger than the file");
      // The tables have one slot per possible tool and a row per capacity entry, so l ≤ np ≤
      // node_capacity and l ≤ nf ≤ facet_capacity stay inside them.
      c.tool_facets.create(model_file_tool_slots, c.facet_capacity, 3);
      c.tool_nodes.create(model_file_tool_slots, c.node_capacity, 3);
      for (int t = 1; t <= c.tool_count; ++t) {
        std::int32_t number = 0, nf = 0, np = 0;
        if (!r_.read(number, nf, np, sysio::Discard<float>{1}))
          return fail(1, "a tool surface head line cannot be read");
        if (number != t) return fail(1, "a tool surface block is out of order");
        if (nf < 0 || nf > c.facet_capacity || np < 0 || np > c.node_capacity)
          return fail(1, "a tool surface is larger than its capacity");
        c.tool_facet_counts(t) = nf;
        c.tool_node_counts(t) = np;
        float settings[10];
        if (!r_.read(std::span<float>(settings, 10))) return fail(1, "a tool surface settings line cannot be read");
        // Only the seventh setting is kept, the value that put_records derives from the tool's
        // connection code.
        c.tool_plate_values(t) = settings[6];
        Seen nodes(np);
        std::int32_t l = 0;
        float x = 0, y = 0, z = 0;
        for (int i = 0; i < np; ++i) {
          if (!r_.read(l, x, y, z)) return fail(1, "a tool surface node cannot be read");
          if (!nodes.take(l)) return fail(1, "a tool surface node number is outside its range or repeated");
          c.tool_nodes(t, l, 1) = x;
          c.tool_nodes(t, l, 2) = y;
          c.tool_nodes(t, l, 3) = z;
        }
        Seen facets(nf);
        std::int32_t a = 0, b = 0, d = 0;
        for (int i = 0; i < nf; ++i) {
          if (!r_.read(l, a, b, d)) return fail(1, "a tool surface facet cannot be read");
          if (!facets.take(l)) return fail(1, "a tool surface facet number is outside its range or repeated");
          // Facet corners name this tool's own nodes, numbered 1..np.
          if (a < 1 || a > np || b < 1 || b > np || d < 1 || d > np)
            return fail(1, "a tool surface facet names a node outside its surface");
          c.tool_facets(t, l, 1) = a;
          c.tool_facets(t, l, 2) = b;
          c.tool_facets(t, l, 3) = d;
        }
      }
      // Set only after every tool block has been read.
      info_.tool_surfaces_read = true;
    }
  }
  tail();
  return Outcome{};
}

// Object count record, link records, tool records and object value records: any failure here is
// code -1, a count out of range code 1.
bool Parser::object_section() {
  ModelFileContent& c = c_;
  auto bad = [&](int code, const char* what) {
    why_code_ = code;
    why_ = what;
    return false;
  };
  if (!r_.read(c.object_count, c.symmetry_xy, c.symmetry_yz, c.symmetry_zx, c.tool_count))
    return bad(-1, "the object count record cannot be read");
  const int no = c.object_count, nt = c.tool_count;
  if (!plausible(no)) return bad(1, "the object count is negative or larger than the file");
  if (nt < 0 || nt > model_file_tool_slots) return bad(1, "the tool count is outside 0..9");
  // Example: with 3 objects, an element naming object 4 or 0 fails here with code 1.
  for (int k = 1; k <= c.element_count; ++k)
    if (c.element_objects(k) < 1 || c.element_objects(k) > no) return bad(1, "an element names an object outside 1..O");

  // The arrays must exist before the link and value records below are read into them.
  make_object_arrays();
  for (int k = 1; k <= no; ++k) {
    std::span<std::int32_t> rec(c.layer_links.entry(k), 5);
    if (!r_.read(rec)) return bad(-1, "an object link record cannot be read");
  }
  for (int t = 1; t <= nt; ++t)
    if (!r_.read(c.tool_mechanical_connection(t), c.tool_widths(1, t), c.tool_widths(2, t)))
      return bad(-1, "a tool record cannot be read");
  for (int k = 1; k <= no; ++k) {
    std::span<float> rec(c.layer_settings.entry(k), 8);
    if (!r_.read(rec)) return bad(-1, "an object value record cannot be read");
  }
  return true;
}

// The tool arrays always have model_file_tool_slots entries whatever the tool count, which
// object_section bounds by the same number. Names start as model_file_unnamed_object, so objects
// whose name records are missing keep that value.
void Parser::make_object_arrays() {
  ModelFileContent& c = c_;
  const int no = c.object_count;
  c.category_names = OneBased<std::string, 1>::filled({no}, model_file_unnamed_object);
  c.object_names = OneBased<std::string, 1>::filled({no}, model_file_unnamed_object);
  c.layer_links.create(5, no);
  c.naming_codes.create(no);
  c.join_partners.create(no);
  c.centroids.create(3, no);
  c.layer_settings.create(8, no);
  c.boxes.create(3, 2, no);
  c.tool_mechanical_connection.create(model_file_tool_slots);
  c.tool_widths.create(2, model_file_tool_slots);
  c.tool_facet_counts.create(model_file_tool_slots);
  c.tool_node_counts.create(model_file_tool_slots);
  c.tool_plate_values.create(model_file_tool_slots);
}

// Object data and names, node kinds and connections, boxes: a failure ends the tail without a code.
void Parser::tail() {
  ModelFileContent& c = c_;
  const int no = c.object_count, n = c.node_count;
  info_.centroid_flag = 1;
  bool names_ok = true;
  // The loop stops at the first failed record, and the name loop below is then skipped.
  for (int k = 1; k <= no && names_ok; ++k)
    names_ok =
        bool(r_.read(c.naming_codes(k), c.join_partners(k), c.centroids(1, k), c.centroids(2, k), c.centroids(3, k)));
  for (int k = 1; k <= no && names_ok; ++k) {
    sysio::TextLine first = r_.line(kTextWidth);
    if (first.status != sysio::ReadStatus::Ok) {
      names_ok = false;
      break;
    }
    c.category_names(k) = std::move(first.text);
    sysio::TextLine second = r_.line(kTextWidth);
    if (second.status != sysio::ReadStatus::Ok) {
      names_ok = false;
      break;
    }
    c.object_names(k) = std::move(second.text);
  }
  if (!names_ok) {
    info_.centroid_flag = 0;
    // solver_input stops here; other modes go on reading node kinds from the current line.
    if (mode_ == ModelFileReadMode::solver_input) return;
  }

  for (int k = 1; k <= n; ++k)
    if (!r_.read(c.node_kinds(1, k), c.node_kinds(2, k))) return;
  for (int k = 1; k <= n; ++k)
    if (!r_.read(c.node_connections(k))) return;
  info_.box_flag = 1;
  for (int k = 1; k <= no; ++k) {
    if (!r_.read(c.boxes(1, 1, k), c.boxes(2, 1, k), c.boxes(3, 1, k)) ||
        !r_.read(c.boxes(1, 2, k), c.boxes(2, 2, k), c.boxes(3, 2, k))) {
      info_.box_flag = 0;
      return;
    }
  }
  // box_flag is 1 at this point, so a complete read needs the repeated tool count record and every
  // object data and name record.
  info_.complete = info_.tool_count_read && info_.centroid_flag == 1;
}

}  // namespace

// Counts codes with magnitude at least 0.1: codes 0.05, -0.2 and 1.0 give 2.
std::int32_t count_coded_nodes(const ModelFileContent& c) {
  std::int32_t v = 0;
  for (int k = 1; k <= c.node_count; ++k)
    if (std::fabs(c.surface_codes(k)) >= 0.1f) ++v;
  return v;
}

// Runs before any output, so a failing content produces no text. The checks go from counts, to
// array sizes, to values, and the value loops index only arrays already shown large enough.
Outcome check_limits(const ModelFileContent& c) {
  if (c.path.size() > kTextWidth) return too_large("path longer than 256 bytes");
  // A line break would split the first record and shift every record after it.
  if (c.path.find_first_of("\r\n") != std::string::npos) return too_large("path holds a line break");
  const int n = c.node_count, m = c.element_count, no = c.object_count, nt = c.tool_count;
  // A negative count is reported as damaged rather than too large.
  if (n < 0 || m < 0 || no < 0 || nt < 0 || c.surface_node_count < 0) return failed(Status::damaged, "negative count");
  if (n > kMaxCount || m > kMaxCount) return too_large("more than 99999 nodes or elements");
  if (c.surface_node_count > kMaxCount) return too_large("more than 99999 surface nodes");
  // Object numbers are written in I2 fields in the link records.
  if (no > kMaxTwoColumns) return too_large("object number above 99");
  if (nt > model_file_tool_slots) return too_large("more than 9 tools");

  if (!has(c.coordinates, n, 3) || !has(c.surface_codes, n) || !has(c.node_kinds, n, 2) || !has(c.node_connections, n))
    return failed(Status::damaged, "a node array holds fewer entries than nodes");
  if (!has(c.element_objects, m) || !has(c.connectivity, m, 8))
    return failed(Status::damaged, "an element array holds fewer entries than elements");
  if (!has(c.surface_nodes, c.surface_node_count))
    return failed(Status::damaged, "the surface node list holds fewer entries than its count");
  if (!has(c.layer_links, no, 5) || !has(c.layer_settings, no, 8) || !has(c.naming_codes, no) ||
      !has(c.join_partners, no) || !has(c.centroids, no, 3) || !has(c.category_names, no) || !has(c.object_names, no) ||
      !has(c.boxes, no, 3, 2))
    return failed(Status::damaged, "an object array holds fewer entries than objects");
  if (!has(c.tool_mechanical_connection, nt) || !has(c.tool_widths, nt, 2) || !has(c.tool_facet_counts, nt) ||
      !has(c.tool_node_counts, nt))
    return failed(Status::damaged, "a tool array holds fewer entries than tools");

  for (int k = 1; k <= m; ++k)
    if (!fits(c.element_objects(k), -9999, kMaxTwoColumns)) return too_large("object number above 99");
  // Scans all 8·m connectivity entries as one flat run.
  for (std::size_t i = 0; i < 8 * std::size_t(m); ++i)
    if (!fits(c.connectivity.data()[i], -9999, kMaxCount)) return too_large("more than 99999 nodes or elements");
  for (int k = 1; k <= no; ++k) {
    for (int j = 1; j <= 5; ++j)
      if (!fits(c.layer_links(j, k), -9, kMaxTwoColumns)) return too_large("object number above 99");
    if (!fits(c.naming_codes(k), -99, kMaxThreeColumns) || !fits(c.join_partners(k), -99, kMaxThreeColumns))
      return too_large("naming code or join partner above 999");
    if (c.category_names(k).size() > kTextWidth || c.object_names(k).size() > kTextWidth)
      return too_large("object name longer than 256 characters");
  }
  if (!fits(c.symmetry_xy, -9, kMaxTwoColumns) || !fits(c.symmetry_yz, -9, kMaxTwoColumns) ||
      !fits(c.symmetry_zx, -9, kMaxTwoColumns))
    return too_large("symmetry flag above 99");
  for (int t = 1; t <= nt; ++t)
    if (!fits(c.tool_mechanical_connection(t), -9, kMaxTwoColumns)) return too_large("tool connection code above 99");
  if (nt >= 1) {
    if (!fits(c.facet_capacity, 0, kMaxCount) || !fits(c.node_capacity, 0, kMaxCount))
      return too_large("more than 99999 tool surface points or facets");
    for (int t = 1; t <= nt; ++t) {
      const int nf = c.tool_facet_counts(t), np = c.tool_node_counts(t);
      if (nf < 0 || np < 0 || nf > c.facet_capacity || np > c.node_capacity)
        return failed(Status::damaged, "a tool surface is larger than its capacity");
      // Checked for each tool against that tool's own counts, so the writer's indices t, l stay
      // inside both tables.
      if (!c.tool_nodes.exists() || c.tool_nodes.extent(1) < nt || c.tool_nodes.extent(2) < np ||
          !c.tool_facets.exists() || c.tool_facets.extent(1) < nt || c.tool_facets.extent(2) < nf)
        return failed(Status::damaged, "the tool surface tables are smaller than the tool surfaces");
    }
  }
  for (int k = 1; k <= n; ++k)
    if (!fits(c.node_kinds(1, k), -999999, kMaxSevenColumns) || !fits(c.node_kinds(2, k), -999999, kMaxSevenColumns) ||
        !fits(c.node_connections(k), -999999, kMaxSevenColumns))
      return too_large("node kind or connection number above 9999999");
  return Outcome{};
}

Outcome encode(const ModelFileContent& c, const ModelFileWriteOptions& options, std::string& out) {
  if (Outcome o = check_limits(c); !o) return o;
  SinkWriter w;
  w.sink.out.reserve(estimated_size(c));
  put_records(c, options, w);
  // Catches field errors that the general formatter reports, such as a value too wide for a D or F
  // field, which check_limits does not test.
  if (w.sink.error_record != 0)
    return failed(
        Status::too_large,
        "a value does not fit its field " + w.sink.error_descriptor + " in line " + std::to_string(w.sink.error_record),
        w.sink.error_record);
  // out is replaced only on success; on failure it is left as it was.
  out = std::move(w.sink.out);
  return Outcome{};
}

Outcome write(const std::filesystem::path& path, const ModelFileContent& c, const ModelFileWriteOptions& options) {
  std::string text;
  if (Outcome o = encode(c, options, text); !o) return o;
  // The whole text is built and checked before the file is touched. A failed write is reported as
  // write_failed with the I/O message.
  sysio::IoStatus st = sysio::write_file_atomically(path, text);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return Outcome{};
}

Outcome parse(std::string text, ModelFileContent& out, ModelFileReadInfo& info, ModelFileReadMode mode) {
  ModelFileContent scratch;
  ModelFileReadInfo ri;
  Outcome o = Parser(std::move(text), scratch, ri, mode).run();
  // info is copied even on failure. out is replaced only on success, so a failed parse leaves the
  // caller's content unchanged.
  info = ri;
  if (o) out = std::move(scratch);
  return o;
}

Outcome read(const std::filesystem::path& path, ModelFileContent& out, ModelFileReadInfo& info,
             ModelFileReadMode mode) {
  // At most 99,999 nodes and elements with the per-object data: a larger file is not a model file.
  constexpr std::int64_t max_file_bytes = std::int64_t{256} << 20;
  std::string text;
  sysio::IoStatus io;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes, &io); !o) {
    // On a read failure, info is reset and given failure code 1 and the I/O status, and out is not
    // touched.
    info = ModelFileReadInfo{};
    info.failure_code = 1;
    info.io = std::move(io);
    return o;
  }
  return parse(std::move(text), out, info, mode);
}

}  // namespace formats::model_file
