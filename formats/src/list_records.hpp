// Records read list-directed from lines, for the text formats whose records may run over several
// lines: a record starts on a new line, takes as many values as it needs from that line and the
// following ones (blanks, tabs and commas separate them), and skips the rest of its last line.
#pragma once

#include <cstdint>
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
inline bool list_real(std::string_view t, float& v) { return sysio::parse_real_token(t, v) == sysio::ReadStatus::Ok; }

}  // namespace formats::detail
