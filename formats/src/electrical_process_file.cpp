/*
 * Reads, writes and appends electrical process records, each a line of five reals (time, voltage,
 * current, resistance, power) and an integer step. Reading goes through a cursor: the open
 * functions set up its lines, next_electrical gives one record per call, and read_electrical_text
 * drains it into an ElectricalFile along with the line where reading stopped. Each writer encodes
 * every record into a local string before anything is output, written or appended.
 */
#include "formats/electrical_process_file.hpp"

#include <algorithm>
#include <utility>

#include "process_file_common.hpp"

namespace formats::process_files {

using namespace detail;

// ---- electrical process file -----------------------------------------------------------------------

Outcome open_electrical_text(std::string_view text, ElectricalCursor& c) {
  c = ElectricalCursor{};
  set_cursor_text(c.lines, text);
  return {};
}

// Opens into a local cursor so that c is left as it was when the file cannot be opened.
Outcome open_electrical(const std::filesystem::path& path, ElectricalCursor& c) {
  ElectricalCursor e;
  if (Outcome o = open_file_lines(path, e.lines); !o) return o;
  c = std::move(e);
  return {};
}

bool next_electrical(ElectricalCursor& c, ElectricalRecord& rec) {
  for (;;) {
    if (c.lines.done) return false;
    CursorLines cl(c.lines);
    if (cl.lines.at_end()) {
      if (cl.retry()) continue;
      return false;
    }
    // Six tokens make a record, five reals then the step; when any of them fails to read, retry
    // decides whether to try again or stop.
    std::string_view tok[6];
    if (cl.r.next(tok, 6) && list_real(tok[0], rec.time) && list_real(tok[1], rec.voltage) &&
        list_real(tok[2], rec.current) && list_real(tok[3], rec.resistance) && list_real(tok[4], rec.power) &&
        list_int(tok[5], rec.step))
      return true;
    if (cl.retry()) continue;
    return cl.stop();
  }
}

// Returns success even when reading stops early; the stopping line is kept in f.end instead.
Outcome read_electrical_text(std::string_view text, ElectricalFile& out) {
  ElectricalCursor c;
  open_electrical_text(text, c);
  ElectricalFile f;
  ElectricalRecord rec;
  while (next_electrical(c, rec)) f.records.push_back(rec);
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_electrical(const std::filesystem::path& path, ElectricalFile& out) {
  return read_whole_file(path, out, read_electrical_text);
}

Outcome encode_electrical_record(const ElectricalRecord& r, std::string& out) {
  // Each field follows one blank: five 15-wide exponent fields and a 6-place integer, 5 × 16 + 7 =
  // 87 characters.
  static const sysio::Format record{"(5(1X,E15.7),1X,I6)"};
  sysio::TextBuffer buf;
  buf.write(record, r.time, r.voltage, r.current, r.resistance, r.power, r.step);
  // The record is appended to out only after it encodes without a field error, so a failure leaves
  // out as it was.
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_electrical(const ElectricalFile& f, std::string& out) {
  std::string text;
  for (const ElectricalRecord& r : f.records)
    if (Outcome o = encode_electrical_record(r, text); !o) return o;
  out = std::move(text);
  return {};
}

Outcome write_electrical(const std::filesystem::path& path, const ElectricalFile& f) {
  std::string text;
  if (Outcome o = encode_electrical(f, text); !o) return o;
  return write_text(path, text);
}

Outcome append_electrical(const std::filesystem::path& path, const ElectricalRecord& r) {
  return append_electrical(path, std::span<const ElectricalRecord>(&r, 1));
}

Outcome append_electrical(const std::filesystem::path& path, std::span<const ElectricalRecord> records) {
  std::string text;
  for (const ElectricalRecord& r : records)
    if (Outcome o = encode_electrical_record(r, text); !o) return o;
  // All records are encoded before the append, so one that fails leaves the file untouched.
  return append_text(path, {}, text);
}

}  // namespace formats::process_files
