/*
 * Produces the initial result-step file of a model as fixed 8-byte binary records. The records are
 * a header, the node coordinates as doubles, the connectivity and object numbers as 32-bit
 * integers each padded to a record, and then zeros for every remaining block. emit builds the
 * records in a 1 MiB buffer and hands full chunks to a callback. encode collects those chunks into
 * a byte vector, stream writes them into an open atomic file, and write creates, streams and
 * commits that file.
 */
#include "formats/initial_result_file.hpp"

#include <algorithm>
#include <array>

#include "core/result_step_layout.hpp"
#include "sysio/bytes.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"

namespace formats::initial_result_file {

namespace {

constexpr std::size_t kChunkRecords = 1 << 17;  // 1 MiB of records per chunk

core::ResultStepHeader header_of(const Content& c) {
  core::ResultStepHeader h;
  h.revision = static_cast<float>(core::step_file_revision);
  // header_of only feeds result_step_layout; emit writes the header bytes itself.
  h.f[30] = c.node_count;
  h.f[31] = c.element_count;
  h.f[37] = 1;  // node groups of five values
  return h;
}

// Emits the file as chunks to `put` (bool(std::span<const std::byte>)); stops at the first false.
template <class Put>
bool emit(const Content& c, Put&& put) {
  const core::ResultStepHeader h = header_of(c);
  const core::ResultStepLayout l = core::result_step_layout(h);
  std::vector<std::byte> buf(kChunkRecords * 8);
  std::size_t used = 0;  // records in buf
  auto flush = [&]() {
    bool ok = used == 0 || put(std::span<const std::byte>(buf.data(), used * 8));
    used = 0;
    return ok;
  };
  // slot flushes a full buffer before handing out the next record, and returns null once put has
  // refused, which makes emit return false.
  auto slot = [&]() -> std::byte* {
    if (used == kChunkRecords && !flush()) return nullptr;
    return buf.data() + 8 * used++;
  };

  // Header: the revision, N, E and F(37); every other header record zero.
  std::fill(buf.begin(), buf.begin() + 8 * core::step_header_records, std::byte{0});
  sysio::store_f64(buf.data(), core::step_file_revision);
  sysio::store_i32(buf.data() + 8 * 29, c.node_count);
  sysio::store_i32(buf.data() + 8 * 30, c.element_count);
  sysio::store_i32(buf.data() + 8 * 36, 1);
  used = core::step_header_records;

  for (std::size_t i = 0; i < 3 * std::size_t(c.node_count); ++i) {
    std::byte* p = slot();
    if (!p) return false;
    sysio::store_f64(p, static_cast<double>(c.coordinates[i]));
  }
  for (std::size_t i = 0; i < 8 * std::size_t(c.element_count); ++i) {
    std::byte* p = slot();
    if (!p) return false;
    sysio::store_i32(p, c.connectivity[i]);
    // Four zero bytes fill out the record after each 32-bit value.
    sysio::store_i32(p + 4, 0);
  }
  for (std::size_t i = 0; i < std::size_t(c.element_count); ++i) {
    std::byte* p = slot();
    if (!p) return false;
    sysio::store_i32(p, c.element_objects[i]);
    sysio::store_i32(p + 4, 0);
  }
  // Everything behind the object numbers is zero: empty results, no contact points, node groups of
  // zeros, room temperature 0.0, the extension header, the counts and one more record.
  std::int64_t zeros = l.last + 1 - (l.start_of(core::StepBlock::element_objects) + c.element_count) + 1;
  // The zeros first fill what is left of the current chunk; then whole zero chunks are sent from
  // one zeroed buffer, and the final flush sends the remainder.
  const std::size_t top_up = std::min<std::size_t>(kChunkRecords - used, std::size_t(zeros));
  std::fill(buf.begin() + std::ptrdiff_t(8 * used), buf.begin() + std::ptrdiff_t(8 * (used + top_up)), std::byte{0});
  used += top_up;
  zeros -= std::int64_t(top_up);
  if (!flush()) return false;
  // Whole chunks of zeros straight from one zeroed buffer.
  std::fill(buf.begin(), buf.end(), std::byte{0});
  for (; zeros >= std::int64_t(kChunkRecords); zeros -= std::int64_t(kChunkRecords))
    if (!put(std::span<const std::byte>(buf.data(), buf.size()))) return false;
  used = std::size_t(zeros);
  return flush();
}

}  // namespace

std::string path_for_model(std::string_view model_path) {
  std::string stem = sysio::case_stem(sysio::trim_right(model_path));
  return stem + "_initial.r3d";
}

// Example: 10 nodes and 2 elements give 74 + 410 + 34 = 518 records, or 4144 bytes; encode uses
// this only to reserve space.
std::int64_t record_count(std::int64_t nodes, std::int64_t elements) { return 74 + 41 * nodes + 17 * elements; }

Outcome check(const Content& c) {
  if (c.node_count < 0 || c.element_count < 0) return failed(Status::damaged, "negative node or element count");
  // Arrays longer than their counts pass, and only the leading entries the counts name are
  // written.
  if (c.coordinates.size() < 3 * std::size_t(c.node_count) ||
      c.connectivity.size() < 8 * std::size_t(c.element_count) ||
      c.element_objects.size() < std::size_t(c.element_count))
    return failed(Status::damaged, "a mesh array holds fewer entries than its count");
  return Outcome{};
}

Outcome encode(const Content& c, std::vector<std::byte>& out) {
  if (Outcome o = check(c); !o) return o;
  std::vector<std::byte> bytes;
  bytes.reserve(std::size_t(record_count(c.node_count, c.element_count)) * 8);
  emit(c, [&](std::span<const std::byte> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  out = std::move(bytes);
  return Outcome{};
}

Outcome stream(const Content& c, sysio::AtomicFile& file) {
  if (Outcome o = check(c); !o) return o;
  sysio::IoStatus st;
  bool ok = emit(c, [&](std::span<const std::byte> b) {
    st = file.write(b);
    return st.ok();
  });
  // The callback kept the status of the failed write in st.
  if (!ok) return failed(Status::write_failed, st.message());
  return Outcome{};
}

Outcome write(const std::filesystem::path& path, const Content& c) {
  if (Outcome o = check(c); !o) return o;
  sysio::AtomicFile file;
  sysio::IoStatus st = sysio::AtomicFile::create(path, file);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  // stream neither commits nor discards, so write discards here on any failure and no partial file
  // is committed.
  if (Outcome o = stream(c, file); !o) {
    file.discard();
    return o;
  }
  st = file.commit();
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return Outcome{};
}

}  // namespace formats::initial_result_file
