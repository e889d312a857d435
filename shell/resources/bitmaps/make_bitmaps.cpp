// Draws the program's bitmaps and its splash picture as plain line drawings and writes them as PNG
// files into the folder given as the only argument (default: the current folder):
//   2001.png                 About picture
//   40027.png, 40028.png     building block with corner points 1-8 / mid-side points 9-20
//   40085, 40087-40089.png   element concentration bars
//   6764.png ... 6769.png    electrode caps A0, B0, C0, D0, F1, G0 in section with dimensions
//   6796.png, 6797.png       squared and rectangular sheet sketches
//   KALVEN3D.dll             splash picture (a PNG under the name the program loads)
//
// Build and run from the repository root after building kit_core:
//   g++ -std=c++20 -O2 -Ikit/include shell/resources/bitmaps/make_bitmaps.cpp
//       <build>/kit/libkit_core.a <build>/sysio/libsysio.a -lz -o /tmp/make_bitmaps
//   /tmp/make_bitmaps shell/resources/bitmaps
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kit/image.hpp"

namespace {

// Every drawing is painted on a grid 4 times finer in each direction and averaged down in down(),
// so each output pixel takes the mean of 16 subpixels, which smooths the edges of lines and fills.
constexpr int ss = 4;  // supersampling factor: shapes are painted at 4x and averaged down
constexpr double pi = 3.14159265358979323846;

using colour = std::array<std::uint8_t, 3>;
const colour ink{28, 28, 32};
const colour dim_ink{24, 54, 120};
const colour hatch_ink{130, 130, 138};
const colour light_ink{150, 160, 185};
const colour centre_ink{110, 110, 110};
const colour fill_grey{215, 215, 220};
const colour nugget_fill{160, 160, 168};

// A point in output pixels with y down; the cap drawing also uses it for millimetres with y up
// before its P lambda maps them to pixels.
struct pt {
  double x, y;
};

// Shapes write into px at subpixel resolution; down() then makes the output raster, so save() must
// be the last call on a canvas.
struct canvas {
  int w, h;
  std::vector<std::uint8_t> px;  // at ss x the size, RGB
  // The buffer starts all white: a 90x16 canvas holds 3 * 360 * 64 = 69120 bytes.
  canvas(int w_, int h_) : w(w_), h(h_), px(3u * w_ * ss * h_ * ss, 255) {}
  void set(int X, int Y, colour c) {
    // Subpixels outside the canvas are dropped here, so primitives can reach past the edges
    // without any clipping of their own.
    if (X < 0 || Y < 0 || X >= w * ss || Y >= h * ss) return;
    const std::size_t i = 3 * (static_cast<std::size_t>(Y) * w * ss + X);
    px[i] = c[0];
    px[i + 1] = c[1];
    px[i + 2] = c[2];
  }
  // Box filter: each output pixel sums its 4x4 block per channel and divides by 16, truncating, so
  // a block half ink and half white becomes the midpoint colour.
  kit::Raster down() const {
    kit::Raster r = kit::make_raster(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int sum[3] = {0, 0, 0};
        for (int j = 0; j < ss; ++j) {
          for (int i = 0; i < ss; ++i) {
            const std::size_t k = 3 * (static_cast<std::size_t>(y * ss + j) * w * ss + (x * ss + i));
            for (int c = 0; c < 3; ++c) sum[c] += px[k + c];
          }
        }
        kit::set_pixel(r, x, y, kit::rgb(sum[0] / (ss * ss), sum[1] / (ss * ss), sum[2] / (ss * ss)));
      }
    }
    return r;
  }
};

// ---- primitives (coordinates in output pixels, y down) ----

void line(canvas& cv, pt a, pt b, double width, colour c) {
  // Half the stroke width in subpixels, with strokes under 0.6 px widened to 0.6; width 1.6 gives
  // hw = 3.2.
  const double hw = std::max(width, 0.6) * ss / 2;
  const double ax = a.x * ss, ay = a.y * ss, bx = b.x * ss, by = b.y * ss;
  // The loop covers only the segment's bounding box, padded by the half width plus one subpixel.
  const int x0 = static_cast<int>(std::floor(std::min(ax, bx) - hw - 1));
  const int x1 = static_cast<int>(std::ceil(std::max(ax, bx) + hw + 1));
  const int y0 = static_cast<int>(std::floor(std::min(ay, by) - hw - 1));
  const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + hw + 1));
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int Y = y0; Y <= y1; ++Y) {
    for (int X = x0; X <= x1; ++X) {
      const double px_ = X + 0.5, py_ = Y + 0.5;
      // Each subpixel centre is projected onto the segment and t is clamped to the ends, so the
      // stroke has round caps; a zero-length segment gives t = 0 and paints a disc, which dashed()
      // uses for its dots.
      double t = len2 > 0 ? ((px_ - ax) * dx + (py_ - ay) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double qx = ax + t * dx - px_, qy = ay + t * dy - py_;
      if (qx * qx + qy * qy <= hw * hw) cv.set(X, Y, c);
    }
  }
}

// Joins consecutive points; a closed outline also needs at least three points before the last
// point is joined back to the first.
void polyline(canvas& cv, const std::vector<pt>& p, double width, colour c, bool closed = false) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i) line(cv, p[i], p[i + 1], width, c);
  if (closed && p.size() > 2) line(cv, p.back(), p.front(), width, c);
}

// Dashes start every dash + gap along a->b and the last one is cut at b; with dash 14 and gap 6
// they begin at 0, 20, 40 and so on. A dot is a zero-length line in the middle of each gap that
// lies wholly inside the segment.
void dashed(canvas& cv, pt a, pt b, double width, colour c, double dash, double gap, bool dot = false) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (len <= 0) return;
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  for (double s = 0; s < len; s += dash + gap) {
    const double e = std::min(len, s + dash);
    line(cv, {a.x + ux * s, a.y + uy * s}, {a.x + ux * e, a.y + uy * e}, width, c);
    if (dot && e + gap / 2 < len) {
      const double m = e + gap / 2;
      line(cv, {a.x + ux * m, a.y + uy * m}, {a.x + ux * m, a.y + uy * m}, width, c);
    }
  }
}

// Angles are in degrees and counter-clockwise on screen: the sine is subtracted because y runs
// down, so 90 degrees lies above the centre. n segments give n + 1 points.
std::vector<pt> arc_points(pt c, double r, double a0, double a1, int n = 48) {
  std::vector<pt> out;
  for (int i = 0; i <= n; ++i) {
    const double a = (a0 + (a1 - a0) * i / n) * pi / 180;
    out.push_back({c.x + r * std::cos(a), c.y - r * std::sin(a)});  // angles counter-clockwise, y down
  }
  return out;
}

enum class fill_kind { solid, hatch, cross };

// Scanline fill at subpixel resolution, even-odd rule, so polygons that cross themselves or nest
// leave holes.
void fill(canvas& cv, const std::vector<pt>& poly, colour c, fill_kind kind = fill_kind::solid, double spacing = 6) {
  if (poly.size() < 3) return;
  double ymin = poly[0].y, ymax = poly[0].y;
  for (const pt& p : poly) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  const int Y0 = static_cast<int>(std::floor(ymin * ss)), Y1 = static_cast<int>(std::ceil(ymax * ss));
  std::vector<double> xs;
  for (int Y = Y0; Y <= Y1; ++Y) {
    const double y = (Y + 0.5) / ss;
    xs.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const pt a = poly[i], b = poly[(i + 1) % poly.size()];
      // The half-open test counts a vertex shared by two edges once, so a row through a vertex
      // still yields pairs of crossings.
      if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Sorted crossings pair up into spans, and each span covers subpixels [X0, X1).
      const int X0 = static_cast<int>(std::lround(xs[k] * ss)), X1 = static_cast<int>(std::lround(xs[k + 1] * ss));
      for (int X = X0; X < X1; ++X) {
        if (kind != fill_kind::solid) {
          // Hatching keeps a subpixel when its diagonal coordinate, taken modulo spacing (output
          // pixels), falls under 0.9, giving 45-degree stripes 0.9 px thick.
          const double u = (X + Y) / static_cast<double>(ss);
          const double v = (X - Y) / static_cast<double>(ss);
          // For the cross pattern, v is shifted by 1000 spacings before fmod so the second set of
          // stripes keeps one phase across v = 0 rather than mirroring there.
          const bool on = std::fmod(std::fabs(u), spacing) < 0.9 ||
                          (kind == fill_kind::cross && std::fmod(std::fabs(v + 1000 * spacing), spacing) < 0.9);
          if (!on) continue;
        }
        cv.set(X, Y, c);
      }
    }
  }
}

// A disc of 24 segments. ring() first paints it white, so the ring hides whatever lies under it
// before its outline is drawn.
void dot(canvas& cv, pt c, double r, colour col) { fill(cv, arc_points(c, r, 0, 360, 24), col); }
void ring(canvas& cv, pt c, double r, colour col, double width = 1.0) {
  fill(cv, arc_points(c, r, 0, 360, 24), {255, 255, 255});
  polyline(cv, arc_points(c, r, 0, 360, 24), width, col);
}

// A filled triangle whose tip is at `tip`, pointing away from `from`, with its base len px back.
// For tip (10,0) and from (0,0), the base centre is (3,0) and the corners are (3,2.2) and
// (3,-2.2). Coincident points draw nothing.
void arrow_head(canvas& cv, pt tip, pt from, colour c, double len = 7, double half = 2.2) {
  const double d = std::hypot(tip.x - from.x, tip.y - from.y);
  if (d <= 0) return;
  const double ux = (tip.x - from.x) / d, uy = (tip.y - from.y) / d;
  const pt base{tip.x - ux * len, tip.y - uy * len};
  fill(cv, {tip, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}}, c);
}

// ---- a small stroke font: glyphs on a grid 4 wide and 6 high (cap height), y up ----

const std::map<char, const char*>& glyphs() {
  // Each glyph is a list of "x,y" grid points separated by spaces; '|' starts a new stroke. The
  // points are in grid units and text() scales them by height / 6.
  static const std::map<char, const char*> g = {
      {'A', "0,0 2,6 4,0|0.7,2 3.3,2"},
      {'B', "0,0 0,6 3,6 4,5.2 4,3.8 3,3 0,3|3,3 4,2.2 4,0.8 3,0 0,0"},
      {'C', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"},
      {'D', "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"},
      {'E', "4,6 0,6 0,0 4,0|0,3 3,3"},
      {'F', "4,6 0,6 0,0|0,3 3,3"},
      {'G', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2.2,3"},
      {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
      {'I', "2,0 2,6|1,6 3,6|1,0 3,0"},
      {'J', "4,6 4,1 3,0 1,0 0,1"},
      {'K', "0,0 0,6|4,6 0,2|1.3,3.2 4,0"},
      {'L', "0,6 0,0 4,0"},
      {'M', "0,0 0,6 2,3 4,6 4,0"},
      {'N', "0,0 0,6 4,0 4,6"},
      {'O', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0"},
      {'P', "0,0 0,6 3,6 4,5 4,4 3,3 0,3"},
      {'Q', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|2.5,1.5 4,0"},
      {'R', "0,0 0,6 3,6 4,5 4,4 3,3 0,3|2,3 4,0"},
      {'S', "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1"},
      {'T', "0,6 4,6|2,6 2,0"},
      {'U', "0,6 0,1 1,0 3,0 4,1 4,6"},
      {'V', "0,6 2,0 4,6"},
      {'W', "0,6 1,0 2,4 3,0 4,6"},
      {'X', "0,0 4,6|0,6 4,0"},
      {'Y', "0,6 2,3 4,6|2,3 2,0"},
      {'Z', "0,6 4,6 0,0 4,0"},
      {'0', "1,0 0,1.2 0,4.8 1,6 3,6 4,4.8 4,1.2 3,0 1,0"},
      {'1', "1,5 2,6 2,0|1,0 3,0"},
      {'2', "0,5 1,6 3,6 4,5 4,4 0,0 4,0"},
      {'3', "0,5 1,6 3,6 4,5 4,4 3,3 4,2 4,1 3,0 1,0 0,1|1.5,3 3,3"},
      {'4', "3,0 3,6 0,2 4,2"},
      {'5', "4,6 0,6 0,3.5 3,3.5 4,2.5 4,1 3,0 1,0 0,1"},
      {'6', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2.5 3,3.5 1,3.5 0,2.5"},
      {'7', "0,6 4,6 1.5,0"},
      {'8', "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3"},
      {'9', "0,1 1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,3.5 1,2.5 3,2.5 4,3.5"},
      {'a', "3.5,4 3.5,0|3.5,3 2.5,4 1,4 0,3 0,1 1,0 2.5,0 3.5,1"},
      {'d', "3.5,6 3.5,0|3.5,3 2.5,4 1,4 0,3 0,1 1,0 2.5,0 3.5,1"},
      {'e', "0,2 3.5,2 3.5,3 2.5,4 1,4 0,3 0,1 1,0 3,0"},
      {'l', "1,6 1,0.7 1.7,0"},
      {'t', "1,6 1,0.8 1.8,0 2.5,0|0,4 2.5,4"},
      {'(', "2.5,7 1,5 1,1 2.5,-1"},
      {')', "0.5,7 2,5 2,1 0.5,-1"},
      {'.', "1,0 1,0.2"},
      {'-', "0.5,3 3.5,3"},
  };
  return g;
}

// Advance widths in grid units, and text() adds 1.6 units of spacing after each glyph. Characters
// missing from the map, such as the space, draw nothing but still take this width.
double glyph_width(char ch) {
  if (ch == ' ') return 3;
  if (ch == 'l' || ch == '.') return 2;
  if (ch == 't' || ch == '(' || ch == ')' || ch == '1' || ch == 'I') return 3;
  if (ch == 'a' || ch == 'd' || ch == 'e') return 3.5;
  return 4;
}

// The trailing spacing of the last glyph is removed. For "l2" at height 11, k = 1.833 and the
// width is (3.6 + 5.6 - 1.6) * k = 13.9 px.
double text_width(const std::string& s, double height) {
  const double k = height / 6;
  double w = 0;
  for (char ch : s) w += (glyph_width(ch) + 1.6) * k;
  return w - 1.6 * k;
}

// Text with its baseline at y; anchor 0 left, 1 centre, 2 right of x.
void text(canvas& cv, const std::string& s, double x, double y, double height, colour c, int anchor = 0,
          double width = 0) {
  // Grid units become pixels by the factor k; by default the stroke width grows with the text
  // height, with a floor of 1 px.
  const double k = height / 6;
  if (width <= 0) width = std::max(1.0, height / 9);
  double cx = x - (anchor == 1 ? text_width(s, height) / 2 : anchor == 2 ? text_width(s, height) : 0);
  for (char ch : s) {
    auto it = glyphs().find(ch);
    if (it != glyphs().end()) {
      std::string spec = it->second;
      std::vector<pt> stroke;
      std::size_t i = 0;
      // A stroke of a single point is doubled so polyline still draws it as a dot.
      auto flush = [&] {
        if (stroke.size() == 1) stroke.push_back(stroke[0]);
        polyline(cv, stroke, width, c);
        stroke.clear();
      };
      while (i < spec.size()) {
        if (spec[i] == '|') {
          flush();
          ++i;
          continue;
        }
        if (spec[i] == ' ') {
          ++i;
          continue;
        }
        double gx = 0, gy = 0;
        int used = 0;
        // %n gives the number of characters read. If nothing parses, the parser moves on by one
        // character so the loop always ends. Grid y points up, so it is subtracted from the
        // baseline.
        std::sscanf(spec.c_str() + i, "%lf,%lf%n", &gx, &gy, &used);
        i += used > 0 ? used : 1;
        stroke.push_back({cx + gx * k, y - gy * k});
      }
      flush();
    }
    cx += (glyph_width(ch) + 1.6) * k;
  }
}

// ---- dimensioning ----

// Linear dimension between a and b, drawn parallel at `offset` pixels (to the left of a->b), with the label.
void dimension(canvas& cv, pt a, pt b, double offset, const std::string& label, double th = 11) {
  // a and b must differ: their distance divides the unit vector.
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  // With y down, this normal points to the left of a->b. For a horizontal a=(0,0), b=(10,0), n =
  // (0,-1), so a positive offset puts the dimension line above.
  const double nx = uy, ny = -ux;  // left normal (y down)
  const pt da{a.x + nx * offset, a.y + ny * offset}, db{b.x + nx * offset, b.y + ny * offset};
  const double ext = offset > 0 ? 4 : -4;
  // The extension lines start 2 px off the feature and run 4 px past the dimension line, on the
  // side the offset points to.
  line(cv, {a.x + nx * 2 * (offset > 0 ? 1 : -1), a.y + ny * 2 * (offset > 0 ? 1 : -1)},
       {da.x + nx * ext, da.y + ny * ext}, 0.8, dim_ink);
  line(cv, {b.x + nx * 2 * (offset > 0 ? 1 : -1), b.y + ny * 2 * (offset > 0 ? 1 : -1)},
       {db.x + nx * ext, db.y + ny * ext}, 0.8, dim_ink);
  line(cv, da, db, 0.9, dim_ink);
  arrow_head(cv, da, db, dim_ink);
  arrow_head(cv, db, da, dim_ink);
  const pt m{(da.x + db.x) / 2, (da.y + db.y) / 2};
  const double side = offset > 0 ? 1 : -1;
  // Near-vertical dimensions put the label beside the line; others centre it above the midpoint.
  // In both cases a white box is painted first so the label stays readable over hatching.
  if (std::fabs(uy) > 0.7) {  // vertical: label beside the line
    const double tx = m.x + side * nx * 5 + (nx * side < 0 ? -text_width(label, th) : 0);
    fill(cv,
         {{tx - 2, m.y - th - 2},
          {tx + text_width(label, th) + 2, m.y - th - 2},
          {tx + text_width(label, th) + 2, m.y + 3},
          {tx - 2, m.y + 3}},
         {255, 255, 255});
    text(cv, label, tx, m.y + th / 2, th, dim_ink);
  } else {
    fill(cv,
         {{m.x - text_width(label, th) / 2 - 2, m.y - th - 5},
          {m.x + text_width(label, th) / 2 + 2, m.y - th - 5},
          {m.x + text_width(label, th) / 2 + 2, m.y - 3},
          {m.x - text_width(label, th) / 2 - 2, m.y - 3}},
         {255, 255, 255});
    text(cv, label, m.x, m.y - 4, th, dim_ink, 1);
  }
}

// Radius leader: an arrow from `from` to the point `to` on the curve, with the label at `from`.
void leader(canvas& cv, pt from, pt to, const std::string& label, double th = 11) {
  // A horizontal shelf as long as the label plus 6 px runs from `from`, away from the arrowed
  // point, and the label sits on it. It is left-aligned when the shelf goes right and
  // right-aligned otherwise.
  line(cv, from, to, 0.9, dim_ink);
  arrow_head(cv, to, from, dim_ink);
  const bool right = from.x >= to.x;
  line(cv, from, {from.x + (right ? 1 : -1) * (text_width(label, th) + 6), from.y}, 0.9, dim_ink);
  text(cv, label, from.x + (right ? 3 : -3), from.y - 3, th, dim_ink, right ? 0 : 2);
}

void save(const canvas& cv, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  // Any failed write ends the program with status 1, so a run either writes every file or stops at
  // the first failure.
  if (!kit::write_image_file(path, kit::ImageFormat::png, cv.down())) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::printf("%s %dx%d\n", path.c_str(), cv.w, cv.h);
}

// ---- the building block ----

pt block_point(double x, double y, double z) { return {48 + 125 * x + 45 * y, 172 - 118 * z - 30 * y}; }

// The block's edges: every edge that touches corner index 3, at (0,1,0), is dashed. That corner
// carries the label 4 in the picture.
void block_edges(canvas& cv, double width) {
  const std::array<std::array<double, 3>, 8> c = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                            {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  for (const auto& e : edges) {
    const pt a = block_point(c[e[0]][0], c[e[0]][1], c[e[0]][2]);
    const pt b = block_point(c[e[1]][0], c[e[1]][1], c[e[1]][2]);
    if (e[0] == 3 || e[1] == 3) {
      dashed(cv, a, b, width * 0.8, ink, 5, 4);  // edges at the hidden corner 4
    } else {
      line(cv, a, b, width, ink);
    }
  }
}

// Oblique projection of the unit cube through block_point: x goes 125 px right, depth y goes 45 px
// right and 30 px up, z goes 118 px up. Corner (0,0,0) lands at (48,172) and (1,1,1) at (218,24),
// inside the 240x195 canvas.
void draw_block(const std::string& folder, bool midside) {
  canvas cv(240, 195);
  const std::array<std::array<double, 3>, 8> c = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  // Light faces for depth: top and right side.
  fill(cv, {block_point(0, 0, 1), block_point(1, 0, 1), block_point(1, 1, 1), block_point(0, 1, 1)}, {238, 240, 246});
  // The faces are filled before the edges and points so the strokes lie on top.
  fill(cv, {block_point(1, 0, 0), block_point(1, 1, 0), block_point(1, 1, 1), block_point(1, 0, 1)}, {228, 231, 240});
  block_edges(cv, 1.6);
  const pt centre = block_point(0.5, 0.5, 0.5);
  // Labels are pushed `push` pixels outward along the line from the block centre. No corner or
  // edge midpoint coincides with the centre, so d is never zero.
  auto label_at = [&](pt p, const std::string& s, colour col, double push) {
    const double dx = p.x - centre.x, dy = p.y - centre.y, d = std::hypot(dx, dy);
    const pt q{p.x + dx / d * push, p.y + dy / d * push};
    text(cv, s, q.x, q.y + 5, 10, col, 1, 1.3);
  };
  for (int k = 0; k < 8; ++k) {
    const pt p = block_point(c[k][0], c[k][1], c[k][2]);
    dot(cv, p, midside ? 2.2 : 3.2, ink);
    if (!midside) label_at(p, std::to_string(k + 1), ink, 13);
  }
  // The mid-side picture numbers the 12 edge midpoints 9 to 20 in the order of the edges table.
  // Its corners stay unlabelled, with smaller dots.
  if (midside) {
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                              {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    for (int k = 0; k < 12; ++k) {
      const auto& a = c[edges[k][0]];
      const auto& b = c[edges[k][1]];
      const pt p = block_point((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
      ring(cv, p, 3.2, dim_ink, 1.2);
      label_at(p, std::to_string(k + 9), dim_ink, 12);
    }
  }
  save(cv, folder, midside ? "40028.png" : "40027.png");
}

// ---- concentration bars ----

void draw_bar(const std::string& folder, const std::string& name, std::vector<double> weights) {
  // Each weight gets a share of the 82 px bar. Dividers go at the running sums, so n weights need
  // n - 1 lines. Five equal weights put dividers at x = 20.4, 36.8, 53.2 and 69.6.
  canvas cv(90, 16);
  double total = 0;
  for (double w : weights) total += w;
  const double x0 = 4, x1 = 86, y0 = 4, y1 = 12;
  fill(cv, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {236, 238, 244});
  polyline(cv, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 1.0, ink, true);
  double x = x0;
  for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
    x += (x1 - x0) * weights[i] / total;
    line(cv, {x, y0}, {x, y1}, 1.0, ink);
  }
  save(cv, folder, name);
}

// ---- electrode caps in section ----

struct cap_shape {
  // Right half of the outer contour from the back face (top) down to the face centre, in mm:
  // (radius, height above the face tip). Mirrored for the left half unless `offset` shapes it.
  std::vector<pt> right, left;  // left given explicitly (x negative) for the offset type
};

// Unlike arc_points, the sine is added: the points are in millimetres with y up, and P flips them
// later.
std::vector<pt> arc_mm(pt centre, double r, double a0, double a1, int n = 24) {
  std::vector<pt> out;
  for (int i = 0; i <= n; ++i) {
    const double a = (a0 + (a1 - a0) * i / n) * pi / 180;
    out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return out;
}

void draw_cap(const std::string& folder, const std::string& name, char type) {
  canvas cv(336, 364);
  // P maps millimetres to pixels at 11 px per mm, with the axis at x = 168 and the face tip at y =
  // 292. The back face, 20 mm up, lands at y = 72.
  const double s = 11;                  // pixels per mm
  const double cx = 168, face_y = 292;  // axis and face tip in pixels
  const double r1 = 8, r2 = 3.2, r3 = 5, l1 = 20, l2 = 11, R1 = 16, R2 = 2.2, e = 2.2;
  auto P = [&](pt mm) { return pt{cx + mm.x * s, face_y - mm.y * s}; };
  // Outer contour, right half, from the top down to the axis (x >= 0), in mm (x radius, y height).
  std::vector<pt> right, left;
  double face_r = r1;  // radius where the face begins
  switch (type) {
    case 'A': {  // spherical face across the whole diameter
      // Type A: h is the height of the spherical face of radius R1 at radius r1, 16 - sqrt(256 -
      // 64) = 2.14 mm. The arc from the sphere centre (0,R1) starts at about -60 degrees and ends
      // at -90 degrees, the face tip on the axis.
      const double h = R1 - std::sqrt(R1 * R1 - r1 * r1);
      right = {{r1, l1}, {r1, h}};
      const double a0 = std::atan2(h - R1, r1) * 180 / pi;
      for (const pt& p : arc_mm({0, R1}, R1, a0, -90)) right.push_back(p);
      break;
    }
    case 'B': {  // cone down to the face diameter d2, spherical face
      const double h = R1 - std::sqrt(R1 * R1 - r2 * r2);
      // The cone rises (8 - 3.2) * tan 60 * 0.55 = 4.57 mm from the face diameter to the shank.
      const double cone_h = (r1 - r2) * std::tan(60 * pi / 180) * 0.55;
      right = {{r1, l1}, {r1, h + cone_h}, {r2, h}};
      const double a0 = std::atan2(h - R1, r2) * 180 / pi;
      for (const pt& p : arc_mm({0, R1}, R1, a0, -90)) right.push_back(p);
      face_r = r2;
      break;
    }
    case 'C':  // flat face
      right = {{r1, l1}, {r1, 0}, {0, 0}};
      break;
    case 'D': {  // cone with the face off the axis by e
      const double cone_h = 4.2;
      right = {{r1, l1}, {r1, cone_h}, {e + r2, 0.35}};
      // Type D's face is centred at x = e and its left flank starts 2.2 mm higher, so both halves
      // are given. The left half runs from the top down to the face centre, like the right half.
      for (const pt& p : arc_mm({e, R1}, R1, std::atan2(0.35 - R1, r2) * 180 / pi, -90, 12)) right.push_back(p);
      left = {{-r1, l1}, {-r1, cone_h + 2.2}, {e - r2, 0.35}};
      for (const pt& p : arc_mm({e, R1}, R1, 180 - std::atan2(0.35 - R1, r2) * 180 / pi, 270, 12)) left.push_back(p);
      face_r = r2;
      break;
    }
    case 'F': {  // large face radius R1 up to the rounding R2 that meets the side
      const double xf = r1 - R2, hf = R1 - std::sqrt(R1 * R1 - xf * xf);
      right = {{r1, l1}};
      for (const pt& p : arc_mm({xf, hf + R2}, R2, 0, -90, 12)) right.push_back(p);
      for (const pt& p : arc_mm({0, R1}, R1, std::atan2(hf - R1, xf) * 180 / pi, -90)) right.push_back(p);
      face_r = xf;
      break;
    }
    case 'G': {  // cone, rounding R2, face R1 over d2
      const double hf = R1 - std::sqrt(R1 * R1 - r2 * r2);
      right = {{r1, l1}, {r1, 6.0}};
      for (const pt& p : arc_mm({r2, hf + R2}, R2, -10, -90, 12)) right.push_back(p);
      for (const pt& p : arc_mm({0, R1}, R1, std::atan2(hf - R1, r2) * 180 / pi, -90)) right.push_back(p);
      face_r = r2;
      break;
    }
  }
  // The left half runs from the axis up to the top: the mirrored right half is read backwards, and
  // type D's explicit left is reversed. Appended after the right half, it closes the contour round
  // the section.
  if (left.empty()) {
    for (auto it = right.rbegin(); it != right.rend(); ++it) left.push_back({-it->x, it->y});
  } else {
    std::reverse(left.begin(), left.end());
  }
  // Section: outer contour (left side up to the top), the bore opening at the top, drill point at its bottom.
  const double drill = r3 * std::tan(31 * pi / 180);
  std::vector<pt> section;
  for (const pt& p : right) section.push_back(P(p));
  // from the face centre back up the left side
  std::vector<pt> left_up;  // left: from the axis to the top
  for (const pt& p : left) left_up.push_back(P(p));
  // `left` is ordered from the face centre to the top after the reverse above.
  for (const pt& p : left_up) section.push_back(p);
  // The bore goes down the left wall, to the drill point, and back up the right wall to the back
  // face. The closing edge back to the first point runs along the back face.
  section.push_back(P({-r3, l1}));
  section.push_back(P({-r3, l1 - l2}));
  section.push_back(P({0, l1 - l2 - drill}));
  section.push_back(P({r3, l1 - l2}));
  section.push_back(P({r3, l1}));
  // The hatching goes down before the outline and the bore line so the strokes stay on top.
  fill(cv, section, hatch_ink, fill_kind::hatch, 7);
  polyline(cv, section, 1.8, ink, true);
  line(cv, P({-r3, l1 - l2}), P({r3, l1 - l2}), 1.0, ink);  // end of the cylindrical bore
  // Axis.
  dashed(cv, {cx, 30}, {cx, face_y + 22}, 0.8, centre_ink, 14, 6, true);
  if (type == 'D') dashed(cv, P({e, -1.5}), P({e, 3.5}), 0.8, centre_ink, 6, 4);
  // Dimensions.
  dimension(cv, P({-r1, l1}), P({r1, l1}), 22, "d1");
  dimension(cv, P({-r3, l1}), P({r3, l1}), -22, "d3");
  dimension(cv, P({-r1, 0}), P({-r1, l1}), 34, "l1");
  // l2: from the back face to the end of the bore, beside the right wall.
  {
    // l2 is drawn by hand rather than with dimension(): its two extension lines start at different
    // x (the outer wall and the bore wall), 38 px right of the wall.
    const pt a = P({r1, l1}), b = P({r1, l1 - l2});
    const double xo = a.x + 38;
    line(cv, {a.x + 2, a.y}, {xo + 4, a.y}, 0.8, dim_ink);
    line(cv, {P({r3, 0}).x + 2, b.y}, {xo + 4, b.y}, 0.8, dim_ink);
    line(cv, {xo, a.y}, {xo, b.y}, 0.9, dim_ink);
    arrow_head(cv, {xo, a.y}, {xo, b.y}, dim_ink);
    arrow_head(cv, {xo, b.y}, {xo, a.y}, dim_ink);
    text(cv, "l2", xo + 5, (a.y + b.y) / 2 + 5, 11, dim_ink);
  }
  // d2 is drawn only for types whose face is narrower than the shank. D's face dimensions are
  // shifted by e to its off-axis face.
  if (type != 'A' && type != 'C')
    dimension(cv, P({-face_r + (type == 'D' ? e : 0), 0}), P({face_r + (type == 'D' ? e : 0), 0}), -34, "d2");
  // The R1 leader points at the face sphere at 1.2 mm radius; the height there is R1 - sqrt(R1^2 -
  // 1.2^2).
  if (type != 'C')
    leader(cv, {cx + 70, face_y + 40}, P({1.2 + (type == 'D' ? e : 0), R1 - std::sqrt(R1 * R1 - 1.44)}), "R1");
  if (type == 'F' || type == 'G') {
    const double hf = type == 'F' ? R1 - std::sqrt(R1 * R1 - (r1 - R2) * (r1 - R2)) : R1 - std::sqrt(R1 * R1 - r2 * r2);
    const double xc = type == 'F' ? r1 - R2 : r2;
    // R2 is marked at the point 45 degrees below the centre of the rounding arc.
    const pt on = P({xc + R2 * std::cos(-45 * pi / 180), hf + R2 + R2 * std::sin(-45 * pi / 180)});
    leader(cv, {on.x + 40, on.y - 22}, on, "R2");
  }
  if (type == 'B' || type == 'D' || type == 'G') {
    // The flank angle against the face plane, marked on the left flank.
    std::vector<pt> flank;
    // The first segment of the left contour that moves more than 8 px both across and down is
    // taken as the flank. A contour without such a segment gets no angle mark.
    for (std::size_t i = 0; i + 1 < left_up.size(); ++i) {
      if (std::fabs(left_up[i].x - left_up[i + 1].x) > 8 && std::fabs(left_up[i].y - left_up[i + 1].y) > 8) {
        flank = {left_up[i], left_up[i + 1]};
        break;
      }
    }
    if (flank.size() == 2) {
      const pt lo = flank[0].y > flank[1].y ? flank[0] : flank[1];
      const pt hi = flank[0].y > flank[1].y ? flank[1] : flank[0];
      // In pixel coordinates the downward flank gives a positive angle. It is negated for
      // arc_points, which counts angles counter-clockwise on screen, so the arc sweeps from the
      // horizontal down to the flank.
      const double ang = std::atan2(lo.y - hi.y, lo.x - hi.x) * 180 / pi;  // flank direction, downwards
      line(cv, hi, {hi.x + 60, hi.y}, 0.8, dim_ink);
      const double r = 36;
      auto pts = arc_points(hi, r, 0, -ang, 20);
      polyline(cv, pts, 0.9, dim_ink);
      arrow_head(cv, pts.back(), pts[pts.size() - 3], dim_ink, 6, 2);
      text(cv, "a", hi.x + r * std::cos(-ang / 2 * pi / 180) + 4, hi.y - r * std::sin(-ang / 2 * pi / 180) + 8, 11,
           dim_ink);
    }
  }
  if (type == 'D') dimension(cv, P({0, 0}), P({e, 0}), -54, "e");
  // Type name.
  std::string tname = std::string(1, type) + (type == 'F' ? "1" : "0");
  text(cv, "TYPE " + tname, 12, 352, 12, ink, 0, 1.4);
  save(cv, folder, name);
}

// ---- sheets ----

void draw_sheet(const std::string& folder, const std::string& name, bool rectangular) {
  canvas cv(336, 260);
  const double l1 = 12, l2 = rectangular ? 6 : 0, t = 1.6, R = 4.5;
  const double L = l1 + l2;
  // The horizontal scale s fits the length plus the receding depth into 240 px. The squared sheet
  // gets 240 / 19.44 = 12.35 px per mm and the rectangular one 9.43. The thickness scale does not
  // depend on s.
  const double s = 240 / (L + 0.62 * l1);
  auto P = [&](double x, double y, double z) {
    return pt{40 + s * x + 0.62 * s * y, 200 - 1.6 * z * 12 - 0.42 * s * y};
  };
  // Top face, front face, right face.
  const std::vector<pt> top = {P(0, 0, t), P(L, 0, t), P(L, l1, t), P(0, l1, t)};
  const std::vector<pt> front = {P(0, 0, 0), P(L, 0, 0), P(L, 0, t), P(0, 0, t)};
  const std::vector<pt> side = {P(L, 0, 0), P(L, l1, 0), P(L, l1, t), P(L, 0, t)};
  fill(cv, top, {240, 242, 248});
  fill(cv, front, {222, 225, 235});
  fill(cv, side, {230, 233, 242});
  polyline(cv, top, 1.6, ink, true);
  polyline(cv, front, 1.6, ink, true);
  polyline(cv, side, 1.6, ink, true);
  // The round mesh region: a quarter circle of radius R around the corner edge x = y = 0.
  std::vector<pt> q;
  for (int i = 0; i <= 32; ++i) {
    const double a = 90.0 * i / 32 * pi / 180;
    q.push_back(P(R * std::cos(a), R * std::sin(a), t));
  }
  polyline(cv, q, 1.1, dim_ink);
  // In the rectangular sheet, a dashed line at x = l1 marks where the square part ends and the l2
  // extension begins.
  if (rectangular) dashed(cv, P(l1, 0, t), P(l1, l1, t), 0.9, centre_ink, 6, 4);
  // Dimensions.
  dimension(cv, P(0, 0, 0), P(l1, 0, 0), -24, "l1");
  if (rectangular) dimension(cv, P(l1, 0, 0), P(L, 0, 0), -24, "l2");
  dimension(cv, P(L, 0, 0), P(L, l1, 0), -26, "l1");
  dimension(cv, P(0, 0, 0), P(0, 0, t), -16, "t");
  const double a = 60 * pi / 180;
  leader(cv, {P(0, l1, t).x + 8, P(0, l1, t).y - 22}, P(R * std::cos(a), R * std::sin(a), t), "R");
  text(cv, rectangular ? "RECTANGULAR SHEET" : "SQUARED SHEET", 12, 250, 11, ink, 0, 1.3);
  save(cv, folder, name);
}

// ---- the weld: About picture and splash ----

// A spot weld in section: two caps pressing two sheets, the nugget between them; `box` is the
// rectangle (x, y, w, h) to fill; `mesh` adds the finite-element grid.
void draw_weld(canvas& cv, double bx, double by, double bw, double bh, bool mesh) {
  // Every size is a fraction of the box, so the same weld scales from the 130x144 About picture to
  // the 330x370 splash.
  const double cx = bx + bw / 2, cy = by + bh / 2;
  const double sheet_h = bh * 0.06, sheet_w = bw * 0.96;
  const double cap_w = bw * 0.30, cap_face = bw * 0.13, cap_h = bh * 0.36;
  auto rect = [](double x0, double y0, double x1, double y1) {
    return std::vector<pt>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const auto upper_sheet = rect(cx - sheet_w / 2, cy - sheet_h, cx + sheet_w / 2, cy);
  const auto lower_sheet = rect(cx - sheet_w / 2, cy, cx + sheet_w / 2, cy + sheet_h);
  // Each cap narrows from cap_w to cap_face over its 32% of height nearest the sheets, and is
  // straight above that. Vertices 0 to 2 are face left, face right and cone start, which the mesh
  // loop reads back.
  auto cap = [&](double dir) {  // dir -1: upper cap (above), +1: lower cap
    const double face_y = dir < 0 ? cy - sheet_h : cy + sheet_h;
    const double back_y = face_y + dir * cap_h;
    const double cone_y = face_y + dir * cap_h * 0.32;
    return std::vector<pt>{{cx - cap_face / 2, face_y}, {cx + cap_face / 2, face_y}, {cx + cap_w / 2, cone_y},
                           {cx + cap_w / 2, back_y},    {cx - cap_w / 2, back_y},    {cx - cap_w / 2, cone_y}};
  };
  const auto up = cap(-1), down = cap(1);
  for (const auto* poly : {&upper_sheet, &lower_sheet, &up, &down}) fill(cv, *poly, fill_grey);
  if (mesh) {
    // Element grid: sheets in layers, caps in rows that follow the cone.
    for (const auto* sh : {&upper_sheet, &lower_sheet}) {
      const double y0 = (*sh)[0].y, y1 = (*sh)[2].y;
      for (int k = 1; k < 3; ++k)
        line(cv, {(*sh)[0].x, y0 + (y1 - y0) * k / 3}, {(*sh)[1].x, y0 + (y1 - y0) * k / 3}, 0.5, light_ink);
      const int n = 36;
      for (int i = 1; i < n; ++i) {
        // denser towards the weld
        const double u = -1 + 2.0 * i / n;
        // u|u| puts the grid lines quadratically closer near the axis. From i = 18 (u = 0) the
        // next line is only sheet_w / 648 away.
        const double x = cx + sheet_w / 2 * u * std::fabs(u) * 0.999;
        line(cv, {x, y0}, {x, y1}, 0.5, light_ink);
      }
    }
    for (const auto* c : {&up, &down}) {
      const double face_y = (*c)[0].y, back_y = (*c)[3].y;
      for (int k = 1; k < 9; ++k) {
        const double y = face_y + (back_y - face_y) * k / 9;
        // The row's half width follows the cone, then holds at cap_w / 2 past the cone's end
        // because t is clamped to 1.
        const double t = std::min(1.0, std::fabs(y - face_y) / std::fabs((*c)[2].y - face_y));
        const double hw = cap_face / 2 + (cap_w - cap_face) / 2 * t;
        line(cv, {cx - hw, y}, {cx + hw, y}, 0.5, light_ink);
      }
      for (int i = 1; i < 8; ++i) {
        const double u = -1 + 2.0 * i / 8;
        // Seven lines run from the face up to the cone's top edge and continue straight to the
        // back face, so the grid columns follow the widening cap.
        line(cv, {cx + u * cap_face / 2, face_y}, {cx + u * cap_w / 2, (*c)[2].y}, 0.5, light_ink);
        line(cv, {cx + u * cap_w / 2, (*c)[2].y}, {cx + u * cap_w / 2, back_y}, 0.5, light_ink);
      }
    }
  }
  // Cooling bores.
  for (double dir : {-1.0, 1.0}) {
    const double face_y = dir < 0 ? cy - sheet_h : cy + sheet_h;
    const double back_y = face_y + dir * cap_h;
    const double bore_w = cap_w * 0.46;
    // The bore reaches 55% of the cap height in from the back face and ends in a point. Its white
    // fill hides the cap fill and mesh lines beneath, and its outline lies on the cap.
    const double bottom = back_y - dir * cap_h * 0.55;
    const std::vector<pt> bore = {{cx - bore_w / 2, back_y},
                                  {cx - bore_w / 2, bottom},
                                  {cx, bottom - dir * bore_w * 0.3},
                                  {cx + bore_w / 2, bottom},
                                  {cx + bore_w / 2, back_y}};
    fill(cv, bore, {255, 255, 255});
    polyline(cv, bore, 1.2, ink);
  }
  // The nugget: a lens across the faying surface.
  std::vector<pt> lens;
  // The nugget is an ellipse centred on the faying line, narrower than the cap face and lower than
  // one sheet. Its grey fill is cross-hatched at a 4 px spacing.
  const double nw = cap_face * 0.66, nh = sheet_h * 0.72;
  for (int i = 0; i <= 48; ++i) {
    const double a = 2 * pi * i / 48;
    lens.push_back({cx + nw * std::cos(a), cy + nh * std::sin(a)});
  }
  fill(cv, lens, nugget_fill);
  fill(cv, lens, ink, fill_kind::cross, 4);
  // Outlines come after all fills and hatches so no fill covers them.
  for (const auto* poly : {&upper_sheet, &lower_sheet, &up, &down}) polyline(cv, *poly, 1.5, ink, true);
  polyline(cv, lens, 1.3, ink, true);
  dashed(cv, {cx, by}, {cx, by + bh}, 0.7, centre_ink, 12, 5, true);
}

void draw_about(const std::string& folder) {
  canvas cv(300, 160);
  draw_weld(cv, 8, 8, 130, 144, false);
  // The title shrinks in steps of 0.5 until it fits 140 px. The title string measures 62.6 grid
  // units, so height 17 gives 177 px and the loop stops at 13.
  double title_h = 17;
  while (text_width("KALVEN(R) 3D", title_h) > 140) title_h -= 0.5;
  text(cv, "KALVEN(R) 3D", 150, 66, title_h, ink, 0, 1.8);
  line(cv, {150, 78}, {292, 78}, 0.8, dim_ink);
  text(cv, "RESISTANCE WELDING", 150, 98, 8.5, dim_ink, 0, 1.1);
  text(cv, "SIMULATION", 150, 114, 8.5, dim_ink, 0, 1.1);
  save(cv, folder, "2001.png");
}

// The splash is a PNG written under a .dll name, with a double frame and the meshed weld on the
// left. Its title shrinks in 1-pixel steps until it fits 360 px.
void draw_splash(const std::string& folder) {
  canvas cv(800, 450);
  polyline(cv, {{6, 6}, {794, 6}, {794, 444}, {6, 444}}, 1.0, ink, true);
  polyline(cv, {{10, 10}, {790, 10}, {790, 440}, {10, 440}}, 0.6, ink, true);
  draw_weld(cv, 40, 40, 330, 370, true);
  double title_h = 50;
  while (text_width("KALVEN(R) 3D", title_h) > 360) title_h -= 1;
  text(cv, "KALVEN(R) 3D", 400, 200, title_h, ink, 0, 3.4);
  line(cv, {400, 228}, {760, 228}, 1.2, dim_ink);
  text(cv, "RESISTANCE SPOT AND", 400, 266, 17, dim_ink, 0, 1.7);
  text(cv, "PROJECTION WELDING", 400, 294, 17, dim_ink, 0, 1.7);
  text(cv, "FINITE ELEMENT SIMULATION", 400, 336, 12, centre_ink, 0, 1.3);
  save(cv, folder, "KALVEN3D.dll");
}

}  // namespace

int main(int argc, char** argv) {
  // The output folder is the first argument or the current folder. Each drawing writes its own
  // file and prints its path and size, and the first failed write ends the run.
  const std::string folder = argc > 1 ? argv[1] : ".";
  draw_about(folder);
  draw_block(folder, false);
  draw_block(folder, true);
  draw_bar(folder, "40085.png", {1, 1, 1, 1, 1});
  draw_bar(folder, "40087.png", {1, 1.5, 2.1, 2.8, 3.6});
  draw_bar(folder, "40088.png", {3.6, 2.8, 2.1, 1.5, 1});
  draw_bar(folder, "40089.png", {3, 1.8, 1, 1.8, 3});
  draw_cap(folder, "6764.png", 'A');
  draw_cap(folder, "6765.png", 'B');
  draw_cap(folder, "6766.png", 'C');
  draw_cap(folder, "6767.png", 'D');
  draw_cap(folder, "6768.png", 'F');
  draw_cap(folder, "6769.png", 'G');
  draw_sheet(folder, "6796.png", false);
  draw_sheet(folder, "6797.png", true);
  draw_splash(folder);
  return 0;
}
