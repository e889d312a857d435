/*
 * Checks the object colour palette and the capitalising helpers through their outputs over
 * boundary and out-of-range inputs.
 */
#include "core/object_colours.hpp"

#include <gtest/gtest.h>

using namespace core;

TEST(ObjectColours, PaletteRepeatsUpTo40ThenGrey) {
  struct Case {
    std::int32_t n, red, green, blue;
  };
  // 1, 11 and 21 share a colour, as do 10 and 40, so numbers 1 to 40 cycle through ten colours;
  // 41, 0 and negative numbers give grey.
  const Case cases[] = {
      {1, 0, 187, 255},    {2, 0, 255, 187},    {10, 163, 231, 214}, {11, 0, 187, 255},  {21, 0, 187, 255},
      {35, 204, 169, 221}, {40, 163, 231, 214}, {41, 128, 128, 128}, {0, 128, 128, 128}, {-3, 128, 128, 128},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes any output left unset fail the check.
    std::int32_t b = -1, g = -1, r = -1;
    get_object_display_colour(c.n, b, g, r);  // blue first, red last
    EXPECT_EQ(r, c.red) << c.n;
    EXPECT_EQ(g, c.green) << c.n;
    EXPECT_EQ(b, c.blue) << c.n;
  }
}

TEST(ObjectColours, OnlyLowerCaseLettersBecomeUpperCase) {
  // A non-ASCII byte such as '\xe9' must pass through unchanged.
  const std::pair<char, char> cases[] = {{'a', 'A'}, {'z', 'Z'}, {'Z', 'Z'}, {'5', '5'}, {' ', ' '}, {'\xe9', '\xe9'}};
  for (auto [in, out] : cases) {
    char c = in;
    uppercase_letter(c);
    EXPECT_EQ(c, out);
  }
  std::string name = "electrode cap";
  // On a string only the first character is changed, and an empty string stays empty.
  uppercase_letter(name);
  EXPECT_EQ(name, "Electrode cap");
  std::string empty;
  uppercase_letter(empty);
  EXPECT_EQ(empty, "");
}
