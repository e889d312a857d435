/*
 * Builds paths under the source tree named by KALVEN_SOURCE_DIR. It also reads fixture files
 * whole, in binary, throwing runtime_error when a file cannot be opened or read.
 */
#include "sysio/test_paths.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_paths {

std::filesystem::path source(const std::string& relative) {
  return std::filesystem::path(KALVEN_SOURCE_DIR) / relative;
}

std::filesystem::path resources() { return source("shell/resources"); }

std::string fixture_bytes(const std::string& relative) {
  const std::filesystem::path p = source(relative);
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + p.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw std::runtime_error("unreadable fixture " + p.string());
  return bytes;
}

}  // namespace test_paths
