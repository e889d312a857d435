// Numbers in dialog fields: display formats of real fields and the free-format reading of typed numbers,
// both through the record formatter and number parsers of the file formats.
#include <cstdint>
#include <string>

#include "kit/model.hpp"
#include "sysio/fields.hpp"

namespace kit {

namespace {

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string format_real_for_display(double v, const std::optional<DisplayFormat>& fmt) {
  // Formats come checked from the resources; one the writer cannot write still shows the value.
  const bool writable = fmt && fmt->w >= 1 && fmt->d >= 0 && fmt->d < fmt->w &&
                        (fmt->kind == 'f' ? fmt->d <= 99 : fmt->kind == 'e' && fmt->d >= 1 && fmt->d <= 40);
  if (!writable) return sysio::list_value(static_cast<float>(v));  // reads back to the same float
  std::string s = fmt->kind == 'f' ? sysio::f(v, fmt->w, fmt->d) : sysio::e(v, fmt->w, fmt->d);
  if (s.find('*') != std::string::npos) {
    // Too wide for the format: the same decimals without the width limit, never asterisks.
    s.clear();
    if (fmt->kind == 'f')
      sysio::put_f_wide(s, v, fmt->w, fmt->d);
    else
      sysio::put_e_wide(s, v, fmt->w, fmt->d);
  }
  return std::string(sysio::trim_left(s));
}

std::optional<double> parse_fortran_real(std::string_view text) {
  std::string_view s = trimmed(text);
  double v = 0;
  if (s.empty() || sysio::parse_real_token(s, v) != sysio::ReadStatus::Ok) return std::nullopt;
  return v;
}

std::optional<long long> parse_fortran_integer(std::string_view text) {
  std::string_view s = trimmed(text);
  std::int32_t v = 0;
  if (s.empty() || sysio::parse_int_token(s, v) != sysio::ReadStatus::Ok) return std::nullopt;
  return v;
}

}  // namespace kit
