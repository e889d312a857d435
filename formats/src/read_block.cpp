/*
 * Returns the usual block size unless tests have set a nonzero override through
 * set_read_block_for_tests.
 */
#include "formats/read_block.hpp"

#include <atomic>

namespace formats {

namespace {
std::atomic<std::size_t> test_block{0};
}

void set_read_block_for_tests(std::size_t bytes) { test_block.store(bytes, std::memory_order_relaxed); }

std::size_t read_block(std::size_t usual) {
  const std::size_t b = test_block.load(std::memory_order_relaxed);
  return b != 0 ? b : usual;
}

}  // namespace formats
