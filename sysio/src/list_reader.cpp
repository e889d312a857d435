/*
 * Reads a whole text file into memory and hands it out line by line, either as trimmed fixed-width
 * text or as list-directed values split on blanks and commas. pos_ is the offset of the next
 * unread line and line_ counts the lines consumed, so every read starts on a fresh line and
 * reports the line it reached.
 */
#include "sysio/list_reader.hpp"

#include "sysio/atomic_file.hpp"

namespace sysio {

namespace {

inline bool is_sep(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// Tokens also end at a comma, while is_sep covers blanks only; read_items handles the comma
// itself.
inline bool ends_token(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

}  // namespace

ListReader::ListReader(std::string text) : text_(std::move(text)) {
  // A leading UTF-8 byte order mark is dropped so that it cannot join the first token.
  if (text_.size() >= 3 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.erase(0, 3);
}

// out is replaced even when reading fails, and then holds whatever read_file left in s.
IoStatus ListReader::open(const std::filesystem::path& p, ListReader& out, std::int64_t max_bytes) {
  std::string s;
  IoStatus st = read_file(p, s, max_bytes);
  out = ListReader(std::move(s));
  return st;
}

void ListReader::next_line_bounds(std::size_t& b, std::size_t& e) const {
  b = pos_;
  std::size_t nl = text_.find('\n', pos_);
  e = nl == std::string::npos ? text_.size() : nl;
  // CRLF line ends lose their \r, so "ab\r\n" gives ab.
  if (e > b && text_[e - 1] == '\r') --e;
}

std::string_view ListReader::raw_line() {
  if (at_end()) return {};
  std::size_t b, e;
  next_line_bounds(b, e);
  std::size_t nl = text_.find('\n', pos_);
  // A last line without a newline is still returned, and pos_ moves to the end of the text.
  pos_ = nl == std::string::npos ? text_.size() : nl + 1;
  ++line_;
  return std::string_view(text_).substr(b, e - b);
}

ReadResult ListReader::skip() {
  ReadResult r;
  if (at_end()) {
    r.status = ReadStatus::Eof;
    r.line = line_;
    return r;
  }
  raw_line();
  r.line = line_;
  return r;
}

// skip bytes are dropped first, then the text is cut to width and trimmed on the right. cut is
// true only if non-blank text was lost: width 5 on "abcde  fg" gives abcde with cut set.
TextLine ListReader::line(std::size_t width, std::size_t skip) {
  TextLine t;
  if (at_end()) {
    t.status = ReadStatus::Eof;
    return t;
  }
  std::string_view s = raw_line();
  s = skip < s.size() ? s.substr(skip) : std::string_view{};
  if (s.size() > width) {
    t.cut = !trim_right(s.substr(width)).empty();
    s = s.substr(0, width);
  }
  t.text = std::string(trim_right(s));
  return t;
}

// Fills the items in order from the next line onward, crossing lines as needed, and drops whatever
// remains on the last line read. A request for no values still consumes one line.
ReadResult ListReader::read_items(const ListItem* items, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t k = 0; k < count; ++k) total += items[k].n;
  if (total == 0) return skip();
  ReadResult r;
  // The read ends early with `s`, on the line reached.
  auto stop = [&](ReadStatus s) {
    r.status = s;
    r.line = line_;
    return r;
  };
  if (at_end()) return stop(ReadStatus::Eof);
  std::string_view cur = raw_line();
  std::size_t p = 0;
  bool comma = false;  // a comma seen since the last value
  bool any = false;    // a value taken by this read
  for (std::size_t k = 0; k < count; ++k) {
    const ListItem& it = items[k];
    for (std::size_t j = 0; j < it.n; ++j) {
      // Next token, across lines.
      std::size_t tb;
      for (;;) {
        while (p < cur.size() && is_sep(cur[p])) ++p;
        if (p == cur.size()) {
          if (at_end()) return stop(ReadStatus::Eof);
          cur = raw_line();
          p = 0;
          continue;
        }
        if (cur[p] == ',') {
          // A comma with no value since the previous comma, or before the first value, is a null
          // value and fails the read: "1,,2" and ",1" are Bad, while "1, 2" is fine.
          if (comma || !any) return stop(ReadStatus::Bad);  // a null value
          comma = true;
          ++p;
          continue;
        }
        tb = p;
        break;
      }
      while (p < cur.size() && !ends_token(cur[p])) ++p;
      std::string_view tok = cur.substr(tb, p - tb);
      ReadStatus st = ReadStatus::Ok;
      switch (it.type) {
        case ListItem::Int32:
          st = parse_int_token(tok, static_cast<std::int32_t*>(it.p)[j]);
          break;
        case ListItem::Float:
          st = parse_real_token(tok, static_cast<float*>(it.p)[j]);
          break;
        case ListItem::Double:
          st = parse_real_token(tok, static_cast<double*>(it.p)[j]);
          break;
        case ListItem::Token:
          static_cast<std::string*>(it.p)[j].assign(tok);
          break;
        // Skip kinds parse and check the token but store nothing, and they are left out of
        // r.values.
        case ListItem::SkipInt: {
          std::int32_t v;
          st = parse_int_token(tok, v);
          break;
        }
        case ListItem::SkipReal: {
          double v;
          st = parse_real_token(tok, v);
          break;
        }
      }
      // The first bad token stops the read, and items before it keep the values already stored.
      if (st != ReadStatus::Ok) return stop(ReadStatus::Bad);
      comma = false;
      any = true;
      if (it.type != ListItem::SkipInt && it.type != ListItem::SkipReal) ++r.values;
    }
  }
  r.line = line_;
  return r;
}

}  // namespace sysio
