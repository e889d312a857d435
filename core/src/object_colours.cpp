/*
 * Gives each object number a display colour from a ten-entry palette, falling back to grey, and
 * uppercases ASCII letters through fixed letter tables.
 */
#include "core/object_colours.hpp"

namespace core {

namespace {

struct Rgb {
  std::int32_t red, green, blue;
};

constexpr Rgb palette[10] = {
    {0, 187, 255},   {0, 255, 187},   {255, 180, 191}, {231, 158, 109}, {204, 169, 221},
    {244, 238, 177}, {121, 210, 230}, {188, 224, 217}, {242, 184, 216}, {163, 231, 214},
};

constexpr const char lower_letters[] = "abcdefghijklmnopqrstuvwxyz";
constexpr const char upper_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

void get_object_display_colour(std::int32_t n, std::int32_t& blue, std::int32_t& green, std::int32_t& red) {
  std::int32_t index = n;
  // Numbers 11..40 wrap onto 1..10: 23 becomes (22 % 10) + 1 = 3 and 40 becomes 10. Zero,
  // negatives and 41 upwards fall through to grey 128, 128, 128.
  if (index >= 11 && index <= 40) index = (index - 1) % 10 + 1;
  if (index >= 1 && index <= 10) {
    const Rgb& c = palette[index - 1];
    red = c.red;
    green = c.green;
    blue = c.blue;
    return;
  }
  red = 128;
  green = 128;
  blue = 128;
}

void uppercase_letter(char& c) {
  // A table look-up rather than toupper: the result must not depend on the locale.
  for (int i = 0; i < 26; ++i)
    if (c == lower_letters[i]) {
      // Only a..z change; any other character, including one already in upper case, is left as it
      // is.
      c = upper_letters[i];
      return;
    }
}

void uppercase_letter(std::string& text) {
  // Only the first character is changed, and an empty string is left untouched.
  if (!text.empty()) uppercase_letter(text[0]);
}

}  // namespace core
