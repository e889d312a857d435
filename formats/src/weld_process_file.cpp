/*
 * Reads and writes weld process files: a header of a version line, three or four counts and one
 * row of object integers per weld and per further row, then steps of a step line followed by
 * nugget lines. open_weld_text and open_weld parse the header into the cursor through
 * open_weld_lines. next_weld then yields one step per call from the same cursor's lines, and
 * read_weld_text gathers every step into a WeldFile. The encoders check a header or step against
 * its counts before writing fixed-width fields, and write_weld and append_weld pass that text to
 * the file helpers. Two version gates decide whether the further count and the per-weld nugget
 * count lines exist.
 */
#include "formats/weld_process_file.hpp"

#include <algorithm>
#include <utility>

#include "process_file_common.hpp"

namespace formats::process_files {

using namespace detail;

// ---- weld process file -----------------------------------------------------------------------------

namespace {

// Fills c.header only; it leaves the cursor's lines just past the last header row, where next_weld
// starts.
Outcome open_weld_lines(WeldCursor& c) {
  CursorLines cl(c.lines);
  Records& r = cl.r;
  const std::int64_t size = text_size(c.lines);
  WeldHeader& h = c.header;
  if (!read_version(r, h.version)) return failed(Status::damaged, "the version line cannot be read", r.line);
  // The fourth count, the further rows, exists only above weld_further_gate; below it h.further is
  // not read here.
  const bool further = above(h.version, weld_further_gate);
  std::string_view tok[4];
  if (!r.next(tok, further ? 4 : 3) || !list_int(tok[0], h.welds) || !list_int(tok[1], h.objects) ||
      !list_int(tok[2], h.interfaces) || (further && !list_int(tok[3], h.further)))
    return failed(Status::damaged, "the counts cannot be read", r.line);
  if (h.welds < 0 || h.objects < 0 || h.interfaces < 0 || h.further < 0)
    return failed(Status::damaged, "a negative count", r.line);
  // Counts are widened to 64 bits so that products of large 32-bit counts cannot overflow.
  // Example: welds 3, further 1, objects 2, interfaces 1 gives 4 rows and 5 values per line, so
  // the file must hold at least 12 and 5 bytes.
  const std::int64_t rows = std::int64_t(h.welds) + h.further;
  const std::int64_t per_line = 2 * std::int64_t(h.interfaces) + h.objects + 1;
  // Each row is a line and each value takes two bytes at least: counts the file cannot hold make nothing.
  if (rows + rows * h.objects > size || per_line > size)
    return failed(Status::damaged, "the counts are too large for the file", r.line);
  // Rows are stored flat, row by row: object j of row r sits at r * objects + j. The size check
  // above keeps this resize bounded by the file size.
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

Outcome open_weld_text(std::string_view text, WeldCursor& c) { return open_text_cursor(text, c, open_weld_lines); }

Outcome open_weld(const std::filesystem::path& path, WeldCursor& c) {
  return open_file_cursor(path, c, open_weld_lines);
}

// Returns true with s holding one whole step, or false at the end or once reading stops. The token
// buffer is thread-local, so it is shared by every cursor on a thread and only ever grows.
bool next_weld(WeldCursor& c, WeldStep& s) {
  const WeldHeader& h = c.header;
  const int per_line = nugget_values(h);
  thread_local std::vector<std::string_view> toks;
  if (toks.size() < std::size_t(per_line)) toks.resize(std::size_t(per_line));
  const bool nugget_lines = above(h.version, weld_nugget_gate);
  for (;;) {
    // Once the lines are done, every later call returns false.
    if (c.lines.done) return false;
    CursorLines cl(c.lines);
    if (cl.lines.at_end()) {
      if (cl.retry()) continue;
      return false;
    }
    Records& r = cl.r;
    // Cleared on each attempt, so a step that is read again after a retry does not keep values
    // from the partial read.
    s.nugget_counts.clear();
    s.nuggets.clear();
    std::string_view tok[3];
    bool ok = r.next(tok, 3) && list_int(tok[0], s.step) && list_real(tok[1], s.time) && list_real(tok[2], s.current);
    // Reads one line of per_line reals; with keep false the values are still checked but dropped.
    auto nugget = [&](bool keep) {
      if (!r.next(toks.data(), per_line)) return false;
      for (int j = 0; j < per_line; ++j) {
        float v = 0;
        if (!list_real(toks[std::size_t(j)], v)) return false;
        if (keep) s.nuggets.push_back(v);
      }
      return true;
    };
    for (int w = 0; ok && w < h.welds; ++w) {
      std::int32_t count = 1;
      // Above weld_nugget_gate each weld starts with its own count line, and a negative count is
      // damage. Example: objects 2 and count 3 keeps 2 nuggets and reads and drops the third line.
      if (nugget_lines) ok = r.next(tok, 1) && list_int(tok[0], count) && count >= 0;
      // A weld never has more nuggets than objects: the lines beyond a count are read and skipped.
      // Without count lines every weld has its one nugget line.
      const std::int32_t kept = nugget_lines ? std::min(count, h.objects) : count;
      s.nugget_counts.push_back(kept);
      for (std::int32_t k = 0; ok && k < count; ++k) ok = nugget(k < kept);
    }
    // Each further row has exactly one nugget line, always kept.
    for (int w = 0; ok && w < h.further; ++w) ok = nugget(true);
    if (ok) return true;
    // On a failed step, cl.retry() decides whether to read it again; otherwise cl.stop() gives the
    // result.
    if (cl.retry()) continue;
    return cl.stop();
  }
}

// out is assigned only after the header opens; the steps and the line where reading stopped go
// into a local WeldFile first.
Outcome read_weld_text(std::string_view text, WeldFile& out) {
  WeldCursor c;
  if (Outcome o = open_weld_text(text, c); !o) return o;
  WeldFile f;
  WeldStep s;
  while (next_weld(c, s)) f.steps.push_back(s);
  f.header = std::move(c.header);
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_weld(const std::filesystem::path& path, WeldFile& out) {
  return read_whole_file(path, out, read_weld_text);
}

// The fields go into a separate buffer and reach out only after every check and write succeeds, so
// out is unchanged on failure.
Outcome encode_weld_header(const WeldHeader& h, std::string& out) {
  static const sysio::Format four{"(4(1X,I6))"};
  static const sysio::Format three{"(3(1X,I6))"};
  if (h.welds < 0 || h.objects < 0 || h.interfaces < 0 || h.further < 0)
    return failed(Status::damaged, "a negative count");
  const bool further = above(h.version, weld_further_gate);
  // Further rows can only be written where the version carries their count line.
  if (!further && h.further != 0) return failed(Status::damaged, "further rows need a version above 3.209");
  const std::int64_t rows = std::int64_t(h.welds) + h.further;
  if (std::int64_t(h.rows.size()) != rows * h.objects)
    return failed(Status::damaged, "the weld rows do not match the counts");
  sysio::TextBuffer buf;
  buf.write(version_format(), h.version);
  if (further)
    buf.write(four, h.welds, h.objects, h.interfaces, h.further);
  else
    buf.write(three, h.welds, h.objects, h.interfaces);
  // The repeat count is the object count, raised to 1 so the format stays valid when there are no
  // objects.
  const sysio::Format row = sysio::Format::with_repeat("(#(1X,I6))", std::max(h.objects, 1));
  for (std::int64_t k = 0; k < rows; ++k) {
    // With no objects each row is still written as an empty line, so the reader still finds one
    // line per row.
    if (h.objects == 0)
      buf.write_text("");
    else
      buf.write(row, std::span<const std::int32_t>(h.rows.data() + k * h.objects, std::size_t(h.objects)));
  }
  // A value too wide for its field is found once, after all writes, and then nothing is appended.
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

Outcome encode_weld_step(const WeldHeader& h, const WeldStep& s, std::string& out) {
  static const sysio::Format step_line{"(1X,I6,2(1X,E15.7))"};
  static const sysio::Format count_line{"(1X,I6)"};
  const bool nugget_lines = above(h.version, weld_nugget_gate);
  // Example: welds 2, further 1, counts {2, 0} and 5 values per line give 3 nugget lines, so
  // s.nuggets must hold 15 values.
  if (std::int64_t(s.nugget_counts.size()) != h.welds)
    return failed(Status::damaged, "a nugget count per weld is needed");
  std::int64_t lines = h.further;
  for (std::int32_t c : s.nugget_counts) {
    // Up to the nugget gate the reader assumes one nugget per weld, so any other count could not
    // be read back.
    if (!nugget_lines && c != 1) return failed(Status::damaged, "one nugget per weld up to version 3.669");
    // The same bound as the reader, which would drop nuggets beyond the object count.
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
  // at walks s.nuggets in file order: each weld's nuggets in turn, then the further rows.
  auto nugget_line = [&]() {
    buf.write(nugget, std::span<const float>(s.nuggets.data() + at, std::size_t(per_line)));
    at += std::size_t(per_line);
  };
  for (std::int32_t c : s.nugget_counts) {
    if (nugget_lines) buf.write(count_line, c);
    for (int k = 0; k < c; ++k) nugget_line();
  }
  for (int k = 0; k < h.further; ++k) nugget_line();
  if (buf.has_field_error()) return field_error(buf);
  out += buf.text();
  return {};
}

// Everything is built in a local string, so out is replaced only when the header and every step
// encode.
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
  return append_weld(path, h, std::span<const WeldStep>(&s, 1));
}

// Every step is checked and encoded before any file access, and the header text is passed
// separately from the steps' text to append_text.
Outcome append_weld(const std::filesystem::path& path, const WeldHeader& h, std::span<const WeldStep> steps) {
  std::string head, text;
  if (Outcome o = encode_weld_header(h, head); !o) return o;
  for (const WeldStep& s : steps)
    if (Outcome o = encode_weld_step(h, s, text); !o) return o;
  return append_text(path, head, text);
}

}  // namespace formats::process_files
