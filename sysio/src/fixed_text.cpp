/*
 * Cuts fixed columns out of text lines and converts them, telling blank fields apart from
 * malformed ones; decode_fixed turns raw record bytes into text.
 */
#include "sysio/fixed_text.hpp"

namespace sysio {

// Columns are 1-based and inclusive. Columns past the line's end become spaces, for example line
// "ab" with columns 2..4 gives "b  ".
std::string column(std::string_view line, std::size_t first, std::size_t last) {
  if (first < 1 || last < first) return {};
  std::string s(last - first + 1, ' ');
  for (std::size_t c = first; c <= last && c <= line.size(); ++c) s[c - first] = line[c - 1];
  return s;
}

namespace {

template <class T, class P>
FieldStatus parse_field(std::string_view field, T& v, P parse) {
  std::string_view t = trim(field);
  // An all-space field is Blank, and v is left unchanged.
  if (t.empty()) return FieldStatus::Blank;
  T x{};
  // On a parse failure v is also left unchanged, since the value goes through x.
  if (parse(t, x) != ReadStatus::Ok) return FieldStatus::Bad;
  v = x;
  return FieldStatus::Ok;
}

}  // namespace

FieldStatus parse_int_field(std::string_view field, std::int32_t& v) {
  return parse_field(field, v, [](std::string_view t, std::int32_t& x) { return parse_int_token(t, x); });
}
FieldStatus parse_real_field(std::string_view field, float& v) {
  return parse_field(field, v, [](std::string_view t, float& x) { return parse_real_token(t, x); });
}
FieldStatus parse_real_field(std::string_view field, double& v) {
  return parse_field(field, v, [](std::string_view t, double& x) { return parse_real_token(t, x); });
}

// Trailing spaces and zero bytes are both dropped; inner ones are kept.
std::string decode_fixed(std::span<const std::byte> raw) {
  std::size_t n = raw.size();
  while (n > 0 && (raw[n - 1] == std::byte(' ') || raw[n - 1] == std::byte(0))) --n;
  return std::string(reinterpret_cast<const char*>(raw.data()), n);
}

}  // namespace sysio
