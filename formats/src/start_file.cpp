/*
 * Stores a single path as one fixed-width record: encoding pads it to `field_width` and turns
 * every space into '*', and reading turns each '*' back into a space. Paths containing '*' or a
 * line break are refused, since they could not be read back.
 */
#include "formats/start_file.hpp"

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::start_file {

bool fits(const std::string& path) {
  return path.size() <= field_width && path.find_first_of("*\r\n") == std::string::npos;
}

Outcome encode(const std::string& path, std::string& out) {
  out.clear();
  if (!fits(path)) return failed(Status::too_large, "the path does not fit 256 characters without \"*\"", 1);
  std::string field = path;
  field.resize(field_width, ' ');
  for (char& c : field)
    if (c == ' ') c = '*';
  out = field + sysio::kRecordEnd;
  return {};
}

Outcome write(const std::filesystem::path& file, const std::string& path) {
  std::string bytes;
  if (Outcome o = encode(path, bytes); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(file, std::string_view(bytes), sysio::WriteMode::InPlace);
  if (!st.ok()) return failed(Status::write_failed, sysio::write_failure_cause(st, file.string()));
  return {};
}

Outcome read(const std::filesystem::path& file, std::string& path) {
  std::string text;
  if (Outcome o = detail::read_whole_file(file, text, 4096); !o) return o;
  // Takes the text up to the first line break or `field_width` characters; trailing spaces of the
  // original path do not survive `trim_right`.
  std::string field = text.substr(0, std::min(text.find_first_of("\r\n"), field_width));
  for (char& c : field)
    if (c == '*') c = ' ';
  path = std::string(sysio::trim_right(field));
  return {};
}

}  // namespace formats::start_file
