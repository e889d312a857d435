// Sparse step files: ftruncate to the full length, then pwrite the header, the node-number block and
// the few value records of the readable nodes.
#include "sparse_step_family.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>

#include "core/result_step_layout.hpp"

namespace bench_gen {

namespace {

using core::StepBlock;

// Fills one 8-byte record: the low four bytes hold v's two's-complement bits least significant
// first, and the high four are zero, so -1 becomes FF FF FF FF 00 00 00 00.
void put_int(std::byte* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = std::byte((u >> (8 * k)) & 0xFF);
  for (int k = 4; k < 8; ++k) p[k] = std::byte{0};
}

// Copies the double's bit pattern and stores it least significant byte first, so the record is
// little-endian on any host.
void put_real(std::byte* p, double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  for (int k = 0; k < 8; ++k) p[k] = std::byte((u >> (8 * k)) & 0xFF);
}

// Records are 1-based and 8 bytes each, so record r starts at byte 8 * (r - 1). The loop resumes
// short pwrites, and a zero or negative return gives false.
bool write_at(int fd, std::int64_t record, const std::byte* p, std::size_t bytes) {
  const off_t at = static_cast<off_t>(8 * (record - 1));
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t w = ::pwrite(fd, p + done, bytes - done, at + static_cast<off_t>(done));
    if (w <= 0) return false;
    done += std::size_t(w);
  }
  return true;
}

}  // namespace

// The value depends only on step, identifier and slot, so a reader's check can recompute it: n =
// 2, q = 1234, slot = 1 gives 300 + 1 + 0.234 + 10 = 311.234.
double sparse_family_value(int n, std::int32_t q, int slot) {
  return 300.0 + 0.5 * n + 0.001 * (q % 1000) + 10.0 * slot;
}

// The header h is filled only far enough for result_step_layout to place the blocks and for the
// header records below; an invalid layout returns false before any file is opened.
bool write_sparse_step_family(const std::string& case_path, const SparseFamilySpec& s) {
  core::ResultStepHeader h;
  h.revision = 4.0f;
  h.f[30] = s.nodes;
  h.f[31] = s.elements;
  h.f[53] = 1;
  h.f[57] = 2;
  const core::ResultStepLayout layout = core::result_step_layout(h);
  if (!layout.valid) return false;
  std::vector<std::int32_t> ids(std::size_t(s.nodes));
  std::vector<std::byte> block(8 * ids.size());
  // Seeded once before the loop, so every step's shuffle continues one sequence and the whole
  // family follows from s.seed.
  std::mt19937 rng(s.seed);
  for (int n = 0; n < s.steps; ++n) {
    // Reset to 1 .. nodes each step; step 0 is never shuffled, so there a node's position equals
    // its number.
    std::iota(ids.begin(), ids.end(), 1);
    if (s.shuffled && n > 0) std::shuffle(ids.begin(), ids.end(), rng);
    std::array<std::byte, 8 * core::step_header_records> head{};
    put_real(head.data(), 4.0);
    // Copies h.f into records 2 onward; the writes below must follow this loop because they
    // overwrite some of these records.
    for (int k = 2; k <= core::step_header_records; ++k)
      put_int(head.data() + 8 * (k - 1), std::int32_t(h.f[std::size_t(k)]));
    put_int(head.data() + 8 * 1, n);            // record 2: the step
    put_int(head.data() + 8 * 3, 1);            // record 4: a welding step
    put_int(head.data() + 8 * 6, n);            // record 7
    put_real(head.data() + 8 * 18, 0.0);        // record 19
    put_real(head.data() + 8 * 19, 0.001 * n);  // record 20
    for (std::size_t k = 0; k < ids.size(); ++k) put_int(block.data() + 8 * k, ids[k]);

    // With case_path "/tmp/c" and n = 3 this is "/tmp/c_fem3.r3d".
    const std::string path = case_path + "_fem" + std::to_string(n) + ".r3d";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // ftruncate first gives the file its full length of 8 * (layout.last + 1) bytes, so every
    // record not written later stays a hole; the && chain stops at the first failure.
    bool ok = ::ftruncate(fd, static_cast<off_t>(8 * (layout.last + 1))) == 0 &&
              write_at(fd, 1, head.data(), head.size()) &&
              write_at(fd, layout.start_of(StepBlock::node_positions), block.data(), block.size());
    const std::int64_t N = s.nodes;
    for (std::int32_t q : s.readable) {
      if (!ok) break;
      const auto it = std::find(ids.begin(), ids.end(), q);
      // A readable number that is not in ids, such as one above s.nodes, is skipped.
      if (it == ids.end()) continue;
      const std::int64_t p = (it - ids.begin()) + 1;
      int slot = 0;
      // slot advances on each call, so the call order below fixes the slots: 2 + 3 + 2 + 3 + 8 + 7
      // + 8 = 33 values, slots 0 .. 32.
      const auto value = [&](std::int64_t record) {
        std::byte b[8];
        put_real(b, sparse_family_value(n, q, slot++));
        ok = ok && write_at(fd, record, b, 8);
      };
      value(layout.start_of(StepBlock::peak_temperature) + p - 1);
      value(layout.start_of(StepBlock::relative_density) + p - 1);
      // The three-component blocks interleave per node, so component k of position p is at 3 * (p
      // - 1) + k.
      for (int k = 0; k < 3; ++k) value(layout.start_of(StepBlock::node_coordinates) + 3 * (p - 1) + k);
      value(layout.start_of(StepBlock::temperature) + p - 1);
      value(layout.start_of(StepBlock::current_density) + p - 1);
      for (int k = 0; k < 3; ++k) value(layout.start_of(StepBlock::velocity) + 3 * (p - 1) + k);
      // The tensor blocks are component-major: component k of all N nodes, then the next, hence
      // the stride N.
      for (int k = 0; k < 8; ++k) value(layout.start_of(StepBlock::stress) + k * N + p - 1);
      for (int k = 0; k < 7; ++k) value(layout.start_of(StepBlock::strain) + k * N + p - 1);
      for (int k = 0; k < 8; ++k) value(layout.start_of(StepBlock::strain_rate) + k * N + p - 1);
    }
    // The file is closed even after a failed write, and a failed close also fails the call.
    ok = ::close(fd) == 0 && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace bench_gen
