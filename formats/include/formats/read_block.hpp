#pragma once
// The size of the blocks in which the readers of large files read. Each reader has its own usual
// size; a test or a fuzz target sets a small one for all of them, so that records, numbers and line
// ends fall on block borders in small files too. 0 gives every reader its usual size again.
#include <cstddef>

namespace formats {

void set_read_block_for_tests(std::size_t bytes);
// `usual` unless a test has set a size.
std::size_t read_block(std::size_t usual);

}  // namespace formats
