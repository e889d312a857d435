#pragma once
// A view frame file (.vfr): a saved camera in nine text records.
//   1  data version                                    (1X,F5.2)
//   2  the file's own path, 256 characters              (1X,A256)
//   3  look-at target x, y, z; view centre x, y, z      (6(1X,D16.9))
//   4  minimum and maximum distance, zoom step, distance, reference distance, model extent
//   5-8 orientation matrix, one row per record          (4(1X,D16.9))
//   9  rotation step, pan factor                         (2(1X,D16.9))
// Records end with CR LF.

#include <array>
#include <filesystem>
#include <string>

#include "formats/outcome.hpp"

namespace formats {

constexpr int view_frame_path_width = 256;

struct ViewFrame {
  float version = 4.0f;
  std::string path;  // as stored in record 2
  std::array<float, 3> target{0, 0, 0};
  std::array<float, 3> view_centre{0, 0, 0};
  float min_distance = 0, max_distance = 0, zoom_step = 0, distance = 0, reference_distance = 0, model_extent = 0;
  std::array<float, 16> orientation{};  // column-major: (row r, column c), 1-based, at [(c-1)*4 + (r-1)]
  float rotation_step = 0, pan_factor = 0;
};

// Whether the frame can be written: too_large (detail: the path) for a path longer than 256 bytes or
// one the fixed field cannot carry; damaged for a value that is not finite.
Outcome check_view_frame(const ViewFrame&);
// The nine records. Frames that do not pass check_view_frame are not encodable.
std::string encode_view_frame(const ViewFrame&);
// Checks, then replaces the file atomically; too_large or write_failed leave the old file as it was.
Outcome write_view_frame(const std::filesystem::path& file, const ViewFrame&);

// Reads the records in order as free-format values over `frame`. Unlike the other readers this one
// keeps what it read before a failure: the values of the records (and of the record) before the fault
// are stored, the rest keep what `frame` held. The path line is taken whole (trailing blanks removed).
// A value that is not finite counts as unreadable and is not stored. missing: no regular file;
// damaged: a record is missing or unreadable (line: where).
Outcome read_view_frame(const std::filesystem::path& file, ViewFrame& frame);

}  // namespace formats
