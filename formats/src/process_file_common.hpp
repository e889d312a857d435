// The helpers the process-file modules share: version gates, whole-file reads, the cursor's lines,
// field errors and atomic writes.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "fast_fields.hpp"
#include "formats/process_file_common.hpp"
#include "formats/read_block.hpp"
#include "list_records.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/text_file.hpp"

namespace formats::process_files::detail {

inline constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 32;

// Version gates, compared in single precision as the readers do.
inline bool above(double version, double gate) { return static_cast<float>(version) > static_cast<float>(gate); }
inline constexpr double tool_weld_gate = 2.559;
inline constexpr double weld_further_gate = 3.209;
inline constexpr double weld_nugget_gate = 3.669;

using Records = formats::detail::ListRecords<fast::Lines>;
using formats::detail::list_int;
using formats::detail::list_real;

inline Outcome read_text_file(const std::filesystem::path& path, std::string& text) {
  const sysio::IoStatus st = sysio::read_file(path, text, kMaxFileBytes);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return {};
}

// The version line: one real.
inline bool read_version(Records& r, double& version) {
  std::string_view tok[1];
  float v = 0;
  if (!r.next(tok, 1) || !list_real(tok[0], v)) return false;
  version = static_cast<double>(v);
  return true;
}

inline Outcome field_error(const sysio::TextBuffer& buf) {
  return failed(Status::too_large, "a value does not fit its field (" + buf.error_descriptor() + ")",
                buf.error_record());
}

inline const sysio::Format& version_format() {
  static const sysio::Format f{"(1X,F4.2)"};
  return f;
}

// Appends `record` to the file (made with `head` when it does not exist yet) by replacing it whole.
inline Outcome append_text(const std::filesystem::path& path, const std::string& head, const std::string& record) {
  std::string text;
  const sysio::IoStatus st = sysio::read_file(path, text, kMaxFileBytes);
  if (st.kind == sysio::IoKind::NotFound) {
    text = head;
  } else if (!st.ok()) {
    return failed(Status::write_failed, st.message());
  } else if (!text.empty() && text.back() != '\n') {
    text += "\r\n";  // a last line without its end: the new record still starts on a line of its own
  }
  text += record;
  const sysio::IoStatus w = sysio::write_file_atomically(path, text);
  if (!w.ok()) return failed(Status::write_failed, w.message());
  return {};
}

// Small enough to stay in the cache while it is refilled, large enough that a record rarely crosses its end.
inline std::size_t window_bytes() { return read_block(std::size_t(1) << 19); }

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A text for a cursor: a byte-order mark at its start is dropped here, once, as a file's is dropped from
// its first window; the lines of the cursor then never drop one (a later window may start with those bytes).
inline void set_cursor_text(LineCursor& c, std::string_view text) {
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  c.text.assign(text);
}

// The lines of a view of a cursor's text, taken as they stand.
inline fast::Lines unmarked_lines(std::string_view view) {
  fast::Lines l(view);
  l.text = view;
  return l;
}

// The text the list reader sees: of a file's window only the whole lines (a last line without its line end
// is still being read, or still being written at the end of the file).
inline std::string_view view_of(const LineCursor& c) {
  if (!c.file) return c.text;
  const std::size_t lf = c.text.rfind('\n');
  return std::string_view(c.text).substr(0, lf == std::string::npos ? 0 : lf + 1);
}

// More of the file into the window, the bytes taken dropped first; false when nothing more comes.
inline bool refill(LineCursor& c) {
  if (!c.file || c.done || c.file->at_end()) return false;
  c.text.erase(0, c.pos);
  c.pos = 0;
  const std::size_t before = c.text.size();
  if (!c.file->append(c.text, std::max(window_bytes(), before)).ok()) {
    c.file.reset();  // a read failure ends the text where it is
    return false;
  }
  return c.text.size() > before;
}

// A cursor's lines as the list reader takes them. The position moves on when the object goes, unless
// `retry` (the record was cut at the end of the window: read more and take it again) or `stop` (the record
// cannot be read: no more records).
struct CursorLines {
  LineCursor& c;
  fast::Lines lines;
  Records r;
  bool keep = true;
  explicit CursorLines(LineCursor& cur) : c(cur), lines(unmarked_lines(view_of(cur))), r{lines} {
    lines.pos = c.pos;
    lines.number = c.line;
  }
  CursorLines(const CursorLines&) = delete;
  CursorLines& operator=(const CursorLines&) = delete;
  ~CursorLines() {
    if (!keep) return;
    c.pos = lines.pos;
    c.line = lines.number;
  }
  bool retry() {
    keep = false;
    return refill(c);
  }
  bool stop() {
    keep = false;
    c.stopped_at_line = r.line;
    c.done = true;
    return false;
  }
};

// A file opened for a cursor: its first window (at least the bytes a byte-order mark takes), the mark dropped.
inline Outcome open_file_lines(const std::filesystem::path& path, LineCursor& c) {
  auto file = std::make_shared<sysio::FileBlocks>();
  const sysio::IoStatus st = file->open(path, kMaxFileBytes);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  LineCursor l;
  while (l.text.size() < byte_order_mark.size() && !file->at_end())
    if (const sysio::IoStatus a = file->append(l.text, window_bytes()); !a.ok())
      return failed(Status::damaged, a.message());
  if (std::string_view(l.text).starts_with(byte_order_mark)) l.text.erase(0, byte_order_mark.size());
  l.file = std::move(file);
  c = std::move(l);
  return {};
}

// Reads a header from the start of the cursor with `parse`; when it fails on a window too short for it,
// the window grows and it is read again.
template <class Parse>
Outcome read_header(LineCursor& c, Parse&& parse) {
  for (;;) {
    const Outcome o = parse();
    if (o) return o;
    c.pos = 0;  // the header again from its first line, with more of the file
    c.line = 0;
    if (!refill(c)) return o;
  }
}

// A cursor with a header over text in memory or over a file: `parse_header` reads the header from the
// cursor's first lines; `c` changes only when it succeeds.
template <class Cursor, class ParseHeader>
Outcome open_text_cursor(std::string_view text, Cursor& c, ParseHeader&& parse_header) {
  Cursor t;
  set_cursor_text(t.lines, text);
  if (Outcome o = parse_header(t); !o) return o;
  c = std::move(t);
  return {};
}

template <class Cursor, class ParseHeader>
Outcome open_file_cursor(const std::filesystem::path& path, Cursor& c, ParseHeader&& parse_header) {
  Cursor t;
  if (Outcome o = open_file_lines(path, t.lines); !o) return o;
  if (Outcome o = read_header(t.lines, [&] { return parse_header(t); }); !o) return o;
  c = std::move(t);
  return {};
}

// A whole file read into memory and handed to the module's text reader.
template <class File, class ReadText>
Outcome read_whole_file(const std::filesystem::path& path, File& out, ReadText&& read_text) {
  std::string text;
  if (Outcome o = read_text_file(path, text); !o) return o;
  return read_text(text, out);
}

// The size the counts of a header are checked against: the file's, or the text's.
inline std::int64_t text_size(const LineCursor& c) {
  return c.file ? c.file->size_at_open() : std::int64_t(c.text.size());
}

inline Outcome write_text(const std::filesystem::path& path, const std::string& text) {
  const sysio::IoStatus w = sysio::write_file_atomically(path, text);
  if (!w.ok()) return failed(Status::write_failed, w.message());
  return {};
}

}  // namespace formats::process_files::detail
