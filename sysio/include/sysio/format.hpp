#pragma once
// Formatted output through format strings parsed once: "(TR1,I5,TR2,3(TR2,D18.7))".
// Descriptors: Iw I0 Fw.d Ew.d Dw.d Aw A nX TRn r(...) 'literal'; '#' as a repeat count is filled in
// at run time by Format::with_repeat. Anything else throws std::logic_error at parse time.
//
// Record rules (one call = one WRITE statement):
//  - items run out: output stops at the next data descriptor or the final parenthesis; literals met
//    before it are written, pending X/TR blanks are dropped (never trailing blanks);
//  - more items than the format holds: the record ends, a new one starts and control reverts to the
//    last top-level group with its repeat count (or the start when there is no group);
//  - an empty item list writes one record with what precedes the first data descriptor.
// Items: int, long, long long (I), float, double (F E D), text (A: std::string, std::string_view,
// const char*), and std::span / std::vector of those, expanded element by element. A value of the
// wrong kind for its descriptor throws std::logic_error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sysio/fields.hpp"

namespace sysio {

struct FormatOp {
  enum Kind : std::uint8_t { I, F, E, D, A, Skip, Literal, Open, Close };
  Kind kind;
  int w = 0;         // field width; A: -1 when none; Skip: blanks; Open: repeat count
  int d = 0;         // decimals; Open/Close: index of the matching Close/Open
  std::string text;  // Literal
};

class Format {
 public:
  explicit Format(std::string_view text);                   // case-insensitive; blanks ignored
  static Format with_repeat(std::string_view text, int n);  // '#' is the run-time repeat count
  const std::string& text() const { return text_; }
  const std::vector<FormatOp>& ops() const { return ops_; }
  std::size_t reversion() const { return reversion_; }  // op index where reversion restarts
  bool has_data() const { return has_data_; }

 private:
  Format() = default;
  void parse(std::string_view text);
  std::string text_;
  std::vector<FormatOp> ops_;
  std::size_t reversion_ = 0;
  bool has_data_ = false;
};

// What to do with a field error (a number that does not fit, a non-finite real, a text longer than
// its Aw or holding CR/LF).
//  Refuse: write the Fortran text, remember the first error; commit() then keeps the old file and
//          returns FieldOverflow. For every file that is read back.
//  Stars:  Fortran behaviour, no error (texts that only people read).
//  Widen:  numbers at the width they need, no error (CSV exports read by spreadsheets).
enum class FieldPolicy { Refuse, Stars, Widen };

// One item as the interpreter sees it: a typed pointer and a count.
struct FormatItem {
  enum Type : std::uint8_t { Int32, Int64, Float, Double, Text, String };  // Text: std::string_view
  Type type;
  const void* p;
  std::size_t n;
};

// Where records go. The interpreter appends a record's bytes to `out` and calls end_record(); the
// first field error is reported through field_error().
struct RecordSink {
  std::string out;
  FieldPolicy policy = FieldPolicy::Refuse;
  std::int64_t records = 0;       // records completed so far
  std::int64_t error_record = 0;  // first field error: 1-based record number, 0 when none
  std::string error_descriptor;   // and its descriptor, e.g. "I5"
  const char* record_end = "\r\n";
};

void format_items(const Format& f, const FormatItem* items, std::size_t count, RecordSink& sink);

namespace detail {
template <class T>
FormatItem make_item(const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, int>) {
    return {FormatItem::Int32, &v, 1};
  } else if constexpr ((std::is_same_v<U, long> || std::is_same_v<U, long long>)&&sizeof(U) == 8) {
    return {FormatItem::Int64, &v, 1};
  } else if constexpr (std::is_same_v<U, float>) {
    return {FormatItem::Float, &v, 1};
  } else if constexpr (std::is_same_v<U, double>) {
    return {FormatItem::Double, &v, 1};
  } else if constexpr (std::is_same_v<U, std::string>) {
    return {FormatItem::String, &v, 1};
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    return {FormatItem::Text, &v, 1};
  } else {
    static_assert(sizeof(U) == 0, "unsupported format item: use int, long long, float, double or text");
  }
}

template <class E>
FormatItem make_span_item(const E* p, std::size_t n) {
  using U = std::remove_cv_t<E>;
  if constexpr (std::is_same_v<U, int>)
    return {FormatItem::Int32, p, n};
  else if constexpr (std::is_same_v<U, long long> || (std::is_same_v<U, long> && sizeof(long) == 8))
    return {FormatItem::Int64, p, n};
  else if constexpr (std::is_same_v<U, float>)
    return {FormatItem::Float, p, n};
  else if constexpr (std::is_same_v<U, double>)
    return {FormatItem::Double, p, n};
  else if constexpr (std::is_same_v<U, std::string>)
    return {FormatItem::String, p, n};
  else if constexpr (std::is_same_v<U, std::string_view>)
    return {FormatItem::Text, p, n};
  else
    static_assert(sizeof(U) == 0, "unsupported span element");
}

template <class T>
FormatItem to_item(const T& v, std::string_view* slot) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_convertible_v<const U&, const char*> && !std::is_same_v<U, std::nullptr_t>) {
    *slot = std::string_view(static_cast<const char*>(v));
    return {FormatItem::Text, slot, 1};
  } else if constexpr (requires {
                         v.data();
                         v.size();
                         typename U::value_type;
                       } &&
                       !std::is_same_v<U, std::string> && !std::is_same_v<U, std::string_view>) {
    return make_span_item(v.data(), v.size());
  } else {
    return make_item(v);
  }
}
}  // namespace detail

// Format items with the sink's policy; used by TextFileWriter and format_record.
template <class... Items>
void format_into(RecordSink& sink, const Format& f, const Items&... items) {
  if constexpr (sizeof...(Items) == 0) {
    format_items(f, nullptr, 0, sink);
  } else {
    std::array<std::string_view, sizeof...(Items)> slots{};
    std::size_t k = 0;
    std::array<FormatItem, sizeof...(Items)> arr{detail::to_item(items, &slots[k++])...};
    format_items(f, arr.data(), arr.size(), sink);
  }
}

// Internal write: the text of exactly one record, without a record end (more records than one
// throws std::logic_error). Field errors give the Fortran text (asterisks).
template <class... Items>
std::string format_record(const Format& f, const Items&... items) {
  RecordSink sink;
  sink.policy = FieldPolicy::Stars;
  sink.record_end = "\n";
  format_into(sink, f, items...);
  if (sink.records != 1) throw std::logic_error("format_record: not exactly one record");
  sink.out.pop_back();
  return std::move(sink.out);
}

}  // namespace sysio
