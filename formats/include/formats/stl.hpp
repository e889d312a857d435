// STL surfaces chosen by the user: ASCII files, read by the position of their lines, and binary
// files (80-byte header, a 4-byte little-endian facet count, 50 bytes per facet).
//
// ASCII: lines are cut at 256 characters. The facets are counted by their "outer loop" lines (after
// leading blanks, trailing blanks ignored, case and the one blank between the words exact). After
// the first line each facet is seven lines taken by position: the facet line (one free-form token;
// blank lines before it are passed over), one line passed over, three vertex lines (a token and
// three reals in free form), two lines passed over. Fewer than 4 counted facets: not ASCII.
// Binary is tried only then, and only when the size is exactly 84 + 50 T with T >= 4 from the count
// field. A coordinate that is not finite is damage in both encodings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::stl {

enum class Encoding { ascii, binary };

struct Facets {
  // Nine reals per facet: corner 1 x, y, z, corner 2 x, y, z, corner 3 x, y, z (mm).
  std::vector<float> corners;
  std::int64_t facet_count() const { return std::int64_t(corners.size() / 9); }
};

// Reads either encoding; `encoding` (when given) tells which one was read. A damaged file gives
// Status::damaged with the line (ASCII) or the byte offset (binary) of the fault; `out` is left
// as it was on every failure.
Outcome read(const std::filesystem::path& path, Facets& out, Encoding* encoding = nullptr);
Outcome read_bytes(std::string_view bytes, Facets& out, Encoding* encoding = nullptr);

// The ASCII rules read literally, in two passes through the list reader: slow, kept as the
// reference the fast reader is checked against.
Outcome read_ascii_reference(std::string_view text, Facets& out);

// Writers for fixtures and benchmarks: ASCII with shortest round-trip reals and LF ends (a zero
// normal per facet), and binary with a zero normal and attribute.
std::string encode_ascii(const Facets& f, std::string_view solid_name = "kalven");
std::string encode_binary(const Facets& f);

}  // namespace formats::stl
