/*
 * Reads and writes a fixed-column text mesh: a title line, a line with the node and element
 * counts, one record per node (number and three coordinates) and one per element (number, object
 * id and eight node numbers). Every read entry point loads the text and hands it to parse_owned,
 * which checks the counts, the numbering and the node references before it fills anything. Writing
 * goes through check_fields and then encode_records, which formats into a string and passes full
 * chunks to a callback. encode keeps the whole text in memory, while write streams it into an
 * atomic file and commits that file only when every field fit.
 */
#include "formats/generated_mesh_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "whole_file.hpp"

namespace formats::generated_mesh {

namespace {

Outcome damaged(std::string detail, std::int64_t line) { return failed(Status::damaged, std::move(detail), line); }

Outcome from_read(const sysio::ReadResult& r, const char* what) {
  return damaged(std::string(r.status == sysio::ReadStatus::Eof ? "file ends in " : "bad value in ") + what, r.line);
}

// Lines from `pos` to the end, the last one counted even without its line feed.
std::int64_t lines_after(const std::string& text, std::int64_t consumed_lines) {
  // Example: "a\nb" holds one line feed and has no final one, so total is 2; with 1 line consumed,
  // 1 is left.
  std::int64_t total = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++total;
  return total - consumed_lines;
}

// `blanks` blanks and v right-justified in five columns. The common case (0..99999) is done here
// because element records are nine tenths of a large file's fields; anything else goes through
// the general field writer, which also reports a value that does not fit.
inline bool put_blanks_i5(std::string& s, long long v, int blanks) {
  // Negative and six-digit values cannot use the digit loop below, whose buffer holds only the
  // blanks and five columns; put_i writes them or reports that they do not fit.
  if (v < 0 || v > 99999) {
    s.append(std::size_t(blanks), ' ');
    return sysio::put_i(s, v, 5);
  }
  // Ten bytes cover up to five blanks, the most any caller here passes (2 before node numbers, 5
  // before element fields).
  char field[10];
  const int width = blanks + 5;
  int k = width;
  // Digits are filled in from the right. For v = 42 and blanks = 2 the width is 7: '2' goes to
  // index 6, '4' to index 5, and five spaces follow, giving "     42". The do-while writes a
  // single '0' for zero.
  do {
    field[--k] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (k > 0) field[--k] = ' ';
  s.append(field, std::size_t(width));
  return true;
}

}  // namespace

std::string companion_path(std::string_view object_path) {
  std::string_view p = sysio::trim_right(object_path);
  // Replaces the last three characters of the trimmed path with "gen", so "part.obj" becomes
  // "part.gen"; a path of three characters or fewer yields just "gen".
  std::string out(p.size() > 3 ? p.substr(0, p.size() - 3) : std::string_view{});
  out += "gen";
  return out;
}

namespace {

// With `exact`, coordinates are read as doubles and also stored in the mesh rounded to float. With
// `positional`, records take their numbers from their order. `out` and `*exact` are assigned only
// after every record has passed, so on failure both stay as they were.
Outcome parse_owned(std::string text, GeneratedMesh& out, core::OneBased<double, 2>* exact = nullptr,
                    bool positional = false) {
  sysio::ListReader in{std::move(text)};
  GeneratedMesh mesh;
  sysio::TextLine title = in.line(title_width);
  if (title.status != sysio::ReadStatus::Ok) return damaged("no title line", 1);
  mesh.title = std::move(title.text);

  std::int32_t n = 0, m = 0;
  sysio::ReadResult r = in.read(n, m);
  if (!r) return from_read(r, "the counts");
  // Every record takes at least one line, which bounds what a damaged count can allocate.
  if (n < 0 || m < 0 || std::int64_t(n) + m > lines_after(in.text(), in.line_number()))
    return damaged("node or element count does not match the file", r.line);

  mesh.coordinates.create(3, n, 0.0f);
  core::OneBased<double, 2> doubles;
  if (exact) doubles.create(3, n, 0.0);
  // Index 0 is never used; seen[i] marks node i as read, so a second record with the same number
  // is refused instead of overwriting the first.
  std::vector<char> seen(std::size_t(n) + 1, 0);
  for (int k = 0; k < n; ++k) {
    std::int32_t i = 0;
    double x = 0, y = 0, z = 0;
    float fx = 0, fy = 0, fz = 0;
    // Exact reads go straight into doubles, so a value is not rounded to float first; the float
    // copy is derived from the double below.
    r = exact ? in.read(i, x, y, z) : in.read(i, fx, fy, fz);
    if (!r) return from_read(r, "a node record");
    if (positional) {
      i = k + 1;  // the number read is not used
    } else {
      if (i < 1 || i > n || seen[std::size_t(i)]) return damaged("node number outside 1..count or repeated", r.line);
      seen[std::size_t(i)] = 1;
    }
    float* c = mesh.coordinates.entry(i);
    if (exact) {
      double* d = doubles.entry(i);
      d[0] = x;
      d[1] = y;
      d[2] = z;
      fx = float(x);
      fy = float(y);
      fz = float(z);
    }
    c[0] = fx;
    c[1] = fy;
    c[2] = fz;
  }

  mesh.connectivity.create(8, m, 0);
  mesh.object_ids.create(m, 0);
  std::vector<char> seen_e(std::size_t(m) + 1, 0);
  // An element record is ten integers: its number in v[0], its object id in v[1] and its eight
  // node numbers in v[2..9].
  std::array<std::int32_t, 10> v{};
  std::span<std::int32_t> values(v);
  for (int k = 0; k < m; ++k) {
    r = in.read(values);
    if (!r) return from_read(r, "an element record");
    const std::int32_t e = positional ? k + 1 : v[0];
    if (!positional) {
      if (e < 1 || e > m || seen_e[std::size_t(e)])
        return damaged("element number outside 1..count or repeated", r.line);
      seen_e[std::size_t(e)] = 1;
    }
    mesh.object_ids(e) = v[1];
    std::int32_t* c = mesh.connectivity.entry(e);
    for (int j = 0; j < 8; ++j) {
      // Each node reference is checked against the node count, so connectivity never points past
      // the coordinate array.
      if (v[std::size_t(j) + 2] < 1 || v[std::size_t(j) + 2] > n)
        return damaged("element names a node outside 1..node count", r.line);
      c[j] = v[std::size_t(j) + 2];
    }
  }
  out = std::move(mesh);
  if (exact) *exact = std::move(doubles);
  return {};
}

}  // namespace

Outcome parse(std::string_view text, GeneratedMesh& out) { return parse_owned(std::string(text), out); }

Outcome parse_exact(std::string_view text, GeneratedMesh& out, core::OneBased<double, 2>& coordinates) {
  return parse_owned(std::string(text), out, &coordinates);
}

Outcome read_exact(const std::filesystem::path& path, GeneratedMesh& out, core::OneBased<double, 2>& coordinates) {
  // The same 128 MiB cap as read(), given to read_whole_file before any parsing.
  constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return parse_owned(std::move(text), out, &coordinates);
}

Outcome parse_positional(std::string_view text, GeneratedMesh& out, core::OneBased<double, 2>& coordinates) {
  return parse_owned(std::string(text), out, &coordinates, true);
}

Outcome read_positional(const std::filesystem::path& path, GeneratedMesh& out, core::OneBased<double, 2>& coordinates) {
  constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return parse_owned(std::move(text), out, &coordinates, true);
}

Outcome read(const std::filesystem::path& path, GeneratedMesh& out) {
  // At most 99,999 nodes and elements of about a hundred bytes each.
  constexpr std::int64_t max_file_bytes = std::int64_t{128} << 20;
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return parse_owned(std::move(text), out);
}

namespace {

Outcome check_fields(const GeneratedMesh& mesh) {
  // The counts go into five-column fields and the title into title_width columns. A line break in
  // the title would end the title record early, and the parser would then take the rest of the
  // title as the counts line.
  if (mesh.node_count() > max_count || mesh.element_count() > max_count)
    return failed(Status::too_large, "more than 99999 nodes or elements");
  if (mesh.title.size() > title_width) return failed(Status::too_large, "title longer than 256 bytes");
  if (mesh.title.find_first_of("\r\n") != std::string::npos)
    return failed(Status::too_large, "title holds a line break");
  return {};
}

// The records into `s`; `hand_on(s)` is called whenever s has grown past a chunk (it empties s, or
// returns false to stop), so a large file need not be held whole.
template <class HandOn>
Outcome encode_records(const GeneratedMesh& mesh, Layout layout, std::string& s, std::size_t chunk, HandOn&& hand_on,
                       const core::OneBased<double, 2>* exact = nullptr) {
  const int n = mesh.node_count();
  const int m = mesh.element_count();
  // If the object ids do not cover every element, each element is written with object id 1.
  const bool with_ids = mesh.object_ids.exists() && mesh.object_ids.count() >= m;
  const bool steps = layout == Layout::step_programs;
  const Outcome stopped = failed(Status::write_failed, "the file could not be written");
  // The step_programs layout differs only by two extra blanks, one pair before the title and one
  // after each node number.
  if (steps) s += "  ";
  sysio::put_a(s, mesh.title, int(title_width));
  s += "\r\n  ";
  sysio::put_i(s, n, 5);
  s += "  ";
  sysio::put_i(s, m, 5);
  s += "\r\n";
  bool fits = true;
  for (int i = 1; i <= n; ++i) {
    put_blanks_i5(s, i, 2);
    if (steps) s += "  ";
    for (int j = 0; j < 3; ++j) {
      s += "  ";
      // Each coordinate is two blanks and an E18.7 field, written from the exact doubles when they
      // are given and otherwise from the floats widened to double. A failing field clears fits,
      // but formatting goes on and is checked only after the loop.
      fits &= sysio::put_e(s, exact ? (*exact)(j + 1, i) : double(mesh.coordinates(j + 1, i)), 18, 7);
    }
    s += "\r\n";
    // The hand-off follows a whole record, so a chunk never ends inside a line. With chunk = npos
    // the size test never passes and the callback is never called.
    if (s.size() >= chunk && !hand_on(s)) return stopped;
  }
  // Under write, chunks already handed on went into the uncommitted file, and write then discards
  // that file.
  if (!fits) return failed(Status::too_large, "a coordinate is not a finite number");
  for (int e = 1; e <= m; ++e) {
    const std::int32_t* c = mesh.connectivity.entry(e);
    s += "  ";
    // Each field is five blanks and I5, so an element line is 2 + 10 × 10 + 2 = 104 bytes, the
    // size encode reserves per element.
    auto field = [&](long long v) { fits &= put_blanks_i5(s, v, 5); };
    field(e);
    field(with_ids ? mesh.object_ids(e) : 1);
    for (int j = 0; j < 8; ++j) field(c[j]);
    s += "\r\n";
    if (s.size() >= chunk && !hand_on(s)) return stopped;
  }
  if (!fits) return failed(Status::too_large, "a number of an element record does not fit its five columns");
  return {};
}

}  // namespace

Outcome encode(const GeneratedMesh& mesh, std::string& out, Layout layout) {
  if (Outcome o = check_fields(mesh); !o) return o;
  std::string s;
  // 71 bytes is a step_programs node line (7 + 2 + 3 × 20 + 2); a plain-layout line is two bytes
  // shorter.
  s.reserve(300 + std::size_t(mesh.node_count()) * 71 + std::size_t(mesh.element_count()) * 104);
  Outcome o = encode_records(mesh, layout, s, std::string::npos, [](std::string&) { return true; });
  if (!o) return o;
  out = std::move(s);
  return {};
}

Outcome encode_exact(const GeneratedMesh& mesh, const core::OneBased<double, 2>& coordinates, std::string& out,
                     Layout layout) {
  if (Outcome o = check_fields(mesh); !o) return o;
  const int n = mesh.node_count();
  // A mesh with no nodes may come without coordinates. Otherwise the array's first extent must be
  // 3 and its count n, because encode_records reads (j, i) for every node.
  if ((n > 0 || coordinates.exists()) &&
      (!coordinates.exists() || coordinates.extent(1) != 3 || coordinates.count() != n))
    return failed(Status::too_large, "the coordinates do not match the node count");
  std::string s;
  s.reserve(300 + std::size_t(n) * 73 + std::size_t(mesh.element_count()) * 104);
  Outcome o = encode_records(
      mesh, layout, s, std::string::npos, [](std::string&) { return true; }, &coordinates);
  if (!o) return o;
  out = std::move(s);
  return {};
}

Outcome write(const std::filesystem::path& path, const GeneratedMesh& mesh, Layout layout) {
  if (Outcome o = check_fields(mesh); !o) return o;
  // Written in chunks as they are formatted; a value that turns out not to fit drops the new file
  // and the old one stays.
  sysio::AtomicFile file;
  sysio::IoStatus st = sysio::AtomicFile::create(path, file);
  if (!st) return failed(Status::write_failed, st.message());
  // The extra 256 bytes of reserve hold the record that crosses the 1 MiB threshold, since a chunk
  // is handed on only after a whole line.
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  std::string s;
  s.reserve(kChunk + 256);
  // The callback empties the text after each write so the buffer is reused; a failed write stops
  // encoding and leaves its status in st.
  Outcome o = encode_records(mesh, layout, s, kChunk, [&](std::string& text) {
    st = file.write(text);
    text.clear();
    return st.ok();
  });
  // The tail shorter than a chunk is written only when encoding succeeded.
  if (o && !s.empty()) st = file.write(s);
  if (o && st) st = file.commit();
  if (!o || !st) {
    file.discard();
    // When the file I/O went well, the encoding refusal is returned as it is; otherwise the I/O
    // message is returned.
    return st ? o : failed(Status::write_failed, st.message());
  }
  return {};
}

}  // namespace formats::generated_mesh
