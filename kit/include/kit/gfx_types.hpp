// Small types shared by the 2D, 3D and image parts of the kit.
#pragma once

#include <array>
#include <cstdint>

#if __has_include("kit/window.hpp")
#include "kit/window.hpp"  // size2
#else
namespace kit {
struct Size2 {
  int w, h;
};
}  // namespace kit
#endif

namespace kit {

// A drawing target: the main area, a pane, a picture field of a dialog, or an off-screen bitmap.
// id: pane handle, picture field id (with its dialog) or bitmap handle; unused for the main area.
struct Target {
  enum Kind { main_area, pane, picture, bitmap } kind = main_area;
  int id = 0;
  int dialog = 0;
  friend bool operator==(const Target&, const Target&) = default;
};

constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) + 256u * static_cast<std::uint32_t>(g) + 65536u * static_cast<std::uint32_t>(b);
}
constexpr int red_of(std::uint32_t packed) { return static_cast<int>(packed & 0xFF); }
constexpr int green_of(std::uint32_t packed) { return static_cast<int>((packed >> 8) & 0xFF); }
constexpr int blue_of(std::uint32_t packed) { return static_cast<int>((packed >> 16) & 0xFF); }

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<float, 16>;  // column-major: (row r, column c), 1-based, at [(c-1)*4 + (r-1)]

}  // namespace kit
