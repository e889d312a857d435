#pragma once
// List-directed ("free format") input over a whole file held in memory.
//  - A UTF-8 byte-order mark at the start is dropped; lines end at LF, one CR before it is dropped.
//  - Each read starts at the start of the next unread line, takes its values in order, goes on to
//    following lines while it needs more (blank lines are passed over), and leaves the rest of its
//    last line unread. A read with no items consumes exactly one line.
//  - Separators: blank, tab, CR, line end, and one comma; a null value (",,", or a comma before the
//    first value of a read) is Bad. '/' and quotes are ordinary bytes; "r*c" is Bad.
//  - End of file before a read has all its values: Eof, the values read so far are stored. A token
//    that does not parse: Bad, the values before it are stored and its line is consumed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sysio/fields.hpp"
#include "sysio/io_status.hpp"

namespace sysio {

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  int values = 0;         // values stored by this read
  std::int64_t line = 0;  // 1-based line where the read ended (or of the bad token)
  explicit operator bool() const { return status == ReadStatus::Ok; }
};

struct TextLine {
  ReadStatus status = ReadStatus::Ok;  // Eof when no line is left
  std::string text;                    // trailing blanks removed
  bool cut = false;                    // non-blank bytes beyond the width were lost
};

template <class T>
struct Discard {  // read and drop n values of type T
  int n = 1;
};

// One item as the reader sees it.
struct ListItem {
  enum Type : std::uint8_t { Int32, Float, Double, Token, SkipInt, SkipReal };
  Type type;
  void* p;
  std::size_t n;
};

class ListReader {
 public:
  ListReader() = default;
  explicit ListReader(std::string text);
  // The whole file, at most max_bytes of it (read_file); missing file: NotFound.
  static IoStatus open(const std::filesystem::path& p, ListReader& out, std::int64_t max_bytes);

  template <class... Items>
  ReadResult read(Items&&... items) {
    if constexpr (sizeof...(Items) == 0) {
      return skip();
    } else {
      ListItem arr[] = {to_item(items)...};
      return read_items(arr, sizeof...(Items));
    }
  }
  ReadResult read_items(const ListItem* items, std::size_t count);
  ReadResult skip();                                             // a read with no items: one line
  TextLine line(std::size_t width = 256, std::size_t skip = 0);  // (A256): line(256); (1X,A256): line(256, 1)
  std::string_view raw_line();                                   // the next line as is (CR dropped); empty at end
  bool at_end() const { return pos_ >= text_.size(); }
  std::int64_t line_number() const { return line_; }  // lines consumed so far
  std::size_t position() const { return pos_; }       // offset in text() of the next unread line
  const std::string& text() const { return text_; }

 private:
  static ListItem to_item(std::int32_t& v) { return {ListItem::Int32, &v, 1}; }
  static ListItem to_item(float& v) { return {ListItem::Float, &v, 1}; }
  static ListItem to_item(double& v) { return {ListItem::Double, &v, 1}; }
  static ListItem to_item(std::string& v) { return {ListItem::Token, &v, 1}; }
  static ListItem to_item(std::span<std::int32_t>& v) { return {ListItem::Int32, v.data(), v.size()}; }
  static ListItem to_item(std::span<float>& v) { return {ListItem::Float, v.data(), v.size()}; }
  static ListItem to_item(std::span<double>& v) { return {ListItem::Double, v.data(), v.size()}; }
  static ListItem to_item(std::vector<std::int32_t>& v) { return {ListItem::Int32, v.data(), v.size()}; }
  static ListItem to_item(std::vector<float>& v) { return {ListItem::Float, v.data(), v.size()}; }
  static ListItem to_item(std::vector<double>& v) { return {ListItem::Double, v.data(), v.size()}; }
  static ListItem to_item(Discard<std::int32_t>& v) {
    return {ListItem::SkipInt, nullptr, std::size_t(v.n < 0 ? 0 : v.n)};
  }
  static ListItem to_item(Discard<float>& v) { return {ListItem::SkipReal, nullptr, std::size_t(v.n < 0 ? 0 : v.n)}; }
  static ListItem to_item(Discard<double>& v) { return {ListItem::SkipReal, nullptr, std::size_t(v.n < 0 ? 0 : v.n)}; }
  static ListItem to_item(const Discard<std::int32_t>& v) {
    return {ListItem::SkipInt, nullptr, std::size_t(v.n < 0 ? 0 : v.n)};
  }
  static ListItem to_item(const Discard<float>& v) {
    return {ListItem::SkipReal, nullptr, std::size_t(v.n < 0 ? 0 : v.n)};
  }
  static ListItem to_item(const Discard<double>& v) {
    return {ListItem::SkipReal, nullptr, std::size_t(v.n < 0 ? 0 : v.n)};
  }

  void next_line_bounds(std::size_t& b, std::size_t& e) const;  // line at pos_, CR excluded
  std::string text_;
  std::size_t pos_ = 0;  // always at a line start between reads
  std::int64_t line_ = 0;
};

}  // namespace sysio
