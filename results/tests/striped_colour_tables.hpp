#pragma once
// Colour tables whose every entry differs from its neighbours, so a colour taken from the wrong band
// shows in a byte comparison of two scenes.

#include <cstddef>

#include "core/view_state.hpp"

inline core::ContourColourScales striped_colour_tables() {
  core::ContourColourScales t;
  for (int c = 0; c < 3; ++c) {
    t.colour[std::size_t(c)].create({40}, 0);
    t.mono[std::size_t(c)].create({16}, 0);
    t.grey[std::size_t(c)].create({16}, 0);
    for (int i = 1; i <= 40; ++i) t.colour[std::size_t(c)](i) = (i * (c + 3) * 37) % 256;
    for (int i = 1; i <= 16; ++i) t.mono[std::size_t(c)](i) = t.grey[std::size_t(c)](i) = i * 15;
  }
  return t;
}
