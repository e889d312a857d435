#pragma once
// Default display colours of objects and the capitalising of names.

#include <cstdint>
#include <string>

namespace core {

// Colour of object n (numbered from 1) from a palette of ten; objects 11..40 repeat it, every
// other number is grey 128, 128, 128. Components 0..255, written in the argument order blue,
// green, red.
void get_object_display_colour(std::int32_t n, std::int32_t& blue, std::int32_t& green, std::int32_t& red);

// Turns one lower-case letter a..z into upper case; every other character stays.
void uppercase_letter(char& c);

// Capitalises the first character of a text (as callers pass a text field); an empty text stays.
void uppercase_letter(std::string& text);

}  // namespace core
