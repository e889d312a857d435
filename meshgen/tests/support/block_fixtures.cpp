/*
 * Builds the block sets the meshgen tests feed to the mesher and to gmsh, and runs both. Block
 * geometry lives in s.block_points(c, j, b), coordinate c of point j of block b, all 1-based, with
 * points 1 to 8 as the corners. The builders write it point by point, and divide and set_divisions
 * write the per-direction controls. The mesher runs write their input into a TempFolder and read
 * the produced mesh back. The gmsh helpers turn blocks or a ring into .geo text, run gmsh on it
 * and parse nodes, edge nodes and hexahedron volume from its output.
 */
#include "block_fixtures.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "meshgen/meshgen.hpp"
#include "mesh_checker.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/process.hpp"

namespace fixtures {

// The name joins the process id, a per-process counter and a random number, so two test processes,
// or two folders in one process, are unlikely to get the same path; create_directories also makes
// any missing parents.
TempFolder::TempFolder() {
  static int serial = 0;
  path = fs::temp_directory_path() / ("meshgen_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) +
                                      "_" + std::to_string(std::random_device{}()));
  fs::create_directories(path);
}

// The error_code overload of remove_all reports failure through ec instead of throwing, so the
// destructor never throws; a folder that cannot be removed is left behind silently.
TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Every block gets the same unit-cube corners and mesh controls (5, 1, 2) in each direction d;
// entry (d, 1) is the division count that set_divisions and gmsh_boxes read.
core::BuildingBlockSet cube_set(int n) {
  static const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  core::BuildingBlockSet s;
  s.block_count = n;
  s.selected_block = 1;
  s.block_system.create(n, 1);
  // Room for 22 points per block, all zeroed; only the 8 corners are written below, so the other
  // points stay at 0.
  s.block_points.create(3, 22, n, 0.0f);
  s.block_mesh_control.create(3, 3, n, 0);
  for (int b = 1; b <= n; ++b) {
    set_corners(s, b, cube);
    for (int d = 1; d <= 3; ++d) {
      s.block_mesh_control(d, 1, b) = 5;
      s.block_mesh_control(d, 2, b) = 1;
      s.block_mesh_control(d, 3, b) = 2;
    }
  }
  return s;
}

// corners[j - 1] becomes point j: the array is 0-based while the block points are 1-based.
void set_corners(core::BuildingBlockSet& s, int b, const float corners[8][3]) {
  for (int j = 1; j <= 8; ++j)
    for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = corners[j - 1][c - 1];
}

// Only the 8 corners move; points 9 and above keep their coordinates.
void translate(core::BuildingBlockSet& s, int b, float dx, float dy, float dz) {
  for (int j = 1; j <= 8; ++j) {
    s.block_points(1, j, b) += dx;
    s.block_points(2, j, b) += dy;
    s.block_points(3, j, b) += dz;
  }
}

namespace {
// Zeroes points 1 to 20 first and then writes only the listed ones, so a point left out of pts
// stays at 0; points 21 and 22 are not touched.
void set_points(core::BuildingBlockSet& s, int b, int system,
                const std::vector<std::pair<int, std::array<float, 3>>>& pts) {
  s.block_system(b) = system;
  for (int j = 1; j <= 20; ++j)
    for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = 0;
  for (const auto& [j, p] : pts)
    for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = p[std::size_t(c - 1)];
}
}  // namespace

void set_cylindrical_default(core::BuildingBlockSet& s, int b) {
  set_points(s, b, 2,
             {{1, {0.5f, 0, 0}},
              {2, {1, 0, 0}},
              {3, {1, 90, 0}},
              {4, {0.5f, 90, 0}},
              {5, {0.5f, 0, 1}},
              {6, {1, 0, 1}},
              {7, {1, 90, 1}},
              {8, {0.5f, 90, 1}},
              {10, {1, 45, 0}},
              {12, {0.5f, 45, 0}},
              {15, {0, 90, 0}},
              {16, {0, 90, 0}},
              {18, {1, 45, 1}},
              {20, {0.5f, 45, 1}}});
}

void set_polar_default(core::BuildingBlockSet& s, int b) {
  set_points(s, b, 3,
             {{1, {0.5f, 0, 90}},
              {2, {1, 0, 90}},
              {3, {1, 90, 90}},
              {4, {0.5f, 90, 90}},
              {5, {0.5f, 0, 30}},
              {6, {1, 0, 30}},
              {7, {1, 90, 30}},
              {8, {0.5f, 90, 30}},
              {10, {1, 45, 90}},
              {12, {0.5f, 45, 90}},
              {13, {0.5f, 0, 60}},
              {14, {1, 0, 60}},
              {15, {1, 90, 60}},
              {16, {0.5f, 90, 60}},
              {17, {0, 0, 30}},
              {18, {1, 45, 30}},
              {19, {0, 0, 30}},
              {20, {0.5f, 45, 30}}});
}

// Writes only the division entries (d, 1, b); the other controls set by cube_set or divide stay as
// they were.
void set_divisions(core::BuildingBlockSet& s, int b, int n1, int n2, int n3) {
  s.block_mesh_control(1, 1, b) = n1;
  s.block_mesh_control(2, 1, b) = n2;
  s.block_mesh_control(3, 1, b) = n3;
}

// --- the quarter cap -------------------------------------------------------------------------------

namespace {

// A point of the cap's cross-section: at() sweeps r round the z axis, putting it at (r, 0, z) for
// step 0 and (0, r, z) for step 4.
struct Profile {
  float r, z;
};

// A profile point placed at angle step a (0, 22.5, 45, 67.5, 90 degrees).
std::array<float, 3> at(Profile p, int a) {
  // Step 3 uses c3 and c1 swapped from step 1, which mirrors the point about the line x = y.
  const float c1 = 0.9238795f, c2 = 0.70710677f, c3 = 0.38268343f;
  const float r = p.r;
  if (a == 0) return {r, 0, p.z};
  if (a == 4) return {0, r, p.z};
  // Radius 1 takes four-decimal values from a table instead; for example, step 1 gives (0.9239,
  // 0.3827, z) and step 3 gives the same pair swapped.
  if (r == 1.0f) {
    const float x[5] = {1, 0.9239f, 0.7071f, 0.3827f, 0};
    return {x[a], x[4 - a], p.z};
  }
  // These fixed overrides come before the general case. For example, radius 0.5 at step 2 with z 0
  // or 1 gives (0.4, 0.4) instead of about (0.354, 0.354) from r * c2.
  if (a == 2 && r == 1.25f) return {0.8839f, 0.8839f, p.z};
  if (a == 2 && r == 0.5f && (p.z == 0.0f || p.z == 1.0f)) return {0.4f, 0.4f, p.z};
  if (a == 1) return {r * c1, r * c3, p.z};
  if (a == 2) return {r * c2, r * c2, p.z};
  return {r * c3, r * c1, p.z};
}

void put(core::BuildingBlockSet& s, int b, int j, std::array<float, 3> p) {
  for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = p[std::size_t(c - 1)];
}

// Points 1 and 5 lie on the axis at the heights of o1 and o2, whose r is not used. The bottom and
// top faces run from step 0 through step 2 to step 4 of a and d.
void core_block(core::BuildingBlockSet& s, int b, Profile o1, Profile a, Profile o2, Profile d) {
  put(s, b, 1, {0, 0, o1.z});
  put(s, b, 2, at(a, 0));
  put(s, b, 3, at(a, 2));
  put(s, b, 4, at(a, 4));
  put(s, b, 5, {0, 0, o2.z});
  put(s, b, 6, at(d, 0));
  put(s, b, 7, at(d, 2));
  put(s, b, 8, at(d, 4));
}

void ring_block(core::BuildingBlockSet& s, int b, int sector, Profile a, Profile bb, Profile c, Profile d,
                bool inner_arcs, const Profile* lower_mid = nullptr) {
  // Sector 1 covers steps 0 to 2 and sector 2 covers steps 2 to 4. The step-2 corners of a
  // sector-1 block equal the step-2 corners of a sector-2 block built from the same profiles, so
  // the two share that face.
  const int lo = sector == 1 ? 0 : 2, mid = lo + 1, hi = lo + 2;
  put(s, b, 1, at(a, lo));
  put(s, b, 2, at(bb, lo));
  put(s, b, 3, at(bb, hi));
  put(s, b, 4, at(a, hi));
  put(s, b, 5, at(d, lo));
  put(s, b, 6, at(c, lo));
  put(s, b, 7, at(c, hi));
  put(s, b, 8, at(d, hi));
  // Points 10 and 18 sit at the middle step between corners 2-3 and 6-7. Points 12 and 20, between
  // 1-4 and 5-8, are written only when inner_arcs is set; otherwise they stay 0.
  put(s, b, 10, at(bb, mid));
  put(s, b, 18, at(c, mid));
  if (inner_arcs) {
    put(s, b, 12, at(a, mid));
    put(s, b, 20, at(d, mid));
  }
  // Points 9 and 11, between corners 1-2 and 3-4, come from a third profile at the low and high
  // steps; blocks 4 and 5 pass M here.
  if (lower_mid) {
    put(s, b, 9, at(*lower_mid, lo));
    put(s, b, 11, at(*lower_mid, hi));
  }
}

// Covers steps 2 to 4 like sector 2, but the 1-2 edge follows the arc of a, where ring_block's 1-2
// edge crosses from a to bb. The step-3 midpoints go to points 11 and 19, and with inner_arcs also
// to 9 and 17.
void turned_ring_block(core::BuildingBlockSet& s, int b, Profile a, Profile bb, Profile c, Profile d, bool inner_arcs) {
  put(s, b, 1, at(a, 4));
  put(s, b, 2, at(a, 2));
  put(s, b, 3, at(bb, 2));
  put(s, b, 4, at(bb, 4));
  put(s, b, 5, at(d, 4));
  put(s, b, 6, at(d, 2));
  put(s, b, 7, at(c, 2));
  put(s, b, 8, at(c, 4));
  put(s, b, 11, at(bb, 3));
  put(s, b, 19, at(c, 3));
  if (inner_arcs) {
    put(s, b, 9, at(a, 3));
    put(s, b, 17, at(d, 3));
  }
}

// Control (d, 2, b) becomes 2 for dense_direction and 1 for the others, and (d, 3, b) becomes 2.
// The default 0 matches no direction, so all three get 1.
void divide(core::BuildingBlockSet& s, int b, int n1, int n2, int n3, int dense_direction = 0) {
  set_divisions(s, b, n1, n2, n3);
  for (int d = 1; d <= 3; ++d) {
    s.block_mesh_control(d, 2, b) = d == dense_direction ? 2 : 1;
    s.block_mesh_control(d, 3, b) = 2;
  }
}

}  // namespace

core::BuildingBlockSet quarter_cap_set() {
  // h is the rise of an arc of radius R1 over half-width rf: 40 - sqrt(1600 - 64) ≈ 0.808. The
  // other values work out as rt = 6, rb = (12 - 1.05) / 2 = 5.475 and zb = 20 - 10.5 = 9.5.
  const float d1 = 16, d3 = 12, R1 = 40, l1 = 20, l2 = 10.5f;
  const float rf = d1 / 2, h = R1 - std::sqrt(R1 * R1 - rf * rf), rt = d3 / 2, rb = (d3 - 0.1f * l2) / 2, zb = l1 - l2;
  const Profile P1{0, 0}, P2{0.5f, 0}, P3{1, 0}, P4{rf, h}, P5{0, 1}, P6{0.5f, 1}, P7{1, 1}, P8{rf, h + 1.2f},
      P9{2, 2.5f}, P10{0, 2.75f}, P11{1.25f, 2.75f}, P12{rb, 1.625f * (h + 1.2f)}, P13{0, 0.625f * rf},
      P14{1.25f, 0.625f * rf}, P15{0, zb}, P16{1.25f, zb}, P17{rb, zb}, P18{rf, zb}, P19{rt, l1}, P20{rf, l1};
  // M.z equals h * (rm - 1)^2 / (rf - 1)^2, a parabola through (1, 0) and (rf, h). With rm = 18 *
  // 0.25 = 4.5, this gives 3.5^2 / 7^2 = 0.25, so M.z ≈ 0.202.
  const float rm = (d1 + 2) * 0.25f;
  const Profile M{rm, ((rm * rm + 1) - rm - rm) * (h / ((rf - 1) * (rf - 1)))};

  // cube_set supplies the arrays and default controls; zeroing all 22 points then keeps unit-cube
  // corners out of any point a builder leaves unset.
  core::BuildingBlockSet s = cube_set(20);
  for (int b = 1; b <= 20; ++b)
    for (int j = 1; j <= 22; ++j)
      for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = 0;
  // Neighbouring blocks reuse the same Profile for a shared side, so their shared corners are
  // computed identically. For example, P3 is block 2's outer profile and block 4's inner one, and
  // both put at(P3, 0) at the shared corner.
  core_block(s, 1, P1, P2, P5, P6);
  divide(s, 1, 3, 3, 3);
  ring_block(s, 2, 1, P2, P3, P7, P6, false);
  divide(s, 2, 2, 3, 3);
  turned_ring_block(s, 3, P2, P3, P7, P6, false);
  divide(s, 3, 3, 2, 3);
  ring_block(s, 4, 1, P3, P4, P8, P7, true, &M);
  divide(s, 4, 10, 3, 3);
  ring_block(s, 5, 2, P3, P4, P8, P7, true, &M);
  divide(s, 5, 10, 3, 3);
  ring_block(s, 6, 1, P7, P8, P12, P9, true);
  divide(s, 6, 10, 3, 3);
  ring_block(s, 7, 2, P7, P8, P12, P9, true);
  divide(s, 7, 10, 3, 3);
  ring_block(s, 8, 1, P12, P8, P18, P17, true);
  // The extra argument 3 gives direction 3 the control (3, 2) = 2; blocks 8, 9 and 16 to 18 are
  // divided this way.
  divide(s, 8, 3, 3, 2, 3);
  ring_block(s, 9, 2, P12, P8, P18, P17, true);
  divide(s, 9, 3, 3, 2, 3);
  ring_block(s, 10, 1, P6, P7, P9, P11, false);
  divide(s, 10, 2, 3, 3);
  ring_block(s, 11, 2, P6, P7, P9, P11, false);
  divide(s, 11, 2, 3, 3);
  core_block(s, 12, P5, P6, P10, P11);
  divide(s, 12, 3, 3, 3);
  ring_block(s, 13, 1, P11, P9, P12, P14, false);
  divide(s, 13, 2, 3, 10);
  ring_block(s, 14, 2, P11, P9, P12, P14, false);
  divide(s, 14, 2, 3, 10);
  core_block(s, 15, P10, P11, P13, P14);
  divide(s, 15, 3, 3, 10);
  ring_block(s, 16, 1, P14, P12, P17, P16, false);
  divide(s, 16, 2, 3, 2, 3);
  ring_block(s, 17, 2, P14, P12, P17, P16, false);
  divide(s, 17, 2, 3, 2, 3);
  core_block(s, 18, P13, P14, P15, P16);
  divide(s, 18, 3, 3, 2, 3);
  ring_block(s, 19, 1, P17, P18, P20, P19, true);
  divide(s, 19, 3, 3, 3);
  turned_ring_block(s, 20, P17, P18, P20, P19, true);
  divide(s, 20, 3, 3, 3);
  return s;
}

// --- runs ------------------------------------------------------------------------------------------

std::string grovik3_path() { return std::string(KALVEN_PROGRAM_DIR) + "/grovik3"; }

namespace {
// exit_code becomes -1 unless the process ended by exiting. obj.gen is read whatever the exit
// code, and mesh_read records only whether that read succeeded.
MesherRun run_in(const TempFolder& folder) {
  MesherRun run;
  sysio::SpawnRequest req;
  req.program = grovik3_path();
  req.cwd = folder.path;
  const sysio::ProcessResult r = sysio::run_and_wait(req);
  run.exit_code = r.kind == sysio::ProcessResult::Kind::Exited ? r.code : -1;
  run.mesh_read = bool(formats::generated_mesh::read(folder.file("obj.gen"), run.mesh));
  return run;
}
}  // namespace

// If the control file cannot be written, grovik3 is not run, and the default MesherRun comes back
// with exit code -1 and mesh_read false.
MesherRun run_grovik3(const TempFolder& folder, const core::BuildingBlockSet& set) {
  sysio::set_program_folder(folder.path);
  if (!meshgen::write_block_mesh_control_file(set, folder.file("obj.mob"))) return {};
  return run_in(folder);
}

MesherRun run_grovik3_on(const TempFolder& folder, const std::string& control_text) {
  // The text is written exactly as given, so the test controls grovik3's input byte for byte.
  sysio::write_file_atomically(folder.file("mesh3.txt"), control_text);
  return run_in(folder);
}

// --- gmsh ------------------------------------------------------------------------------------------

std::optional<std::string> gmsh_path() {
  // Empty when find_program does not find gmsh, so callers get nullopt from every gmsh helper.
  std::optional<fs::path> p = sysio::find_program("gmsh");
  if (!p) return std::nullopt;
  return p->string();
}

namespace {

// Returns nullopt when gmsh is missing or does not exit with code 0. The arguments request a 3D
// mesh in msh2 text format, one thread and no messages, written to cross.msh; the parser below
// reads that format.
std::optional<GmshMesh> run_gmsh(const TempFolder& folder, const std::string& geo) {
  std::optional<std::string> gmsh = gmsh_path();
  if (!gmsh) return std::nullopt;
  sysio::write_file_atomically(folder.file("cross.geo"), geo);
  sysio::SpawnRequest req;
  req.program = *gmsh;
  req.args = {folder.file("cross.geo"), "-3", "-format", "msh2", "-nt", "1", "-v", "0", "-o", folder.file("cross.msh")};
  const sysio::ProcessResult r = sysio::run_and_wait(req);
  if (r.kind != sysio::ProcessResult::Kind::Exited || r.code != 0) return std::nullopt;
  std::ifstream in(folder.file("cross.msh"));
  std::string word;
  GmshMesh m;
  std::map<long, std::size_t> index;
  // The file is scanned word by word; only the $Nodes and $Elements sections are parsed, and every
  // other word, including the section end markers, is skipped.
  while (in >> word) {
    if (word == "$Nodes") {
      long n;
      in >> n;
      for (long k = 0; k < n; ++k) {
        long id;
        std::array<double, 3> x;
        in >> id >> x[0] >> x[1] >> x[2];
        // index maps gmsh's node ids, which need not be consecutive, to positions in m.nodes.
        index[id] = m.nodes.size();
        m.nodes.push_back(x);
      }
    } else if (word == "$Elements") {
      long n;
      in >> n;
      std::string line;
      // Consumes the rest of the count line so each getline below reads exactly one element.
      std::getline(in, line);
      // Sized from the nodes already read, so $Nodes must come before $Elements, as msh2 writes
      // them.
      std::vector<char> on_edge(m.nodes.size(), 0);
      for (long k = 0; k < n; ++k) {
        std::getline(in, line);
        std::istringstream ls(line);
        long id, type, tags;
        ls >> id >> type >> tags;
        // Skips the tags, reusing id as scratch, so what remains on the line are the element's
        // node ids.
        for (long t = 0; t < tags; ++t) ls >> id;
        std::vector<long> v;
        long x;
        while (ls >> x) v.push_back(x);
        // In msh2, type 1 is a two-node line, whose nodes are marked as lying on a curve. Type 5
        // is an eight-node hexahedron, whose volume is added with its sign dropped, so corner
        // orientation does not matter.
        if (type == 1)
          for (long a : v) on_edge[index[a]] = 1;
        if (type == 5 && v.size() == 8) {
          double p[8][3];
          for (int c = 0; c < 8; ++c)
            for (int a = 0; a < 3; ++a) p[c][a] = m.nodes[index[v[std::size_t(c)]]][std::size_t(a)];
          m.volume += std::fabs(meshcheck::hex_volume(p));
        }
      }
      // Each edge node is listed once, in ascending index order, however many lines touch it.
      for (std::size_t i = 0; i < on_edge.size(); ++i)
        if (on_edge[i]) m.edge_nodes.push_back(int(i));
    }
  }
  return m;
}

// 17 significant digits let a double be read back from the .geo text unchanged.
std::string num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

}  // namespace

// Each block becomes one transfinite volume, and points, curves and surfaces are shared with
// earlier blocks through the three maps, so blocks meeting at whole faces form one conforming
// mesh.
std::optional<GmshMesh> gmsh_boxes(const TempFolder& folder, const core::BuildingBlockSet& s) {
  std::ostringstream geo;
  std::map<std::array<long long, 3>, int> point_ids;
  std::map<std::pair<int, int>, int> curve_ids;
  std::map<std::vector<int>, int> surface_ids;
  int next_curve = 0, next_surface = 0;
  // Points merge when their coordinates agree after rounding to millionths, and ids are handed out
  // from 1 in order of first use.
  auto point = [&](int b, int j) {
    std::array<long long, 3> key;
    for (int c = 0; c < 3; ++c) key[std::size_t(c)] = std::llround(double(s.block_points(c + 1, j, b)) * 1e6);
    auto [it, added] = point_ids.emplace(key, int(point_ids.size()) + 1);
    if (added)
      geo << "Point(" << it->second << ") = {" << num(s.block_points(1, j, b)) << ", " << num(s.block_points(2, j, b))
          << ", " << num(s.block_points(3, j, b)) << "};\n";
    return it->second;
  };
  // A curve from p to q; negative when stored the other way.
  auto curve = [&](int p, int q, int divisions) {
    // Curves are keyed by the unordered pair of point ids. The first block to make a curve fixes
    // its node count at divisions + 1; later requests get the stored curve unchanged.
    auto key = std::make_pair(std::min(p, q), std::max(p, q));
    auto it = curve_ids.find(key);
    if (it == curve_ids.end()) {
      it = curve_ids.emplace(key, ++next_curve).first;
      geo << "Line(" << it->second << ") = {" << key.first << ", " << key.second << "};\n";
      geo << "Transfinite Curve{" << it->second << "} = " << divisions + 1 << ";\n";
    }
    // For example, a curve stored as Line(3) = {2, 5} comes back as 3 for curve(2, 5) and -3 for
    // curve(5, 2), so each loop follows the face's corner order.
    return p == key.first ? it->second : -it->second;
  };
  // Each face lists its corners in cyclic order, so consecutive entries, wrapping round, are
  // joined by a block edge.
  const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (int b = 1; b <= s.block_count; ++b) {
    int pid[9];
    for (int j = 1; j <= 8; ++j) pid[j] = point(b, j);
    // Edges parallel to 1-2 take control (1, 1, b), and edges parallel to 1-4 take (2, 1, b). The
    // four edges joining bottom and top corners, such as 1-5, fall through to (3, 1, b).
    auto divisions_between = [&](int a, int c) {
      const int lo = std::min(a, c), hi = std::max(a, c);
      if ((lo == 1 && hi == 2) || (lo == 3 && hi == 4) || (lo == 5 && hi == 6) || (lo == 7 && hi == 8))
        return int(s.block_mesh_control(1, 1, b));
      if ((lo == 1 && hi == 4) || (lo == 2 && hi == 3) || (lo == 5 && hi == 8) || (lo == 6 && hi == 7))
        return int(s.block_mesh_control(2, 1, b));
      return int(s.block_mesh_control(3, 1, b));
    };
    std::vector<int> surfaces;
    for (const auto& f : faces) {
      std::vector<int> loop;
      for (int c = 0; c < 4; ++c)
        loop.push_back(curve(pid[f[c]], pid[f[(c + 1) % 4]], divisions_between(f[c], f[(c + 1) % 4])));
      // Surfaces are keyed by their sorted unsigned curve ids, so a face shared by two blocks is
      // written once even when its loop runs the other way.
      std::vector<int> key;
      for (int c : loop) key.push_back(std::abs(c));
      std::sort(key.begin(), key.end());
      auto it = surface_ids.find(key);
      if (it == surface_ids.end()) {
        it = surface_ids.emplace(key, ++next_surface).first;
        geo << "Curve Loop(" << it->second << ") = {" << loop[0] << ", " << loop[1] << ", " << loop[2] << ", "
            << loop[3] << "};\n";
        geo << "Surface(" << it->second << ") = {" << it->second << "};\n";
        geo << "Transfinite Surface{" << it->second << "};\nRecombine Surface{" << it->second << "};\n";
      }
      surfaces.push_back(it->second);
    }
    // The Surface Loop and Volume ids both equal the block number b, while each Surface id equals
    // its Curve Loop id.
    geo << "Surface Loop(" << b << ") = {";
    for (std::size_t k = 0; k < surfaces.size(); ++k) geo << (k ? ", " : "") << surfaces[k];
    geo << "};\nVolume(" << b << ") = {" << b << "};\n";
    // The eight corners, in the block's own order, tell gmsh how to lay the transfinite grid onto
    // the volume.
    geo << "Transfinite Volume{" << b << "} = {" << pid[1] << ", " << pid[2] << ", " << pid[3] << ", " << pid[4] << ", "
        << pid[5] << ", " << pid[6] << ", " << pid[7] << ", " << pid[8] << "};\n";
  }
  // Recombining all surfaces makes gmsh produce hexahedra, the only 3D elements run_gmsh adds to
  // volume.
  geo << "Mesh.RecombineAll = 1;\n";
  return run_gmsh(folder, geo.str());
}

// Point 1 is the centre, points 2 and 3 lie on the x axis at r0 and r1, and points 4 and 5 lie on
// the y axis at r1 and r0. The face is meshed as an n-by-n grid and extruded in n hexahedral
// layers to height h.
std::optional<GmshMesh> gmsh_ring(const TempFolder& folder, double r0, double r1, double h, int n) {
  std::ostringstream geo;
  geo << "Point(1) = {0, 0, 0};\n";
  geo << "Point(2) = {" << num(r0) << ", 0, 0};\nPoint(3) = {" << num(r1) << ", 0, 0};\n";
  geo << "Point(4) = {0, " << num(r1) << ", 0};\nPoint(5) = {0, " << num(r0) << ", 0};\n";
  geo << "Line(1) = {2, 3};\nCircle(2) = {3, 1, 4};\nLine(3) = {4, 5};\nCircle(4) = {5, 1, 2};\n";
  geo << "Transfinite Curve{1, 2, 3, 4} = " << n + 1 << ";\n";
  geo << "Curve Loop(1) = {1, 2, 3, 4};\nPlane Surface(1) = {1};\n";
  geo << "Transfinite Surface{1};\nRecombine Surface{1};\n";
  geo << "Extrude {0, 0, " << num(h) << "} { Surface{1}; Layers{" << n << "}; Recombine; }\n";
  return run_gmsh(folder, geo.str());
}

// Counts points of a that have no point of b within tol in each coordinate separately, a box
// rather than a sphere. After b is sorted, the -1e300 entries make lower_bound find the first x ≥
// p[0] - tol. An empty b gives a.size(), and one b point may match several a points.
int unmatched_nodes(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b,
                    double tol) {
  std::vector<std::array<double, 3>> sorted = b;
  std::sort(sorted.begin(), sorted.end());
  int missing = 0;
  for (const auto& p : a) {
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), std::array<double, 3>{p[0] - tol, -1e300, -1e300});
    bool found = false;
    for (auto it = lo; it != sorted.end() && (*it)[0] <= p[0] + tol; ++it)
      if (std::fabs((*it)[1] - p[1]) <= tol && std::fabs((*it)[2] - p[2]) <= tol) {
        found = true;
        break;
      }
    if (!found) ++missing;
  }
  return missing;
}

// Node i of the mesh lands at index i - 1 of the result.
std::vector<std::array<double, 3>> nodes_of(const formats::generated_mesh::GeneratedMesh& m) {
  std::vector<std::array<double, 3>> out;
  for (int i = 1; i <= m.node_count(); ++i)
    out.push_back({m.coordinates(1, i), m.coordinates(2, i), m.coordinates(3, i)});
  return out;
}

}  // namespace fixtures
