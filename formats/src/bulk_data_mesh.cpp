#include "formats/bulk_data_mesh.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bulk_data_numbers.hpp"
#include "formats/read_block.hpp"
#include "sysio/file_blocks.hpp"
#include "sysio/memory.hpp"
#include "whole_file.hpp"

namespace formats::bulk_data {

namespace {

// A bulk-data file of a million elements is near 200 MB; anything far beyond is not a mesh to import.
constexpr std::int64_t max_file_bytes = std::int64_t(4) << 30;

struct Line {
  std::string_view text;
  std::int64_t number = 0;
};

// Lines without their end (LF, CR LF, or a lone CR before the LF).
struct LineCursor {
  std::string_view text;
  std::size_t pos = 0;
  std::int64_t number = 0;

  bool at_end() const { return pos >= text.size(); }
  Line next() {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view l = text.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    return Line{l, ++number};
  }
};

std::string_view skip_blanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

bool is_comment(std::string_view line) {
  const std::string_view s = skip_blanks(line);
  return !s.empty() && s.front() == '$';
}

enum class Card { none, grid, chexa };

struct CardHead {
  Card card = Card::none;
  bool large = false;
  bool free = false;
};

// The name at the start of a line (leading blanks removed): in capitals or all in lower case, and
// followed by the end of the line, a blank or a comma, so that other cards beginning with the same
// letters are not taken for it.
CardHead recognise(std::string_view s) {
  CardHead h;
  std::size_t len = 0;
  if (s.starts_with("GRID") || s.starts_with("grid")) {
    h.card = Card::grid;
    len = 4;
  } else if (s.starts_with("CHEXA") || s.starts_with("chexa")) {
    h.card = Card::chexa;
    len = 5;
  } else {
    return {};
  }
  if (len < s.size() && s[len] == '*') {
    h.large = true;
    ++len;
  }
  if (len < s.size() && s[len] != ' ' && s[len] != ',') return {};
  std::size_t p = len;
  while (p < s.size() && s[p] == ' ') ++p;
  h.free = p < s.size() && s[p] == ',';
  return h;
}

// The fields of one physical line, numbered as the bulk-data rules number them (field 1 holds the
// name or the continuation mark).
struct Fields {
  std::string_view line;
  bool free = false;
  bool large = false;
  // Free form: where fields 1..10 begin and end, found in one scan of the line (a field ends before
  // the next comma).
  std::array<std::uint32_t, 10> starts{}, ends{};
  int count = 0;

  Fields(std::string_view l, bool free_form, bool large_form) : line(l), free(free_form), large(large_form) {
    if (!free) return;
    const char* const b = line.data();
    const std::size_t n = line.size();
    count = 1;
    starts[0] = 0;
    // Eight bytes at a time: a mask with the top bit of each byte that is a comma.
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, commas = 0x2C2C2C2C2C2C2C2CULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, b + i, 8);
      const std::uint64_t t = w ^ commas;
      std::uint64_t m = ~(((t & low7) + low7) | t | low7);
      while (m != 0) {
        const std::size_t at = i + std::size_t(std::countr_zero(m) >> 3);
        if (comma_at(at)) return;
        m &= m - 1;
      }
    }
    for (; i < n; ++i)
      if (b[i] == ',' && comma_at(i)) return;
    ends[std::size_t(count - 1)] = std::uint32_t(n);
  }

  // A comma at `at` ends the current field; true when it ends field 10, the last one kept.
  bool comma_at(std::size_t at) {
    ends[std::size_t(count - 1)] = std::uint32_t(at);
    if (count == 10) return true;
    starts[std::size_t(count++)] = std::uint32_t(at + 1);
    return false;
  }

  std::string_view field(int k) const {
    if (free) {
      if (k < 1 || k > count) return {};
      const std::size_t p = starts[std::size_t(k - 1)];
      return line.substr(p, ends[std::size_t(k - 1)] - p);
    }
    const std::size_t width = large ? 16 : 8;
    const std::size_t start = 8 + std::size_t(k - 2) * width;
    if (start >= line.size()) return {};
    return line.substr(start, width);
  }
};

// Whether a line holds a comma (a continuation in the free form).
bool has_comma(std::string_view l) {
  for (char c : l)
    if (c == ',') return true;
  return false;
}

Outcome not_a_number(std::int64_t line, int field, const char* card) {
  return failed(Status::damaged, "field " + std::to_string(field) + " of " + card + " is not a number", line);
}

// The first node with each identifier, looked up by a direct table when the identifiers are dense,
// else by binary search over (identifier, position) pairs.
struct IdIndex {
  std::int64_t low = 0;
  std::vector<std::int32_t> table;  // identifier - low -> position, 0 none
  std::vector<std::pair<std::int64_t, std::int32_t>> sorted;
  bool identity = false;

  explicit IdIndex(const std::vector<std::int64_t>& ids) {
    const std::size_t n = ids.size();
    identity = true;
    for (std::size_t k = 0; k < n && identity; ++k) identity = ids[k] == std::int64_t(k) + 1;
    if (identity) return;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    low = *lo;
    const std::uint64_t span = std::uint64_t(*hi) - std::uint64_t(*lo);
    if (span < 8 * std::uint64_t(n) + 1024) {
      table.assign(span + 1, 0);
      for (std::size_t k = n; k-- > 0;) table[std::size_t(ids[k] - low)] = std::int32_t(k + 1);
    } else {
      sorted.reserve(n);
      for (std::size_t k = 0; k < n; ++k) sorted.emplace_back(ids[k], std::int32_t(k + 1));
      std::sort(sorted.begin(), sorted.end());
    }
  }

  std::int32_t find(std::int64_t id) const {
    if (identity) return 0;  // the caller takes references as positions then
    if (!table.empty()) {
      if (id < low || std::uint64_t(id - low) >= table.size()) return 0;
      return table[std::size_t(id - low)];
    }
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<std::int64_t, std::int32_t>{id, 0});
    return it != sorted.end() && it->first == id ? it->second : 0;
  }
};

}  // namespace

namespace {

// The parse, fed with whole lines a piece at a time. Node references are kept as read in the
// element array itself (an identifier outside 0..2^31-1 goes to a side list, marked by a negative
// entry) and resolved once every node is known; so a large file needs little fresh memory. Lines
// are not kept per element: the line of a reference that names no node is found by a second pass.
// A card whose continuation has not come when a piece ends keeps copies of its lines and waits for
// the next piece; the comment lines before its continuation are passed once and not kept.
struct Parser {
  HexMesh mesh;
  std::vector<std::int64_t> wide_ids;  // identifiers that do not fit an element entry
  std::int64_t line_base = 0;          // lines consumed before the current piece
  Outcome fault;
  // Set for a second pass that looks for the line of one reference (element * 8 + corner, from 0),
  // which a first pass could not resolve: the line is kept here when the pass meets it.
  std::int64_t locate = -1;
  std::int64_t located_line = 0;
  std::int64_t unresolved = -1;  // the reference finish could not resolve

  // The card being read: its line (from its name) and the continuation lines found so far.
  struct Open {
    bool waiting = false;  // true while its continuations may lie in a later piece
    CardHead head;
    int found = 0;
    Line lines[3];
    int kept = 0;  // lines[0..kept) point into `copies`
    std::string copies[3];
  } open;

  void reserve(std::int64_t bytes) {
    // Room for the cards a file of this size can hold at most, within reason; untouched room costs
    // nothing, and growing these arrays on a large file would copy them again and again.
    const std::size_t cap = std::size_t(1) << 25;
    const std::size_t grids = std::min(std::size_t(bytes / 14 + 1), cap),
                      hexes = std::min(std::size_t(bytes / 30 + 1), cap);
    mesh.node_ids.reserve(grids);
    mesh.coordinates.reserve(3 * grids);
    mesh.elements.reserve(8 * hexes);
    // A million-element file fills some 50 MB of fresh memory: in huge pages, that is a few dozen
    // page faults instead of thousands.
    sysio::prefer_huge_pages(mesh.node_ids.data(), mesh.node_ids.capacity() * sizeof(std::int64_t));
    sysio::prefer_huge_pages(mesh.coordinates.data(), mesh.coordinates.capacity() * sizeof(float));
    sysio::prefer_huge_pages(mesh.elements.data(), mesh.elements.capacity() * sizeof(std::int32_t));
  }

  std::int32_t keep_reference(std::int64_t id) {
    if (id >= 0 && id <= std::numeric_limits<std::int32_t>::max()) return std::int32_t(id);
    wide_ids.push_back(id);
    return -std::int32_t(wide_ids.size());
  }
  std::int64_t reference(std::int32_t kept) const {
    return kept >= 0 ? kept : wide_ids[std::size_t(-std::int64_t(kept) - 1)];
  }

  // Parses the cards of `text`, whole lines; `last` when no text follows it. A damaged card sets
  // `fault` and ends the parse.
  void feed(std::string_view text, bool last);
  // The open card with the continuation lines found: a node or an element, or `fault`.
  bool close_card();
  Outcome finish(HexMesh& out);
};

bool Parser::close_card() {
  const CardHead h = open.head;
  const Fields card{open.lines[0].text, h.free, h.large};
  const std::int64_t card_line = open.lines[0].number;
  auto fields_of_continuation = [](const Line& l, bool large) { return Fields{l.text, has_comma(l.text), large}; };
  if (h.card == Card::grid) {
    const char* name = h.large ? "GRID*" : "GRID";
    std::int64_t id = 0;
    float x[3] = {0, 0, 0};
    if (!detail::field_integer(card.field(2), id)) return fault = not_a_number(card_line, 2, name), false;
    for (int c = 0; c < (h.large ? 2 : 3); ++c)
      if (!detail::field_real(card.field(4 + c), x[c])) return fault = not_a_number(card_line, 4 + c, name), false;
    if (open.found > 0 && !detail::field_real(fields_of_continuation(open.lines[1], true).field(2), x[2]))
      return fault = not_a_number(open.lines[1].number, 2, name), false;
    mesh.node_ids.push_back(id);
    mesh.coordinates.push_back(x[0]);
    mesh.coordinates.push_back(x[1]);
    mesh.coordinates.push_back(x[2]);
    return true;
  }
  const char* name = h.large ? "CHEXA*" : "CHEXA";
  // Where each reference is: the line (0 the card, 1 and 2 its continuations) and its field.
  static constexpr int small_line[8] = {0, 0, 0, 0, 0, 0, 1, 1}, small_field[8] = {4, 5, 6, 7, 8, 9, 2, 3};
  static constexpr int large_line[8] = {0, 0, 1, 1, 1, 1, 2, 2}, large_field[8] = {4, 5, 2, 3, 4, 5, 2, 3};
  const int* which = h.large ? large_line : small_line;
  const int* field = h.large ? large_field : small_field;
  const Fields continued[2] = {open.found >= 1 ? fields_of_continuation(open.lines[1], h.large) : card,
                               open.found >= 2 ? fields_of_continuation(open.lines[2], h.large) : card};
  const std::int64_t element = std::int64_t(mesh.elements.size() / 8);
  if (locate >= 0 && element == locate / 8)
    located_line = open.lines[which[locate % 8] <= open.found ? which[locate % 8] : 0].number;
  std::int32_t kept[8];
  for (int j = 0; j < 8; ++j) {
    std::int64_t g = 0;
    if (which[j] <= open.found) {
      const Fields& f = which[j] == 0 ? card : continued[which[j] - 1];
      if (!detail::field_integer(f.field(field[j]), g))
        return fault = not_a_number(open.lines[which[j]].number, field[j], name), false;
    }
    kept[j] = keep_reference(g);
  }
  for (int j = 0; j < 8; ++j) mesh.elements.push_back(kept[j]);
  return true;
}

void Parser::feed(std::string_view text, bool last) {
  LineCursor cur{text};
  cur.number = line_base;

  // The continuation lines the open card still lacks: the next lines that are not comments, for a
  // free-form card only those that begin with a mark. False when the text ends first and more may
  // follow; the card's lines are then copied, as the text they lie in goes.
  auto continue_card = [&] {
    const int wanted =
        open.head.large ? (open.head.card == Card::grid ? 1 : 2) : (open.head.card == Card::grid ? 0 : 1);
    while (open.found < wanted) {
      if (cur.at_end()) {
        if (last) return true;
        for (; open.kept <= open.found; ++open.kept) {
          Line& l = open.lines[open.kept];
          open.copies[open.kept].assign(l.text);
          l.text = open.copies[open.kept];
        }
        open.waiting = true;
        return false;
      }
      const std::size_t saved_pos = cur.pos;
      const std::int64_t saved_number = cur.number;
      const Line l = cur.next();
      if (is_comment(l.text)) continue;
      if (open.head.free &&
          (l.text.empty() || (l.text.front() != '+' && l.text.front() != '*' && l.text.front() != ','))) {
        cur.pos = saved_pos;
        cur.number = saved_number;
        return true;
      }
      open.lines[++open.found] = l;
    }
    return true;
  };

  if (open.waiting) {
    if (!continue_card()) {
      line_base = cur.number;
      return;
    }
    open.waiting = false;
    if (!close_card()) return;
  }
  while (!cur.at_end()) {
    const Line line = cur.next();
    const std::string_view s = skip_blanks(line.text);
    const CardHead h = recognise(s);
    if (h.card == Card::none) continue;
    open.head = h;
    open.found = 0;
    open.kept = 0;
    open.lines[0] = Line{s, line.number};
    if (!continue_card()) {
      line_base = cur.number;
      return;
    }
    if (!close_card()) return;
  }
  line_base = cur.number;
}

Outcome Parser::finish(HexMesh& out) {
  if (mesh.node_ids.size() < std::size_t(min_nodes))
    return failed(Status::damaged, "fewer than " + std::to_string(min_nodes) + " GRID cards");
  if (mesh.elements.empty()) return failed(Status::damaged, "no CHEXA card");
  if (mesh.node_ids.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
    return failed(Status::too_large, "more nodes than can be numbered");

  const IdIndex index(mesh.node_ids);
  const std::int64_t n = mesh.node_count();
  for (std::size_t r = 0; r < mesh.elements.size(); ++r) {
    const std::int64_t v = reference(mesh.elements[r]);
    std::int32_t k = 0;
    if (index.identity)
      k = v >= 1 && v <= n ? std::int32_t(v) : 0;
    else
      k = index.find(v);
    if (k == 0) {
      unresolved = std::int64_t(r);
      return failed(Status::damaged, "CHEXA names node " + std::to_string(v) + ", which no GRID card defines");
    }
    mesh.elements[r] = k;
  }
  out = std::move(mesh);
  return {};
}

// Pieces of the file read at a time, unless a test asks for smaller ones.
constexpr std::size_t piece_bytes = std::size_t(4) << 20;

}  // namespace

namespace {

// The cards of `text` into `p`.
Outcome feed_text(std::string_view text, Parser& p) {
  p.reserve(std::int64_t(text.size()));
  p.feed(text, true);
  return p.fault;
}

// The cards of a file into `p`, a piece at a time. The parser takes every whole line it is given,
// so what stays in the buffer is the start of one line; a line end is looked for in new bytes only.
Outcome feed_file(const std::filesystem::path& path, Parser& p) {
  sysio::FileBlocks file;
  if (const sysio::IoStatus st = file.open(path, max_file_bytes); !st)
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  p.reserve(file.size_at_open());
  const std::size_t block = formats::read_block(piece_bytes);
  std::string buffer;
  buffer.reserve(2 * block);
  for (;;) {
    const std::size_t held = buffer.size();
    if (const sysio::IoStatus st = file.append(buffer, block); !st) return failed(Status::damaged, st.message());
    const bool last = file.at_end();
    std::size_t end = buffer.size();
    if (!last) {
      const std::size_t nl = std::string_view(buffer).substr(held).rfind('\n');
      if (nl == std::string_view::npos) continue;
      end = held + nl + 1;
    }
    p.feed(std::string_view(buffer).substr(0, end), last);
    if (!p.fault) return p.fault;
    if (last) break;
    buffer.erase(0, end);
  }
  return {};
}

// A read through `feed`; a reference that names no node is looked for in a second pass, for its line.
template <class Feed>
Outcome read_through(Feed feed, HexMesh& out) {
  Outcome o;
  std::int64_t unresolved = -1;
  {
    Parser p;
    if (o = feed(p); !o) return o;
    o = p.finish(out);
    unresolved = p.unresolved;
  }
  if (unresolved >= 0) {
    Parser again;
    again.locate = unresolved;
    if (feed(again)) o.line = again.located_line;
  }
  return o;
}

}  // namespace

Outcome parse(std::string_view text, HexMesh& out) {
  return read_through([&](Parser& p) { return feed_text(text, p); }, out);
}

Outcome read(const std::filesystem::path& path, HexMesh& out) {
  return read_through([&](Parser& p) { return feed_file(path, p); }, out);
}

}  // namespace formats::bulk_data
