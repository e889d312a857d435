// The nodal result curve CSV: header rows, column row and one row per point.
#include "formats/nodal_curve_csv.hpp"

#include <algorithm>
#include <cmath>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/text_file.hpp"

namespace formats::nodal_curve_csv {

namespace {

void integer(std::string& out, long long v) { sysio::put_i_wide(out, v, 7); }
void real(std::string& out, float v) { sysio::put_f_wide(out, static_cast<double>(v), 17, 7); }
void end_row(std::string& out) { out += sysio::kRecordEnd; }

// The step number of a point as an integer: truncated toward zero, held to the 32-bit range.
long long truncated(float v) {
  // Written as a negated comparison so that NaN, which compares false, also lands on the minimum.
  // The float literal 2147483647.0f rounds to 2^31, so the next test clamps every v at or above
  // 2^31. For example, 3.9 becomes 3 and -3.9 becomes -3.
  if (!(v > -2147483648.0f)) return -2147483648LL;
  if (v >= 2147483647.0f) return 2147483647LL;
  return static_cast<long long>(std::trunc(v));
}

}  // namespace

std::string encode(const Content& c) {
  std::string out;
  // Only as many rows as the shortest of the three arrays: with 5 steps, 4 times and 6 values, 4
  // rows are written.
  const std::size_t n = std::min({c.steps.size(), c.times.size(), c.values.size()});
  out.reserve(200 + n * 64);
  out += "Step:,";
  integer(out, c.chosen_step);
  out += ",,Cartesian coordinates:,,,,Cylindrical coordinates:";
  end_row(out);
  out += "Object:,";
  integer(out, c.object);
  out += ",,x [mm],y [mm],z [mm],,r [mm],s [deg],z [mm]";
  end_row(out);
  out += "Node:,";
  integer(out, c.node_index);
  out += ",,";
  real(out, c.x);
  out += ",";
  real(out, c.y);
  out += ",";
  real(out, c.z);
  out += ",,";
  real(out, c.r);
  out += ",";
  real(out, c.s);
  out += ",";
  // The cylindrical group's z column repeats the Cartesian z, because both groups share that
  // coordinate.
  real(out, c.z);
  end_row(out);
  // A row of a single comma separates the point header from the table.
  out += ",";
  end_row(out);
  out += "Step,Time [ms],";
  std::string title = c.y_title.substr(0, std::min<std::size_t>(c.y_title.size(), 28));
  // The title is cut or padded to exactly 28 characters: a 10-character title gets 18 spaces, and
  // a 40-character one loses its last 12.
  title.resize(28, ' ');
  out += title;
  if (c.absolute) out += ",Absolute values";
  end_row(out);
  for (std::size_t k = 0; k < n; ++k) {
    integer(out, truncated(c.steps[k]));
    out += ",";
    real(out, c.times[k]);
    out += ",";
    real(out, c.values[k]);
    if (c.absolute) {
      out += ",";
      // The fourth column appears only under the matching "Absolute values" header, so header and
      // rows always agree in width.
      real(out, std::fabs(c.values[k]));
    }
    end_row(out);
  }
  return out;
}

Outcome write(const std::filesystem::path& path, const Content& c) {
  const std::string bytes = encode(c);
  const sysio::IoStatus st = sysio::write_file_atomically(path, bytes);  // a failed write keeps the old file
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::nodal_curve_csv
