/*
 * Reads and writes records framed by a 4-byte length before and after the payload. UnfReader holds
 * the whole file, and next() checks both markers before giving UnfRecord a pointer into that
 * string. Each UnfRecord field read advances its offset, so a record is usable only while its
 * reader lives. UnfWriter gathers one record in rec_, end_record frames it into out_, and commit
 * writes out_ through write_file_atomically.
 */
#include "sysio/unformatted.hpp"

#include "sysio/bytes.hpp"
#include "sysio/fixed_text.hpp"

namespace sysio {

namespace {
const std::byte* bytes_of(const std::string& s, std::size_t at) {
  return reinterpret_cast<const std::byte*>(s.data()) + at;
}
}  // namespace

RecStatus UnfRecord::i32(std::int32_t& v) {
  // A short read returns Short and leaves the offset where it was.
  if (left() < 4) return RecStatus::Short;
  v = load_i32(data_ + at_);
  at_ += 4;
  return RecStatus::Ok;
}

RecStatus UnfRecord::f64(double& v) {
  if (left() < 8) return RecStatus::Short;
  v = load_f64(data_ + at_);
  at_ += 8;
  return RecStatus::Ok;
}

RecStatus UnfRecord::text(std::string& v, std::size_t n) {
  if (left() < n) return RecStatus::Short;
  v = decode_fixed(std::span<const std::byte>(data_ + at_, n));
  at_ += n;
  return RecStatus::Ok;
}

RecStatus UnfRecord::skip(std::size_t n) {
  if (left() < n) return RecStatus::Short;
  at_ += n;
  return RecStatus::Ok;
}

UnfReader::UnfReader(std::string bytes) : data_(std::move(bytes)) {}

IoStatus UnfReader::open(const std::filesystem::path& p, UnfReader& out, std::int64_t max_bytes) {
  std::string s;
  IoStatus st = read_file(p, s, max_bytes);
  out = UnfReader(std::move(s));
  return st;
}

RecStatus UnfReader::next(UnfRecord& rec) {
  // The record is reset first, so any failure leaves it empty.
  rec = UnfRecord{};
  const std::size_t left = data_.size() - at_;
  // No bytes left is a clean end. One to three bytes cannot hold a marker and count as Corrupt.
  if (left == 0) return RecStatus::Eof;
  if (left < 4) return RecStatus::Corrupt;
  const std::int32_t len = load_i32(bytes_of(data_, at_));
  // The length is checked against the bytes present before anything is used or allocated.
  if (len < 0 || std::size_t(len) > left - 4 || left - 4 - std::size_t(len) < 4) return RecStatus::Corrupt;
  // With 12 bytes left and len 4, the two markers and 4 payload bytes fill exactly 12. A len of 5
  // leaves 3 bytes for the trailing marker and fails.
  const std::size_t payload = at_ + 4;
  // The trailing marker must repeat the leading one.
  if (load_i32(bytes_of(data_, payload + std::size_t(len))) != len) return RecStatus::Corrupt;
  rec.data_ = bytes_of(data_, payload);
  rec.size_ = std::size_t(len);
  at_ = payload + std::size_t(len) + 4;
  ++records_;
  return RecStatus::Ok;
}

UnfWriter& UnfWriter::i32(std::int32_t v) {
  std::byte b[4];
  store_i32(b, v);
  rec_.append(reinterpret_cast<const char*>(b), 4);
  return *this;
}

UnfWriter& UnfWriter::f64(double v) {
  std::byte b[8];
  store_f64(b, v);
  rec_.append(reinterpret_cast<const char*>(b), 8);
  return *this;
}

UnfWriter& UnfWriter::text(std::string_view s, std::size_t n) {
  // The text is cut or padded with spaces to exactly n bytes: "ab" with n 4 becomes "ab  ".
  std::string_view t = s.substr(0, std::min(s.size(), n));
  rec_.append(t);
  rec_.append(n - t.size(), ' ');
  return *this;
}

void UnfWriter::end_record() {
  std::byte m[4];
  store_i32(m, std::int32_t(rec_.size()));
  out_.append(reinterpret_cast<const char*>(m), 4);
  out_.append(rec_);
  out_.append(reinterpret_cast<const char*>(m), 4);
  rec_.clear();
}

IoStatus UnfWriter::commit(const std::filesystem::path& target, WriteMode mode) {
  // A pending record is closed first. A record with no bytes is not written.
  if (!rec_.empty()) end_record();
  return write_file_atomically(target, out_, mode);
}

}  // namespace sysio
