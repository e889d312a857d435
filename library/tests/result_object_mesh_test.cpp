// The mesh of a result step read for the library (neutral and binary step files), and one object
// taken from it with its nodes renumbered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/initial_result_file.hpp"
#include "formats/result_step_file.hpp"
#include "library/result_object_mesh.hpp"

namespace {

namespace fs = std::filesystem;
using formats::Status;
using library::ResultFileKind;

struct Folder {
  fs::path path;
  Folder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() / ("result_mesh_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return path / name;
  }
};

// Two elements stacked in z: element 1 object 2 (nodes 1..8), element 2 object 1 (nodes 5..12).
struct Step {
  std::vector<float> xyz;
  std::vector<std::int32_t> conn = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<std::int32_t> objects = {2, 1};
  Step() {
    for (int layer = 0; layer < 3; ++layer)
      for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        xyz.insert(xyz.end(), {x + 0.5f, y, float(layer) * 1.25f});
  }
  std::string step_bytes() const {
    formats::initial_result_file::Content c{12, 2, xyz, conn, objects};
    std::vector<std::byte> out;
    EXPECT_TRUE(formats::initial_result_file::encode(c, out).ok());
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
  }
  // Nodes and elements listed backwards, as a neutral file may number them.
  std::string neutral_text() const {
    std::string s = "  result step title\n   12    2  7.5\n";
    for (int k = 12; k >= 1; --k) {
      s += std::to_string(k);
      for (int c = 0; c < 3; ++c) s.append(" ").append(std::to_string(xyz[std::size_t(3 * (k - 1) + c)]));
      s += " 0 0 0\n 0 0 0\n";
    }
    for (int e = 2; e >= 1; --e) {
      s += std::to_string(e) + " " + std::to_string(objects[std::size_t(e - 1)]);
      for (int q = 0; q < 8; ++q) s.append(" ").append(std::to_string(conn[std::size_t(8 * (e - 1) + q)]));
      s += "\n";
    }
    return s;
  }
};

void expect_step(const library::ResultMesh& m, const Step& s) {
  ASSERT_EQ(m.node_count(), 12);
  ASSERT_EQ(m.element_count(), 2);
  EXPECT_EQ(m.object_limit, 2);
  for (int k = 1; k <= 12; ++k)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.coordinates(c, k), s.xyz[std::size_t(3 * (k - 1) + c - 1)]);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(m.object_ids(e), s.objects[std::size_t(e - 1)]);
    for (int q = 1; q <= 8; ++q) EXPECT_EQ(m.connectivity(q, e), s.conn[std::size_t(8 * (e - 1) + q - 1)]);
  }
}

TEST(ResultObjectMesh, FileKinds) {
  EXPECT_EQ(library::result_file_kind("a/b.neu"), ResultFileKind::neutral);
  EXPECT_EQ(library::result_file_kind("a/b.NEU"), ResultFileKind::neutral);
  EXPECT_EQ(library::result_file_kind("a/b.r3d  "), ResultFileKind::step);
  EXPECT_EQ(library::result_file_kind("a/b.R3D"), ResultFileKind::step);
  EXPECT_EQ(library::result_file_kind("a/b.Neu"), ResultFileKind::other);
  EXPECT_EQ(library::result_file_kind("a/b.R3d"), ResultFileKind::other);
  EXPECT_EQ(library::result_file_kind("r3d"), ResultFileKind::other);
}

TEST(ResultObjectMesh, BothFilesReadTheSameStep) {
  Folder f;
  const Step s;
  library::ResultMesh m;
  ASSERT_TRUE(library::read_result_mesh(f.write("case_fem3.r3d", s.step_bytes()), ResultFileKind::step, m).ok());
  expect_step(m, s);
  library::ResultMesh n;
  const formats::Outcome o =
      library::read_result_mesh(f.write("case_fem3.neu", s.neutral_text()), ResultFileKind::neutral, n);
  ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
  expect_step(n, s);
}

// A step file cut at each record (and between records), or a neutral file cut at every byte: the mesh
// is read whole or the read fails and leaves the mesh held before.
TEST(ResultObjectMesh, CutFilesKeepTheMeshHeld) {
  Folder f;
  const Step s;
  const std::string step = s.step_bytes(), neutral = s.neutral_text();
  library::ResultMesh held;
  ASSERT_TRUE(library::read_result_mesh(f.write("held.r3d", step), ResultFileKind::step, held).ok());
  // A step cut before the end of its last block is damaged, also behind the mesh: its header places
  // blocks the file lacks.
  formats::result_step_file::OpenStep whole;
  ASSERT_TRUE(formats::result_step_file::open(f.write("whole.r3d", step), whole).ok());
  const std::size_t needed = 8 * std::size_t(whole.layout.last);
  // One spare for every read, as the dialog keeps it: what a failed read left in it never shows.
  library::ResultMesh spare;
  for (std::size_t n = 0; n < step.size(); n += (n < 8 * 57 ? 8 * 29 : 4)) {
    library::ResultMesh m = held;
    const formats::Outcome o =
        library::read_result_mesh(f.write("cut.r3d", step.substr(0, n)), ResultFileKind::step, m, spare);
    EXPECT_EQ(o.ok(), n >= needed) << n;
    expect_step(m, s);
  }
  for (std::size_t n = 0; n < neutral.size(); ++n) {
    library::ResultMesh m = held;
    const formats::Outcome o =
        library::read_result_mesh(f.write("cut.neu", neutral.substr(0, n)), ResultFileKind::neutral, m, spare);
    if (!o.ok()) {
      EXPECT_EQ(o.status, Status::damaged) << n;
    }
    expect_step(m, s);
  }
}

TEST(ResultObjectMesh, DamagedFiles) {
  Folder f;
  const Step s;
  auto with = [&](auto change) {
    Step t = s;
    change(t);
    return t;
  };
  const std::vector<std::pair<const char*, Step>> damaged = {
      {"node reference 0", with([](Step& t) { t.conn[3] = 0; })},
      {"node reference beyond N", with([](Step& t) { t.conn[15] = 13; })},
      {"object 0", with([](Step& t) { t.objects[1] = 0; })},
      {"object above the limit", with([](Step& t) { t.objects[0] = library::max_result_object + 1; })},
  };
  for (const auto& [name, t] : damaged) {
    SCOPED_TRACE(name);
    library::ResultMesh m;
    EXPECT_EQ(library::read_result_mesh(f.write("bad.r3d", t.step_bytes()), ResultFileKind::step, m).status,
              Status::damaged);
    EXPECT_EQ(library::read_result_mesh(f.write("bad.neu", t.neutral_text()), ResultFileKind::neutral, m).status,
              Status::damaged);
    EXPECT_EQ(m.node_count(), 0);
  }
  // Counts larger than the file, and numbers of a neutral file outside 1..count or repeated.
  std::string step = s.step_bytes();
  step[8 * 29] = char(0x7f);  // record 30: node count 127
  std::string repeated = s.neutral_text();
  repeated.replace(repeated.find("\n11 "), 4, "\n12 ");
  std::string beyond = s.neutral_text();
  beyond.replace(beyond.find("\n1 "), 3, "\n13 ");
  const std::vector<std::pair<std::string, ResultFileKind>> files = {
      {step, ResultFileKind::step},
      {repeated, ResultFileKind::neutral},
      {beyond, ResultFileKind::neutral},
      {"title\n-1 0\n", ResultFileKind::neutral},
      {"title\n1000000 1\n1 0 0 0\n", ResultFileKind::neutral},
  };
  for (const auto& [bytes, kind] : files) {
    library::ResultMesh m;
    EXPECT_EQ(library::read_result_mesh(f.write("bad", bytes), kind, m).status, Status::damaged) << bytes.size();
  }
  library::ResultMesh m;
  EXPECT_EQ(library::read_result_mesh(f.path / "none.r3d", ResultFileKind::step, m).status, Status::missing);
}

TEST(ResultObjectMesh, ObjectRenumberedInOrderOfFirstUse) {
  // Object 2's first element has the nodes 17, 18, 20, 19, 33, 34, 36, 35; its second element shares
  // four of them; an element of object 1 lies between them.
  library::ResultMesh m;
  m.coordinates.create(3, 40, 0.0f);
  for (int k = 1; k <= 40; ++k) m.coordinates(1, k) = float(k);
  const std::vector<std::vector<std::int32_t>> elements = {
      {17, 18, 20, 19, 33, 34, 36, 35}, {1, 2, 3, 4, 5, 6, 7, 8}, {33, 34, 36, 35, 37, 38, 40, 39}};
  m.connectivity.create(8, 3, 0);
  m.object_ids.create(3, 0);
  const std::int32_t objects[3] = {2, 1, 2};
  for (int e = 1; e <= 3; ++e) {
    m.object_ids(e) = objects[e - 1];
    for (int q = 1; q <= 8; ++q) m.connectivity(q, e) = elements[std::size_t(e - 1)][std::size_t(q - 1)];
  }
  m.object_limit = 2;
  const auto g = library::object_mesh_of(m, 2);
  ASSERT_EQ(g.node_count(), 12);
  ASSERT_EQ(g.element_count(), 2);
  for (int q = 1; q <= 8; ++q) EXPECT_EQ(g.connectivity(q, 1), q);
  const std::int32_t second[8] = {5, 6, 7, 8, 9, 10, 11, 12};
  for (int q = 1; q <= 8; ++q) EXPECT_EQ(g.connectivity(q, 2), second[q - 1]);
  EXPECT_EQ(g.object_ids(2), 1);
  EXPECT_EQ(g.coordinates(1, 3), 20.0f);
  EXPECT_EQ(g.coordinates(1, 12), 39.0f);
  EXPECT_EQ(library::object_mesh_of(m, 3).element_count(), 0);
}

}  // namespace
