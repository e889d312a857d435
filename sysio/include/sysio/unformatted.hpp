#pragma once
// Unformatted sequential records: int32 LE length L, L payload bytes, L again. Items are packed
// without padding: int32 LE, IEEE binary64 LE, single-byte characters blank-padded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "sysio/atomic_file.hpp"
#include "sysio/io_status.hpp"

namespace sysio {

enum class RecStatus { Ok, Eof, Short, Corrupt, IoError };

class UnfRecord {  // cursor over one record's payload
 public:
  RecStatus i32(std::int32_t& v);
  RecStatus f64(double& v);
  RecStatus text(std::string& v, std::size_t n);  // n bytes, trailing blanks/NULs removed
  RecStatus skip(std::size_t n);
  std::size_t size() const { return size_; }
  std::size_t left() const { return size_ - at_; }

 private:
  friend class UnfReader;
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};

class UnfReader {
 public:
  // The whole file in memory, at most max_bytes of it (read_file).
  static IoStatus open(const std::filesystem::path& p, UnfReader& out, std::int64_t max_bytes);
  explicit UnfReader(std::string bytes = {});
  // At a record start: no byte left is Eof; a partial marker, a negative or too large length, or a
  // trailing marker different from the leading one is Corrupt. Bytes left in the previous record
  // are skipped.
  RecStatus next(UnfRecord& rec);
  std::size_t bytes_left() const { return data_.size() - at_; }
  std::int64_t record_number() const { return records_; }

 private:
  std::string data_;
  std::size_t at_ = 0;
  std::int64_t records_ = 0;
};

class UnfWriter {  // builds the file in memory, commits through AtomicFile
 public:
  UnfWriter& i32(std::int32_t v);
  UnfWriter& f64(double v);
  UnfWriter& text(std::string_view s, std::size_t n);  // cut or padded with blanks to n bytes
  void end_record();
  const std::string& bytes() const { return out_; }
  IoStatus commit(const std::filesystem::path& target, WriteMode mode = WriteMode::Replace);

 private:
  std::string out_;
  std::string rec_;
};

}  // namespace sysio
