#pragma once
// Comparing solver input files a run wrote with fixtures: the case's folder in the path line is put
// as "@CASE@", and a mismatch is reported by its first differing line.
#include <algorithm>
#include <string>
#include <vector>

#include "recording_launcher.hpp"
#include "sysio/fields.hpp"

namespace runs_test {

// The file with the case's folder as "@CASE@" in its path line, which keeps its 256 columns.
inline std::string with_case_placeholder(std::string s, const std::string& case_folder) {
  const std::size_t end = s.find("\r\n");
  if (end == std::string::npos) return s;
  std::string line(sysio::trim_right(s.substr(0, end)));
  if (line.rfind(case_folder, 0) == 0) line.replace(0, case_folder.size(), "@CASE@");
  line.resize(std::max<std::size_t>(line.size(), 256), ' ');
  return line + s.substr(end);
}

// "" when equal, else the first line that differs, for a short failure message.
inline std::string first_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t at = 0, line = 1;
  while (at < got.size() && at < want.size() && got[at] == want[at]) {
    if (got[at] == '\n') ++line;
    ++at;
  }
  const std::size_t from = got.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t b = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": got \"" + got.substr(b, got.find('\n', b) - b) + "\", want \"" +
         want.substr(b, want.find('\n', b) - b) + "\"";
}

}  // namespace runs_test
