#pragma once
// Image export of the 3D view and of the colour legend.

#include <optional>
#include <string>

#include "shell/state.hpp"

namespace shell {

// The format code of an image file name by its last four characters, exactly in lower or upper case:
// 1 BMP, 2 EPS, 3 PCX, 4 PNG; nullopt for any other ending.
std::optional<int> image_format_of(const std::string& name);

// Command 40024 "Save graph as image..." or 40023 "Save colorbar as image...".
void export_view_image(AppState&, int command);

}  // namespace shell
