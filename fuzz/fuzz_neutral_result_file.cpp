// Neutral result files: the bytes are the text. The file reader, a block at a time with a block of 1
// to 64 bytes chosen by the first byte (which stays part of the text), so that records, numbers and
// line ends fall on block borders, gives the outcome and the values of the text reader. A file that
// reads and fits the writer's fields must encode and read again.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/neutral_result_file.hpp"
#include "formats/read_block.hpp"
#include "fuzz_file.hpp"

namespace {

namespace nrf = formats::neutral_result_file;

bool same_outcome(const formats::Outcome& a, const formats::Outcome& b) {
  return a.status == b.status && a.line == b.line && a.offset == b.offset && a.detail == b.detail;
}

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T, std::size_t N>
bool same_bits(const std::array<T, N>& a, const std::array<T, N>& b) {
  return std::memcmp(a.data(), b.data(), N * sizeof(T)) == 0;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_content(const nrf::Content& a, const nrf::Content& b) {
  if (a.tools.size() != b.tools.size()) return false;
  for (std::size_t t = 0; t < a.tools.size(); ++t) {
    const nrf::Tool &x = a.tools[t], &y = b.tools[t];
    if (x.facet_count != y.facet_count || x.point_count != y.point_count || !same_bits(x.value, y.value) ||
        !same_bits(x.parameters_1, y.parameters_1) || !same_bits(x.parameters_2, y.parameters_2) ||
        !same_bits(x.points, y.points) || x.facets != y.facets)
      return false;
  }
  return a.title == b.title && a.node_count == b.node_count && a.element_count == b.element_count &&
         same_bits(a.coordinates, b.coordinates) && same_bits(a.velocity, b.velocity) && same_bits(a.force, b.force) &&
         a.element_objects == b.element_objects && a.connectivity == b.connectivity &&
         a.element_code == b.element_code && same_bits(a.current_density, b.current_density) &&
         same_bits(a.relative_density, b.relative_density) && same_bits(a.element_extra, b.element_extra) &&
         same_bits(a.strain_rate, b.strain_rate) && same_bits(a.strain, b.strain) && same_bits(a.stress, b.stress) &&
         same_bits(a.peak_temperature, b.peak_temperature) && same_bits(a.temperature, b.temperature) &&
         same_bits(a.node_extra, b.node_extra) && same_bits(a.closing_value, b.closing_value) &&
         a.has_contacts == b.has_contacts && a.contact_nodes == b.contact_nodes &&
         a.has_node_pairs == b.has_node_pairs && a.node_pairs == b.node_pairs &&
         a.has_node_integers == b.has_node_integers && a.node_integers == b.node_integers;
}

// The file reader with a small block against the text reader's outcome `a` and content `c`.
void check_file(std::span<const std::uint8_t> bytes, const formats::Outcome& a, const nrf::Content& c) {
  fuzz::MemoryFile file(bytes);
  if (!file.ok() || bytes.empty()) return;
  formats::set_read_block_for_tests(1 + bytes[0] % 64);
  nrf::Content from_file;
  const formats::Outcome b = nrf::read(file.path(), from_file);
  std::string title;
  std::int32_t nodes = -1, elements = -1;
  const formats::Outcome head = nrf::read_head(file.path(), title, nodes, elements);
  formats::set_read_block_for_tests(0);
  if (!same_outcome(a, b) || (a && !same_content(c, from_file))) std::abort();
  if (a && (!head || title != c.title || nodes != c.node_count || elements != c.element_count)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nrf::Content c;
  const formats::Outcome read = nrf::read_text(text, c);
  check_file(std::span<const std::uint8_t>(data, size), read, c);
  if (!read.ok()) return 0;
  std::string again;
  const formats::Outcome o = nrf::encode(c, again);
  if (o.status == formats::Status::damaged) std::abort();  // what reads passes the writer's checks
  if (o.ok()) {
    nrf::Content back;
    if (!nrf::read_text(again, back).ok()) std::abort();
  }
  return 0;
}
