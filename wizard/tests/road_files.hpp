#pragma once
// Comparing the case files a scenario wrote with committed fixtures. The folder of the case stands as
// "@CASE@" in the fixtures: in every line that holds it, the folder is put as "@CASE@" and the line
// keeps its width with blanks, as the fixed fields of the files do. With KALVEN_UPDATE_GOLDEN set
// the files written are stored as the fixtures instead.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace road_files {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string with_case_placeholder(const std::string& s, const std::string& case_folder) {
  std::string out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = s.find('\n', at);
    end = end == std::string::npos ? s.size() : end + 1;
    std::string line = s.substr(at, end - at);
    std::size_t body = line.size();
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    const std::string tail = line.substr(body);
    line.resize(body);
    for (std::size_t f = line.find(case_folder); f != std::string::npos; f = line.find(case_folder, f + 6))
      line.replace(f, case_folder.size(), "@CASE@");
    if (line.size() < body) line.resize(body, ' ');
    out += line + tail;
    at = end;
  }
  return out;
}

// "" when equal, else the first line that differs, for a short failure message.
inline std::string first_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t at = 0, line = 1;
  while (at < got.size() && at < want.size() && got[at] == want[at]) {
    if (got[at] == '\n') ++line;
    ++at;
  }
  const std::size_t from = at == 0 ? std::string::npos : got.rfind('\n', at - 1);
  const std::size_t b = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": got \"" + got.substr(b, got.find('\n', b) - b) + "\", want \"" +
         (b < want.size() ? want.substr(b, want.find('\n', b) - b) : std::string()) + "\"";
}

// The written file against the fixture `name` of `data_folder`, the case's folder put as "@CASE@".
inline std::string compare_with_fixture(const std::string& written, const std::string& case_folder,
                                        const std::filesystem::path& data_folder, const std::string& name) {
  const std::string got = with_case_placeholder(written, case_folder);
  if (std::getenv("KALVEN_UPDATE_GOLDEN")) std::ofstream(data_folder / name, std::ios::binary) << got;
  if (!std::filesystem::exists(data_folder / name)) return "no fixture " + name;
  return first_difference(got, slurp(data_folder / name));
}

}  // namespace road_files
