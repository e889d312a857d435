/*
 * Reads and builds files of fixed 8-byte records numbered from 1. DirectReader holds a descriptor
 * and size from open_for_reading. Each typed read goes through fetch, which range-checks against
 * records() and fills buf_ with positional reads; the values are then decoded from buf_ with
 * load_i32 or load_f64. DirectWriter keeps the whole file in bytes_, growing it with zero bytes as
 * higher records are set. commit then hands it to write_file_atomically in one piece.
 */
#include "sysio/direct_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "open_for_reading.hpp"
#include "sysio/bytes.hpp"

namespace sysio {

// Byte offset of record k, for example k = 3 gives 16. Returns -1 for k below 1 or when (k - 1) *
// 8 would overflow int64.
std::int64_t direct_offset(std::int64_t k) {
  if (k < 1 || k - 1 > std::numeric_limits<std::int64_t>::max() / 8) return -1;
  return (k - 1) * 8;
}

// Delegates to move assignment, which closes this object's descriptor only when it is
// non-negative.
DirectReader::DirectReader(DirectReader&& o) noexcept { *this = std::move(o); }

DirectReader& DirectReader::operator=(DirectReader&& o) noexcept {
  if (this != &o) {
    // Our own descriptor is closed before taking the other's, so it is not leaked.
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    size_ = o.size_;
    buf_ = std::move(o.buf_);
    // The source gives up the descriptor so its destructor cannot close the one now held here.
    o.fd_ = -1;
    o.size_ = 0;
  }
  return *this;
}

DirectReader::~DirectReader() {
  if (fd_ >= 0) ::close(fd_);
}

IoStatus DirectReader::open(const std::filesystem::path& p, DirectReader& out) {
  // Assigning an empty reader closes whatever out held, so a failed open leaves out with no
  // descriptor.
  out = DirectReader{};
  int fd = -1;
  std::int64_t size = 0;
  if (IoStatus s = open_for_reading(p, fd, size); !s) return s;
  out.fd_ = fd;
  out.size_ = size;
  return io_ok();
}

namespace {

// `bytes` bytes at `off`, in as many preads as the system needs.
RecStatus read_at(int fd, void* to, std::size_t bytes, std::int64_t off) {
  char* dst = static_cast<char*>(to);
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::pread(fd, dst + got, bytes - got, off + std::int64_t(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return RecStatus::IoError;
    }
    if (n == 0) return RecStatus::Short;  // the file shrank
    got += std::size_t(n);
  }
  return RecStatus::Ok;
}

}  // namespace

// Reads records first .. first+count-1 into buf_ with one pread.
RecStatus DirectReader::fetch(std::int64_t first, std::size_t count) {
  // A reader that is not open reports IoError, not Short.
  if (fd_ < 0) return RecStatus::IoError;
  std::int64_t off = direct_offset(first);
  if (off < 0) return RecStatus::Short;
  if (count == 0) return RecStatus::Ok;
  // Records left from first onward. For example, with records() = 10 and first = 8, avail = 3, so
  // count 4 is Short.
  const std::int64_t avail = records() - (first - 1);
  if (avail < 0 || std::uint64_t(avail) < count) return RecStatus::Short;
  const std::size_t bytes = count * 8;
  buf_.resize(bytes);
  return read_at(fd_, buf_.data(), bytes, off);
}

RecStatus DirectReader::integer(std::int64_t k, std::int32_t& v) {
  RecStatus st = fetch(k, 1);
  // Only the first 4 bytes of the record are decoded; the other 4 are ignored.
  if (st == RecStatus::Ok) v = load_i32(buf_.data());
  return st;
}

RecStatus DirectReader::real(std::int64_t k, double& v) {
  RecStatus st = fetch(k, 1);
  if (st == RecStatus::Ok) v = load_f64(buf_.data());
  return st;
}

RecStatus DirectReader::real(std::int64_t k, float& v) {
  double d;
  RecStatus st = real(k, d);
  // The value is read as a double and narrowed, so precision beyond float is lost.
  if (st == RecStatus::Ok) v = static_cast<float>(d);
  return st;
}

RecStatus DirectReader::reals(std::int64_t first, std::span<float> out) {
  RecStatus st = fetch(first, out.size());
  if (st != RecStatus::Ok) return st;
  // Record k of the batch starts 8 * k bytes into buf_.
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = static_cast<float>(load_f64(buf_.data() + 8 * k));
  return st;
}

RecStatus DirectReader::reals(std::int64_t first, std::span<double> out) {
  RecStatus st = fetch(first, out.size());
  if (st != RecStatus::Ok) return st;
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = load_f64(buf_.data() + 8 * k);
  return st;
}

RecStatus DirectReader::integers(std::int64_t first, std::span<std::int32_t> out) {
  RecStatus st = fetch(first, out.size());
  if (st != RecStatus::Ok) return st;
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = load_i32(buf_.data() + 8 * k);
  return st;
}

// Reads straight into out, bypassing buf_. out must hold whole records, for example 24 bytes is 3
// records.
RecStatus DirectReader::raw(std::int64_t first, std::span<std::byte> out) {
  if (fd_ < 0) return RecStatus::IoError;
  const std::int64_t off = direct_offset(first);
  if (off < 0 || out.size() % 8 != 0) return RecStatus::Short;
  const std::size_t count = out.size() / 8;
  const std::int64_t avail = records() - (first - 1);
  if (avail < 0 || std::uint64_t(avail) < count) return RecStatus::Short;
  return read_at(fd_, out.data(), out.size(), off);
}

// Grows bytes_ to cover records k .. k+count-1 and returns a pointer to record k. For example, k =
// 2 and count = 3 give off 8 and end 32. A resize can invalidate pointers from earlier calls.
std::byte* DirectWriter::slot(std::int64_t k, std::size_t count) {
  std::int64_t off = direct_offset(k);
  if (off < 0) throw std::logic_error("sysio: direct-access record number below 1");
  std::size_t end = std::size_t(off) + count * 8;
  if (bytes_.size() < end) bytes_.resize(end, std::byte(0));
  return bytes_.data() + off;
}

void DirectWriter::set_integer(std::int64_t k, std::int32_t v) {
  std::byte* p = slot(k, 1);
  store_i32(p, v);
  // The upper half is zeroed explicitly so a record that earlier held a real keeps no stale bytes.
  store_le32(p + 4, 0);
}

void DirectWriter::set_real(std::int64_t k, double v) { store_f64(slot(k, 1), v); }

void DirectWriter::set_reals(std::int64_t first, std::span<const float> v) {
  std::byte* p = slot(first, v.size());
  for (std::size_t k = 0; k < v.size(); ++k) store_f64(p + 8 * k, static_cast<double>(v[k]));
}

void DirectWriter::set_reals(std::int64_t first, std::span<const double> v) {
  std::byte* p = slot(first, v.size());
  for (std::size_t k = 0; k < v.size(); ++k) store_f64(p + 8 * k, v[k]);
}

void DirectWriter::set_integers(std::int64_t first, std::span<const std::int32_t> v) {
  std::byte* p = slot(first, v.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    store_i32(p + 8 * k, v[k]);
    store_le32(p + 8 * k + 4, 0);
  }
}

// Writes the whole buffer, including zero-filled records that were never set; bytes_ itself is
// kept.
IoStatus DirectWriter::commit(const std::filesystem::path& target, WriteMode mode) {
  return write_file_atomically(target, std::span<const std::byte>(bytes_), mode);
}

}  // namespace sysio
