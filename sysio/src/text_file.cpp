/*
 * Formats text records into a sink's in-memory string. TextFileWriter passes that string to an
 * AtomicFile each time it reaches kFlushAt, and commits only when no field was refused and no
 * write failed. TextBuffer keeps the whole text in memory.
 */
#include "sysio/text_file.hpp"

#include "sysio/memory.hpp"

namespace sysio {

namespace {

void text_record(RecordSink& sink, std::string_view line) {
  bool ok = put_a(sink.out, line, -1);
  if (!ok && sink.policy == FieldPolicy::Refuse && sink.error_record == 0) {
    // Only the first refusal is kept, as a 1-based record number: after three good records, a
    // failing fourth gives 4.
    sink.error_record = sink.records + 1;
    sink.error_descriptor.assign(1, 'A');
  }
  sink.out += sink.record_end;
  ++sink.records;
}

}  // namespace

IoStatus TextFileWriter::create(const std::filesystem::path& target, TextFileWriter& out, FieldPolicy policy,
                                WriteMode mode) {
  out = TextFileWriter{};
  out.sink_.policy = policy;
  out.sink_.record_end = kRecordEnd;
  IoStatus st = AtomicFile::create(target, out.file_, mode);
  out.write_error_ = st;  // a writer that could not be created reports it again at commit()
  return st;
}

void TextFileWriter::write_text(std::string_view line) {
  text_record(sink_, line);
  if (sink_.out.size() >= kFlushAt) flush();
}

void TextFileWriter::flush() {
  // After a refusal or a write error, buffered text is dropped without being written. The buffer
  // is still cleared, so memory does not grow.
  if (write_error_.ok() && sink_.error_record == 0) {
    IoStatus st = file_.write(sink_.out);
    if (!st.ok()) write_error_ = st;
  }
  sink_.out.clear();
}

IoStatus TextFileWriter::commit() {
  flush();
  // A refused field is reported ahead of any write error, and the target is left untouched.
  if (sink_.error_record != 0 && sink_.policy == FieldPolicy::Refuse) {
    IoStatus st = io_error(IoKind::FieldOverflow, file_.target().string(), 0, sink_.error_descriptor);
    st.record = sink_.error_record;
    file_.discard();
    return st;
  }
  if (!write_error_.ok()) {
    file_.discard();
    return write_error_;
  }
  return file_.commit();
}

void TextFileWriter::discard() {
  sink_.out.clear();
  file_.discard();
}

void TextBuffer::write_text(std::string_view line) { text_record(sink_, line); }

// The buffer only grows here. The huge-page advice covers just the fresh, unused capacity after
// the current text.
void TextBuffer::reserve(std::size_t bytes) {
  if (sink_.out.capacity() >= bytes) return;
  sink_.out.reserve(bytes);
  // Fresh pages of a large text cost more than its formatting on some machines.
  prefer_huge_pages(sink_.out.data() + sink_.out.size(), sink_.out.capacity() - sink_.out.size());
}

}  // namespace sysio
