/*
 * Builds a complete input data file as one string of CRLF-terminated lines for the revision given.
 * The revision text is parsed as a float, and each optional record group is written only when the
 * revision lies strictly above a threshold set just under a revision boundary. A case_mode other
 * than 0 leaves out the large block of weld, programme and tool records. The profile options shape
 * the profile written in each weld or programme block. Groups common to all revisions come first,
 * then the revision-gated groups that close the file.
 */
#pragma once
// A writer of input data files in the layouts of older revisions, built from the record groups and
// revision bounds of the old formats (independently of the reader). Every value is distinct, so that
// a value stored into the wrong field shows. The case: two objects (a workpiece and an interface),
// one tool, two welds, two programmes, one material, one tabulated file of two curves, one tool
// connection and one existing connection.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace old_files {

// One profile point, written as time, kind and value in that order.
struct ProfilePoint {
  float time_ms, kind, value;
};

struct Options {
  int case_mode = 0;
  std::vector<ProfilePoint> profile{{0.0f, 1.0f, 2000.0f}, {100.0f, 1.0f, 2000.0f}};
  bool scale_by_block = true;  // programme or weld block b writes the profile's values times b
};

inline std::string write(const std::string& revision, const Options& opt = {}) {
  // std::stof throws on a revision that does not start with a number. Thresholds such as 3.129 sit
  // just under 3.13, so float rounding of the parsed revision cannot move it across a boundary.
  const float v = std::stof(revision);
  auto above = [v](float t) { return v > t; };
  std::ostringstream f;
  auto line = [&f](const std::string& s) { f << s << "\r\n"; };
  // The revision is written back as given, so its text, not the parsed value, appears in the file.
  line(" " + revision);
  if (above(3.129f)) line("   3");
  line(" /cases/old.i3d");
  line(" " + std::to_string(opt.case_mode) + " 7 0 1 0");
  line(" 5 3 2");
  // The count printed here is at least 3, even when the profile has fewer points.
  const std::size_t points = std::max<std::size_t>(3, opt.profile.size());
  line("    1    4    2    1    1    " + std::to_string(points) + "    4    1    9");
  if (above(1.099f))
    line("    1    7    7    2    1    3    2    1    0");
  else if (above(1.079f))
    line("    1    7    2    1    3    2    1    0");
  if (above(1.089f)) line("    1    0  0.250000000E+07");
  line("  11.5  12.5  30.0  21.0");
  line(above(2.309f) ? " 1 2 2 1 1 1 6" : " 1 2 2 1 1 1");
  if (above(2.229f)) {
    line(above(2.329f) ? " 3 2 0 2 2 2" : " 3 2 0 2 2");
    line("  0 0.002 0.003 0.004 0.05 0.06");
  }
  line(" 0.25 0.75");
  line(" 8 101. 1.5 2.25");
  if (opt.case_mode == 0) {
    line(above(1.099f) ? " 2 1 0.0 400.0 450.0 0 0 0 0.3 17" : " 2 1 0.0 400.0 450.0 0 0 0 0.3");
    line(above(1.099f) ? " -1 0 0.46 0 0 1 -2 0 0.1 0" : " -1 0 0.46 0 0 1 -2 0 0.1");
    line(" 0 0 0 0 0 0 0 0 0 0. 0. 0.");
    line(" 0 0 0 0 0 0 0 0 0");
    line(" 0 0 0 0 0 0 0 0 0");
    if (above(2.549f)) {
      line("    2 4.5 18.0 1.5");
      line("   -1 0 0 0");
    }
    // Writes a header with the real point count, then the numbered points. With scale_by_block,
    // block b writes each value times b, so 2000 becomes 4000 in block 2.
    auto profile = [&](int scale) {
      line(" 1 " + std::to_string(opt.profile.size()) + " 0.0");
      int i = 0;
      for (const ProfilePoint& p : opt.profile) {
        std::ostringstream s;
        s << " " << ++i << " " << p.time_ms << " " << p.kind << " "
          << p.value * static_cast<float>(opt.scale_by_block ? scale : 1);
        line(s.str());
      }
    };
    // The header and the third point vary with k, so each block's pulse differs.
    auto pulse = [&](int k) {
      line(" 4 150 " + std::to_string(40 + k) + " 80 9.5");
      line(" 1 0 500");
      line(" 2 10 7250");
      line(" 3 20 " + std::to_string(7000 + k));
      line(" 4 30 600");
    };
    // Above 2.619, welds and programmes are separate groups of two each; below it, each weld
    // carries its own programme data.
    if (above(2.619f)) {
      for (int w = 1; w <= 2; ++w) {
        // Weld 2 refers to programme -3.
        const std::string prog = w == 1 ? "5" : "-3";
        line(above(2.709f) ? " " + prog + " " + std::to_string(w - 1) : " " + prog);
        line(w == 1 ? " 1" : " 0");
        if (w == 1) {
          // The number of values after 15.0 grows with the revision: 3, 6, 10 or 11, so revision
          // 3.52 gives 11.
          const int n = above(3.519f) ? 11 : above(3.509f) ? 10 : above(3.239f) ? 6 : 3;
          std::string m = " 15.0";
          for (int i = 1; i <= n; ++i) m += " " + std::to_string(i) + ".5";
          line(m);
          line(above(2.729f) ? " 1 0 1 1" : " 1 0 1");
        }
        line(" 9.9");
      }
      for (int p = 1; p <= 2; ++p) {
        line(" " + std::to_string(p) + " 1 " + std::to_string(p + 2));
        if (above(3.449f)) line(" 0");
        line(" 1 2 " + std::to_string(p - 1));
        line(" 1 0 " + std::to_string(100 * p) + " 2.5");
        line(" 2 5 20 3.5");
        profile(p);
        line(p == 1 ? " 1 0.0 50.0 1100" : " 3 0.0 0.0 1100");
        pulse(p);
        line(" 40 200 60 5 " + std::to_string(6 + p));
      }
    } else {
      const int welds = above(2.229f) ? 2 : 1;  // without the process counts the file has one weld
      for (int w = 1; w <= welds; ++w) {
        if (above(2.329f)) {
          line(" 1 2 " + std::to_string(w - 1));
          line(" 1 0 " + std::to_string(100 * w) + " 2.5");
          line(" 2 5 20 3.5");
        }
        profile(w);
        if (above(2.219f)) {
          line(w == 1 ? " 1" : " 0");
          if (w == 1) {
            line(" 15.0 1.5 2.5 3.5");
            line(" 1 0 1");
          }
        } else {
          line(" 15.0 99.0 1.5 2.5 3.5");
          line(" 16.0 99.0 4.5 5.5 6.5");
          line(" 1 0 1");
          line(" 0 1 1");
        }
        line(" 9.9");
        line(w == 1 ? " 1 0.0 50.0 1100" : " 3 0.0 0.0 1100");
        pulse(w);
        line(above(2.229f) ? " 40 200 60 5 " + std::to_string(6 + w) : " 40 200 60 9 5");
      }
    }
    line(" 0 1450 2 3");
    line(" 2");
    line(" 1 20 300");
    line(" 2 800 340");
    // Tools 2 to 8 each get a single zero record.
    for (int t = 2; t <= 8; ++t) line(" 0");
    line(" 1");
    line(" 1 1 2 3 4 5");
    if (above(3.309f)) {
      line(" 1 2 3");
      line(" 1 2 3 4");
      line(" 1 2 3");
      line(" 1 2 3 4 5 6 7");
    }
  }
  // The groups from here on follow the case block, so a case_mode other than 0 goes straight to
  // them.
  if (above(1.079f)) {
    line(above(3.439f) ? " 1 900 1000 1 0.01" : " 1 900");
    line(" 1 1 2 3 4 5 6");
    line(" 1");
    line(" 0");
    line(" 2 1");
    line(" 3 20.0");
    line(" 1 0 1");
    line(" 2 0.5 2");
    line(" 3 1.0 2.5");
    line(" 1 100.0");
    line(" 1 0 0.25");
  }
  if (above(1.189f)) {
    line("  Old name");
    line(" Old note  ");
  }
  if (above(1.529f)) line(" 44");
  if (above(2.009f)) {
    line(" 2");
    line(" 3");
  }
  if (above(2.629f)) {
    // Three layouts by revision: six fields above 2.739, five above 2.719, otherwise four.
    line(above(2.739f) ? " 1 1 0.0 0.02 4 0" : above(2.719f) ? " 1 1 0.0 0.02 4" : " 1 1 0.0 0.02");
    if (above(2.719f)) line(" 0.5 0.25 -1.0");
    if (above(2.719f)) line(" 3");
    line(" 1 2 3");
    line(" 1 2 3 4 5 6 7 8 9 10");
  }
  if (above(3.119f)) line(" 1 1 0 1");
  if (above(3.119f)) {
    if (above(3.239f)) line(" 2");
    line(above(3.219f) ? " 0 0 1 5 6 7 6 1 800" : " 0 0 1 5 6 7 6 1");
  }
  if (above(3.229f)) {
    line(" 1");
    line(" 2");
    line(" 2");
  }
  // Only revisions above 3.609 end with this record.
  if (above(3.609f)) line(" 3");
  return f.str();
}

}  // namespace old_files
