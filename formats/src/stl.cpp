#include "formats/stl.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "sysio/atomic_file.hpp"
#include "sysio/bytes.hpp"
#include "sysio/memory.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "fast_fields.hpp"
#include "formats/read_block.hpp"

namespace formats::stl {

namespace {

constexpr std::size_t record_width = 256;

Outcome damaged_line(std::int64_t line, std::string detail) { return failed(Status::damaged, std::move(detail), line); }

// The counting rule: leading blanks (not tabs) shifted out, trailing blanks ignored, the line cut
// at the record width first.
bool is_outer_loop(std::string_view line) {
  if (line.size() > record_width) line = line.substr(0, record_width);
  std::size_t b = 0;
  while (b < line.size() && line[b] == ' ') ++b;
  std::size_t e = line.size();
  while (e > b && line[e - 1] == ' ') --e;
  return line.substr(b, e - b) == "outer loop";
}

// Whether a line counts as an "outer loop" line; the first non-blank character filters first.
inline bool counts(std::string_view l) {
  std::size_t b = 0;
  while (b < l.size() && l[b] == ' ') ++b;
  return b < l.size() && l[b] == 'o' && is_outer_loop(l);
}

// The usual ASCII layout in one pass: the facets are read by position as far as the plain layout
// goes, while every line is checked for the count T of "outer loop" lines. Reading the counted
// facets afterwards would take the same lines in the same way, so the first T facets are the
// answer when at least T were read here. Returns T; `facets_read` tells how many were read.
template <class Lines>
std::int64_t read_ascii_one_pass(Lines& lines, std::size_t bytes_hint, std::vector<float>& corners,
                                 std::int64_t& facets_read) {
  std::int64_t outer_loops = 0;
  auto take = [&]() {
    const std::string_view l = lines.next();
    if (counts(l)) ++outer_loops;
    return l;
  };
  facets_read = 0;
  corners.clear();
  // Room for a few facets first, then for the file's size at about 180 bytes a facet (usual files),
  // grown as needed.
  const std::size_t estimate = bytes_hint / 180 * 9;
  std::size_t room = 1024 * 9;
  bool plain = !lines.at_end();
  if (plain) take();
  while (plain && !lines.at_end()) {
    if (corners.size() < std::size_t(facets_read + 1) * 9) {
      sysio::resize_preferring_huge_pages(corners, room);
      room = std::max(room + room / 2, estimate);
    }
    float* out = corners.data() + facets_read * 9;
    std::string_view facet = take();
    std::size_t b = 0;
    while (b < facet.size() && fast::is_separator(facet[b])) ++b;
    if (b == facet.size() || facet[b] == ',') break;  // blank line or a null value
    if (lines.at_end()) break;
    take();
    for (int j = 0; j < 3 && plain; ++j) {
      if (lines.at_end()) {
        plain = false;
        break;
      }
      std::string_view l = take();
      std::size_t p = 0;
      for (int item = 0; item < 4; ++item) {
        while (p < l.size() && fast::is_separator(l[p])) ++p;
        if (p == l.size()) {  // values continue on the next line
          plain = false;
          break;
        }
        std::size_t e = p;
        while (e < l.size() && !fast::is_separator(l[e]) && l[e] != ',') ++e;
        if ((e < l.size() && l[e] == ',') || (item > 0 && !fast::parse_real(l.substr(p, e - p), *out++))) {
          plain = false;
          break;
        }
        p = e;
      }
    }
    for (int k = 0; k < 2 && plain; ++k) {
      if (lines.at_end())
        plain = false;
      else
        take();
    }
    if (plain) ++facets_read;
  }
  while (!lines.at_end()) take();
  return outer_loops;
}

// A coordinate that is not finite at byte `offset`, in facet t (from 0).
Outcome not_finite(std::uint64_t t, std::int64_t offset) {
  return failed(Status::damaged, "facet " + std::to_string(t + 1) + ": a coordinate that is not a finite number", 0,
                offset);
}

Outcome read_binary(std::string_view bytes, std::int64_t outer_loops, Facets& out) {
  const std::string why = "fewer than 4 \"outer loop\" lines (" + std::to_string(outer_loops) + ")";
  if (bytes.size() < 84)
    return failed(Status::damaged, why + ", and too short for a binary STL", 0, std::int64_t(bytes.size()));
  const auto* p = reinterpret_cast<const std::byte*>(bytes.data());
  const std::uint64_t T = sysio::load_le32(p + 80);
  const std::uint64_t expected = 84 + 50 * T;
  if (expected != bytes.size())
    return failed(Status::damaged,
                  why + ", and not a binary STL: " + std::to_string(T) + " facets need " + std::to_string(expected) +
                      " bytes, the file has " + std::to_string(bytes.size()),
                  0, std::int64_t(std::min<std::uint64_t>(expected, bytes.size())));
  if (T < 4)
    return failed(Status::damaged, "a binary STL of " + std::to_string(T) + " facets (at least 4 needed)", 0, 80);
  // Checked first, then copied into the caller's array, whose storage is reused.
  for (std::uint64_t t = 0; t < T; ++t) {
    const std::byte* f = p + 84 + 50 * t + 12;
    for (int k = 0; k < 9; ++k) {
      const float v = std::bit_cast<float>(sysio::load_le32(f + 4 * k));
      if (!std::isfinite(v)) return not_finite(t, std::int64_t(f - p) + 4 * k);
    }
  }
  sysio::resize_preferring_huge_pages(out.corners, std::size_t(T) * 9);
  float* o = out.corners.data();
  for (std::uint64_t t = 0; t < T; ++t) {
    const std::byte* f = p + 84 + 50 * t + 12;
    for (int k = 0; k < 9; ++k) *o++ = std::bit_cast<float>(sysio::load_le32(f + 4 * k));
  }
  return {};
}

struct BinaryPass {
  sysio::IoStatus status;
  bool whole = false;           // the file had the binary size for its count and was read to its end
  std::int64_t outer_loops = 0;  // "outer loop" texts anywhere in it, counted up to 4
};

// The facets of a file of the binary size, a block at a time, with the "outer loop" texts counted
// across the blocks; `bad` is the offset of the first coordinate that is not finite (or -1). A block
// holds whole facets: its size is rounded down to them, at least one.
BinaryPass read_binary_blocks(sysio::FileBlocks& file, Facets& out, std::int64_t& bad) {
  BinaryPass r;
  constexpr std::string_view outer = "outer loop";
  constexpr std::size_t carry = outer.size() - 1;
  std::string buf(carry + 84, '\0');
  std::size_t got = 0;
  if (r.status = file.read_into(buf.data() + carry, 84, got); !r.status.ok() || got != 84) return r;
  const std::uint64_t T = sysio::load_le32(reinterpret_cast<const std::byte*>(buf.data()) + carry + 80);
  if (std::int64_t(84 + 50 * T) != file.size_at_open()) return r;
  auto count = [&](std::size_t from, std::size_t to) {
    const std::string_view seen(buf.data() + from, to - from);
    for (std::size_t at = seen.find(outer); at != std::string_view::npos && r.outer_loops < 4;
         at = seen.find(outer, at + 1))
      ++r.outer_loops;
  };
  count(carry, carry + 84);
  std::memmove(buf.data(), buf.data() + 84, carry);
  // Room for a block, or for all the facets of a smaller file.
  const std::size_t block_facets = std::size_t(
      std::min<std::uint64_t>(T, std::max<std::size_t>(1, read_block(std::size_t(50) << 14) / 50)));
  buf.resize(carry + 50 * block_facets);
  sysio::resize_preferring_huge_pages(out.corners, std::size_t(9 * T));
  float* o = out.corners.data();
  for (std::uint64_t first = 0; first < T; first += block_facets) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(block_facets, T - first));
    if (r.status = file.read_into(buf.data() + carry, 50 * n, got); !r.status.ok() || got != 50 * n) return r;
    count(0, carry + 50 * n);
    const auto* p = reinterpret_cast<const std::byte*>(buf.data() + carry);
    for (std::size_t t = 0; t < n; ++t) {
      const std::byte* f = p + 50 * t + 12;
      for (int k = 0; k < 9; ++k) {
        const float v = std::bit_cast<float>(sysio::load_le32(f + 4 * k));
        if (!std::isfinite(v) && bad < 0) bad = std::int64_t(84 + 50 * (first + t) + 12 + 4 * std::uint64_t(k));
        *o++ = v;
      }
    }
    std::memmove(buf.data(), buf.data() + 50 * n, carry);
  }
  char more = 0;
  if (r.status = file.read_into(&more, 1, got); !r.status.ok()) return r;
  r.whole = got == 0;
  return r;
}

}  // namespace

Outcome read_ascii_reference(std::string_view text, Facets& out) {
  std::int64_t T = 0;
  {
    sysio::ListReader in{std::string(text)};
    while (!in.at_end())
      if (is_outer_loop(in.raw_line())) ++T;
  }
  if (T <= 3) return damaged_line(0, "fewer than 4 \"outer loop\" lines (" + std::to_string(T) + ")");
  sysio::ListReader in{std::string(text)};
  auto eof = [&](std::int64_t t, const char* what) {
    return damaged_line(in.line_number() + 1, "facet " + std::to_string(t) + ": the file ends before its " + what);
  };
  if (in.at_end()) return eof(1, "first line");
  in.raw_line();
  std::vector<float> corners(std::size_t(T) * 9);
  for (std::int64_t t = 1; t <= T; ++t) {
    std::string token;
    sysio::ReadResult r = in.read(token);
    if (!r)
      return r.status == sysio::ReadStatus::Eof
                 ? eof(t, "facet line")
                 : damaged_line(r.line, "facet " + std::to_string(t) + ": unreadable facet line");
    if (in.at_end()) return eof(t, "\"outer loop\" line");
    in.raw_line();
    for (int j = 1; j <= 3; ++j) {
      float c[3] = {};
      r = in.read(token, c[0], c[1], c[2]);
      if (!r)
        return r.status == sysio::ReadStatus::Eof
                   ? eof(t, ("vertex line " + std::to_string(j)).c_str())
                   : damaged_line(r.line, "facet " + std::to_string(t) + ", vertex " + std::to_string(j) +
                                              ": a coordinate that is not a number");
      for (int a = 0; a < 3; ++a) corners[std::size_t((t - 1) * 9 + (j - 1) * 3 + a)] = c[a];
    }
    for (int k = 0; k < 2; ++k) {
      if (in.at_end()) return eof(t, k == 0 ? "endloop line" : "endfacet line");
      in.raw_line();
    }
  }
  out.corners = std::move(corners);
  return {};
}

Outcome read_bytes(std::string_view bytes, Facets& out, Encoding* encoding) {
  const std::string_view text = bytes;
  std::vector<float> corners;
  std::int64_t read = 0;
  fast::Lines lines{text};
  const std::int64_t T = read_ascii_one_pass(lines, text.size(), corners, read);
  if (T < 4) {
    Outcome o = read_binary(bytes, T, out);
    if (!o) return o;
    if (encoding) *encoding = Encoding::binary;
    return {};
  }
  if (read >= T) {
    corners.resize(std::size_t(T) * 9);
    out.corners = std::move(corners);
  } else {
    Facets f;
    Outcome o = read_ascii_reference(text, f);
    if (!o) return o;
    out = std::move(f);
  }
  if (encoding) *encoding = Encoding::ascii;
  return {};
}

Outcome read(const std::filesystem::path& path, Facets& out, Encoding* encoding) {
  // The surface file can list at most 3333333 facets: some 850 MB of usual ASCII lines.
  constexpr std::int64_t max_file_bytes = std::int64_t{1} << 30;
  auto io_failure = [](const sysio::IoStatus& st) {
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  };
  // The usual ASCII file is read once a block at a time, as read_bytes reads the whole text.
  // Anything else (binary, an unusual layout) reads the whole file.
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, max_file_bytes); !st.ok()) return io_failure(st);
  // A file of the binary size for its count field is read a block at a time straight into the
  // corners. With fewer than four "outer loop" texts anywhere in it, no line can count as one: the
  // ASCII rules would refuse it, and the binary reading is the answer without the line pass.
  if (file.size_at_open() >= 84 + 50 * 4) {
    Facets binary;
    std::int64_t bad = -1;  // byte offset of the first coordinate that is not finite
    const BinaryPass pass = read_binary_blocks(file, binary, bad);
    if (!pass.status.ok()) return io_failure(pass.status);
    if (pass.whole && pass.outer_loops < 4) {
      if (bad >= 0) return not_finite(std::uint64_t((bad - 84) / 50), bad);
      out = std::move(binary);
      if (encoding) *encoding = Encoding::binary;
      return {};
    }
    if (sysio::IoStatus st = file.rewind(); !st.ok()) return io_failure(st);
  }
  {
    fast::FileLines lines{file};
    std::vector<float> corners;
    std::int64_t read = 0;
    const std::int64_t T = read_ascii_one_pass(lines, std::size_t(file.size_at_open()), corners, read);
    if (!lines.status.ok()) return io_failure(lines.status);
    if (T >= 4 && read >= T) {
      corners.resize(std::size_t(T) * 9);
      out.corners = std::move(corners);
      if (encoding) *encoding = Encoding::ascii;
      return {};
    }
  }
  std::string bytes;
  sysio::IoStatus st = sysio::read_file(path, bytes, max_file_bytes);
  if (!st.ok()) return io_failure(st);
  return read_bytes(bytes, out, encoding);
}

std::string encode_ascii(const Facets& f, std::string_view solid_name) {
  std::string s;
  s.reserve(std::size_t(f.facet_count()) * 200 + 64);
  s += "solid ";
  s += solid_name;
  s += '\n';
  char buf[32];
  for (std::int64_t t = 0; t < f.facet_count(); ++t) {
    s += "  facet normal 0 0 0\n    outer loop\n";
    for (int j = 0; j < 3; ++j) {
      s += "      vertex";
      for (int a = 0; a < 3; ++a) {
        auto r = std::to_chars(buf, buf + sizeof buf, f.corners[std::size_t(t * 9 + j * 3 + a)]);
        s += ' ';
        s.append(buf, r.ptr);
      }
      s += '\n';
    }
    s += "    endloop\n  endfacet\n";
  }
  s += "endsolid ";
  s += solid_name;
  s += '\n';
  return s;
}

std::string encode_binary(const Facets& f) {
  const std::int64_t T = f.facet_count();
  std::string s(std::size_t(84 + 50 * T), '\0');
  auto* p = reinterpret_cast<std::byte*>(s.data());
  std::memcpy(s.data(), "binary STL", 10);
  sysio::store_le32(p + 80, std::uint32_t(T));
  for (std::int64_t t = 0; t < T; ++t)
    for (int k = 0; k < 9; ++k)
      sysio::store_le32(p + 84 + 50 * t + 12 + 4 * k, std::bit_cast<std::uint32_t>(f.corners[std::size_t(t * 9 + k)]));
  return s;
}

}  // namespace formats::stl
