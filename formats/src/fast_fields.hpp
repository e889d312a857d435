// Fast paths of the free-form reader for the large text formats: line splitting and plain number
// tokens without copies. Anything unusual is left to sysio's list reader by the callers.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sysio/fields.hpp"

namespace formats::fast {

// Lines as the list reader splits them: LF ends a line, one CR before it is dropped, a last line
// without LF counts; a UTF-8 byte-order mark at the start is dropped.
struct Lines {
  std::string_view text;
  std::size_t pos = 0;
  std::int64_t number = 0;
  explicit Lines(std::string_view t) : text(t) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
  }
  bool at_end() const { return pos >= text.size(); }
  std::string_view next() {
    const char* b = text.data() + pos;
    const void* nl = std::memchr(b, '\n', text.size() - pos);
    std::size_t len = nl ? std::size_t(static_cast<const char*>(nl) - b) : text.size() - pos;
    pos += nl ? len + 1 : len;
    ++number;
    std::string_view line(b, len);
    if (nl && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
};

inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits up to `max` blank-separated tokens off a line. Returns the count, or -1 when the line holds
// a comma (a separator the fast path leaves to the list reader).
inline int split(std::string_view line, std::string_view* tok, int max) {
  if (line.find(',') != std::string_view::npos) return -1;
  int n = 0;
  std::size_t p = 0;
  while (n < max) {
    while (p < line.size() && is_separator(line[p])) ++p;
    if (p == line.size()) break;
    std::size_t e = p;
    while (e < line.size() && !is_separator(line[e])) ++e;
    tok[n++] = line.substr(p, e - p);
    p = e;
  }
  return n;
}

// One real token as the list reader parses it; the common plain form goes straight to from_chars.
template <class T>
inline bool parse_real(std::string_view tok, T& v) {
  bool plain = !tok.empty() && tok[0] != '+';
  if (plain) {
    std::size_t i = tok[0] == '-' ? 1 : 0;
    plain = i < tok.size() && ((tok[i] >= '0' && tok[i] <= '9') || tok[i] == '.');
    for (char c : tok)
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) plain = false;
  }
  if (plain) {
    T x;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), x, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == tok.data() + tok.size()) {
      v = x;
      return true;
    }
  }
  return sysio::parse_real_token(tok, v) == sysio::ReadStatus::Ok;
}

inline bool parse_int(std::string_view tok, std::int32_t& v) {
  return sysio::parse_int_token(tok, v) == sysio::ReadStatus::Ok;
}

}  // namespace formats::fast
