/*
 * Reads one result step file record by record through a direct reader and fills a Step with every
 * block it holds. Each block's first record is computed from the header counts in records 30 to 57
 * and from the sizes of the blocks before it. The file's revision, read from record 1, decides
 * which blocks after the tools exist. Any failed record makes the result false but leaves the
 * remaining offsets computed.
 */
#pragma once
// A literal reader of result step files for the tests: every value read alone by its record number,
// each block's first record written out as its own sum of the header's counts (Q, S, B, A, X, C, R
// name the positions that later sums use), with no shared layout code. The module's block reader
// must give the same values.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sysio/direct_file.hpp"

namespace step_oracle {

// One tool: its facet and point counts and a real value from its three header records, then 3 *
// points coordinates and 3 * facets corner numbers.
struct Tool {
  std::int32_t facets = 0, points = 0;
  float value = 0;
  std::vector<float> xyz;
  std::vector<std::int32_t> corners;
};

struct Step {
  float revision = 0;
  std::int64_t nn = 0, ne = 0;
  std::vector<float> coords, velocity, force, density, strain_rate, strain, stress, peak, temperature, current;
  std::vector<double> density_exact;  // the relative densities as stored
  std::vector<std::int32_t> connectivity, objects, contact_list, pairs, integers;
  std::int32_t contact_count = 0;
  std::vector<float> melting;  // empty when h54 = 0
  std::vector<Tool> tools;
  bool has_room = false;
  float room = 0;
  // Read only when the revision is above 3.309; e[0] switches the metallurgy block, e[1] sizes the
  // block before the reference data, and e[2] and e[3] switch the reference blocks.
  std::array<std::int32_t, 12> e{};
  std::vector<float> metallurgy;
  std::int32_t c1 = 0, c2 = 0;
  std::vector<float> reference_coords;       // empty when e3 = 0
  std::vector<float> reference_tool_points;  // empty when e4 = 0
};

// False when a record cannot be read.
inline bool read_literally(const std::string& path, Step& s) {
  sysio::DirectReader in;
  if (!sysio::DirectReader::open(path, in).ok()) return false;
  bool ok = true;
  auto I = [&](std::int64_t k) {
    std::int32_t v = 0;
    // Once ok is false the && skips every later read, so each value after a failure stays 0.
    ok = ok && in.integer(k, v) == sysio::RecStatus::Ok;
    return v;
  };
  auto R = [&](std::int64_t k) {
    float v = 0;
    ok = ok && in.real(k, v) == sysio::RecStatus::Ok;
    return v;
  };
  s.revision = R(1);
  std::array<std::int64_t, 58> h{};
  // Kept at their own record numbers, so h[30] is record 30; entries below 30 stay 0.
  for (int k = 30; k <= 57; ++k) h[std::size_t(k)] = I(k);
  const std::int64_t nn = h[30], ne = h[31], T = h[34], K = h[57];
  s.nn = nn;
  s.ne = ne;
  auto reals = [&](std::vector<float>& v, std::int64_t first, std::int64_t n) {
    v.resize(std::size_t(n));
    for (std::int64_t k = 0; k < n; ++k) v[std::size_t(k)] = R(first + k);
  };
  auto ints = [&](std::vector<std::int32_t>& v, std::int64_t first, std::int64_t n) {
    v.resize(std::size_t(n));
    for (std::int64_t k = 0; k < n; ++k) v[std::size_t(k)] = I(first + k);
  };
  reals(s.coords, 58, 3 * nn);
  ints(s.connectivity, 58 + 3 * nn, 8 * ne);
  ints(s.objects, 58 + 3 * nn + 8 * ne, ne);
  reals(s.velocity, 58 + 3 * nn + 9 * ne, 3 * nn);
  reals(s.force, 58 + 6 * nn + 9 * ne, 3 * nn);
  reals(s.density, 58 + 9 * nn + 10 * ne, nn);
  s.density_exact.resize(std::size_t(nn));
  // The same records as density, read a second time as doubles.
  for (std::int64_t k = 0; k < nn; ++k) {
    double v = 0;
    ok = ok && in.real(58 + 9 * nn + 10 * ne + k, v) == sysio::RecStatus::Ok;
    s.density_exact[std::size_t(k)] = v;
  }
  reals(s.strain_rate, 58 + 10 * nn + 10 * ne, 8 * nn);
  reals(s.strain, 58 + 18 * nn + 17 * ne, 7 * nn);
  reals(s.stress, 58 + 25 * nn + 17 * ne, 8 * nn);
  reals(s.peak, 58 + 33 * nn + 17 * ne, nn);
  reals(s.temperature, 58 + 34 * nn + 17 * ne, nn);
  reals(s.current, 58 + 35 * nn + 17 * ne, nn);
  s.contact_count = I(58 + 36 * nn + 17 * ne);
  for (std::int64_t k = 0; k < nn; ++k) {
    // One record per node, spaced h[37] + 4 apart; for example, h[37] = 2 puts node k at 59 + 36
    // nn + 17 ne + 6 k, and zeros are dropped.
    const std::int32_t v = I(59 + 36 * nn + 17 * ne + k * (h[37] + 4));
    if (v != 0) s.contact_list.push_back(v);
  }
  const std::int64_t Q = 59 + h[32] + 2 * h[33] + (17 + h[39] + h[40] + h[41]) * ne + (40 + h[37] + h[38]) * nn;
  if (h[42] == 1) ints(s.pairs, Q, 2 * nn);
  if (h[43] == 1) ints(s.integers, Q + 2 * h[42] * nn, nn);
  const std::int64_t S = Q + (2 * h[42] + h[43] + h[44] + h[47] + h[51] + h[53]) * nn +
                         (h[45] + h[46] + 8 * h[48] + h[49] + h[50] + 18 * h[52]) * ne;
  if (h[54] == 1) reals(s.melting, S + 66, K);
  // With h[54] = 0 no melting block is read and B equals S.
  const std::int64_t B = S + (K + 66) * h[54];
  s.tools.resize(std::size_t(T));
  // Point data starts 13 records per tool after B, though only the first three of each are read as
  // the tool header; for example, with T = 2 the headers are at B to B + 5 and the points from B +
  // 26.
  std::int64_t p = B + 13 * T, total_points = 0;
  for (std::int64_t t = 0; t < T; ++t) {
    Tool& tl = s.tools[std::size_t(t)];
    tl.facets = I(B + 3 * t);
    tl.points = I(B + 3 * t + 1);
    tl.value = R(B + 3 * t + 2);
    total_points += tl.points;
  }
  for (Tool& tl : s.tools) {
    reals(tl.xyz, p, 3 * std::int64_t(tl.points));
    p += 3 * tl.points;
  }
  for (Tool& tl : s.tools) {
    ints(tl.corners, p, 3 * std::int64_t(tl.facets));
    p += 3 * tl.facets;
  }
  // A comes from h[56], not from where the tool data ended.
  const std::int64_t A = B + h[56];
  const float r = s.revision;
  if (r > 2.909f) {
    s.has_room = true;
    s.room = R(A);
  }
  const std::int64_t X = A + 1 + h[55] * ne;
  if (r > 3.309f) {
    for (int k = 0; k < 12; ++k) s.e[std::size_t(k)] = I(X + k);
    if (s.e[0] == 1) reals(s.metallurgy, X + 12, 10 * nn);
  }
  const std::int64_t C = X + 12 + 10 * std::int64_t(s.e[0]) * nn;
  std::int32_t e3 = s.e[2], e4 = s.e[3];
  if (r > 3.429f) {
    s.c1 = I(C);
    s.c2 = I(C + 1);
  } else {
    // Below revision 3.43 c1 and c2 stay 0 and both reference blocks are skipped, whatever e[2]
    // and e[3] hold.
    e3 = e4 = 0;
  }
  const std::int64_t Rr = C + 2 + s.e[1] * (K * (s.c1 + s.c2 + 9) + 4 * s.c1 + 2);
  if (e3 == 1) reals(s.reference_coords, Rr, 3 * nn);
  // With e3 = 0 the tool points start at Rr + 1, otherwise 3 nn records later.
  if (e4 == 1) reals(s.reference_tool_points, Rr + 3 * e3 * nn + 1, 3 * total_points);
  return ok;
}

}  // namespace step_oracle
