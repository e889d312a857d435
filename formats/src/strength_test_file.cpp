/*
 * Reads and writes a strength-test text file: a header with a version and a count n of
 * intermediate lines, then records that each have a line of step, time and time increment, n lines
 * of six reals, and a line of three reals. Opening parses the header into the cursor and must come
 * first, because next_strength_test takes n from it to yield one record per call. Reading stops at
 * the end of the lines or at a record that cannot be read again. read_strength_test_text collects
 * every record and keeps the line where reading stopped. Encoding checks each record's value count
 * against the header before writing anything.
 */
#include "formats/strength_test_file.hpp"

#include <algorithm>
#include <utility>

#include "process_file_common.hpp"

namespace formats::process_files {

using namespace detail;

// ---- strength-test file ----------------------------------------------------------------------------

namespace {

Outcome open_strength_test_lines(StrengthTestCursor& c) {
  CursorLines cl(c.lines);
  Records& r = cl.r;
  StrengthTestHeader& h = c.header;
  if (!read_version(r, h.version)) return failed(Status::damaged, "the version line cannot be read", r.line);
  std::string_view tok[1];
  // The count is a single value on its own record; a negative count is refused here, so the record
  // loop never runs a negative number of times.
  if (!r.next(tok, 1) || !list_int(tok[0], h.intermediate_lines) || h.intermediate_lines < 0)
    return failed(Status::damaged, "the count of intermediate lines cannot be read", r.line);
  // A count larger than text_size of the lines is refused, so a damaged header cannot make every
  // record wait for more lines than the text holds.
  if (h.intermediate_lines > text_size(c.lines))
    return failed(Status::damaged, "the count is too large for the file", r.line);
  return {};
}

}  // namespace

Outcome open_strength_test_text(std::string_view text, StrengthTestCursor& c) {
  return open_text_cursor(text, c, open_strength_test_lines);
}

Outcome open_strength_test(const std::filesystem::path& path, StrengthTestCursor& c) {
  return open_file_cursor(path, c, open_strength_test_lines);
}

bool next_strength_test(StrengthTestCursor& c, StrengthTestRecord& rec) {
  const int n = c.header.intermediate_lines;
  for (;;) {
    if (c.lines.done) return false;
    CursorLines cl(c.lines);
    if (cl.lines.at_end()) {
      if (cl.retry()) continue;
      return false;
    }
    Records& r = cl.r;
    std::string_view tok[6];
    // Cleared before every attempt, so the values of a failed attempt or of the previous record
    // never pile up: with n = 2 a record ends with exactly 12 values.
    rec.middle.clear();
    bool ok = r.next(tok, 3) && list_int(tok[0], rec.step) && list_real(tok[1], rec.time) &&
              list_real(tok[2], rec.time_increment);
    for (int k = 0; ok && k < n; ++k) {
      ok = r.next(tok, 6);
      for (int j = 0; ok && j < 6; ++j) {
        float v = 0;
        ok = list_real(tok[j], v);
        // The value is pushed even when its parse fails; ok is then false, so that record is never
        // returned.
        rec.middle.push_back(v);
      }
    }
    ok = ok && r.next(tok, 3) && list_real(tok[0], rec.last[0]) && list_real(tok[1], rec.last[1]) &&
         list_real(tok[2], rec.last[2]);
    // A failed record either goes round again after cl.retry() or ends the cursor, and cl.stop()
    // supplies the result.
    if (ok) return true;
    if (cl.retry()) continue;
    return cl.stop();
  }
}

Outcome read_strength_test_text(std::string_view text, StrengthTestFile& out) {
  StrengthTestCursor c;
  if (Outcome o = open_strength_test_text(text, c); !o) return o;
  StrengthTestFile f;
  StrengthTestRecord rec;
  while (next_strength_test(c, rec)) f.records.push_back(rec);
  f.header = c.header;
  f.end.stopped_at_line = c.lines.stopped_at_line;
  out = std::move(f);
  return {};
}

Outcome read_strength_test(const std::filesystem::path& path, StrengthTestFile& out) {
  return read_whole_file(path, out, read_strength_test_text);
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
  // The product is taken in 64 bits, so a large count cannot overflow it; a count of 3 needs
  // exactly 18 values.
  if (std::int64_t(r.middle.size()) != 6 * std::int64_t(h.intermediate_lines))
    return failed(Status::damaged, "the intermediate values do not match their line count");
  sysio::TextBuffer buf;
  buf.write(line_a, r.step, r.time, r.time_increment);
  // Intermediate line k takes values 6k to 6k+5 of middle.
  for (int k = 0; k < h.intermediate_lines; ++k) buf.write(six, std::span<const float>(r.middle.data() + 6 * k, 6));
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
  // The text is built on the side, so out is left as it was when a record fails.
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
  return append_strength_test(path, h, std::span<const StrengthTestRecord>(&r, 1));
}

Outcome append_strength_test(const std::filesystem::path& path, const StrengthTestHeader& h,
                             std::span<const StrengthTestRecord> records) {
  std::string head, text;
  if (Outcome o = encode_strength_test_header(h, head); !o) return o;
  for (const StrengthTestRecord& r : records)
    if (Outcome o = encode_strength_test_record(h, r, text); !o) return o;
  // Every record is encoded before append_text runs, so a record that fails leaves the file
  // untouched.
  return append_text(path, head, text);
}

}  // namespace formats::process_files
