#pragma once
// The CSV file of one nodal result curve, written for spreadsheets: comma-separated fields without
// quotes, every row ended by CR LF. Three header rows name the chosen step, the object and the node with
// its Cartesian and cylindrical coordinates; a blank row; the column row; one row per curve point with
// its step, time and value (and the absolute value when absolute values were chosen).
//
// Integers take 7 characters and reals 17 with 7 decimals, right-aligned; a number wider than its field
// is written at the width it needs (never asterisks).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "formats/outcome.hpp"

namespace formats::nodal_curve_csv {

struct Content {
  std::int32_t chosen_step = 0;  // the step of the process curves, as a whole number
  std::int32_t object = 1;
  std::int32_t node_index = 1;  // the node's entry in its object's list of surface nodes
  float x = 0, y = 0, z = 0, r = 0, s = 0;
  std::string y_title;  // written in exactly 28 characters
  bool absolute = false;
  std::span<const float> steps;   // step number of each point (truncated to an integer)
  std::span<const float> times;   // ms
  std::span<const float> values;  // the quantity
};

// The exact bytes; the point count is the shortest of the three columns.
std::string encode(const Content& c);

// Replaced atomically: a failed write keeps the old file. Status::write_failed with the reason in the
// detail.
Outcome write(const std::filesystem::path& path, const Content& c);

}  // namespace formats::nodal_curve_csv
