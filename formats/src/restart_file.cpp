/*
 * Reads and writes restart files: line-oriented text records holding a workpiece (title, header,
 * nodes, elements and a series of counted blocks) or a set of tools. On reading, Records takes
 * each record straight from its own line while the values are plain numbers. At the first record
 * that is not, it hands that line and the rest of the text to sysio::ListReader. TextLines and
 * FileLines give Records one interface over a text in memory or a file read in blocks. Every count
 * and line number is checked against the input size and its block before anything is allocated or
 * stored. On writing, Text puts fixed columns into a string or streams them in pieces, while the
 * reference encoders use sysio::Format; same_bits compares results bit for bit.
 */
#include "formats/restart_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "fast_fields.hpp"
#include "formats/read_block.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/file_blocks.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/memory.hpp"
#include "sysio/text_file.hpp"

namespace formats::restart_file {

namespace {

using sysio::ListItem;

// The lines of a restart text in memory, for the fast path of the records.
struct TextLines {
  fast::Lines lines;
  explicit TextLines(std::string_view text) : lines(text) {}
  bool at_end() const { return lines.at_end(); }
  std::string_view next() { return lines.next(); }
  std::int64_t number() const { return lines.number; }
  // The text from the line start `from` to the end (nothing for nullptr), appended to `out`.
  bool rest(const char* from, std::string& out, Outcome&) {
    // The length runs to the end of the whole text, so the list reader gets the line holding
    // `from` and every line after it; memory cannot fail, so the outcome is never set.
    if (from != nullptr) out.append(from, std::size_t(lines.text.data() + lines.text.size() - from));
    return true;
  }
};

// The same lines from a file, a block at a time.
struct FileLines {
  sysio::FileBlocks& file;
  fast::FileLines lines;
  // Small blocks: the buffer's fresh pages cost more than the extra reads.
  explicit FileLines(sysio::FileBlocks& f) : file(f), lines(f) { lines.block = read_block(std::size_t(1) << 18); }
  bool at_end() { return lines.at_end(); }
  std::string_view next() { return lines.next(); }
  std::int64_t number() const { return lines.number; }
  // `from` lies in the line last returned: no fill has moved the buffer since.
  bool rest(const char* from, std::string& out, Outcome& fault) {
    // A read error met while scanning lines is reported before anything is copied, so the list
    // reader never starts on a cut-off text.
    if (!lines.status.ok()) {
      fault = failed(Status::damaged, lines.status.message());
      return false;
    }
    // The end is that of all data read into the buffer so far, not of the current line, so the
    // bytes already buffered after `from` are kept before the remaining blocks are appended.
    const char* const end = lines.buf.data() + lines.len;
    if (from != nullptr) out.append(from, std::size_t(end - from));
    // The rest of the file is appended block by block until its end: from here on every record is
    // parsed from this one string.
    while (!file.at_end()) {
      if (sysio::IoStatus st = file.append(out, lines.block); !st.ok()) {
        fault = failed(Status::damaged, st.message());
        return false;
      }
    }
    return true;
  }
};

// Free-form records with the outcome of the first fault, naming its line. A record whose values
// stand on its own line as plain blank-separated numbers is taken straight from that line; the
// first record that is not (a comma, a record running over several lines, an unusual token, the
// end of the text) and everything after it go to the list reader, which decides as it always did.
// `literal` gives every record to the list reader.
template <class Lines>
class Records {
 public:
  // `size` is the byte length of the whole input; it serves only as the upper bound in count_ok.
  Records(Lines& lines, std::int64_t size, bool literal) : lines_(lines), size_(size), literal_(literal) {}

  // The title line, cut to the title width, trailing blanks dropped; false at the end.
  bool title(std::string& t) {
    // In literal mode the list reader takes over before the first line, with base_ 0, so even the
    // title comes from it.
    if (literal_) {
      if (!to_list(nullptr)) return false;
      sysio::TextLine l = list_->line(title_width);
      if (l.status != sysio::ReadStatus::Ok) return false;
      t = std::move(l.text);
      return true;
    }
    // The fast title cuts by bytes and never parses numbers, so any title text passes.
    if (lines_.at_end()) return false;
    std::string_view l = lines_.next();
    if (l.size() > title_width) l = l.substr(0, title_width);
    t = std::string(sysio::trim_right(l));
    return true;
  }

  // One record of the given items; false (and the fault kept) when it does not read.
  bool read(std::initializer_list<ListItem> items, const char* what) {
    // When the fast path fails it has already switched to the list reader, which then reads the
    // same items again from the start of the failed line and overwrites anything stored from it. A
    // false return with list_ still empty means the switch itself failed on I/O, and fail_io
    // reports that fault.
    if (!list_ && read_line(items.begin(), items.size())) return true;
    if (!list_) return fail_io();
    sysio::ReadResult r = list_->read_items(items.begin(), items.size());
    if (r) return true;
    fault_ =
        failed(Status::damaged,
               std::string(what) + (r.status == sysio::ReadStatus::Eof ? ": the file ends early" : ": not a number"),
               r.line + base_);
    return false;
  }

  // A count that cannot be negative and must leave room for its lines (each value takes at least
  // two bytes), so a damaged count never asks for a huge allocation.
  bool count_ok(int count, int values_per_line, const char* what) {
    // Computed in double so a huge count cannot overflow int. Example: 1000 nodes at 4 values need
    // at least 8000 bytes, so a 5000-byte input rejects them. A negative count fails here too,
    // before it reaches an allocation.
    if (count >= 0 && double(count) * values_per_line * 2 <= double(size_)) return true;
    fault_ = failed(Status::damaged, std::string(what) + ": count " + std::to_string(count) + " is not possible",
                    line_number());
    return false;
  }

  // The number a line starts with: within 1..n and not met before in its block.
  bool number_ok(int k, int n, std::vector<char>& seen, const char* what) {
    // `seen` has n + 1 entries and slot 0 stays unused; the range test comes first, so indexing is
    // always in bounds. Because callers read exactly n lines with n distinct numbers, every entry
    // 1..n is written exactly once, in whatever order the lines stand.
    if (k >= 1 && k <= n && !seen[std::size_t(k)]) {
      seen[std::size_t(k)] = 1;
      return true;
    }
    fault_ = failed(Status::damaged,
                    std::string(what) + ": number " + std::to_string(k) +
                        (k >= 1 && k <= n ? " repeated" : " outside 1.." + std::to_string(n)),
                    line_number());
    return false;
  }

  // Only the range is checked: references may repeat, unlike line numbers.
  bool reference_ok(int node, int n, const char* what) {
    if (node >= 1 && node <= n) return true;
    fault_ = failed(Status::damaged,
                    std::string(what) + ": node " + std::to_string(node) + " outside 1.." + std::to_string(n),
                    line_number());
    return false;
  }

  // Any message, attributed to the line last consumed.
  bool fail(const std::string& what) {
    fault_ = failed(Status::damaged, what, line_number());
    return false;
  }

  Outcome fault() const { return fault_; }

  // Lines consumed so far.
  std::int64_t line_number() const { return list_ ? list_->line_number() + base_ : lines_.number(); }

 private:
  // The fast path: the record's values are the first tokens of the next line.
  bool read_line(const ListItem* items, std::size_t count) {
    // `&& false` makes this return false even when the switch succeeds, so read() goes on to the
    // list reader; at the end of the text that reader holds only the mark and reports the early
    // end.
    if (lines_.at_end()) return to_list(nullptr) && false;
    const std::string_view line = lines_.next();
    const char* p = line.data();
    const char* const end = p + line.size();
    for (std::size_t k = 0; k < count; ++k) {
      const ListItem& it = items[k];
      // An item of zero values cannot be taken fast, so it goes to the list reader.
      bool ok = it.n > 0;
      if (it.type == ListItem::Int32) {
        // Values are stored as they are scanned; a later failure on the same line leaves them to
        // be overwritten by the list reader.
        for (std::size_t j = 0; ok && j < it.n; ++j) ok = next_value(p, end, static_cast<std::int32_t*>(it.p)[j]);
      } else if (it.type == ListItem::Double) {
        for (std::size_t j = 0; ok && j < it.n; ++j) ok = next_value(p, end, static_cast<double*>(it.p)[j]);
      } else {
        // Item types other than Int32 and Double are left to the list reader.
        ok = false;
      }
      // Any miss hands over from the start of this line, not from the failed value, so the list
      // reader sees the whole record. Tokens after the last wanted value are not looked at.
      if (!ok) return to_list(line.data()) && false;
    }
    return true;
  }

  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  // The next value of the line, after blanks, tabs and carriage returns: the common forms are
  // scanned in place; any other token (up to a separator) goes to the general parsers. False for
  // the end of the line, a comma (the list reader decides about commas) or a token that does not parse.
  template <class T>
  static bool next_value(const char*& p, const char* end, T& v) {
    while (p < end && is_blank(*p)) ++p;
    // Running out of line means the record continues on the next line, which only the list reader
    // handles.
    if (p == end) return false;
    const char* q = p;
    // The quick scan counts only if the token ends at a blank or the line end: "12," or "1.5x"
    // fall through to the general path.
    if (scan(q, end, v) && (q == end || is_blank(*q))) {
      p = q;
      return true;
    }
    // q walks to the end of the token; a comma right after it gives false, so comma-separated
    // input always goes to the list reader.
    q = p;
    while (q < end && !is_blank(*q) && *q != ',') ++q;
    if (q < end && *q == ',') return false;
    const std::string_view token(p, std::size_t(q - p));
    bool ok;
    if constexpr (std::is_same_v<T, double>)
      ok = fast::parse_real(token, v);
    else
      ok = fast::parse_int(token, v);
    // p is advanced even on a failed parse; the caller then abandons the line anyway.
    p = q;
    return ok;
  }

  // [-]digits, at most nine of them.
  static bool scan(const char*& p, const char* end, std::int32_t& v) {
    // At most nine digits keep x at 999,999,999 or less, so it cannot overflow int32; longer
    // numbers, leading zeros included, go to fast::parse_int. Example: "-123" gives x 123 and v
    // -123; a lone "-" fails at the check for no digits.
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const first = p;
    std::int32_t x = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (p - first == 9) return false;
      x = 10 * x + (*p - '0');
    }
    if (p == first) return false;
    v = negative ? -x : x;
    return true;
  }

  // The writers' form [-]digits.digits[(D|E)(+|-)digits], the exponent at most three digits: with
  // at most 19 significant digits (below 2^53) and a power of ten within 22, one exact
  // multiplication or division rounds it correctly, as the general parser does.
  static bool scan(const char*& p, const char* end, double& v) {
    // Every power up to 1e22 is exactly representable in a double, which is what makes the single
    // multiplication or division correctly rounded.
    static constexpr double exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t m = 0;
    int digits = 0, scale = 0;
    const char* const first = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      // Zeros before the first nonzero digit neither count toward the 19 digits nor change m.
      if (m == 0 && *p == '0') continue;
      if (++digits > 19) return false;
      m = m * 10 + std::uint64_t(*p - '0');
    }
    // A digit before the point and the point itself are required: "5", ".5" and "5E+01" all go to
    // the general parser.
    if (p == first || p == end || *p != '.') return false;
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
      // The scale drops for every fraction digit, even a skipped leading zero. Example: "0.0012"
      // gives m 12 and scale -4, that is 12e-4.
      --scale;
      if (m == 0 && *p == '0') continue;
      if (++digits > 19) return false;
      m = m * 10 + std::uint64_t(*p - '0');
    }
    if (p < end && (*p == 'D' || *p == 'E')) {
      // The exponent needs D or E, a sign and at least one digit: "1.0D+05" passes, "1.0E5" goes
      // to the general parser.
      if (end - p < 3 || (p[1] != '+' && p[1] != '-')) return false;
      const bool down = p[1] == '-';
      p += 2;
      const char* const digits_from = p;
      int e = 0;
      for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (p - digits_from == 3) return false;
        e = 10 * e + (*p - '0');
      }
      if (p == digits_from) return false;
      scale += down ? -e : e;
    }
    double d = 0.0;
    // A zero mantissa gives zero whatever the exponent, and "-0.0" keeps its sign through the
    // negation below.
    if (m != 0) {
      // Up to 2^53 the mantissa converts to double exactly. Example: "1.2345678D+02" gives m
      // 12345678 and scale -5, so the result is 12345678 / 1e5 = 123.45678 in one rounding.
      if (m > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
      d = scale >= 0 ? double(m) * exact[scale] : double(m) / exact[-scale];
    }
    v = negative ? -d : d;
    return true;
  }

  // From the line starting at `from` on (nullptr: from the next line), the list reader takes over.
  bool to_list(const char* from) {
    // Switching happens at most once; later calls change nothing.
    if (list_) return true;
    // The list reader drops a byte-order mark at the start of its text: one is put there, so that
    // the rest of the text is read exactly as it stands.
    std::string rest = "\xEF\xBB\xBF";
    if (from != nullptr) {
      base_ = lines_.number() - 1;
    } else {
      // Nothing of the next line has been taken yet, so base_ is the count so far; at the end of
      // the text `from` stays null and the list reader gets only the mark.
      base_ = lines_.number();
      // Taking the line here gives its start, and for FileLines it keeps the rule that `from` lies
      // in the line last returned.
      if (!lines_.at_end()) from = lines_.next().data();
    }
    // On an I/O failure list_ stays empty and the fault waits in io_fault_ for fail_io.
    if (!lines_.rest(from, rest, io_fault_)) return false;
    // From here on lines_ is no longer read; every later record comes from list_.
    list_.emplace(std::move(rest));
    return true;
  }

  bool fail_io() {
    fault_ = io_fault_;
    return false;
  }

  Lines& lines_;
  std::int64_t size_;
  bool literal_;
  // Empty while the fast path runs; once engaged, it holds the rest of the text for the remaining
  // records.
  std::optional<sysio::ListReader> list_;
  std::int64_t base_ = 0;  // lines before the list reader's text
  // fault_ is the reported fault; io_fault_ holds a failure of lines_.rest until read() copies it
  // into fault_.
  Outcome fault_, io_fault_;
};

// These items point into the caller's variables; the read stores through them, so those must
// outlive the read call.
ListItem I(int& v) { return {ListItem::Int32, &v, 1}; }
ListItem R(double& v) { return {ListItem::Double, &v, 1}; }
ListItem Rs(double* v, std::size_t n) { return {ListItem::Double, v, n}; }
ListItem Is(int* v, std::size_t n) { return {ListItem::Int32, v, n}; }

// Makes an array afresh, every entry 0, with the huge-page hint on large storage before its first
// touch: fresh small pages cost more than the parsing on some machines.
template <class T, int R>
void create_array(core::OneBased<T, R>& a, std::type_identity_t<std::array<int, std::size_t(R)>> extents) {
  std::size_t n = 1;
  // A negative extent counts as 0, so the product is never negative.
  for (int x : extents) n *= std::size_t(std::max(x, 0));
  std::vector<T>& v = a.storage();
  // Storage that is already large enough is reused as it stands, without the hint.
  if (v.capacity() < n) {
    // Huge pages come only in aligned 2 MB windows: room for one more lets them cover a megabyte
    // array whatever its start.
    constexpr std::size_t huge = std::size_t(2) << 20;
    const std::size_t bytes = n * sizeof(T);
    std::vector<T> fresh;
    // From 1 MB up, room for 2 MB more is reserved: for doubles that is n + 262144 entries.
    fresh.reserve(bytes >= huge / 2 ? n + huge / sizeof(T) : n);
    sysio::prefer_huge_pages(fresh.data(), fresh.capacity() * sizeof(T));
    v.swap(fresh);
  }
  // Extents are set and every entry becomes T{}, whether the storage is fresh or reused.
  a.refill(extents, T{});
}

// A block of `count` lines "number, n reals" with the reals of line k stored at rows + n (k - 1).
template <class In>
bool read_rows(In& in, int count, int n, double* rows, const char* what) {
  // `v` holds at most nine reals, so n must not exceed 9; the callers pass 1, 3, 4, 8 or 9.
  std::vector<char> seen(std::size_t(count) + 1, 0);
  double v[9];
  for (int line = 0; line < count; ++line) {
    int k = 0;
    if (!in.read({I(k), Rs(v, std::size_t(n))}, what)) return false;
    if (!in.number_ok(k, count, seen, what)) return false;
    // Line k goes to entry k - 1 whatever its position in the file. Example: n 3 and k 2 fill
    // rows[3..5].
    std::copy(v, v + n, rows + std::size_t(n) * std::size_t(k - 1));
  }
  return true;
}

// The same into a (n x count) array made here.
template <class In>
bool read_real_rows(In& in, int count, int n, core::OneBased<double, 2>& rows, const char* what) {
  // The first extent is the value within a row, so read_rows finds row k at data() + n(k - 1).
  create_array(rows, {n, count});
  return read_rows(in, count, n, rows.data(), what);
}

template <class In>
bool read_count(In& in, int& count, int values_per_line, const char* what) {
  // The count record, then its plausibility against the input size; a failure in either leaves the
  // fault in `in`.
  return in.read({I(count)}, what) && in.count_ok(count, values_per_line, what);
}

template <class In>
bool zero_or(In& in, int count, int expected, const char* what) {
  // A block is either absent or has one line per element.
  if (count == 0 || count == expected) return true;
  return in.fail(std::string(what) + ": count " + std::to_string(count) + " is neither 0 nor the element count");
}

}  // namespace

// The first '_' must stand three positions after the first '.', with at least three characters
// before it. The text before '_' is parsed as the version. Example: "10.25_..." has '.' at
// position 3 and '_' at 6, so "10.25" goes to sysio::parse_real. Any other layout or a failed
// parse gives 0.0.
double parse_format_version(std::string_view title) {
  if (title.size() > title_width) title = title.substr(0, title_width);
  std::size_t u = title.find('_'), d = title.find('.');
  // Positions count from 1, 0 when absent.
  std::size_t up = u == std::string_view::npos ? 0 : u + 1, dp = d == std::string_view::npos ? 0 : d + 1;
  if (up < 4 || up != dp + 3) return 0.0;
  double v = 0.0;
  if (sysio::parse_real(title.substr(0, up - 1), v) != sysio::ReadStatus::Ok) return 0.0;
  return v;
}

namespace {

template <class In>
Outcome read_workpiece_records(In& in, Workpiece& out, ReadOptions options) {
  Workpiece w;
  if (!in.title(w.title)) return failed(Status::damaged, "no title", 1);
  // The trailing blanks dropped on reading are put back, so a stored title always has the full
  // title width.
  w.title.resize(title_width, ' ');
  const double version = parse_format_version(w.title);
  // Written as a negation so that a NaN version is rejected as well.
  if (!(version >= lowest_version))
    return failed(Status::unsupported,
                  version == 0.0 ? "the title holds no format version" : "format version below 1.179", 1);

  Header& h = w.header;
  // The seven header records are read in order; the first that fails stops the chain and keeps its
  // fault.
  if (!in.read({I(h.h1_int_1), I(h.h1_int_2), R(h.h1_real_1), R(h.h1_real_2)}, "header 1") ||
      !in.read({Rs(h.h2_real.data(), 5)}, "header 2") ||
      !in.read(
          {R(h.h3_real_1), I(h.h3_int_1), R(h.h3_real_2), R(h.h3_real_3), I(h.h3_int_2), R(h.h3_real_4), I(h.h3_int_3)},
          "header 3") ||
      !in.read({I(h.nodes_per_element), Is(h.h4_int.data(), 4)}, "header 4") ||
      !in.read({Is(h.h5_int.data(), 3)}, "header 5") || !in.read({I(h.node_count), I(h.element_count)}, "header 6") ||
      !in.read({I(h.surface_node_count), I(h.coded_node_count)}, "header 7"))
    return in.fault();
  if (h.nodes_per_element != 8)
    return failed(Status::damaged, "nodes per element " + std::to_string(h.nodes_per_element) + " is not 8", 5);
  const int N = h.node_count, E = h.element_count;
  // Each count is checked against the input size before any array is made; the second argument is
  // the fewest values one of its lines can hold.
  if (!in.count_ok(N, 4, "node count") || !in.count_ok(E, 10, "element count") ||
      !in.count_ok(h.surface_node_count, 1, "surface node count") ||
      !in.count_ok(h.coded_node_count, 2, "coded node count"))
    return in.fault();

  // N lines "k x y z" into a 3 x N array.
  if (!read_real_rows(in, N, 3, w.nodes, "nodes")) return in.fault();

  create_array(w.element_group, {E});
  create_array(w.elements, {8, E});
  {
    std::vector<char> seen(std::size_t(E) + 1, 0);
    int row[9];
    for (int line = 0; line < E; ++line) {
      int k = 0;
      // row[0] is the element group and row[1..8] its eight node numbers.
      if (!in.read({I(k), Is(row, 9)}, "elements") || !in.number_ok(k, E, seen, "elements")) return in.fault();
      // Every node of an element must lie within 1..N.
      for (int j = 1; j <= 8; ++j)
        if (!in.reference_ok(row[j], N, "elements")) return in.fault();
      w.element_group(k) = row[0];
      std::copy(row + 1, row + 9, w.elements.entry(k));
    }
  }
  // With elements_only, reading stops here and every later block of `out` stays empty.
  if (options.elements_only) {
    w.stopped_after_elements = true;
    out = std::move(w);
    return {};
  }

  // One node per line with no line number; each must be a node within 1..N.
  w.surface_nodes.create({h.surface_node_count}, 0);
  for (int s = 1; s <= h.surface_node_count; ++s)
    if (!in.read({I(w.surface_nodes(s))}, "surface nodes") || !in.reference_ok(w.surface_nodes(s), N, "surface nodes"))
      return in.fault();

  // Every node gets an entry, 0 unless a coded line sets it; since line numbers must be distinct
  // nodes, a coded count above N has to repeat one and fails.
  create_array(w.boundary_code, {N});
  {
    std::vector<char> seen(std::size_t(N) + 1, 0);
    for (int line = 0; line < h.coded_node_count; ++line) {
      int k = 0;
      double code = 0;
      if (!in.read({I(k), R(code)}, "boundary codes") || !in.number_ok(k, N, seen, "boundary codes")) return in.fault();
      w.boundary_code(k) = code;
    }
  }

  // The node vectors have their own count line; the element values that follow have none: exactly
  // E lines of nine reals.
  if (!read_count(in, w.node_vector_count, 4, "node vectors") ||
      !read_real_rows(in, w.node_vector_count, 3, w.node_vectors, "node vectors") ||
      !read_real_rows(in, E, 9, w.element_values, "element values"))
    return in.fault();
  create_array(w.node_scalars, {N});
  if (!read_rows(in, N, 1, w.node_scalars.data(), "node scalars")) return in.fault();

  // The link table's count and kind come first; only the two kinds below have lines.
  if (!in.read({I(w.link_count), I(w.link_kind)}, "link table")) return in.fault();
  if (w.link_kind == 1 || w.link_kind == 2) {
    // Kind 1 has 6 integers per line after the line number and kind 2 has 7.
    const int width = w.link_kind == 1 ? 6 : 7;
    if (!in.count_ok(w.link_count, width + 1, "link table")) return in.fault();
    w.links.create({width, w.link_count}, 0);
    std::vector<char> seen(std::size_t(w.link_count) + 1, 0);
    int row[7];
    for (int line = 0; line < w.link_count; ++line) {
      int k = 0;
      if (!in.read({I(k), Is(row, std::size_t(width))}, "link table") ||
          !in.number_ok(k, w.link_count, seen, "link table"))
        return in.fault();
      std::copy(row, row + width, w.links.entry(k));
    }
  } else if (w.link_count < 0) {
    in.fail("link table: negative count");
    return in.fault();
  }

  // `count` is reused by each of the following blocks in turn.
  int count = 0;
  if (!read_count(in, count, 5, "vector records") || !read_real_rows(in, count, 4, w.vector_records, "vector records"))
    return in.fault();

  if (!read_count(in, count, 3, "scalar records")) return in.fault();
  w.scalar_record_reals.create({count}, 0.0);
  w.scalar_record_ints.create({count}, 0);
  {
    std::vector<char> seen(std::size_t(count) + 1, 0);
    for (int line = 0; line < count; ++line) {
      int k = 0, iv = 0;
      double rv = 0;
      if (!in.read({I(k), R(rv), I(iv)}, "scalar records") || !in.number_ok(k, count, seen, "scalar records"))
        return in.fault();
      w.scalar_record_reals(k) = rv;
      w.scalar_record_ints(k) = iv;
    }
  }

  if (!read_count(in, count, 6, "point records")) return in.fault();
  w.point_record_ints.create({count}, 0);
  w.point_record_reals.create({5, count}, 0.0);
  // The leading number of a point record is stored as data, not checked as a line number.
  for (int k = 1; k <= count; ++k)
    if (!in.read({I(w.point_record_ints(k)), Rs(w.point_record_reals.entry(k), 5)}, "point records")) return in.fault();

  // Element flags, gauss values and element extras each have either no lines or one per element.
  if (!read_count(in, count, 2, "element flags") || !zero_or(in, count, E, "element flags")) return in.fault();
  create_array(w.element_flags, {count});
  {
    std::vector<char> seen(std::size_t(count) + 1, 0);
    for (int line = 0; line < count; ++line) {
      int k = 0, v = 0;
      if (!in.read({I(k), I(v)}, "element flags") || !in.number_ok(k, count, seen, "element flags")) return in.fault();
      w.element_flags(k) = v;
    }
  }

  if (!read_count(in, count, 9, "gauss values") || !zero_or(in, count, E, "gauss values") ||
      !read_real_rows(in, count, 8, w.gauss_values, "gauss values"))
    return in.fault();
  if (!read_count(in, count, 2, "element extra") || !zero_or(in, count, E, "element extra")) return in.fault();
  create_array(w.element_extra, {count});
  if (!read_rows(in, count, 1, w.element_extra.data(), "element extra")) return in.fault();

  // Two blocks of the same count follow one count line: the first tensors of every pair, then the
  // second.
  if (!read_count(in, w.tensor_count, 20, "tensor pairs") ||
      !read_real_rows(in, w.tensor_count, 9, w.tensors_1, "tensor pairs") ||
      !read_real_rows(in, w.tensor_count, 9, w.tensors_2, "tensor pairs"))
    return in.fault();

  // `out` is only replaced once everything has been read; a failure leaves it as it was.
  out = std::move(w);
  return {};
}

template <class In>
Outcome read_tools_records(In& in, ToolSet& out) {
  ToolSet ts;
  int count = 0;
  // Tool count, then the header with the facet and node maxima; all three are checked against the
  // input size.
  if (!in.read({I(count)}, "tool count") || !in.count_ok(count, 14, "tool count") ||
      !in.read({I(ts.facet_max), I(ts.node_max)}, "tool header") || !in.count_ok(ts.facet_max, 4, "facet maximum") ||
      !in.count_ok(ts.node_max, 4, "node maximum"))
    return in.fault();
  // Tools are stored by their number, so their order in the file does not matter.
  ts.tools.resize(std::size_t(count));
  std::vector<char> seen(std::size_t(count) + 1, 0);
  for (int n = 0; n < count; ++n) {
    int t = 0, fc = 0, nc = 0;
    double value = 0;
    if (!in.read({I(t), I(fc), I(nc), R(value)}, "tool record") || !in.number_ok(t, count, seen, "tool record"))
      return in.fault();
    // A tool's own counts may not exceed the maxima of the header, which count_ok has already
    // bounded.
    if (fc < 0 || fc > ts.facet_max || nc < 0 || nc > ts.node_max)
      return failed(Status::damaged,
                    "tool " + std::to_string(t) + ": facet or node count beyond the maxima of the tool header",
                    in.line_number());
    Tool& tool = ts.tools[std::size_t(t - 1)];
    tool.facet_count = fc;
    tool.node_count = nc;
    tool.value = value;
    // Each tool: its ten parameters, nc node lines, then fc facet lines.
    if (!in.read({Rs(tool.parameters.data(), 10)}, "tool parameters") ||
        !read_real_rows(in, nc, 3, tool.nodes, "tool nodes"))
      return in.fault();
    tool.facets.create({3, fc}, 0);
    std::vector<char> fseen(std::size_t(fc) + 1, 0);
    int c[3];
    for (int line = 0; line < fc; ++line) {
      int k = 0;
      if (!in.read({I(k), Is(c, 3)}, "tool facets") || !in.number_ok(k, fc, fseen, "tool facets")) return in.fault();
      // The three corners of a facet must be nodes of this tool, within 1..nc.
      for (int j = 0; j < 3; ++j)
        if (!in.reference_ok(c[j], nc, "tool facets")) return in.fault();
      std::copy(c, c + 3, tool.facets.entry(k));
    }
  }
  out = std::move(ts);
  return {};
}

}  // namespace

namespace {

// At most 99,999 nodes and elements with their tool data: a larger file is not a restart file.
constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;

// Example: 0.0004 and -0.0005 become 0.0, while -0.002 stays as it is.
double snapped(double c) { return std::fabs(c) < 0.001 ? 0.0 : c; }

// A missing array counts as extent 0, so writers loop over nothing.
int extent2(const core::OneBased<double, 2>& a) { return a.exists() ? a.extent(2) : 0; }
int extent1(const core::OneBased<double, 1>& a) { return a.exists() ? a.extent(1) : 0; }
int extent1(const core::OneBased<int, 1>& a) { return a.exists() ? a.extent(1) : 0; }

Outcome field_fault(const sysio::TextBuffer& buf) {
  return failed(Status::too_large, "a value does not fit its field " + buf.error_descriptor(), buf.error_record());
}

}  // namespace

namespace {

// The file is read a block at a time: its fresh pages would cost more than the parsing.
template <class Read>
Outcome read_file_records(const std::filesystem::path& path, Read read) {
  // A missing file becomes `missing`; any other open failure becomes `damaged`.
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, max_file_bytes); !st.ok())
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  FileLines lines(file);
  // Files are never read in literal mode; the size at opening bounds the counts.
  Records<FileLines> in(lines, file.size_at_open(), false);
  return read(in);
}

template <class Read>
Outcome read_text_records(std::string_view text, bool literal, Read read) {
  TextLines lines(text);
  Records<TextLines> in(lines, std::int64_t(text.size()), literal);
  return read(in);
}

}  // namespace

Outcome read_workpiece(const std::filesystem::path& path, Workpiece& out, ReadOptions options) {
  return read_file_records(path, [&](auto& in) { return read_workpiece_records(in, out, options); });
}

Outcome read_tools(const std::filesystem::path& path, ToolSet& out) {
  return read_file_records(path, [&](auto& in) { return read_tools_records(in, out); });
}

Outcome read_workpiece_text(std::string_view text, Workpiece& out, ReadOptions options) {
  return read_text_records(text, false, [&](auto& in) { return read_workpiece_records(in, out, options); });
}

Outcome read_tools_text(std::string_view text, ToolSet& out) {
  return read_text_records(text, false, [&](auto& in) { return read_tools_records(in, out); });
}

// The reference readers take the same records through the list reader alone.
Outcome read_workpiece_reference(std::string_view text, Workpiece& out, ReadOptions options) {
  return read_text_records(text, true, [&](auto& in) { return read_workpiece_records(in, out, options); });
}

Outcome read_tools_reference(std::string_view text, ToolSet& out) {
  return read_text_records(text, true, [&](auto& in) { return read_tools_records(in, out); });
}

void snap_small_coordinates(Workpiece& w) {
  // Coordinates in place, so the caller's workpiece changes.
  for (double& c : w.nodes) c = snapped(c);
}

// listed_count and coded_count fill the seventh header record, after the node and element counts.
void write_header(sysio::TextBuffer& buf, const Header& h, int node_count, int element_count, int listed_count,
                  int coded_count) {
  static const sysio::Format h1{"(TR1,I5,TR2,I5,TR2,D18.7,TR2,D18.7)"};
  static const sysio::Format h2{"(TR1,D18.7,4(TR2,D18.7))"};
  static const sysio::Format h3{"(TR1,D18.7,TR2,I5,TR2,D18.7,TR2,D18.7,TR2,I5,TR2,D18.7,TR2,I5)"};
  static const sysio::Format h4{"(TR1,I5,4(TR2,I5))"};
  static const sysio::Format h5{"(TR1,I5,2(TR2,I5))"};
  static const sysio::Format pair{"(TR1,I5,TR2,I5)"};
  buf.write(h1, h.h1_int_1, h.h1_int_2, h.h1_real_1, h.h1_real_2);
  buf.write(h2, h.h2_real);
  buf.write(h3, h.h3_real_1, h.h3_int_1, h.h3_real_2, h.h3_real_3, h.h3_int_2, h.h3_real_4, h.h3_int_3);
  buf.write(h4, h.nodes_per_element, h.h4_int);
  buf.write(h5, h.h5_int);
  buf.write(pair, node_count, element_count);
  buf.write(pair, listed_count, coded_count);
}

namespace {

// Dw.d as sysio::put_e writes it, for d of 4 to 13 digits. The digits come from one scaling by an
// exact power of ten, as the first path of sysio's own formatter takes them: the scaled value lies
// within a few units in its last place of the exact one, so its nearest integer is the exact rounding
// unless the fraction is that close to one half. Those, zero, subnormal and non-finite values, and
// exponents beyond two digits go to sysio::put_e itself.
bool put_d(std::string& out, double v, int w, int d) {
  // The same exact powers as the reader; d at most 13 keeps exact[d] inside the table.
  static constexpr double exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double a = std::fabs(v);
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  // A biased exponent of 0 means zero or subnormal; 0x7ff means infinity or NaN.
  const int biased = int(bits >> 52 & 0x7ff);
  // `w` above 32 would not fit the local buffer.
  if (biased == 0 || biased == 0x7ff || d > 13 || w > 32) return sysio::put_e(out, v, w, d, 'D');
  // 78913 / 2^18 approximates log10 2 and the shift floors. Example: a 1000 has binary exponent 9,
  // giving e 2, while floor(log10 1000) is 3.
  int e = ((biased - 1023) * 78913) >> 18;  // floor(log10 a) is e or e + 1
  std::uint64_t n = 0;
  bool found = false;
  // At most two passes, trying e and then e + 1.
  for (int pass = 0; pass < 2 && !found; ++pass, ++e) {
    // k scales a to d digits before the point. Example: d 7 and a 1000: with e 2, k 4 gives 1e7,
    // too many digits, so the pass moves on to e 3, where k 3 gives 1e6.
    const int k = d - 1 - e;
    if (k > 22 || k < -22) return sysio::put_e(out, v, w, d, 'D');
    const double r = k >= 0 ? a * exact[k] : a / exact[-k];
    if (r >= exact[d]) continue;
    // Too few digits means the estimate of e was off, so the general formatter decides.
    if (r < exact[d - 1] - 0.5) return sysio::put_e(out, v, w, d, 'D');
    n = std::uint64_t(r);
    const double frac = r - double(n);
    // A fraction this close to one half could round either way after the scaling error, so it is
    // left to sysio::put_e.
    if (std::fabs(frac - 0.5) <= r * 0x1p-49) return sysio::put_e(out, v, w, d, 'D');
    if (frac > 0.5) ++n;
    // Rounding up can reach 10^d: for d 7, 9.99999996 rounds to 10000000, which becomes 1000000
    // with the exponent raised.
    if (n == std::uint64_t(exact[d])) {
      n /= 10;
      ++e;
    }
    found = true;
    // The loop's increment follows, so e ends as the exponent of the pass that succeeded.
    --e;  // undo the loop's step
  }
  if (!found) return sysio::put_e(out, v, w, d, 'D');
  // The form is 0.d1d2… times 10^x. For 1000, e 3 gives x 4, written "0.1000000D+04".
  const int x = e + 1;  // 0.d1d2... x 10^x
  if (x < -99 || x > 99) return sysio::put_e(out, v, w, d, 'D');
  // The length is sign, "0.", d digits and "D±xx": 13 for D18.7 with no sign, so 5 blanks lead.
  const int length = (std::signbit(v) ? 1 : 0) + 2 + d + 4;
  if (length > w) return sysio::put_e(out, v, w, d, 'D');
  char buf[32];
  // The field is built from its right end backward into the first w bytes.
  char* p = buf + w;
  const int ax = x < 0 ? -x : x;
  *--p = char('0' + ax % 10);
  *--p = char('0' + ax / 10);
  *--p = x < 0 ? '-' : '+';
  *--p = 'D';
  for (int j = 0; j < d; ++j) {
    *--p = char('0' + n % 10);
    n /= 10;
  }
  *--p = '.';
  *--p = '0';
  if (std::signbit(v)) *--p = '-';
  while (p > buf) *--p = ' ';
  out.append(buf, std::size_t(w));
  return true;
}

// The writers' fixed columns put straight into the text, record by record: blanks, the number
// fields and the line end. The first field that cannot hold its value is remembered as the format
// interpreter remembers it (its record and descriptor), with the same text in the field. With
// `put`, the text goes out in pieces as it grows.
struct Text {
  // With `put`, a piece goes out once the text reaches 1 MiB at a record end.
  static constexpr std::size_t piece = std::size_t(1) << 20;
  std::string& out;
  // Without `put` the whole text stays in `out`.
  const std::function<bool(std::string_view)>* put = nullptr;
  // `records` counts finished lines; error_record is the 1-based record of the first fault, 0
  // while there is none.
  std::int64_t records = 0, error_record = 0;
  const char* error_descriptor = nullptr;
  bool stopped = false;  // `put` refused a piece

  // Only the first fault is kept; later ones are ignored.
  void fault(const char* d) {
    if (error_record == 0) {
      error_record = records + 1;
      error_descriptor = d;
    }
  }
  Text& blanks(int n) {
    out.append(std::size_t(n), ' ');
    return *this;
  }
  Text& i5(long long v) {
    // These values fit five columns directly: -42 becomes "  -42". Any other value goes to
    // sysio::put_i, whose failure becomes the field fault.
    if (v >= -9999 && v <= 99999) {
      char buf[5] = {' ', ' ', ' ', ' ', ' '};
      const bool negative = v < 0;
      // Negation in unsigned arithmetic.
      unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      int at = 5;
      do {
        buf[--at] = char('0' + u % 10);
        u /= 10;
      } while (u != 0);
      if (negative) buf[--at] = '-';
      out.append(buf, 5);
    } else if (!sysio::put_i(out, v, 5)) {
      fault("I5");
    }
    return *this;
  }
  Text& d18_7(double v) {
    if (!put_d(out, v, 18, 7)) fault("D18.7");
    return *this;
  }
  Text& d18_11(double v) {
    if (!put_d(out, v, 18, 11)) fault("D18.11");
    return *this;
  }
  Text& d12_4(double v) {
    if (!put_d(out, v, 12, 4)) fault("D12.4");
    return *this;
  }
  Text& f(double v, int w, int d, const char* descriptor) {
    if (!sysio::put_f(out, v, w, d)) fault(descriptor);
    return *this;
  }
  // A title record as is: CR or LF in it is a field error.
  void text(std::string_view line) {
    if (!sysio::put_a(out, line, -1)) fault("A");
    end();
  }
  void end() {
    // Records end in CR LF.
    out += "\r\n";
    ++records;
    // Pieces leave only at record ends, so each piece holds whole records.
    if (put != nullptr && out.size() >= piece) flush();
  }
  void flush() {
    // Once a field has failed the text is refused: nothing more goes out.
    if (!stopped && error_record == 0 && !out.empty()) stopped = !(*put)(out);
    // The text is cleared even when it was not handed on, so the buffer never grows past a piece
    // and a record.
    out.clear();
  }
  Outcome outcome() const {
    // A field fault is reported before a refused piece.
    if (error_record != 0)
      return failed(Status::too_large, std::string("a value does not fit its field ") + error_descriptor, error_record);
    if (stopped) return failed(Status::write_failed, "the text could not be handed on");
    return {};
  }
};

// Room for a whole text at once, preferring huge pages: its fresh pages cost more than the
// formatting on some machines.
void reserve_text(std::string& text, std::size_t need) {
  // Any old content is dropped; enough capacity is kept as it is.
  text.clear();
  if (text.capacity() >= need) return;
  std::string fresh;
  fresh.reserve(need);
  sysio::prefer_huge_pages(fresh.data(), fresh.capacity());
  text.swap(fresh);
}

// An estimate in bytes per node, element, gauss line, extra value and tensor pair; the text can
// still grow past it.
std::size_t workpiece_room(const Workpiece& w) {
  const int N = extent2(w.nodes), E = w.elements.exists() ? w.elements.extent(2) : 0;
  return 4096 + std::size_t(N) * 170 + std::size_t(E) * 210 + std::size_t(extent2(w.gauss_values)) * 220 +
         std::size_t(extent1(w.element_extra)) * 40 + std::size_t(extent2(w.tensors_1)) * 360;
}

// (TR1,I5,n(TR1,D18.7)) and the like: a number and n reals, each after one blank.
void number_and_reals(Text& t, int k, const double* v, int n) {
  t.blanks(1).i5(k);
  for (int j = 0; j < n; ++j) t.blanks(1).d18_7(v[j]);
  t.end();
}

// (TR1,I5,TR4,D18.7,2(TR2,D18.7))
void node_line(Text& t, int k, double x, double y, double z) {
  t.blanks(1).i5(k).blanks(4).d18_7(x).blanks(2).d18_7(y).blanks(2).d18_7(z).end();
}

// Blocks go out in the order read_workpiece_records reads them. The counts come from the arrays'
// extents and from the boundary codes, not from the header's stored counts.
void encode_workpiece_text(const Workpiece& w, Profile profile, Text& t) {
  const Header& h = w.header;
  const int N = extent2(w.nodes), E = w.elements.exists() ? w.elements.extent(2) : 0;
  std::string title = w.title;
  title.resize(title_width, ' ');
  t.text(" " + title);
  int coded = 0;
  // Only codes whose integer part is nonzero get a line, so this count must match the lines
  // written below.
  for (int k = 1; k <= extent1(w.boundary_code); ++k)
    if (std::trunc(w.boundary_code(k)) != 0) ++coded;

  // The header records.
  t.blanks(1).i5(h.h1_int_1).blanks(2).i5(h.h1_int_2).blanks(2).d18_7(h.h1_real_1).blanks(2).d18_7(h.h1_real_2).end();
  t.blanks(1).d18_7(h.h2_real[0]);
  for (int j = 1; j < 5; ++j) t.blanks(2).d18_7(h.h2_real[std::size_t(j)]);
  t.end();
  t.blanks(1).d18_7(h.h3_real_1).blanks(2).i5(h.h3_int_1).blanks(2).d18_7(h.h3_real_2).blanks(2).d18_7(h.h3_real_3);
  t.blanks(2).i5(h.h3_int_2).blanks(2).d18_7(h.h3_real_4).blanks(2).i5(h.h3_int_3).end();
  t.blanks(1).i5(h.nodes_per_element);
  for (int v : h.h4_int) t.blanks(2).i5(v);
  t.end();
  t.blanks(1).i5(h.h5_int[0]).blanks(2).i5(h.h5_int[1]).blanks(2).i5(h.h5_int[2]).end();
  t.blanks(1).i5(N).blanks(2).i5(E).end();
  t.blanks(1).i5(extent1(w.surface_nodes)).blanks(2).i5(coded).end();

  const double* xyz = w.nodes.exists() ? w.nodes.data() : nullptr;
  // Coordinates are snapped as they are written, whether or not the caller snapped them already.
  for (int k = 1; k <= N; ++k, xyz += 3) node_line(t, k, snapped(xyz[0]), snapped(xyz[1]), snapped(xyz[2]));
  for (int k = 1; k <= E; ++k) {
    const int* e = w.elements.entry(k);
    t.blanks(1).i5(k).blanks(4).i5(w.element_group(k)).blanks(4).i5(e[0]);
    for (int j = 1; j < 8; ++j) t.blanks(2).i5(e[j]);
    t.end();
  }
  for (int s = 1; s <= extent1(w.surface_nodes); ++s) t.blanks(1).i5(w.surface_nodes(s)).end();
  for (int k = 1; k <= extent1(w.boundary_code); ++k) {
    const double c = std::trunc(w.boundary_code(k));
    // A code whose integer part is 10000 is written as 0; every other code is written as stored,
    // in F7.0.
    if (c != 0) t.blanks(1).i5(k).blanks(4).f(c == 10000 ? 0.0 : w.boundary_code(k), 7, 0, "F7.0").end();
  }
  const int nv = extent2(w.node_vectors);
  t.blanks(1).i5(nv).end();
  for (int k = 1; k <= nv; ++k) {
    const double* v = w.node_vectors.entry(k);
    node_line(t, k, v[0], v[1], v[2]);
  }
  for (int k = 1; k <= extent2(w.element_values); ++k) {
    const double* v = w.element_values.entry(k);
    t.blanks(1).i5(k).blanks(4).d12_4(v[0]);
    for (int j = 1; j < 9; ++j) t.blanks(2).d12_4(v[j]);
    t.end();
  }
  for (int k = 1; k <= extent1(w.node_scalars); ++k) number_and_reals(t, k, &w.node_scalars(k), 1);

  // The link count and kind are always written; lines follow only for kinds 1 and 2, matching the
  // reader.
  t.blanks(1).i5(w.link_count).blanks(2).i5(w.link_kind).end();
  if (w.link_kind == 1 || w.link_kind == 2) {
    const int width = w.link_kind == 1 ? 6 : 7;
    for (int k = 1; k <= w.link_count; ++k) {
      const int* l = w.links.entry(k);
      t.blanks(1).i5(k);
      for (int j = 0; j < width; ++j) t.blanks(1).i5(l[j]);
      t.end();
    }
  }
  const int nvr = extent2(w.vector_records);
  t.blanks(1).i5(nvr).end();
  for (int k = 1; k <= nvr; ++k) number_and_reals(t, k, w.vector_records.entry(k), 4);
  const int nsr = extent1(w.scalar_record_reals);
  t.blanks(1).i5(nsr).end();
  for (int k = 1; k <= nsr; ++k)
    t.blanks(1).i5(k).blanks(1).d18_7(w.scalar_record_reals(k)).blanks(1).i5(w.scalar_record_ints(k)).end();
  const int npr = extent1(w.point_record_ints);
  t.blanks(1).i5(npr).end();
  // A point record is written under its stored number, not its position.
  for (int k = 1; k <= npr; ++k) number_and_reals(t, w.point_record_ints(k), w.point_record_reals.entry(k), 5);
  const int nf = extent1(w.element_flags);
  t.blanks(1).i5(nf).end();
  for (int k = 1; k <= nf; ++k) t.blanks(1).i5(k).blanks(2).i5(w.element_flags(k)).end();
  // The transfer profile writes gauss values and element extras in D18.11 after single blanks;
  // every other block is the same in both profiles.
  const bool transfer = profile == Profile::transfer;
  const int ng = extent2(w.gauss_values);
  t.blanks(1).i5(ng).end();
  for (int k = 1; k <= ng; ++k) {
    const double* v = w.gauss_values.entry(k);
    if (!transfer) {
      number_and_reals(t, k, v, 8);
      continue;
    }
    t.blanks(1).i5(k);
    for (int j = 0; j < 8; ++j) t.blanks(1).d18_11(v[j]);
    t.end();
  }
  const int nx = extent1(w.element_extra);
  t.blanks(1).i5(nx).end();
  for (int k = 1; k <= nx; ++k) {
    if (transfer)
      t.blanks(1).i5(k).blanks(1).d18_11(w.element_extra(k)).end();
    else
      number_and_reals(t, k, &w.element_extra(k), 1);
  }
  const int nt = extent2(w.tensors_1);
  t.blanks(1).i5(nt).end();
  // The first tensors of every pair, then all the second ones, as the reader expects.
  for (int k = 1; k <= nt; ++k) number_and_reals(t, k, w.tensors_1.entry(k), 9);
  for (int k = 1; k <= nt; ++k) number_and_reals(t, k, w.tensors_2.entry(k), 9);
}

void encode_tools_text(const ToolSet& ts, Text& t) {
  // Tools are numbered 1 upward in vector order; their facet and node counts come from the arrays,
  // not from facet_count or node_count.
  t.blanks(1).i5(int(ts.tools.size())).end();
  t.blanks(1).i5(ts.facet_max).blanks(4).i5(ts.node_max).end();
  for (std::size_t n = 0; n < ts.tools.size(); ++n) {
    const Tool& tool = ts.tools[n];
    const int nc = extent2(tool.nodes), fc = tool.facets.exists() ? tool.facets.extent(2) : 0;
    t.blanks(1).i5(int(n + 1)).blanks(4).i5(fc).blanks(4).i5(nc).blanks(2).d18_7(tool.value).end();
    const std::array<double, 10>& p = tool.parameters;
    t.blanks(1).d18_7(p[0]);
    for (int j = 1; j <= 5; ++j) t.blanks(2).d18_7(p[std::size_t(j)]);
    // The seventh parameter alone is written in F8.4.
    t.blanks(2).f(p[6], 8, 4, "F8.4");
    for (int j = 7; j <= 9; ++j) t.blanks(2).d18_7(p[std::size_t(j)]);
    t.end();
    for (int k = 1; k <= nc; ++k) {
      const double* v = tool.nodes.entry(k);
      node_line(t, k, v[0], v[1], v[2]);
    }
    for (int k = 1; k <= fc; ++k) {
      const int* c = tool.facets.entry(k);
      t.blanks(1).i5(k).blanks(4).i5(c[0]).blanks(2).i5(c[1]).blanks(2).i5(c[2]).end();
    }
  }
}

}  // namespace

Outcome encode_workpiece(const Workpiece& w, Profile profile, std::string& out) {
  std::string text;
  // The caller's string is borrowed to reuse its capacity; on a field fault `out` ends empty,
  // otherwise it gets the finished text.
  text.swap(out);
  reserve_text(text, workpiece_room(w));
  Text t{text};
  encode_workpiece_text(w, profile, t);
  if (Outcome o = t.outcome(); !o) {
    out.clear();
    return o;
  }
  out = std::move(text);
  return {};
}

Outcome encode_workpiece_pieces(const Workpiece& w, Profile profile, const std::function<bool(std::string_view)>& put) {
  std::string buffer;
  // Room for a full piece plus the record that carries the text over the limit.
  buffer.reserve(Text::piece + 4096);
  Text t{buffer, &put};
  encode_workpiece_text(w, profile, t);
  // The last partial piece goes out here. Pieces sent before a field fault have already been
  // handed on, so the caller must be ready to drop them.
  t.flush();
  return t.outcome();
}

Outcome encode_tools(const ToolSet& ts, std::string& out) {
  std::string text;
  text.swap(out);
  // Unlike the workpiece, no room is reserved beforehand.
  text.clear();
  Text t{text};
  encode_tools_text(ts, t);
  if (Outcome o = t.outcome(); !o) {
    out.clear();
    return o;
  }
  out = std::move(text);
  return {};
}

// Builds the same records through sysio::TextBuffer and Fortran-style formats instead of Text, in
// the same order and layout as encode_workpiece_text.
Outcome encode_workpiece_reference(const Workpiece& w, Profile profile, std::string& out) {
  out.clear();
  static const sysio::Format pair{"(TR1,I5,TR2,I5)"};
  static const sysio::Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  static const sysio::Format element{"(TR1,I5,TR4,I5,TR4,I5,7(TR2,I5))"};
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format code{"(TR1,I5,TR4,F7.0)"};
  static const sysio::Format values{"(TR1,I5,TR4,D12.4,8(TR2,D12.4))"};
  static const sysio::Format scalar{"(TR1,I5,TR1,D18.7)"};
  static const sysio::Format link1{"(7(TR1,I5))"};
  static const sysio::Format link2{"(8(TR1,I5))"};
  static const sysio::Format vec4{"(TR1,I5,4(TR1,D18.7))"};
  static const sysio::Format scalar_int{"(TR1,I5,TR1,D18.7,TR1,I5)"};
  static const sysio::Format point{"(TR1,I5,5(TR1,D18.7))"};
  static const sysio::Format gauss7{"(TR1,I5,8(TR1,D18.7))"};
  static const sysio::Format gauss11{"(TR1,I5,8(TR1,D18.11))"};
  static const sysio::Format extra11{"(TR1,I5,TR1,D18.11)"};
  static const sysio::Format tensor{"(TR1,I5,9(TR1,D18.7))"};

  const Header& h = w.header;
  const int N = extent2(w.nodes), E = w.elements.exists() ? w.elements.extent(2) : 0;
  sysio::TextBuffer buf;
  // Room for the usual line lengths of every block, so the text is not copied while it grows.
  buf.reserve(4096 + std::size_t(N) * 170 + std::size_t(E) * 210 + std::size_t(extent2(w.gauss_values)) * 220 +
              std::size_t(extent1(w.element_extra)) * 40);
  std::string title = w.title;
  title.resize(title_width, ' ');
  buf.write_text(" " + title);
  int coded = 0;
  for (int k = 1; k <= extent1(w.boundary_code); ++k)
    if (std::trunc(w.boundary_code(k)) != 0) ++coded;
  write_header(buf, h, N, E, extent1(w.surface_nodes), coded);
  for (int k = 1; k <= N; ++k)
    buf.write(node, k, snapped(w.nodes(1, k)), snapped(w.nodes(2, k)), snapped(w.nodes(3, k)));
  for (int k = 1; k <= E; ++k) {
    const int* e = w.elements.entry(k);
    buf.write(element, k, w.element_group(k), e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
  }
  for (int s = 1; s <= extent1(w.surface_nodes); ++s) buf.write(one, w.surface_nodes(s));
  for (int k = 1; k <= extent1(w.boundary_code); ++k) {
    double c = std::trunc(w.boundary_code(k));
    if (c != 0) buf.write(code, k, c == 10000 ? 0.0 : w.boundary_code(k));
  }
  const int nv = extent2(w.node_vectors);
  buf.write(one, nv);
  for (int k = 1; k <= nv; ++k) buf.write(node, k, w.node_vectors(1, k), w.node_vectors(2, k), w.node_vectors(3, k));
  for (int k = 1; k <= extent2(w.element_values); ++k)
    buf.write(values, k, std::span<const double>(w.element_values.entry(k), 9));
  for (int k = 1; k <= extent1(w.node_scalars); ++k) buf.write(scalar, k, w.node_scalars(k));

  buf.write(pair, w.link_count, w.link_kind);
  if (w.link_kind == 1 || w.link_kind == 2) {
    const int width = w.link_kind == 1 ? 6 : 7;
    for (int k = 1; k <= w.link_count; ++k)
      buf.write(w.link_kind == 1 ? link1 : link2, k, std::span<const int>(w.links.entry(k), std::size_t(width)));
  }
  const int nvr = extent2(w.vector_records);
  buf.write(one, nvr);
  for (int k = 1; k <= nvr; ++k) buf.write(vec4, k, std::span<const double>(w.vector_records.entry(k), 4));
  const int nsr = extent1(w.scalar_record_reals);
  buf.write(one, nsr);
  for (int k = 1; k <= nsr; ++k) buf.write(scalar_int, k, w.scalar_record_reals(k), w.scalar_record_ints(k));
  const int npr = extent1(w.point_record_ints);
  buf.write(one, npr);
  for (int k = 1; k <= npr; ++k)
    buf.write(point, w.point_record_ints(k), std::span<const double>(w.point_record_reals.entry(k), 5));
  const int nf = extent1(w.element_flags);
  buf.write(one, nf);
  for (int k = 1; k <= nf; ++k) buf.write(pair, k, w.element_flags(k));
  const bool transfer = profile == Profile::transfer;
  const int ng = extent2(w.gauss_values);
  buf.write(one, ng);
  for (int k = 1; k <= ng; ++k)
    buf.write(transfer ? gauss11 : gauss7, k, std::span<const double>(w.gauss_values.entry(k), 8));
  const int nx = extent1(w.element_extra);
  buf.write(one, nx);
  for (int k = 1; k <= nx; ++k) buf.write(transfer ? extra11 : scalar, k, w.element_extra(k));
  const int nt = extent2(w.tensors_1);
  buf.write(one, nt);
  for (int k = 1; k <= nt; ++k) buf.write(tensor, k, std::span<const double>(w.tensors_1.entry(k), 9));
  for (int k = 1; k <= nt; ++k) buf.write(tensor, k, std::span<const double>(w.tensors_2.entry(k), 9));

  // The first field error is reported with its record and descriptor; `out` stays empty.
  if (buf.has_field_error()) return field_fault(buf);
  out = buf.release();
  return {};
}

// The same records as encode_tools_text, through sysio::Format.
Outcome encode_tools_reference(const ToolSet& ts, std::string& out) {
  out.clear();
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format header{"(TR1,I5,TR4,I5)"};
  static const sysio::Format record{"(TR1,I5,TR4,I5,TR4,I5,TR2,D18.7)"};
  static const sysio::Format parameters{"(TR1,D18.7,5(TR2,D18.7),TR2,F8.4,3(TR2,D18.7))"};
  static const sysio::Format node{"(TR1,I5,TR4,D18.7,2(TR2,D18.7))"};
  static const sysio::Format facet{"(TR1,I5,TR4,I5,TR2,I5,TR2,I5)"};
  sysio::TextBuffer buf;
  buf.write(one, int(ts.tools.size()));
  buf.write(header, ts.facet_max, ts.node_max);
  for (std::size_t t = 0; t < ts.tools.size(); ++t) {
    const Tool& tool = ts.tools[t];
    const int nc = extent2(tool.nodes), fc = tool.facets.exists() ? tool.facets.extent(2) : 0;
    buf.write(record, int(t + 1), fc, nc, tool.value);
    buf.write(parameters, tool.parameters);
    for (int k = 1; k <= nc; ++k) buf.write(node, k, tool.nodes(1, k), tool.nodes(2, k), tool.nodes(3, k));
    for (int k = 1; k <= fc; ++k) buf.write(facet, k, tool.facets(1, k), tool.facets(2, k), tool.facets(3, k));
  }
  if (buf.has_field_error()) return field_fault(buf);
  out = buf.release();
  return {};
}

namespace {

template <class T, int R>
bool same(const core::OneBased<T, R>& a, const core::OneBased<T, R>& b) {
  // Arrays match when they both exist or both do not, with the same extents and the same bytes. A
  // NaN matches one with the same bits, but +0 and -0 differ.
  return a.exists() == b.exists() && (!a.exists() || a.extents() == b.extents()) && a.size() == b.size() &&
         (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T>
bool same_value(const T& a, const T& b) {
  // A byte comparison of the whole object, used for reals and for std::array of reals.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool same_bits(const Workpiece& a, const Workpiece& b) {
  const Header &x = a.header, &y = b.header;
  // Integers are compared by value and reals by their bits.
  const bool header = x.h1_int_1 == y.h1_int_1 && x.h1_int_2 == y.h1_int_2 && same_value(x.h1_real_1, y.h1_real_1) &&
                      same_value(x.h1_real_2, y.h1_real_2) && same_value(x.h2_real, y.h2_real) &&
                      same_value(x.h3_real_1, y.h3_real_1) && x.h3_int_1 == y.h3_int_1 &&
                      same_value(x.h3_real_2, y.h3_real_2) && same_value(x.h3_real_3, y.h3_real_3) &&
                      x.h3_int_2 == y.h3_int_2 && same_value(x.h3_real_4, y.h3_real_4) && x.h3_int_3 == y.h3_int_3 &&
                      x.nodes_per_element == y.nodes_per_element && x.h4_int == y.h4_int && x.h5_int == y.h5_int &&
                      x.node_count == y.node_count && x.element_count == y.element_count &&
                      x.surface_node_count == y.surface_node_count && x.coded_node_count == y.coded_node_count;
  return header && a.title == b.title && same(a.nodes, b.nodes) && same(a.element_group, b.element_group) &&
         same(a.elements, b.elements) && same(a.surface_nodes, b.surface_nodes) &&
         same(a.boundary_code, b.boundary_code) && a.stopped_after_elements == b.stopped_after_elements &&
         a.node_vector_count == b.node_vector_count && same(a.node_vectors, b.node_vectors) &&
         same(a.element_values, b.element_values) && same(a.node_scalars, b.node_scalars) &&
         a.link_count == b.link_count && a.link_kind == b.link_kind && same(a.links, b.links) &&
         same(a.vector_records, b.vector_records) && same(a.scalar_record_reals, b.scalar_record_reals) &&
         same(a.scalar_record_ints, b.scalar_record_ints) && same(a.point_record_ints, b.point_record_ints) &&
         same(a.point_record_reals, b.point_record_reals) && same(a.element_flags, b.element_flags) &&
         same(a.gauss_values, b.gauss_values) && same(a.element_extra, b.element_extra) &&
         a.tensor_count == b.tensor_count && same(a.tensors_1, b.tensors_1) && same(a.tensors_2, b.tensors_2);
}

bool same_bits(const ToolSet& a, const ToolSet& b) {
  // Tools are compared pairwise in vector order.
  if (a.facet_max != b.facet_max || a.node_max != b.node_max || a.tools.size() != b.tools.size()) return false;
  for (std::size_t t = 0; t < a.tools.size(); ++t) {
    const Tool &x = a.tools[t], &y = b.tools[t];
    if (x.facet_count != y.facet_count || x.node_count != y.node_count || !same_value(x.value, y.value) ||
        !same_value(x.parameters, y.parameters) || !same(x.nodes, y.nodes) || !same(x.facets, y.facets))
      return false;
  }
  return true;
}

Outcome write_workpiece(const std::filesystem::path& path, Workpiece& w, Profile profile) {
  // The workpiece is snapped in place before writing, so the caller sees the snapped coordinates
  // afterwards.
  snap_small_coordinates(w);
  // The text goes to the temporary file as it is made; a refused field drops that file.
  sysio::AtomicFile file;
  sysio::IoStatus st = sysio::AtomicFile::create(path, file);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  // The callback keeps the last file status in `st`, so a refused piece is reported with the
  // file's own message.
  Outcome o = encode_workpiece_pieces(w, profile, [&](std::string_view piece) {
    st = file.write(piece);
    return st.ok();
  });
  if (!o) {
    file.discard();
    // A refused piece is reported with the file's reason; a field fault goes out as it is.
    return o.status == Status::write_failed ? failed(Status::write_failed, st.message()) : o;
  }
  // The temporary file replaces the target only after every piece has been written.
  st = file.commit();
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

Outcome write_tools(const std::filesystem::path& path, const ToolSet& t) {
  std::string bytes;
  // The whole text is made first; a field fault stops before any file is touched.
  if (Outcome o = encode_tools(t, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes));
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::restart_file
