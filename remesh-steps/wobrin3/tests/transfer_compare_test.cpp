// The fast location, nearest search, averaging and band solve against their plain definitions,
// through the files the step writes (so that -0 and +0 differ), at 1, 2 and 8 threads.
#include <gtest/gtest.h>

#include "../../common/tests/support/literal_field_averaging.hpp"
#include "literal_transfer.hpp"
#include "transfer_folder.hpp"

namespace {

using bench_gen::Nasty;

class TransferCompare : public wobrin3_test::TransferFolder {};

TEST_F(TransferCompare, FastRoutinesWriteTheSameFilesAsTheLiteralOnes) {
  // Holds the literal locate and nearest routines and the literal least-squares projection. The
  // comparison runs below use a default-constructed set instead.
  wobrin3::TransferKernels plain;
  plain.locate = literal::locate_new_elements;
  plain.nearest = literal::find_nearest_elements;
  plain.project = literal::project_fields_least_squares;
  // method is passed to run as 1 or 2, and expected is the status the literal run must return.
  struct Case {
    const char* name;
    Nasty nasty;
    int method;
    int expected;
  } cases[] = {
      {"remesh pair, volumes", Nasty::none, 1, 0},
      {"remesh pair, least squares", Nasty::none, 2, 0},
      {"inverted old elements", Nasty::inverted_element, 1, 6},
      {"inverted old elements, least squares", Nasty::inverted_element, 2, 7},
      {"flat old element (K = 0)", Nasty::flat_element, 1, 0},
      {"flat old element, least squares", Nasty::flat_element, 2, 0},
      {"centroid on two old elements", Nasty::twin_element, 2, 0},
      {"old node in no element", Nasty::loose_old_node, 1, 0},
      {"old node in no element, least squares", Nasty::loose_old_node, 2, 7},
      {"new node in no element", Nasty::loose_new_node, 2, 0},
      {"identical mesh", Nasty::identical_mesh, 1, 0},
      {"shuffled numbering", Nasty::shuffled_numbering, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bench_gen::RemeshPairSpec spec;
    spec.nasty = k.nasty;
    write_inputs(bench_gen::make_remesh_pair(spec));
    // The literal run at one thread is the reference that every fast run must match exactly.
    const wobrin3_test::Outputs expected = run(k.method, plain, 1);
    EXPECT_EQ(expected.status, k.expected);
    // For statuses 0 and 6 both files must be written. For any other expected status the neutral
    // output must read "(none)".
    if (k.expected == 0 || k.expected == 6) {
      EXPECT_NE(expected.neutral, "(none)");
      EXPECT_NE(expected.workpiece, "(none)");
    } else {
      EXPECT_EQ(expected.neutral, "(none)");
    }
    // Each thread count is compared on status and all three outputs, so any change in result order
    // or in the sign of a zero fails.
    for (int threads : {1, 2, 8}) {
      const wobrin3_test::Outputs fast = run(k.method, wobrin3::TransferKernels{}, threads);
      EXPECT_EQ(fast.status, expected.status) << threads << " threads";
      // Written as EXPECT_TRUE of ==, a failure prints only the thread count and file name, not
      // the file contents.
      EXPECT_TRUE(fast.neutral == expected.neutral) << threads << " threads: fem99999.neu differs";
      EXPECT_TRUE(fast.workpiece == expected.workpiece) << threads << " threads: the restart differs";
      EXPECT_TRUE(fast.tools == expected.tools) << threads << " threads";
    }
  }
}

}  // namespace
