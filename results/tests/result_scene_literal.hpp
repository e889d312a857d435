/*
 * Builds the result scene directly with kit calls, in a fixed order that the numbering depends on.
 * It fills one coordinate array with the deformed nodes, the inner grid points of each subdivided
 * boundary face and the tool points. Each enabled mirror doubles that array, and the whole array
 * is uploaded in one call. It then adds per-sub-face coloured facets, or cut pieces with their
 * crossing vertices, element sections, contact spheres, grey tool triangles and distance spheres.
 * Two counters run through every stage: `material`, which each sub-face, sphere group and tool
 * facet advances, and `running`, which numbers the vertices added after the bulk upload.
 */
#pragma once
// The result scene built step by step as its description reads: every vertex array of all copies, one
// kit call per material, facet and crossing. The tests compare the program's builder with it byte for
// byte. Shared with it: the counts held to the arrays, the clip-free section walk and the subdivision.

#include <array>
#include <cmath>
#include <vector>

#include "core/ray_kernels.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "results/result_scene.hpp"
#include "view/contours.hpp"
#include "view/cut_plane.hpp"
#include "view/mesh_display.hpp"
#include "view/primitives.hpp"

namespace literal_scene {

// A visibility array that is absent, or too short for i, hides nothing; only an explicit zero
// hides object or tool i.
inline bool shown(const core::OneBased<int, 1>& flags, int i) {
  return !flags.exists() || i < 1 || i > flags.extent(1) || flags(i) != 0;
}

// Uploads one vertex. Callers number it themselves as bulk plus the running count, not from this
// return value.
inline int add_one(float x, float y, float z) {
  return kit::add_vertices(std::span<const float>(&x, 1), std::span<const float>(&y, 1), std::span<const float>(&z, 1));
}

inline void draw(const results::ResultSceneInput& in) {
  const core::ResultStepFields& r = in.step;
  const core::DisplayOptions& d = in.display;
  const results::ResultSceneCounts c = results::result_scene_counts(r, d);
  const int n = c.resolution, nn = c.nodes, F = c.faces, T = c.tools, Tp = c.point_capacity;
  const int cutf = d.cut_plane_on ? 1 : 0, xy = d.mirror_xy, yz = d.mirror_yz, zx = d.mirror_zx;
  const int M = (1 + cutf) * (1 + xy) * (1 + yz) * (1 + zx);
  // G is the number of grid points per face without its four corners: (n+1)^2 - 4 = (n+3)(n-1), so
  // n = 4 gives 21, the figure the scenario tests use.
  const int G = (n + 3) * (n - 1);
  // B ends the node-and-face part, and V is one full copy including every tool's point capacity.
  // Mirror copies are placed V apart.
  const int B = nn + F * G, V = B + T * Tp;
  std::vector<float> x(std::size_t(M) * V, 0.0f), y(x), z(x);
  // Scheme 1 uses 40 bands and any other scheme 10. For a scale of 20 to 420 with 40 bands, width
  // is 10.
  const int bands = d.colour_scheme == 1 ? 40 : 10;
  const float width = (in.scale_max - in.scale_min) / float(bands);
  std::vector<float> val(std::size_t(nn), 0.0f);
  // Nodes beyond the field's extent, or every node when the field is absent, keep the value 0.
  for (int i = 1; i <= nn && in.field.display_values.exists() && i <= in.field.display_values.extent(1); ++i)
    val[std::size_t(i - 1)] = in.field.display_values(i);
  const auto& mp = r.melting_point;
  const std::span<const float> melt =
      mp.exists() ? std::span<const float>(mp.data(), std::size_t(mp.extent(1))) : std::span<const float>();
  auto colour = [&](int object, float value) {
    const view::BandColour bc =
        view::get_contour_band_colour(in.tables, d.colour_scheme, in.field.temperature_kind, in.field.melting_marking,
                                      object, bands, width, in.scale_max, in.scale_min, value, melt);
    return kit::rgb(bc.red, bc.green, bc.blue);
  };
  int running = 0, material = 0;

  // Nodes.
  const float s = d.deformation_scale;
  for (int i = 1; i <= nn; ++i) {
    const int k = i - 1;
    // This equals ref + s*(cur - ref), which scales the displacement. With s = 2, ref 1.0 and cur
    // 1.5, the result is 2.0; s = 1 gives the current position.
    x[k] = s * r.node_coords(1, i) - (s - 1.0f) * r.reference_coords(1, i);
    y[k] = s * r.node_coords(2, i) - (s - 1.0f) * r.reference_coords(2, i);
    z[k] = s * r.node_coords(3, i) - (s - 1.0f) * r.reference_coords(3, i);
  }
  // Grid points of face f at (row, col): its number (1-based) by the face's numbering.
  auto grid = [&](int f, int row, int col, const std::array<int, 4>& cn) {
    const int base = nn + (f - 1) * G;
    // The four corners reuse the face's own nodes and take no grid slot.
    if (row == 0 && col == 0) return cn[0];
    if (row == 0 && col == n) return cn[1];
    if (row == n && col == n) return cn[2];
    if (row == n && col == 0) return cn[3];
    if (row == 0) return base + col;
    // The last row starts after the n-1 first-row points and n-1 full middle rows of n+1 points:
    // base + (n^2+n-2) + col.
    if (row == n) return base + n * n + n - 2 + col;
    // This numbering must match the order in which `put` writes points below: first row, middle
    // rows, last row.
    return base + n + (row - 1) * (n + 1) + col;
  };
  int at = nn;
  for (int f = 1; f <= F; ++f) {
    float P[4][3];
    for (int q = 0; q < 4; ++q) {
      const int node = r.boundary_faces(q + 1, f);
      // A corner with an out-of-range node number sits at the origin. The face loop later skips
      // such faces.
      const bool ok = node >= 1 && node <= nn;
      P[q][0] = ok ? x[node - 1] : 0.0f;
      P[q][1] = ok ? y[node - 1] : 0.0f;
      P[q][2] = ok ? z[node - 1] : 0.0f;
    }
    auto put = [&](int row, int col) {
      // col 0 maps to k = -1 and col n to k = +1. For n = 4, col 1 gives k = -0.5.
      const float k = float(2 * col - n) / float(n), e = float(2 * row - n) / float(n);
      const float w1 = (1 - k) * (1 - e), w2 = (1 + k) * (1 - e), w3 = (1 + k) * (1 + e), w4 = (1 - k) * (1 + e);
      x[at] = 0.25f * (w1 * P[0][0] + w2 * P[1][0] + w3 * P[2][0] + w4 * P[3][0]);
      y[at] = 0.25f * (w1 * P[0][1] + w2 * P[1][1] + w3 * P[2][1] + w4 * P[3][1]);
      z[at] = 0.25f * (w1 * P[0][2] + w2 * P[1][2] + w3 * P[2][2] + w4 * P[3][2]);
      ++at;
    };
    for (int col = 1; col <= n - 1; ++col) put(0, col);
    for (int row = 1; row <= n - 1; ++row)
      for (int col = 0; col <= n; ++col) put(row, col);
    for (int col = 1; col <= n - 1; ++col) put(n, col);
  }
  // Tools.
  at = B;
  for (int t = 1; t <= T; ++t) {
    // Point counts are clamped to the capacity, so the tools block never overruns V.
    const int pt = std::clamp(r.tool_point_count(t), 0, Tp);
    for (int i = 1; i <= pt; ++i, ++at) {
      x[at] = s * r.tool_points(t, i, 1) - (s - 1.0f) * r.reference_tool_points(t, i, 1);
      y[at] = s * r.tool_points(t, i, 2) - (s - 1.0f) * r.reference_tool_points(t, i, 2);
      z[at] = s * r.tool_points(t, i, 3) - (s - 1.0f) * r.reference_tool_points(t, i, 3);
    }
  }
  // Mirrors.
  int count = V;
  // Appends a copy of everything written so far with one axis negated, then doubles count. XY and
  // YZ together give 4 blocks.
  auto mirror = [&](std::vector<float>& neg) {
    for (int i = 0; i < count; ++i) {
      x[count + i] = x[i], y[count + i] = y[i], z[count + i] = z[i];
      neg[count + i] = -neg[i];
    }
    count *= 2;
  };
  if (xy) mirror(z);
  if (yz) mirror(x);
  if (zx) mirror(y);
  // first is one below the first uploaded index, so array position i (from 1) is vertex first + i.
  const int first = kit::add_vertices(std::span<const float>(x.data(), count), std::span<const float>(y.data(), count),
                                      std::span<const float>(z.data(), count)) -
                    1;
  const int bulk = first + count;
  const int blocks = count / std::max(V, 1);

  const view::CutPlane plane = view::make_cut_plane(d.cut_plane, d.cut_plane_on);
  // Distances are taken from block 0 only. The cut path draws no mirror copies.
  auto dist = [&](int v) {  // v from 1, block 0
    if (!plane.active) return 0.0f;
    return view::signed_distance(plane, x[v - 1], y[v - 1], z[v - 1]);
  };

  // Faces.
  for (int f = 1; f <= F; ++f) {
    const int owner = r.face_owner(f);
    if (owner < 1 || owner > c.elements) continue;
    const int object = r.element_object(owner);
    if (!shown(d.visible_objects, object)) continue;
    std::array<int, 4> cn;
    bool ok = true;
    for (int q = 0; q < 4; ++q) {
      cn[q] = r.boundary_faces(q + 1, f);
      ok = ok && cn[q] >= 1 && cn[q] <= nn;
    }
    if (!ok) continue;
    // Each sub-face gets a material number of its own, columns outer and rows inner. For n = 4,
    // sub-face 1 has its centre at k = e = -0.75.
    for (int col = 1; col <= n; ++col)
      for (int row = 1; row <= n; ++row) {
        ++material;
        kit::use_material(material);
        const float k = float(2 * col - 1 - n) / float(n), e = float(2 * row - 1 - n) / float(n);
        const float v1 = val[cn[0] - 1], v2 = val[cn[1] - 1], v3 = val[cn[2] - 1], v4 = val[cn[3] - 1];
        const float value = 0.25f * ((1 - k) * ((1 - e) * v1 + (1 + e) * v4) + (1 + k) * ((1 - e) * v2 + (1 + e) * v3));
        kit::define_material(material, colour(object, value));
        const int q[4] = {grid(f, row - 1, col - 1, cn), grid(f, row - 1, col, cn), grid(f, row, col, cn),
                          grid(f, row, col - 1, cn)};
        if (!cutf) {
          kit::add_facet(std::array<int, 4>{first + q[0], first + q[1], first + q[2], first + q[3]});
          for (int j = 1; j < blocks; ++j) {
            const int o = first + j * V;
            // bits counts the mirrors applied to block j. An odd number of reflections flips
            // handedness, so those copies reverse their winding to keep facing outward.
            const int bits = (j & 1) + ((j >> 1) & 1) + ((j >> 2) & 1);
            if (bits == 1 || bits == 3)
              kit::add_facet(std::array<int, 4>{o + q[0], o + q[3], o + q[2], o + q[1]});
            else
              kit::add_facet(std::array<int, 4>{o + q[0], o + q[1], o + q[2], o + q[3]});
          }
          continue;
        }
        float dd[4];
        bool rem[4];
        int removed = 0;
        for (int i = 0; i < 4; ++i) {
          dd[i] = dist(q[i]);
          // A corner on the positive side of the plane is cut away.
          rem[i] = dd[i] > 0;
          removed += rem[i];
        }
        auto crossing = [&](int kk, int rr) {  // from kept corner kk to removed corner rr (0..3)
          // Linear fraction from the kept corner to the removed one. It is clamped to [0.001,
          // 0.999] so a crossing never lands on a corner. Equal distances give NaN, which the
          // negated test turns into 0.001.
          float f = dd[kk] / (dd[kk] - dd[rr]);
          if (!(f >= 0.001f)) f = 0.001f;
          if (f > 0.999f) f = 0.999f;
          const int a = q[kk] - 1, b = q[rr] - 1;
          return std::array<float, 3>{x[a] + f * (x[b] - x[a]), y[a] + f * (y[b] - y[a]), z[a] + f * (z[b] - z[a])};
        };
        auto add = [&](const std::array<float, 3>& p) {
          add_one(p[0], p[1], p[2]);
          // Extra vertices are numbered after the uploaded bulk in creation order, and section
          // corners share this sequence.
          return bulk + ++running;
        };
        auto V0 = [&](int i) { return first + q[(i + 4) % 4]; };
        if (removed == 0) {
          kit::add_facet(std::array<int, 4>{V0(0), V0(1), V0(2), V0(3)});
        } else if (removed == 1) {
          int R = 0;
          while (!rem[R]) ++R;
          // One removed corner leaves a pentagon: the two crossings on its edges, then the three
          // kept corners.
          const int pin = add(crossing((R + 3) % 4, R));
          const int pout = add(crossing((R + 1) % 4, R));
          kit::add_facet(std::array<int, 5>{pin, pout, V0(R + 1), V0(R + 2), V0(R + 3)});
        } else if (removed == 3) {
          int K = 0;
          while (rem[K]) ++K;
          const int pin = add(crossing(K, (K + 3) % 4));
          const int pout = add(crossing(K, (K + 1) % 4));
          // Three removed corners leave a triangle at the one kept corner.
          kit::add_facet(std::array<int, 3>{pin, V0(K), pout});
        } else if (removed == 2) {
          int R1 = -1;
          for (int i = 0; i < 4; ++i)
            if (rem[i] && rem[(i + 1) % 4]) {
              R1 = i;
              break;
            }
          if (R1 < 0) continue;  // opposite corners
          const int R2 = (R1 + 1) % 4, K2 = (R1 + 3) % 4, K1 = (R2 + 1) % 4;
          const auto pa = crossing(K2, R1), pb = crossing(K1, R2);
          auto far = [&](const std::array<float, 3>& p, int corner) {
            const int v = q[corner] - 1;
            const double dx = double(p[0]) - x[v], dy = double(p[1]) - y[v], dz = double(p[2]) - z[v];
            return std::sqrt(dx * dx + dy * dy + dz * dz) >= 1.0e-6;
          };
          // A crossing within 1e-6 of its kept corner adds no vertex, so the quad falls back to a
          // triangle. If both crossings are that close, no facet is drawn.
          const bool ka = far(pa, K2), kb = far(pb, K1);
          const int na = ka ? add(pa) : 0;
          const int nb = kb ? add(pb) : 0;
          if (ka && kb)
            kit::add_facet(std::array<int, 4>{na, nb, V0(K1), V0(K2)});
          else if (kb)
            kit::add_facet(std::array<int, 3>{nb, V0(K1), V0(K2)});
          else if (ka)
            kit::add_facet(std::array<int, 3>{na, V0(K1), V0(K2)});
        }
      }
  }

  // Sections.
  if (plane.active) {
    // Sections interpolate positions and values on block 0 nodes only.
    const view::NodalField field{std::span<const float>(x.data(), std::size_t(nn)),
                                 std::span<const float>(y.data(), std::size_t(nn)),
                                 std::span<const float>(z.data(), std::size_t(nn)), val};
    for (int e = 1; e <= c.elements; ++e) {
      const int object = r.element_object(e);
      if (!shown(d.visible_objects, object)) continue;
      std::array<int, 8> nodes;
      std::array<float, 8> dd;
      std::array<view::Point3, 8> pos;
      bool ok = true;
      for (int i = 0; i < 8; ++i) {
        nodes[i] = r.connectivity(i + 1, e);
        ok = ok && nodes[i] >= 1 && nodes[i] <= nn;
        if (!ok) break;
        dd[i] = dist(nodes[i]);
        pos[i] = {x[nodes[i] - 1], y[nodes[i] - 1], z[nodes[i] - 1]};
      }
      if (!ok) continue;
      view::ElementSection sec;
      view::walk_element_section(nodes, dd, pos, sec);
      // Each section's corners are appended before subdivision, and the polygon refers to them
      // from bulk + first_running.
      const int first_running = running + 1;
      for (int i = 0; i < sec.count; ++i) {
        add_one(sec.corners[i].world[0], sec.corners[i].world[1], sec.corners[i].world[2]);
        ++running;
      }
      view::SubdividedPolygon poly;
      if (!view::subdivided_polygon(sec, bulk + first_running, poly)) continue;
      view::draw_element_subdivided(
          nodes,
          view::make_contour_scale(in.tables, d.colour_scheme, in.field.temperature_kind, in.field.melting_marking,
                                   bands, width, in.scale_max, in.scale_min, melt),
          object, n, view::section_reversed(sec, plane), bulk, running, material, poly, field);
    }
  }

  // Translating back right after the marker keeps the next geometry at its own coordinates.
  auto sphere = [&](int node) {
    const float mx = x[node - 1], my = y[node - 1], mz = z[node - 1];
    kit::translate(mx, my, mz);
    view::draw_sphere_marker(d.contact_point_radius, 8);
    kit::translate(-mx, -my, -mz);
  };
  if (d.contact_points_shown) {
    // All contact spheres share one material. Nodes outside 1..nn are skipped.
    ++material;
    kit::define_material(material, kit::rgb(255, 0, 185));
    kit::use_material(material);
    for (int i = 1; i <= c.contacts; ++i) {
      const int node = r.contact_nodes(i);
      if (node >= 1 && node <= nn) sphere(node);
    }
  }

  // S is the offset of tool t's points inside the tools block. It follows the clamped counts used
  // in the upload.
  int S = 0;
  for (int t = 1; t <= T; ++t) {
    const int pt = std::clamp(r.tool_point_count(t), 0, Tp);
    if (shown(d.visible_tools, t)) {
      const int fc = std::clamp(r.tool_facet_count(t), 0, c.facet_capacity);
      for (int j = 1; j <= fc; ++j) {
        const int p1 = r.tool_facets(t, j, 1), p2 = r.tool_facets(t, j, 2), p3 = r.tool_facets(t, j, 3);
        // A facet naming a point beyond the tool's count is skipped, but its material is not
        // advanced.
        if (p1 < 1 || p1 > pt || p2 < 1 || p2 > pt || p3 < 1 || p3 > pt) continue;
        const int a = first + B + S + p1, b = first + B + S + p2, cc = first + B + S + p3;
        ++material;
        kit::use_material(material);
        const int g = view::tool_grey(t);
        kit::define_material(material, kit::rgb(g, g, g));
        kit::add_facet(std::array<int, 3>{a, b, cc});
        // Same parity rule as the faces, with the triangle's winding reversed by swapping its
        // second and third corners.
        for (int j2 = 1; j2 < blocks; ++j2) {
          const int o = j2 * V;
          const int bits = (j2 & 1) + ((j2 >> 1) & 1) + ((j2 >> 2) & 1);
          if (bits == 1 || bits == 3)
            kit::add_facet(std::array<int, 3>{a + o, cc + o, b + o});
          else
            kit::add_facet(std::array<int, 3>{a + o, b + o, cc + o});
        }
      }
    }
    // S also advances for hidden tools, so later tools still find their uploaded points.
    S += pt;
  }

  // Distance spheres need node numbers of at least 2. The second sphere is drawn only when the
  // first is valid, and both share one new material.
  if (in.distance_node_1 >= 2 && in.distance_node_1 <= nn) {
    ++material;
    kit::define_material(material, kit::rgb(255, 0, 185));
    kit::use_material(material);
    sphere(in.distance_node_1);
    if (in.distance_node_2 >= 2 && in.distance_node_2 <= nn) sphere(in.distance_node_2);
  }
}

}  // namespace literal_scene
