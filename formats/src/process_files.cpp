/*
 * Reads, writes and appends four kinds of line-oriented text files: tool, electrical, weld and
 * strength-test process files. Each kind has a cursor, opened from a path or a string, and a
 * next_* function that parses one record per call. A read_* function drains that cursor into a
 * file object, and encode/write/append functions format the same records with fixed Fortran-style
 * layouts. A record that cannot be parsed does not fail the read: it stops the cursor and leaves
 * its line in stopped_at_line. Version numbers read from the file decide which optional columns,
 * count lines and header counts exist, and the writers apply the same gates.
 */
#include "formats/process_files.hpp"

#include <algorithm>
#include <utility>

#include "fast_fields.hpp"
#include "list_records.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/text_file.hpp"

namespace formats::process_files {

namespace {

// Size cap handed to read_file: 2^32 bytes, so larger files fail before any parsing.
constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 32;

// Version gates, compared in single precision as the readers do.
bool above(double version, double gate) { return static_cast<float>(version) > static_cast<float>(gate); }
// Tool records in files whose version is above this gate carry a tenth column, the weld integer;
// at or below it they have nine.
constexpr double tool_weld_gate = 2.559;
// Weld headers above this gate carry a fourth count, further, which adds further rows to the
// header and further nugget lines to each step.
constexpr double weld_further_gate = 3.209;
// Above this gate each weld in a step starts with its own nugget-count line; at or below it every
// weld has exactly one nugget line.
constexpr double weld_nugget_gate = 3.669;

using Records = detail::ListRecords<fast::Lines>;
using detail::list_int;
using detail::list_real;

// NotFound maps to missing and every other I/O failure to damaged; on success text holds the whole
// file, including an unterminated last line.
Outcome read_text_file(const std::filesystem::path& path, std::string& text) {
  const sysio::IoStatus st = sysio::read_file(path, text, kMaxFileBytes);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return {};
}

// The version line: one real.
bool read_version(Records& r, double& version) {
  std::string_view tok[1];
  // Parsed as a float and then widened, so the stored version is the single-precision value, as
  // the gate comparisons in above() expect.
  float v = 0;
  // Fails both when no record is left and when the token is not a real.
  if (!r.next(tok, 1) || !list_real(tok[0], v)) return false;
  version = static_cast<double>(v);
  return true;
}

// Turns a TextBuffer field overflow into too_large, naming the descriptor and the record at fault.
Outcome field_error(const sysio::TextBuffer& buf) {
  return failed(Status::too_large, "a value does not fit its field (" + buf.error_descriptor() + ")",
                buf.error_record());
}

const sysio::Format& version_format() {
  // One blank, then F4.2; a function-local static, so the layout is parsed on first use only.
  static const sysio::Format f{"(1X,F4.2)"};
  return f;
}

// Appends `record` to the file (made with `head` when it does not exist yet) by replacing it whole.
Outcome append_text(const std::filesystem::path& path, const std::string& head, const std::string& record) {
  std::string text;
  const sysio::IoStatus st = sysio::read_file(path, text, kMaxFileBytes);
  // Only a missing file takes head; an existing file keeps its own header, even when it differs
  // from head.
  if (st.kind == sysio::IoKind::NotFound) {
    text = head;
  } else if (!st.ok()) {
    return failed(Status::write_failed, st.message());
  } else if (!text.empty() && text.back() != '\n') {
    text += "\r\n";  // a last line without its end: the new record still starts on a line of its own
  }
  text += record;
  // The full old text plus the record replaces the file, so each append costs a rewrite of the
  // whole file.
  const sysio::IoStatus w = sysio::write_file_atomically(path, text);
  if (!w.ok()) return failed(Status::write_failed, w.message());
  return {};
}

// A cursor's lines as the list reader takes them; `take` writes the position back.
struct CursorLines {
  // The cursor being driven; the destructor copies the position back into it.
  LineCursor& c;
  fast::Lines lines;
  // Binds to lines, so it must stay declared after lines: members are initialised in declaration
  // order.
  Records r;
  explicit CursorLines(LineCursor& cur) : c(cur), lines(cur.text), r{lines} {
    lines.pos = c.pos;  // counted after any byte-order mark, which every view of the text skips alike
    lines.number = c.line;
  }
  // Runs on every return path of the next_* functions, so the cursor always resumes where the last
  // call ended, including after stop().
  ~CursorLines() {
    c.pos = lines.pos;
    c.line = lines.number;
  }
  // Records the line of the failing record and moves to the end of the text, so each later next_*
  // call returns false at once. It returns false so callers can write `return cl.stop()`.
  bool stop() {
    c.stopped_at_line = r.line;
    c.pos = lines.text.size();
    lines.pos = lines.text.size();
    return false;
  }
};

// The file's whole lines: a last line without its line end is still being written.
Outcome whole_lines_of(const std::filesystem::path& path, LineCursor& c) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  // Keeps everything up to and including the last '\n'. For example "1.0\r\n2.0" keeps "1.0\r\n",
  // and text with no '\n' at all becomes empty.
  const std::size_t lf = text.rfind('\n');
  text.resize(lf == std::string::npos ? 0 : lf + 1);
  // A fresh cursor, so no earlier position, line number or stop line carries over.
  c = LineCursor{};
  c.text = std::move(text);
  return {};
}

Outcome write_text(const std::filesystem::path& path, const std::string& text) {
  const sysio::IoStatus w = sysio::write_file_atomically(path, text);
  if (!w.ok()) return failed(Status::write_failed, w.message());
  return {};
}

}  // namespace

// ---- tool process file -----------------------------------------------------------------------------

namespace {

// The version line is optional: without one the cursor stays at the start, and records are read
// with version 0 and so with nine columns.
void open_tool_lines(ToolCursor& c) {
  c.has_version = false;
  c.version = 0;
  CursorLines cl(c.lines);
  // An empty text has no version line and no records.
  if (cl.lines.at_end()) return;
  // A separate view of the first line from the start of the text, which leaves the cursor's
  // position untouched.
  fast::Lines first(c.lines.text);
  // A first line longer than six characters after trimming is taken as a record, not a version
  // line. For example "2.60" (four characters) is a version, while a nine-column record is far
  // longer.
  if (sysio::trim(first.next()).size() > 6) return;
  if (!read_version(cl.r, c.version)) {
    c.version = 0;
    cl.stop();  // the version line is the first record that cannot be read
    return;
  }
  c.has_version = true;
}

}  // namespace

// Never fails: an unreadable version line shows up as stopped_at_line on the cursor.
Outcome open_tool_text(std::string_view text, ToolCursor& c) {
  c = ToolCursor{};
  c.lines.text.assign(text);
  open_tool_lines(c);
  return {};
}

Outcome open_tool(const std::filesystem::path& path, ToolCursor& c) {
  // Built in a temporary and moved in only on success, so c is left as it was when the file cannot
  // be read.
  ToolCursor t;
  if (Outcome o = whole_lines_of(path, t.lines); !o) return o;
  open_tool_lines(t);
  c = std::move(t);
  return {};
}

bool next_tool(ToolCursor& c, ToolRecord& rec) {
  CursorLines cl(c.lines);
  if (cl.lines.at_end()) return false;
  // Example: version 2.60 is above 2.559, so ten tokens are read; version 2.55 gives nine.
  const int n = above(c.version, tool_weld_gate) ? 10 : 9;
  std::string_view tok[10];
  // Column order of the eight reals, which come before the integer columns.
  float* reals[8] = {&rec.f1, &rec.force, &rec.velocity,    &rec.f4, &rec.time_increment,
                     &rec.f6, &rec.f7,    &rec.process_time};
  bool ok = cl.r.next(tok, n);
  for (int j = 0; ok && j < 8; ++j) ok = list_real(tok[j], *reals[j]);
  // Zeroed first, so a nine-column record never keeps the weld value of an earlier record.
  rec.weld = 0;
  // tok[9] is parsed only when ten tokens were read.
  ok = ok && list_int(tok[8], rec.step) && (n == 9 || list_int(tok[9], rec.weld));
  return ok ? true : cl.stop();
}

Outcome read_tool_text(std::string_view text, ToolFile& out) {
  ToolCursor c;
  open_tool_text(text, c);
  // Only an unreadable version line fails the whole read; a bad record later just ends the record
  // list.
  if (c.lines.stopped_at_line != 0) return failed(Status::damaged, "the version line cannot be read", 1);
  ToolFile f;
  f.has_version = c.has_version;
  f.version = c.version;
  ToolRecord rec;
  while (next_tool(c, rec)) f.records.push_back(rec);
  // stopped_at_line is 0 when the records ran to the end of the text, and otherwise the line that
  // could not be read.
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

// Unlike open_tool, this parses the whole file, including a last line without its line end.
Outcome read_tool(const std::filesystem::path& path, ToolFile& out) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  return read_tool_text(text, out);
}

Outcome encode_tool_record(const ToolRecord& r, double version, std::string& out) {
  static const sysio::Format ten{"(8(1X,E15.7),2(1X,I6))"};
  static const sysio::Format nine{"(8(1X,E15.7),1X,I6)"};
  sysio::TextBuffer buf;
  // The version chooses between two layouts: eight E15.7 reals, then one or two I6 integers, each
  // field after one blank.
  if (above(version, tool_weld_gate))
    buf.write(ten, r.f1, r.force, r.velocity, r.f4, r.time_increment, r.f6, r.f7, r.process_time, r.step, r.weld);
  else
    buf.write(nine, r.f1, r.force, r.velocity, r.f4, r.time_increment, r.f6, r.f7, r.process_time, r.step);
  // Example: step 1234567 needs seven characters and does not fit I6. The record is then refused
  // and out is left unchanged.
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
  // Without a version line, records are written with version 0, which is never above the gate, so
  // they get nine columns, as the reader expects.
  const double version = f.has_version ? f.version : 0.0;
  for (const ToolRecord& r : f.records)
    if (Outcome o = encode_tool_record(r, version, text); !o) return o;
  // out is replaced only after every record has been encoded.
  out = std::move(text);
  return {};
}

Outcome write_tool(const std::filesystem::path& path, const ToolFile& f) {
  std::string text;
  if (Outcome o = encode_tool(f, text); !o) return o;
  return write_text(path, text);
}

Outcome append_tool(const std::filesystem::path& path, const ToolRecord& r) {
  std::string head, record;
  // The head comes from a default ToolFile and is written only when the file does not exist yet.
  if (Outcome o = encode_tool(ToolFile{}, head); !o) return o;
  // Encoded at current_version; the version line of an existing file is never read here.
  if (Outcome o = encode_tool_record(r, current_version, record); !o) return o;
  return append_text(path, head, record);
}

// ---- electrical process file -----------------------------------------------------------------------

Outcome open_electrical_text(std::string_view text, ElectricalCursor& c) {
  // Electrical files have no header, so opening only resets the cursor and stores the text.
  c = ElectricalCursor{};
  c.lines.text.assign(text);
  return {};
}

Outcome open_electrical(const std::filesystem::path& path, ElectricalCursor& c) {
  ElectricalCursor e;
  if (Outcome o = whole_lines_of(path, e.lines); !o) return o;
  c = std::move(e);
  return {};
}

// Each record is five reals (time, voltage, current, resistance, power) and then an integer step.
bool next_electrical(ElectricalCursor& c, ElectricalRecord& rec) {
  CursorLines cl(c.lines);
  if (cl.lines.at_end()) return false;
  std::string_view tok[6];
  if (!cl.r.next(tok, 6) || !list_real(tok[0], rec.time) || !list_real(tok[1], rec.voltage) ||
      !list_real(tok[2], rec.current) || !list_real(tok[3], rec.resistance) || !list_real(tok[4], rec.power) ||
      !list_int(tok[5], rec.step))
    return cl.stop();
  return true;
}

Outcome read_electrical_text(std::string_view text, ElectricalFile& out) {
  ElectricalCursor c;
  open_electrical_text(text, c);
  ElectricalFile f;
  ElectricalRecord rec;
  while (next_electrical(c, rec)) f.records.push_back(rec);
  // 0 when every line parsed; otherwise the line where reading stopped.
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_electrical(const std::filesystem::path& path, ElectricalFile& out) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  return read_electrical_text(text, out);
}

Outcome encode_electrical_record(const ElectricalRecord& r, std::string& out) {
  static const sysio::Format record{"(5(1X,E15.7),1X,I6)"};
  sysio::TextBuffer buf;
  // Five E15.7 reals and one I6 integer, each field after one blank.
  buf.write(record, r.time, r.voltage, r.current, r.resistance, r.power, r.step);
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
  std::string record;
  if (Outcome o = encode_electrical_record(r, record); !o) return o;
  // With no header, a new file starts with this record.
  return append_text(path, {}, record);
}

// ---- weld process file -----------------------------------------------------------------------------

namespace {

// Parses the header into c.header: the version line, then three or four counts, then (welds +
// further) rows of objects integers each. Any failure here is returned as damaged with its line,
// not turned into a stop.
Outcome open_weld_lines(WeldCursor& c) {
  CursorLines cl(c.lines);
  Records& r = cl.r;
  const std::string_view text = c.lines.text;
  WeldHeader& h = c.header;
  if (!read_version(r, h.version)) return failed(Status::damaged, "the version line cannot be read", r.line);
  const bool further = above(h.version, weld_further_gate);
  std::string_view tok[4];
  if (!r.next(tok, further ? 4 : 3) || !list_int(tok[0], h.welds) || !list_int(tok[1], h.objects) ||
      !list_int(tok[2], h.interfaces) || (further && !list_int(tok[3], h.further)))
    return failed(Status::damaged, "the counts cannot be read", r.line);
  // Also catches negative values that list_int accepted, before they reach the size arithmetic.
  if (h.welds < 0 || h.objects < 0 || h.interfaces < 0 || h.further < 0)
    return failed(Status::damaged, "a negative count", r.line);
  // Computed in 64 bits, so the sums and products below cannot overflow int.
  const std::int64_t rows = std::int64_t(h.welds) + h.further;
  const std::int64_t per_line = 2 * std::int64_t(h.interfaces) + h.objects + 1;
  // Each row is a line and each value takes two bytes at least: counts the file cannot hold make nothing.
  if (rows + rows * h.objects > std::int64_t(text.size()) || per_line > std::int64_t(text.size()))
    return failed(Status::damaged, "the counts are too large for the file", r.line);
  // Stored row-major: value j of row k is at k * objects + j.
  h.rows.resize(std::size_t(rows * h.objects));
  // At least one slot, so toks.data() points at storage even when objects is 0.
  std::vector<std::string_view> toks(std::size_t(std::max<std::int64_t>(h.objects, 1)));
  for (std::int64_t row = 0; row < rows; ++row) {
    bool ok = r.next(toks.data(), h.objects);
    for (int j = 0; ok && j < h.objects; ++j)
      ok = list_int(toks[std::size_t(j)], h.rows[std::size_t(row * h.objects + j)]);
    if (!ok) return failed(Status::damaged, "a weld row cannot be read", r.line);
  }
  return {};
}

}  // namespace

// Header errors are returned as they are, and c is replaced only on success.
Outcome open_weld_text(std::string_view text, WeldCursor& c) {
  WeldCursor w;
  w.lines.text.assign(text);
  if (Outcome o = open_weld_lines(w); !o) return o;
  c = std::move(w);
  return {};
}

Outcome open_weld(const std::filesystem::path& path, WeldCursor& c) {
  WeldCursor w;
  if (Outcome o = whole_lines_of(path, w.lines); !o) return o;
  if (Outcome o = open_weld_lines(w); !o) return o;
  c = std::move(w);
  return {};
}

// One step is a line of step, time and current. Then, for each weld, an optional count line
// followed by that many nugget lines, and finally further nugget lines. Each nugget line holds
// nugget_values(h) reals.
bool next_weld(WeldCursor& c, WeldStep& s) {
  CursorLines cl(c.lines);
  if (cl.lines.at_end()) return false;
  Records& r = cl.r;
  const WeldHeader& h = c.header;
  const int per_line = nugget_values(h);
  // One buffer per thread, kept across calls and only ever grown, so a step does not allocate
  // tokens again.
  thread_local std::vector<std::string_view> toks;
  if (toks.size() < std::size_t(per_line)) toks.resize(std::size_t(per_line));
  // Cleared first, so a step never carries the nuggets of the previous step.
  s.nugget_counts.clear();
  s.nuggets.clear();
  std::string_view tok[3];
  bool ok = r.next(tok, 3) && list_int(tok[0], s.step) && list_real(tok[1], s.time) && list_real(tok[2], s.current);
  // Reads one nugget line. With keep false the values are still parsed, and so still checked, but
  // then dropped.
  auto nugget = [&](bool keep) {
    if (!r.next(toks.data(), per_line)) return false;
    for (int j = 0; j < per_line; ++j) {
      float v = 0;
      if (!list_real(toks[std::size_t(j)], v)) return false;
      if (keep) s.nuggets.push_back(v);
    }
    return true;
  };
  const bool nugget_lines = above(h.version, weld_nugget_gate);
  for (int w = 0; ok && w < h.welds; ++w) {
    // Below the nugget gate there is no count line, and each weld has exactly one nugget line.
    std::int32_t count = 1;
    // A negative count fails the step like any unreadable token.
    if (nugget_lines) ok = r.next(tok, 1) && list_int(tok[0], count) && count >= 0;
    // A weld never has more nuggets than objects: the lines beyond are read and skipped.
    s.nugget_counts.push_back(std::min(count, h.objects));
    // Example: with objects 3 and count 5, the stored count is 3 and five lines are read, but only
    // the first three are kept.
    for (std::int32_t k = 0; ok && k < count; ++k) ok = nugget(k < h.objects);
  }
  // Further lines follow all welds and are always kept.
  for (int w = 0; ok && w < h.further; ++w) ok = nugget(true);
  return ok ? true : cl.stop();
}

Outcome read_weld_text(std::string_view text, WeldFile& out) {
  WeldCursor c;
  if (Outcome o = open_weld_text(text, c); !o) return o;
  WeldFile f;
  WeldStep s;
  while (next_weld(c, s)) f.steps.push_back(s);
  // Taken only after the loop, because each next_weld call reads the header through c.
  f.header = std::move(c.header);
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_weld(const std::filesystem::path& path, WeldFile& out) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  return read_weld_text(text, out);
}

Outcome encode_weld_header(const WeldHeader& h, std::string& out) {
  static const sysio::Format four{"(4(1X,I6))"};
  static const sysio::Format three{"(3(1X,I6))"};
  // Every check runs before anything is written, so out is left unchanged when the header is
  // refused.
  if (h.welds < 0 || h.objects < 0 || h.interfaces < 0 || h.further < 0)
    return failed(Status::damaged, "a negative count");
  const bool further = above(h.version, weld_further_gate);
  // The reader looks for a fourth count only above this gate, so further rows could not be read
  // back.
  if (!further && h.further != 0) return failed(Status::damaged, "further rows need a version above 3.209");
  const std::int64_t rows = std::int64_t(h.welds) + h.further;
  // Example: welds 2, further 1 and objects 3 need exactly 9 row values.
  if (std::int64_t(h.rows.size()) != rows * h.objects)
    return failed(Status::damaged, "the weld rows do not match the counts");
  sysio::TextBuffer buf;
  buf.write(version_format(), h.version);
  if (further)
    buf.write(four, h.welds, h.objects, h.interfaces, h.further);
  else
    buf.write(three, h.welds, h.objects, h.interfaces);
  // The row layout is repeated objects times, with a floor of 1 when objects is 0.
  const sysio::Format row = sysio::Format::with_repeat("(#(1X,I6))", std::max(h.objects, 1));
  for (std::int64_t k = 0; k < rows; ++k) {
    // With no objects each row is still written, as an empty line.
    if (h.objects == 0)
      buf.write_text("");
    else
      buf.write(row, std::span<const std::int32_t>(h.rows.data() + k * h.objects, std::size_t(h.objects)));
  }
  // Checked once, after all writes, and before out is touched.
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_weld_step(const WeldHeader& h, const WeldStep& s, std::string& out) {
  static const sysio::Format step_line{"(1X,I6,2(1X,E15.7))"};
  static const sysio::Format count_line{"(1X,I6)"};
  const bool nugget_lines = above(h.version, weld_nugget_gate);
  // The writer needs exactly one count per weld, even below the nugget gate where counts are not
  // written.
  if (std::int64_t(s.nugget_counts.size()) != h.welds)
    return failed(Status::damaged, "a nugget count per weld is needed");
  // Counts nugget lines: further lines plus the sum of the per-weld counts. Example: counts {1, 2}
  // and further 1 give 4 lines, and with nugget_values 5 that needs 20 values.
  std::int64_t lines = h.further;
  for (std::int32_t c : s.nugget_counts) {
    // Below the gate the reader assumes one nugget line per weld, so any other count could not be
    // read back.
    if (!nugget_lines && c != 1) return failed(Status::damaged, "one nugget per weld up to version 3.669");
    if (nugget_lines && (c < 0 || c > h.objects))
      return failed(Status::damaged, "a nugget count outside 0 and the object count");
    lines += c;
  }
  const int per_line = nugget_values(h);
  if (std::int64_t(s.nuggets.size()) != lines * per_line)
    return failed(Status::damaged, "the nugget values do not match the nugget counts");
  const sysio::Format nugget = sysio::Format::with_repeat("(#(1X,E15.7))", per_line);
  sysio::TextBuffer buf;
  buf.write(step_line, s.step, s.time, s.current);
  std::size_t at = 0;
  // Writes the next per_line values and advances at, so the nuggets are consumed in the same order
  // the reader stored them.
  auto nugget_line = [&]() {
    buf.write(nugget, std::span<const float>(s.nuggets.data() + at, std::size_t(per_line)));
    at += std::size_t(per_line);
  };
  for (std::int32_t c : s.nugget_counts) {
    // Count lines are written only above the gate, mirroring the reader.
    if (nugget_lines) buf.write(count_line, c);
    for (int k = 0; k < c; ++k) nugget_line();
  }
  for (int k = 0; k < h.further; ++k) nugget_line();
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_weld(const WeldFile& f, std::string& out) {
  std::string text;
  if (Outcome o = encode_weld_header(f.header, text); !o) return o;
  for (const WeldStep& s : f.steps)
    if (Outcome o = encode_weld_step(f.header, s, text); !o) return o;
  out = std::move(text);
  return {};
}

Outcome write_weld(const std::filesystem::path& path, const WeldFile& f) {
  std::string text;
  if (Outcome o = encode_weld(f, text); !o) return o;
  return write_text(path, text);
}

Outcome append_weld(const std::filesystem::path& path, const WeldHeader& h, const WeldStep& s) {
  std::string head, record;
  // h is the header for a new file. For an existing file, h still shapes the step, but it is not
  // compared with the header that file holds.
  if (Outcome o = encode_weld_header(h, head); !o) return o;
  if (Outcome o = encode_weld_step(h, s, record); !o) return o;
  return append_text(path, head, record);
}

// ---- strength-test file ----------------------------------------------------------------------------

namespace {

// The header is a version line and a count n. Every record that follows has one line of step, time
// and time increment, then n lines of six reals, then a line of three reals.
Outcome open_strength_test_lines(StrengthTestCursor& c) {
  CursorLines cl(c.lines);
  Records& r = cl.r;
  StrengthTestHeader& h = c.header;
  if (!read_version(r, h.version)) return failed(Status::damaged, "the version line cannot be read", r.line);
  std::string_view tok[1];
  if (!r.next(tok, 1) || !list_int(tok[0], h.intermediate_lines) || h.intermediate_lines < 0)
    return failed(Status::damaged, "the count of intermediate lines cannot be read", r.line);
  // Every intermediate line takes at least one byte, so a count above the text size cannot be met
  // and is refused.
  if (h.intermediate_lines > std::int64_t(c.lines.text.size()))
    return failed(Status::damaged, "the count is too large for the file", r.line);
  return {};
}

}  // namespace

Outcome open_strength_test_text(std::string_view text, StrengthTestCursor& c) {
  StrengthTestCursor t;
  t.lines.text.assign(text);
  if (Outcome o = open_strength_test_lines(t); !o) return o;
  c = std::move(t);
  return {};
}

Outcome open_strength_test(const std::filesystem::path& path, StrengthTestCursor& c) {
  StrengthTestCursor t;
  if (Outcome o = whole_lines_of(path, t.lines); !o) return o;
  if (Outcome o = open_strength_test_lines(t); !o) return o;
  c = std::move(t);
  return {};
}

bool next_strength_test(StrengthTestCursor& c, StrengthTestRecord& rec) {
  CursorLines cl(c.lines);
  if (cl.lines.at_end()) return false;
  Records& r = cl.r;
  const int n = c.header.intermediate_lines;
  std::string_view tok[6];
  // Cleared first, so the intermediate values of an earlier record are not kept.
  rec.middle.clear();
  bool ok = r.next(tok, 3) && list_int(tok[0], rec.step) && list_real(tok[1], rec.time) &&
            list_real(tok[2], rec.time_increment);
  for (int k = 0; ok && k < n; ++k) {
    ok = r.next(tok, 6);
    for (int j = 0; ok && j < 6; ++j) {
      float v = 0;
      ok = list_real(tok[j], v);
      rec.middle.push_back(v);
    }
  }
  ok = ok && r.next(tok, 3) && list_real(tok[0], rec.last[0]) && list_real(tok[1], rec.last[1]) &&
       list_real(tok[2], rec.last[2]);
  // Any bad token in the three parts stops the cursor at that line.
  return ok ? true : cl.stop();
}

Outcome read_strength_test_text(std::string_view text, StrengthTestFile& out) {
  StrengthTestCursor c;
  if (Outcome o = open_strength_test_text(text, c); !o) return o;
  StrengthTestFile f;
  StrengthTestRecord rec;
  while (next_strength_test(c, rec)) f.records.push_back(rec);
  // Copied from the cursor, since next_strength_test reads the count through it.
  f.header = c.header;
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_strength_test(const std::filesystem::path& path, StrengthTestFile& out) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  return read_strength_test_text(text, out);
}

Outcome encode_strength_test_header(const StrengthTestHeader& h, std::string& out) {
  static const sysio::Format count_line{"(1X,I6)"};
  if (h.intermediate_lines < 0) return failed(Status::damaged, "a negative count of intermediate lines");
  sysio::TextBuffer buf;
  buf.write(version_format(), h.version);
  buf.write(count_line, h.intermediate_lines);
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_strength_test_record(const StrengthTestHeader& h, const StrengthTestRecord& r, std::string& out) {
  static const sysio::Format line_a{"(1X,I6,2(1X,E15.7))"};
  static const sysio::Format six{"(6(1X,E15.7))"};
  static const sysio::Format line_c{"(3(1X,E15.7))"};
  // Example: 4 intermediate lines need exactly 24 values in middle.
  if (std::int64_t(r.middle.size()) != 6 * std::int64_t(h.intermediate_lines))
    return failed(Status::damaged, "the intermediate values do not match their line count");
  sysio::TextBuffer buf;
  buf.write(line_a, r.step, r.time, r.time_increment);
  for (int k = 0; k < h.intermediate_lines; ++k) buf.write(six, std::span<const float>(r.middle.data() + 6 * k, 6));
  // The three values of last form the final line.
  buf.write(line_c, std::span<const float>(r.last));
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_strength_test(const StrengthTestFile& f, std::string& out) {
  std::string text;
  if (Outcome o = encode_strength_test_header(f.header, text); !o) return o;
  for (const StrengthTestRecord& r : f.records)
    if (Outcome o = encode_strength_test_record(f.header, r, text); !o) return o;
  out = std::move(text);
  return {};
}

Outcome write_strength_test(const std::filesystem::path& path, const StrengthTestFile& f) {
  std::string text;
  if (Outcome o = encode_strength_test(f, text); !o) return o;
  return write_text(path, text);
}

Outcome append_strength_test(const std::filesystem::path& path, const StrengthTestHeader& h,
                             const StrengthTestRecord& r) {
  std::string head, record;
  if (Outcome o = encode_strength_test_header(h, head); !o) return o;
  if (Outcome o = encode_strength_test_record(h, r, record); !o) return o;
  // The header h is written only when the file is missing; the record is still encoded with h's
  // line count.
  return append_text(path, head, record);
}

}  // namespace formats::process_files
