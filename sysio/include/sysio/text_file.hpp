#pragma once
// Formatted text files: every record ends with CR LF, the last one too. Writes go through AtomicFile;
// with FieldPolicy::Refuse (the default) a field error discards the new file at commit() and the old
// one stays.
#include <filesystem>
#include <string>
#include <string_view>

#include "sysio/atomic_file.hpp"
#include "sysio/format.hpp"

namespace sysio {

inline constexpr const char* kRecordEnd = "\r\n";

class TextFileWriter {
 public:
  TextFileWriter() = default;
  TextFileWriter(TextFileWriter&&) noexcept = default;
  TextFileWriter& operator=(TextFileWriter&&) noexcept = default;

  static IoStatus create(const std::filesystem::path& target, TextFileWriter& out,
                         FieldPolicy policy = FieldPolicy::Refuse, WriteMode mode = WriteMode::Replace);

  template <class... Items>
  void write(const Format& f, const Items&... items) {
    format_into(sink_, f, items...);
    if (sink_.out.size() >= kFlushAt) flush();
  }
  void write_text(std::string_view line);  // one record as is; CR or LF in it is a field error
  IoStatus commit();                       // field error under Refuse: nothing written, FieldOverflow
  void discard();

  std::int64_t records() const { return sink_.records; }
  bool has_field_error() const { return sink_.error_record != 0; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void flush();
  AtomicFile file_;
  RecordSink sink_;
  IoStatus write_error_;
};

// The whole text of records written with CR LF ends, for building files in memory (tests, callers
// that hand text to write_file_atomically).
class TextBuffer {
 public:
  explicit TextBuffer(FieldPolicy policy = FieldPolicy::Refuse) { sink_.policy = policy; }
  template <class... Items>
  void write(const Format& f, const Items&... items) {
    format_into(sink_, f, items...);
  }
  void write_text(std::string_view line);
  const std::string& text() const { return sink_.out; }
  void reserve(std::size_t bytes);  // room for the text to come (large rooms prefer huge pages)
  // The text, taken out without a copy; the buffer is empty afterwards.
  std::string release() {
    std::string s = std::move(sink_.out);
    sink_.out.clear();
    return s;
  }
  std::int64_t records() const { return sink_.records; }
  bool has_field_error() const { return sink_.error_record != 0; }
  std::int64_t error_record() const { return sink_.error_record; }
  const std::string& error_descriptor() const { return sink_.error_descriptor; }

 private:
  RecordSink sink_;
};

}  // namespace sysio
