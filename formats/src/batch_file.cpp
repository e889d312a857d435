/*
 * Reads, parses, encodes and writes a batch file: a revision value, a record with the active
 * index, the entry count and the run mode, then one fixed-width path entry per record. read loads
 * the whole file under a size cap and hands the text to parse. parse builds into a local Content
 * and moves it out only when every entry has been read, so a failure leaves `out` unchanged. write
 * runs encode first and replaces the file only when every number and entry fits.
 */
#include "formats/batch_file.hpp"

#include <algorithm>
#include <cstdio>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::batch_file {

namespace {

// A batch file of 100,000 entries of 256 characters stays far below this.
constexpr std::int64_t max_file_bytes = std::int64_t{64} << 20;

// A sign takes one of the five columns, so negative values reach only -9999 while positive ones
// reach 99999.
bool fits_i5(int v) { return v >= -9999 && v <= 99999; }

}  // namespace

Outcome parse(std::string_view text, Content& out) {
  sysio::ListReader in{std::string(text)};
  Content c;
  if (sysio::ReadResult r = in.read(c.revision); !r) return failed(Status::damaged, "the revision", r.line);
  std::int32_t active = 0, count = 0, mode = 0;
  if (sysio::ReadResult r = in.read(active, count, mode); !r)
    return failed(Status::damaged, "the active index, the entry count and the batch run mode", r.line);
  if (count < 0) return failed(Status::damaged, "a negative entry count", in.line_number());
  c.active = active;
  c.mode = mode;
  for (std::int32_t i = 0; i < count; ++i) {
    // The reported line is the one the missing entry would have been on.
    if (in.at_end()) return failed(Status::damaged, "the file ends before its last entry", in.line_number() + 1);
    std::string entry(in.raw_line());
    const std::string_view kept = sysio::trim_right(entry);
    // A longer path would be cut into the name of another file.
    if (kept.size() > entry_width)
      return failed(Status::damaged, "an entry longer than 256 characters", in.line_number());
    // `kept` views `entry`, so its size is taken before the string is shortened; only trailing
    // blanks go, and blanks inside a path stay.
    entry.resize(kept.size());
    // A stored entry such as "C:\a\b" becomes "C:/a/b".
    std::replace(entry.begin(), entry.end(), '\\', '/');
    c.entries.push_back(std::move(entry));
  }
  out = std::move(c);
  return {};
}

Outcome read(const std::filesystem::path& file, Content& out) {
  std::string text;
  if (Outcome o = detail::read_whole_file(file, text, max_file_bytes); !o) return o;
  return parse(text, out);
}

Outcome encode(const Content& c, std::string& out) {
  out.clear();
  const int n = static_cast<int>(c.entries.size());
  // Every number is checked before any text is built; the size test also catches an entry count
  // that the int conversion could wrap back into range.
  if (!fits_i5(c.active) || !fits_i5(n) || !fits_i5(c.mode) || c.entries.size() > 99999u)
    return failed(Status::too_large, "a number that does not fit five columns", 2);
  // The revision record is always written as 4.00, whatever `c.revision` holds.
  std::string s = "  4.00";
  s += sysio::kRecordEnd;
  char line[32];
  std::snprintf(line, sizeof line, " %5d %5d %5d", c.active, n, c.mode);
  s += line;
  s += sysio::kRecordEnd;
  // Each entry takes 256 characters plus the two-byte record end.
  s.reserve(s.size() + c.entries.size() * (entry_width + 2));
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    const std::string& e = c.entries[i];
    // Records are numbered from 3 because two header records come first; a line break would split
    // one entry into two records.
    if (e.size() > entry_width || e.find_first_of("\r\n") != std::string::npos)
      return failed(Status::too_large, "an entry longer than 256 characters: " + e, std::int64_t(i) + 3);
    s += e;
    s.append(entry_width - e.size(), ' ');
    s += sysio::kRecordEnd;
  }
  out = std::move(s);
  return {};
}

Outcome write(const std::filesystem::path& file, const Content& c) {
  std::string bytes;
  if (Outcome o = encode(c, bytes); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(file, std::string_view(bytes), sysio::WriteMode::Replace);
  if (!st.ok()) return failed(Status::write_failed, sysio::write_failure_cause(st, file.string()));
  return {};
}

}  // namespace formats::batch_file
