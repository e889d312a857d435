// Where a new existing connection is centred: the lowest centroid of an interface, else a coating,
// else a workpiece outside every connection's height band; else 0 or above the highest connection.
#include <gtest/gtest.h>

#include <vector>

#include "core/connections.hpp"
#include "core/object_table.hpp"
#include "editor/existing_connections.hpp"

namespace {

// One object of a row: its kind code and the z of its centroid, copied into column k of the kind
// table and row 3 of the centroid array.
struct Object {
  std::int32_t kind;
  float z;
};

TEST(ExistingConnections, TheCentreOfANewConnection) {
  struct Row {
    const char* what;
    std::vector<Object> objects;
    std::vector<std::array<float, 2>> connections;  // centre z, height
    float z;
  };
  const std::int32_t I = core::object_kind_interface, C = core::object_kind_coating, W = core::object_kind_workpiece,
                     E = core::object_kind_electrode;
  // Each band spans the centre z plus or minus half the height, so {2.0, 1.0} covers 1.5 to 2.5. A
  // workpiece at 2.3 lies inside it, while 2.5 on the edge still counts as outside.
  const Row rows[] = {
      {"nothing to place it on", {{E, 5.0f}}, {}, 0.0f},
      {"the lowest workpiece", {{W, 3.0f}, {W, 1.0f}, {E, -2.0f}}, {}, 1.0f},
      {"an interface before the workpieces", {{W, 1.0f}, {I, 2.5f}}, {}, 2.5f},
      {"a coating before the workpieces", {{W, 1.0f}, {C, 2.2f}}, {}, 2.2f},
      {"inside a band: above the highest connection", {{W, 2.3f}}, {{2.0f, 1.0f}}, 4.0f},
      {"on the band's edge: taken", {{W, 2.5f}}, {{2.0f, 1.0f}}, 2.5f},
      {"the other workpiece outside the band", {{W, 2.3f}, {W, 7.0f}}, {{2.0f, 1.0f}}, 7.0f},
  };
  for (const Row& r : rows) {
    core::ObjectTable o;
    const int n = static_cast<int>(r.objects.size());
    o.case_object_count = n;
    o.object_kind = core::OneBased<std::int32_t, 1>(n);
    // Only row 3, the z coordinate, is filled; add_cylindrical_connection is given these centroids
    // apart from the object table.
    core::OneBased<float, 2> centroids(3, n);
    for (int k = 1; k <= n; ++k) {
      o.object_kind(k) = r.objects[static_cast<std::size_t>(k - 1)].kind;
      centroids(3, k) = r.objects[static_cast<std::size_t>(k - 1)].z;
    }
    core::ConnectionTables t;
    const int m = static_cast<int>(r.connections.size());
    // The tables always get at least one column, even when a row has no connections, while the
    // count is still set to m.
    core::resize_existing_connections(std::max(m, 1), 0, t);
    t.existing_connection_count = m;
    for (int j = 1; j <= m; ++j) {
      // Row 6 holds the centre z and row 8 the height.
      t.existing_connections(6, j) = r.connections[static_cast<std::size_t>(j - 1)][0];
      t.existing_connections(8, j) = r.connections[static_cast<std::size_t>(j - 1)][1];
    }
    editor::add_cylindrical_connection(t, o, centroids);
    // The new connection is appended at m + 1 and becomes the active one.
    EXPECT_EQ(t.existing_connection_count, m + 1) << r.what;
    EXPECT_EQ(t.active_existing_connection, m + 1) << r.what;
    EXPECT_FLOAT_EQ(t.existing_connections(6, m + 1), r.z) << r.what;
    EXPECT_FLOAT_EQ(t.existing_connections(3, m + 1), 1.0f) << r.what;  // the axis along z
    EXPECT_FLOAT_EQ(t.existing_connections(7, m + 1), 6.0f) << r.what;
    EXPECT_EQ(t.existing_connection_type(m + 1), core::connection_welded_nugget) << r.what;
  }
}

}  // namespace
