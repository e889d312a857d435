/*
 * Reads and writes a tool process file: an optional version line, then records of eight reals and
 * a step number, with a weld number as a tenth field when the version is above tool_weld_gate.
 * Opening settles whether the first line is a version line. For a file, the window is refilled and
 * the opening is repeated until that is settled. next_tool then yields records until the lines end
 * or a record fails. Encoding writes the version line when there is one, then every record in the
 * nine-field or ten-field layout.
 */
#include "formats/tool_process_file.hpp"

#include <algorithm>
#include <utility>

#include "process_file_common.hpp"

namespace formats::process_files {

using namespace detail;

// ---- tool process file -----------------------------------------------------------------------------

namespace {

// False when the window ended before the version line was decided on (a file's window then grows and
// the lines are read again from the start).
bool open_tool_lines(ToolCursor& c) {
  c.has_version = false;
  c.version = 0;
  CursorLines cl(c.lines);
  if (cl.lines.at_end()) return false;
  fast::Lines first = unmarked_lines(view_of(c.lines));
  // A first line longer than six characters once trimmed counts as a record, not a version line.
  // cl.r has not moved, so next_tool still reads that line as data.
  if (sysio::trim(first.next()).size() > 6) return true;
  // When the version cannot be read, the result tells whether the window held more than this line,
  // which means the decision is final.
  if (!read_version(cl.r, c.version)) {
    c.version = 0;
    cl.stop();  // the version line is the first record that cannot be read
    return !cl.lines.at_end();
  }
  c.has_version = true;
  return true;
}

}  // namespace

Outcome open_tool_text(std::string_view text, ToolCursor& c) {
  c = ToolCursor{};
  set_cursor_text(c.lines, text);
  open_tool_lines(c);
  return {};
}

Outcome open_tool(const std::filesystem::path& path, ToolCursor& c) {
  ToolCursor t;
  if (Outcome o = open_file_lines(path, t.lines); !o) return o;
  while (!open_tool_lines(t) && t.lines.file && !t.lines.file->at_end()) {
    // The cursor goes back to its start before the refill, so the larger window is read again from
    // the first line.
    t.lines.pos = 0;
    t.lines.line = 0;
    t.lines.stopped_at_line = 0;
    t.lines.done = false;
    if (!refill(t.lines)) {
      open_tool_lines(t);  // a read failure: the window as it is
      break;
    }
  }
  c = std::move(t);
  return {};
}

bool next_tool(ToolCursor& c, ToolRecord& rec) {
  // The field count depends only on the version, so it is chosen once per call.
  const int n = above(c.version, tool_weld_gate) ? 10 : 9;
  for (;;) {
    if (c.lines.done) return false;
    CursorLines cl(c.lines);
    if (cl.lines.at_end()) {
      if (cl.retry()) continue;
      return false;
    }
    std::string_view tok[10];
    float* reals[8] = {&rec.f1, &rec.force, &rec.velocity,    &rec.f4, &rec.time_increment,
                       &rec.f6, &rec.f7,    &rec.process_time};
    bool ok = cl.r.next(tok, n);
    for (int j = 0; ok && j < 8; ++j) ok = list_real(tok[j], *reals[j]);
    // Reset before the parse, so a nine-field record never keeps the weld of an earlier record.
    rec.weld = 0;
    ok = ok && list_int(tok[8], rec.step) && (n == 9 || list_int(tok[9], rec.weld));
    if (ok) return true;
    if (cl.retry()) continue;
    return cl.stop();
  }
}

Outcome read_tool_text(std::string_view text, ToolFile& out) {
  ToolCursor c;
  open_tool_text(text, c);
  if (c.lines.stopped_at_line != 0) return failed(Status::damaged, "the version line cannot be read", 1);
  ToolFile f;
  f.has_version = c.has_version;
  f.version = c.version;
  ToolRecord rec;
  while (next_tool(c, rec)) f.records.push_back(rec);
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_tool(const std::filesystem::path& path, ToolFile& out) {
  return read_whole_file(path, out, read_tool_text);
}

Outcome encode_tool_record(const ToolRecord& r, double version, std::string& out) {
  static const sysio::Format ten{"(8(1X,E15.7),2(1X,I6))"};
  static const sysio::Format nine{"(8(1X,E15.7),1X,I6)"};
  sysio::TextBuffer buf;
  if (above(version, tool_weld_gate))
    buf.write(ten, r.f1, r.force, r.velocity, r.f4, r.time_increment, r.f6, r.f7, r.process_time, r.step, r.weld);
  else
    buf.write(nine, r.f1, r.force, r.velocity, r.f4, r.time_increment, r.f6, r.f7, r.process_time, r.step);
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_tool(const ToolFile& f, std::string& out) {
  std::string text;
  if (f.has_version) {
    sysio::TextBuffer buf;
    buf.write(version_format(), f.version);
    if (buf.has_field_error()) return field_error(buf);
    text = buf.release();
  }
  // A file without a version line has its records written as for version 0.0.
  const double version = f.has_version ? f.version : 0.0;
  for (const ToolRecord& r : f.records)
    if (Outcome o = encode_tool_record(r, version, text); !o) return o;
  out = std::move(text);
  return {};
}

Outcome write_tool(const std::filesystem::path& path, const ToolFile& f) {
  std::string text;
  if (Outcome o = encode_tool(f, text); !o) return o;
  return write_text(path, text);
}

Outcome append_tool(const std::filesystem::path& path, const ToolRecord& r) {
  return append_tool(path, std::span<const ToolRecord>(&r, 1));
}

Outcome append_tool(const std::filesystem::path& path, std::span<const ToolRecord> records) {
  std::string head, text;
  // The head comes from an empty ToolFile, while the records always take the layout of
  // current_version, whatever version the file already has.
  if (Outcome o = encode_tool(ToolFile{}, head); !o) return o;
  for (const ToolRecord& r : records)
    if (Outcome o = encode_tool_record(r, current_version, text); !o) return o;
  return append_text(path, head, text);
}

}  // namespace formats::process_files
