// Encapsulated PostScript page that shows a raster scaled to its bounding box, with the level-1
// colour image operator reading hexadecimal data.
#include <cstdio>
#include <string>

#include "kit/image.hpp"

namespace kit {

// Negative page sizes become 0. The unit square is scaled to page_w by page_h points, and the
// matrix [w 0 0 -h 0 h] maps raster row 0 to the top of the box.
std::vector<std::uint8_t> encode_eps(const Raster& r, int page_w, int page_h) {
  if (page_w < 0) page_w = 0;
  if (page_h < 0) page_h = 0;
  std::string s;
  char line[256];
  s += "%!PS-Adobe-3.0 EPSF-3.0\n";
  std::snprintf(line, sizeof line, "%%%%BoundingBox: 0 0 %d %d\n", page_w, page_h);
  s += line;
  s += "%%Creator: KALVEN(R) 3D\n";
  s += "%%LanguageLevel: 1\n";
  s += "%%Pages: 1\n";
  s += "%%EndComments\n";
  s += "%%Page: 1 1\n";
  s += "gsave\n";
  // The procedure reads one raster row of 3*w bytes per call.
  std::snprintf(line, sizeof line, "/picture_row %d string def\n", 3 * r.w);
  s += line;
  std::snprintf(line, sizeof line, "%d %d scale\n", page_w, page_h);
  s += line;
  std::snprintf(line, sizeof line, "%d %d 8 [%d 0 0 %d 0 %d]\n", r.w, r.h, r.w, -r.h, r.h);
  s += line;
  s += "{currentfile picture_row readhexstring pop} false 3 colorimage\n";
  static const char hex[] = "0123456789abcdef";
  std::size_t on_line = 0;
  s.reserve(s.size() + r.rgb.size() * 2 + r.rgb.size() / 32 + 64);
  for (std::uint8_t v : r.rgb) {
    s += hex[v >> 4];
    s += hex[v & 15];
    // Lines break after 36 bytes, which is 72 hex digits. A final partial line gets its own
    // newline below.
    if (++on_line == 36) {
      s += '\n';
      on_line = 0;
    }
  }
  if (on_line != 0) s += '\n';
  s += "grestore\n";
  s += "showpage\n";
  s += "%%Trailer\n";
  s += "%%EOF\n";
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace kit
