// Records read list-directed from lines, for the text formats whose records may run over several
// lines: a record starts on a new line, takes as many values as it needs from that line and the
// following ones (blanks, tabs and commas separate them), and skips the rest of its last line.
#pragma once

#include <charconv>
#include <cstdint>
#include <system_error>
#include <string_view>

#include "fast_fields.hpp"

namespace formats::detail {

inline bool is_list_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

template <class Lines>
struct ListRecords {
  Lines& lines;
  std::int64_t line = 0;  // the line the last record started on (one past the end when none was left)

  // The next record of `n` values; false at the end of the text before the record is whole.
  bool next(std::string_view* tok, int n) {
    int got = 0;
    bool first = true;
    if (n == 0) {  // a record of no values still takes its line
      if (lines.at_end()) {
        line = lines.number + 1;
        return false;
      }
      lines.next();
      line = lines.number;
      return true;
    }
    while (got < n) {
      if (lines.at_end()) {
        if (first) line = lines.number + 1;
        return false;
      }
      const std::string_view s = lines.next();
      if (first) line = lines.number;
      first = false;
      std::size_t p = 0;
      while (got < n) {
        while (p < s.size() && is_list_separator(s[p])) ++p;
        if (p == s.size()) break;
        std::size_t e = p;
        while (e < s.size() && !is_list_separator(s[e])) ++e;
        tok[got++] = s.substr(p, e - p);
        p = e;
      }
    }
    return true;
  }
};

inline bool list_int(std::string_view t, std::int32_t& v) { return fast::parse_int(t, v); }
// A real token. The common forms (digits, a point, an E or D exponent with its sign) go to
// from_chars, the D read as E; anything else, and what from_chars does not take whole, to the list
// reader's own parser, which decides.
inline bool list_real(std::string_view t, float& v) {
  const std::size_t n = t.size();
  if (n > 0 && n < 40) {
    const char c0 = t[0];
    bool plain =
        (c0 >= '0' && c0 <= '9') || c0 == '.' || (c0 == '-' && n > 1 && ((t[1] >= '0' && t[1] <= '9') || t[1] == '.'));
    char buf[40];
    for (std::size_t k = 0; plain && k < n; ++k) {
      const char c = t[k];
      if (c == 'D' || c == 'd')
        buf[k] = 'E';
      else if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == '-' || c == '+')
        buf[k] = c;
      else
        plain = false;
    }
    if (plain) {
      float x;
      const auto r = std::from_chars(buf, buf + n, x, std::chars_format::general);
      if (r.ec == std::errc() && r.ptr == buf + n) {
        v = x;
        return true;
      }
    }
  }
  return sysio::parse_real_token(t, v) == sysio::ReadStatus::Ok;
}

}  // namespace formats::detail
