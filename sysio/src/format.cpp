/*
 * Compiles a Fortran-style format text into a flat list of FormatOp steps, then runs that list
 * against typed item arrays to build output records. Parser expands data repeat counts into
 * separate ops and links each group's Open and Close by index. It also records where the last
 * top-level group starts, so output can revert there when the ops run out with items still left.
 * format_items walks the ops with a program counter and a small stack of group frames, pulling
 * elements from the items through Cursor and appending text to the sink's buffer. Limits on op
 * count, work and nesting are checked at parse time, so the run-time loop needs no checks of its
 * own.
 */
#include "sysio/format.hpp"

#include "fields_internal.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace sysio {

namespace {

// Every parse error goes through here; the message quotes the whole format text, not the position
// that failed.
[[noreturn]] void bad_format(std::string_view text, const char* why) {
  throw std::logic_error(std::string("sysio format ") + std::string(text) + ": " + why);
}

// Bounds that keep a hostile format from taking all memory or time: the descriptors stored after
// repeats are expanded, and the work of one pass without items (literals, blanks and group rounds,
// multiplied through the group repeats).
constexpr std::size_t max_ops = std::size_t{1} << 20;
constexpr std::uint64_t max_work = std::uint64_t{1} << 26;

// Clamps any value above max_work to max_work + 1, which still fails the > max_work checks but
// keeps later sums and products small: with repeats at most 1000000, repeat * (body + 1) stays
// below 2^47.
std::uint64_t capped(std::uint64_t v) { return v > max_work ? max_work + 1 : v; }

// Recursive-descent state for one parse. src is read left to right through at, and ops is the
// caller's vector being filled. reversion is the op index of the most recent top-level Open, or 0
// if there is none. has_data turns true on the first I, F, E, D or A.
struct Parser {
  std::string_view src;
  std::size_t at = 0;
  std::vector<FormatOp>& ops;
  std::size_t reversion = 0;
  bool has_data = false;

  void skip_blanks() {
    while (at < src.size() && (src[at] == ' ' || src[at] == '\t')) ++at;
  }
  // Skips blanks first and upper-cases the result, so descriptor letters match in either case, and
  // '\0' stands for the end of the text; the character itself is not consumed.
  char peek() {
    skip_blanks();
    return at < src.size() ? char(std::toupper(static_cast<unsigned char>(src[at]))) : '\0';
  }
  bool digit() { return peek() >= '0' && peek() <= '9'; }
  // Because digit() goes through peek(), blanks inside a number are skipped: "1 2X" reads a count
  // of 12. Values above 1000000 are refused as soon as they pass that bound, which also keeps v
  // far from overflow.
  int number() {
    if (!digit()) bad_format(src, "number expected");
    long v = 0;
    while (digit()) {
      v = v * 10 + (src[at++] - '0');
      if (v > 1000000) bad_format(src, "number too large");
    }
    return int(v);
  }
  void expect(char c) {
    if (peek() != c) bad_format(src, "unexpected character");
    ++at;
  }

  // Stores one op per repetition, so 3F8.2 becomes three identical F ops and the runner needs no
  // counter for data descriptors. The max_ops check comes before any push, so a failed call adds
  // nothing.
  void data(FormatOp::Kind k, int repeat, int w, int d) {
    if (repeat < 1) bad_format(src, "repeat count below 1");
    if (ops.size() + std::size_t(repeat) > max_ops) bad_format(src, "too many descriptors");
    for (int r = 0; r < repeat; ++r) ops.push_back(FormatOp{k, w, d, {}});
    has_data = true;
  }

  // list := item {[,] item} up to ')'; returns its work (see max_work).
  std::uint64_t list(int depth) {
    std::uint64_t work = 0;
    for (;;) {
      char c = peek();
      if (c == ')') return work;
      // Commas between items are optional and repeated commas are accepted; the closing ')' is
      // left for the caller to consume.
      if (c == ',') {
        ++at;
        continue;
      }
      if (c == '\0') bad_format(src, "missing ')'");
      work = capped(work + item(depth));
      if (work > max_work) bad_format(src, "format expands too far");
    }
  }

  // Parses one item and returns its work: a literal counts its length plus one, nX and TRn their
  // count, a group its repeat times its body plus one, and data descriptors nothing.
  std::uint64_t item(int depth) {
    char c = peek();
    if (c == '\'' || c == '"') {
      char q = src[at++];
      std::string text;
      for (;;) {
        if (at >= src.size()) bad_format(src, "unterminated literal");
        char x = src[at++];
        // A doubled quote inside the literal stands for one quote character: 'it''s' yields it's.
        // The other quote kind inside is plain text.
        if (x == q) {
          if (at < src.size() && src[at] == q) {
            text += q;
            ++at;
            continue;
          }
          break;
        }
        text += x;
      }
      const std::uint64_t work = text.size() + 1;
      ops.push_back(FormatOp{FormatOp::Literal, 0, 0, std::move(text)});
      return work;
    }
    int repeat = 1;
    bool has_repeat = false;
    if (digit()) {
      repeat = number();
      has_repeat = true;
    }
    c = peek();
    // The letter is consumed before the switch even at the end of the text, where c is '\0' and
    // reaches the default error.
    ++at;
    switch (c) {
      case '(': {
        // depth counts the groups already open around this one, so at most eight groups nest,
        // which keeps the runner's ten-frame stack within bounds.
        if (depth >= 8) bad_format(src, "groups nested too deeply");
        std::size_t open = ops.size();
        // Only top-level groups set the reversion point, and a later one overwrites an earlier
        // one, so output reverts to the last top-level group.
        if (depth == 0) reversion = open;
        ops.push_back(FormatOp{FormatOp::Open, repeat, 0, {}});
        // Example: 3(2X,'ab') has body work 2 + 3 = 5 and total 3 * 6 = 18; a zero repeat still
        // counts as one round here.
        const std::uint64_t body = list(depth + 1);
        expect(')');
        // Open.w holds the repeat and Open.d the index of the matching Close, while Close.d points
        // back to the Open: (2(I3)) gives Open{w 2, d 2}, I3, Close{d 0}.
        ops[open].d = int(ops.size());
        ops.push_back(FormatOp{FormatOp::Close, 0, int(open), {}});
        // Checked per group, so no product overflows: body and repeat are each within bounds.
        return capped(std::uint64_t(repeat > 0 ? repeat : 1) * (body + 1));
      }
      case 'X':
        // X must carry an explicit count. Both nX and TRn become the same Skip op, whose blanks
        // are only written if text follows them in the record.
        if (!has_repeat || repeat < 1) bad_format(src, "nX needs a count");
        ops.push_back(FormatOp{FormatOp::Skip, repeat, 0, {}});
        return std::uint64_t(repeat);
      case 'T': {
        // Only TR is accepted after T; peek() has already upper-cased, so tr5 parses too.
        if (peek() != 'R') bad_format(src, "only TRn is supported");
        ++at;
        if (has_repeat) bad_format(src, "repeat before TR");
        int n = number();
        if (n < 1) bad_format(src, "TR0");
        ops.push_back(FormatOp{FormatOp::Skip, n, 0, {}});
        return std::uint64_t(n);
      }
      case 'I': {
        int w = number();
        if (peek() == '.') bad_format(src, "Iw.m is not supported");
        data(FormatOp::I, repeat, w, 0);
        return 0;
      }
      case 'F':
      case 'E':
      case 'D': {
        if (c != 'F' && peek() == 'S') bad_format(src, "ES is not supported");
        if (c == 'E' && peek() == 'N') bad_format(src, "EN is not supported");
        int w = number();
        expect('.');
        int d = number();
        if (w < 1) bad_format(src, "width 0");
        // E and D need 1 to 40 decimals, F allows 0 to 99, and all three need a width of at least
        // 1. Data repeats must also be at least 1, so a run-time repeat of 0 is only legal before
        // a group.
        if (d > 99 || (c != 'F' && (d < 1 || d > 40))) bad_format(src, "decimals out of range");
        if (peek() == 'E') bad_format(src, "Ew.dEe is not supported");
        data(c == 'F' ? FormatOp::F : c == 'E' ? FormatOp::E : FormatOp::D, repeat, w, d);
        return 0;
      }
      case 'A': {
        // A w of -1 marks A without a width, which descriptor_text prints as a bare A.
        int w = -1;
        if (digit()) {
          w = number();
          if (w < 1) bad_format(src, "A0");
        }
        data(FormatOp::A, repeat, w, 0);
        return 0;
      }
      default:
        bad_format(src, "unsupported edit descriptor");
    }
  }
};

// Gives the item's type class, used only in messages about an item that does not suit its
// descriptor.
const char* type_name(FormatItem::Type t) {
  switch (t) {
    case FormatItem::Int32:
    case FormatItem::Int64:
      return "integer";
    case FormatItem::Float:
    case FormatItem::Double:
      return "real";
    case FormatItem::Text:
    case FormatItem::String:
      return "text";
  }
  return "?";
}

// Rebuilds the descriptor's text for error reports, e.g. F with w 8 and d 3 gives "F8.3". Indexing
// letters by kind needs I, F, E, D, A to be the first five kinds in that order; any later kind
// yields an empty string.
std::string descriptor_text(const FormatOp& op) {
  // Built by appending: operator+ on a literal trips a false -Wrestrict in GCC 12 at -O3.
  static const char letters[] = "IFEDA";
  std::string s;
  if (op.kind > FormatOp::A) return s;
  s.push_back(letters[op.kind]);
  if (op.kind == FormatOp::A && op.w < 0) return s;
  s.append(std::to_string(op.w));
  if (op.kind == FormatOp::F || op.kind == FormatOp::E || op.kind == FormatOp::D) {
    s.push_back('.');
    s.append(std::to_string(op.d));
  }
  return s;
}

}  // namespace

Format::Format(std::string_view text) { parse(text); }

// Replaces each # outside quoted literals with the decimal n before parsing: with n = 3,
// "(#(I5),'#')" becomes "(3(I5),'#')". With n = 0, a #( group is skipped at run time, while #I5 is
// refused by the parser.
Format Format::with_repeat(std::string_view text, int n) {
  if (n < 0) throw std::logic_error("sysio format: negative run-time repeat");
  std::string t;
  t.reserve(text.size() + 8);
  bool quoted = false;
  char q = 0;
  for (char c : text) {
    if (quoted) {
      if (c == q) quoted = false;
      t += c;
    } else if (c == '\'' || c == '"') {
      quoted = true;
      q = c;
      t += c;
    } else if (c == '#') {
      t += std::to_string(n);
    } else {
      t += c;
    }
  }
  Format f;
  f.parse(t);
  return f;
}

// The text must be one parenthesised list with only blanks after it. reversion_ and has_data_ are
// updated only after the whole text has parsed, while text_ and ops_ change from the start.
void Format::parse(std::string_view text) {
  text_ = std::string(text);
  ops_.clear();
  Parser p{text, 0, ops_};
  p.expect('(');
  if (p.list(0) > max_work) bad_format(text, "format expands too far");
  p.expect(')');
  if (p.peek() != '\0') bad_format(text, "text after the final ')'");
  // A zero run-time repeat skips its group: allowed only for groups.
  reversion_ = p.reversion;
  has_data_ = p.has_data;
}

namespace {

// Walks the items as one flat sequence: k is the item and e the element within it. more() passes
// over items whose n elements are used up, including items with n 0, and reports whether any
// element remains.
struct Cursor {
  const FormatItem* items;
  std::size_t count;
  std::size_t k = 0;
  std::size_t e = 0;
  bool more() {
    while (k < count && e >= items[k].n) {
      ++k;
      e = 0;
    }
    return k < count;
  }
};

}  // namespace

// Skip ops add to pending blanks that are written only before the next literal or field, so
// trailing skips never reach the record. Output ends at the first data descriptor that finds no
// item, after any literals before it: ('x=',I3,' y=',I3) with one item writes x=, the field, then
// y=, and ends the record.
void format_items(const Format& fmt, const FormatItem* items, std::size_t count, RecordSink& sink) {
  const std::vector<FormatOp>& ops = fmt.ops();
  const std::size_t nops = ops.size();
  std::string& out = sink.out;
  Cursor cur{items, count};
  struct Frame {
    std::size_t open;
    int left;
  };
  // Ten frames are enough because the parser allows at most eight nested groups.
  Frame stack[10];
  int depth = 0;
  std::size_t pending = 0;  // X/TR blanks not yet written
  std::size_t pc = 0;
  bool consumed = false;  // an item was used since the last reversion
  bool reverted = false;
  auto end_record = [&] {
    out += sink.record_end;
    ++sink.records;
    pending = 0;
  };
  auto field_error = [&](const FormatOp& op) {
    if (sink.error_record == 0) {
      // records counts finished records, so adding 1 names the record being built; only the first
      // failure is kept.
      sink.error_record = sink.records + 1;
      sink.error_descriptor = descriptor_text(op);
    }
  };
  for (;;) {
    // At the end of the ops with items left, the record ends and the ops restart at the reversion
    // point: the Open of the last top-level group, or op 0 when there is none. A second pass that
    // used no item would repeat forever, hence the throw.
    if (pc == nops) {
      if (!cur.more()) {
        end_record();
        return;
      }
      if (!fmt.has_data() || (reverted && !consumed))
        throw std::logic_error("sysio format " + fmt.text() + ": items left but no data descriptor");
      end_record();
      pc = fmt.reversion();
      // The reversion point is at top level, so all open frames are dropped.
      depth = 0;
      reverted = true;
      consumed = false;
      continue;
    }
    const FormatOp& op = ops[pc];
    switch (op.kind) {
      case FormatOp::Skip:
        pending += std::size_t(op.w);
        ++pc;
        continue;
      case FormatOp::Literal:
        if (pending) {
          out.append(pending, ' ');
          pending = 0;
        }
        out += op.text;
        ++pc;
        continue;
      case FormatOp::Open:
        // A zero repeat jumps straight past the matching Close, whose index the Open carries in d.
        if (op.w == 0) {
          pc = std::size_t(op.d) + 1;
        } else {
          stack[depth++] = Frame{pc, op.w};
          ++pc;
        }
        continue;
      case FormatOp::Close: {
        Frame& fr = stack[depth - 1];
        // left starts at the repeat, so a group with repeat 3 runs its body three times before its
        // frame is popped.
        if (--fr.left > 0) {
          pc = fr.open + 1;
        } else {
          --depth;
          ++pc;
        }
        continue;
      }
      default:
        break;
    }
    // A data descriptor.
    if (!cur.more()) {
      end_record();
      return;
    }
    if (pending) {
      out.append(pending, ' ');
      pending = 0;
    }
    const FormatItem& it = items[cur.k];
    // e advances before the write, so the element is used up even if its field fails under the
    // Refuse policy.
    const std::size_t el = cur.e++;
    consumed = true;
    bool ok = true;
    const FieldPolicy pol = sink.policy;
    switch (op.kind) {
      case FormatOp::I: {
        long long v;
        if (it.type == FormatItem::Int32)
          v = static_cast<const std::int32_t*>(it.p)[el];
        else if (it.type == FormatItem::Int64)
          v = static_cast<const std::int64_t*>(it.p)[el];
        else
          throw std::logic_error("sysio format " + fmt.text() + ": " + type_name(it.type) + " item for " +
                                 descriptor_text(op));
        // Widen uses the _wide writers, which report nothing; the other writers return a success
        // flag that feeds ok.
        if (pol == FieldPolicy::Widen)
          put_i_wide(out, v, op.w);
        else
          ok = put_i(out, v, op.w);
        break;
      }
      case FormatOp::F:
      case FormatOp::E:
      case FormatOp::D: {
        double v;
        // A float item keeps the single-precision writers for E and D, where converting back to fv
        // is exact; F writes float and double alike from the double value.
        const bool single = it.type == FormatItem::Float;
        if (it.type == FormatItem::Double)
          v = static_cast<const double*>(it.p)[el];
        else if (single)
          v = static_cast<const float*>(it.p)[el];
        else
          throw std::logic_error("sysio format " + fmt.text() + ": " + type_name(it.type) + " item for " +
                                 descriptor_text(op));
        if (op.kind == FormatOp::F) {
          if (pol == FieldPolicy::Widen)
            put_f_wide(out, v, op.w, op.d);
          else
            ok = put_f(out, v, op.w, op.d);
        } else {
          const char letter = op.kind == FormatOp::E ? 'E' : 'D';
          const float fv = static_cast<float>(v);
          if (pol == FieldPolicy::Widen) {
            if (single)
              put_e_wide_single(out, fv, op.w, op.d, letter);
            else
              put_e_wide(out, v, op.w, op.d, letter);
          } else {
            ok = single ? put_e_single(out, fv, op.w, op.d, letter) : put_e(out, v, op.w, op.d, letter);
          }
        }
        break;
      }
      case FormatOp::A: {
        std::string_view s;
        if (it.type == FormatItem::Text)
          s = static_cast<const std::string_view*>(it.p)[el];
        else if (it.type == FormatItem::String)
          s = static_cast<const std::string*>(it.p)[el];
        else
          throw std::logic_error("sysio format " + fmt.text() + ": " + type_name(it.type) + " item for " +
                                 descriptor_text(op));
        ok = put_a(out, s, op.w);
        break;
      }
      default:
        break;
    }
    // Only the Refuse policy records a failure, and output goes on with the next op in every case.
    if (!ok && pol == FieldPolicy::Refuse) field_error(op);
    ++pc;
  }
}

}  // namespace sysio
