/*
 * Reads and writes a 23-record remesh control file: a path line, nineteen numeric records, and
 * three object-list texts. A single table, numeric_records, ties each numeric member of a Control
 * to its written field, so reading, writing, start values and error messages all follow the same
 * file order. Reading is list-directed and can round reals to single precision. Writing uses fixed
 * layouts and refuses any value or text that its field cannot hold. Helpers parse and build
 * dash-separated integer lists, where "none" stands for an empty list.
 */
#include "formats/remesh_control.hpp"

#include <array>
#include <charconv>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats::remesh_control {

namespace {

// One item of a numeric record: an integer or a real of the record.
struct Item {
  // In the table exactly one of i and r is set, which selects the integer or real path everywhere.
  int* i = nullptr;
  double* r = nullptr;
  // The member name as text, taken by the macros, and used in refusal messages.
  const char* name = "";
  const char* field = "";  // its descriptor in the written layout
};

struct Record {
  // The written layout of the record; the table gives no record more than four items, which the
  // four-slot arrays in read_text and encode rely on.
  const char* layout;
  std::vector<Item> items;
};

// Records 2 to 20 in file order, with their written layouts.
std::array<Record, 19> numeric_records(Control& c) {
// Each macro stringises the member name and points into c, so the returned table is only valid
// while c lives.
#define I3(v) Item{&c.v, nullptr, #v, "I3"}
#define I7(v) \
  Item { &c.v, nullptr, #v, "I7" }
#define F5(v) \
  Item { nullptr, &c.v, #v, "F5.1" }
#define F10(v) \
  Item { nullptr, &c.v, #v, "F10.4" }
#define E18(v) \
  Item { nullptr, &c.v, #v, "E18.7" }
  // Entries are in file order; index k is record k + 2.
  std::array<Record, 19> records = {{
      {"(4(1X,I3))", {I3(reserved_2), I3(input_kind), I3(object_count), I3(selected_object)}},
      {"(2(1X,I3))", {I3(reserved_3), I3(transfer_method)}},
      {"(3(1X,I3))", {I3(symmetry_xy), I3(symmetry_yz), I3(symmetry_zx)}},
      {"(1X,I3,1X,E18.7)", {I3(angular_symmetry), E18(symmetry_angle)}},
      {"(4(1X,I3))", {I3(box_type), I3(reserved_6a), I3(reserved_6b), I3(reserved_6c)}},
      {"(1X,I7,1X,F5.1,2(1X,I3))", {I7(cell_count), F5(edge_angle), I3(repair_rounds), I3(repair_rounds_2)}},
      {"(2(1X,I7),2(1X,I3))",
       {I7(generated_node_count), I7(generated_element_count), I3(edges_reproduced), I3(element_test_passed)}},
      {"(1X,F5.1,1X,E18.7)", {F5(tuning_angle), E18(reprojection_tolerance)}},
      {"(2(1X,I3))", {I3(status_surface), I3(status_remesh)}},
      {"(2(1X,I3))", {I3(reserved_11), I3(status_assemble)}},
      {"(2(1X,I3))", {I3(status_renumber), I3(status_transfer)}},
      {"(2(1X,I3))", {I3(status_contact), I3(status_boundary)}},
      {"(2(1X,I3))", {I3(reserved_14a), I3(reserved_14b)}},
      {"(4(1X,I3))", {I3(refinement_on), I3(refinement_shape), I3(reserved_15a), I3(reserved_15b)}},
      {"(4(1X,I3))", {I3(reserved_16a), I3(reserved_16b), I3(reserved_16c), I3(reserved_16d)}},
      {"(4(1X,F5.1))", {F5(reserved_17), F5(box_centre_x), F5(box_centre_y), F5(box_centre_z)}},
      {"(4(1X,F5.1))", {F5(box_rotation_z), F5(box_rotation_y), F5(box_rotation_x), F5(refinement_radius)}},
      {"(3(1X,F10.4))", {F10(refinement_centre_1_x), F10(refinement_centre_1_y), F10(refinement_centre_1_z)}},
      {"(3(1X,F10.4))", {F10(refinement_centre_2_x), F10(refinement_centre_2_y), F10(refinement_centre_2_z)}},
  }};
#undef I3
#undef I7
#undef F5
#undef F10
#undef E18
  return records;
}

// The range a field holds, for the refusal message.
const char* field_range(std::string_view field) {
  // Each range is what the descriptor's width can print. For example, I3 has three characters,
  // giving -99 to 999.
  if (field == "I3") return "-99 to 999";
  if (field == "I7") return "-999999 to 9999999";
  if (field == "F5.1") return "-99.9 to 999.9";
  if (field == "F10.4") return "-9999.9999 to 99999.9999";
  // E18.7, and any other field, only refuses non-finite values.
  return "finite values";
}

// The first item of a record that its field cannot hold (formatted alone with its descriptor).
const Item* item_not_fitting(const Record& r) {
  // Formats each item alone with its own descriptor, to say which member failed when a whole
  // record overflows.
  for (const Item& it : r.items) {
    const sysio::Format f{std::string("(") + it.field + ")"};
    const sysio::FormatItem fi = it.i ? sysio::FormatItem{sysio::FormatItem::Int32, it.i, 1}
                                      : sysio::FormatItem{sysio::FormatItem::Double, it.r, 1};
    sysio::RecordSink sink;
    sysio::format_items(f, &fi, 1, sink);
    if (sink.error_record != 0) return &it;
  }
  return nullptr;
}

// The parsed layouts, once.
const std::vector<sysio::Format>& layouts() {
  // Parsed once from a throwaway Control, since the layouts do not depend on values; C++
  // initialises this static once, even across threads.
  static const std::vector<sysio::Format> f = [] {
    Control c;
    std::vector<sysio::Format> v;
    for (const Record& r : numeric_records(c)) v.emplace_back(r.layout);
    return v;
  }();
  return f;
}

const sysio::Format& text_layout() {
  static const sysio::Format f{"(A256)"};
  return f;
}

// A read that hits the end gets "ends early"; any other failure is reported as a value that is not
// a number of its kind.
Outcome record_fault(int record, sysio::ReadStatus st) {
  return failed(Status::damaged,
                "record " + std::to_string(record) +
                    (st == sysio::ReadStatus::Eof ? ": the file ends early" : ": a value is not a number of its kind"),
                record);
}

// A list text as one free-form token, as each of records 21 to 23 is read.
Outcome read_token(sysio::ListReader& in, int record, std::string& out) {
  std::string tok;
  sysio::ReadResult r = in.read(tok);
  if (r.status != sysio::ReadStatus::Ok) return record_fault(record, r.status);
  // Refused rather than cut short, so a longer list is never read as a shorter one.
  if (tok.size() > text_width)
    return failed(Status::damaged, "record " + std::to_string(record) + ": a list longer than 256 characters", record);
  out = std::move(tok);
  return {};
}

}  // namespace

Control start_values() {
  Control c;
  // Every text becomes "error" and every number -1, so fields a read does not reach still show
  // these values.
  c.target_path = c.object_list_1 = c.object_list_2 = c.remeshed_objects = "error";
  for (Record& r : numeric_records(c))
    for (Item& it : r.items) {
      if (it.i) *it.i = -1;
      if (it.r) *it.r = -1.0;
    }
  return c;
}

Outcome read_text(std::string_view text, Control& c, Precision precision) {
  sysio::ListReader in{std::string(text)};
  // Record 1 is a whole line, up to text_width characters, and it is not split into tokens.
  sysio::TextLine first = in.line(text_width);
  if (first.status != sysio::ReadStatus::Ok) return record_fault(1, first.status);
  c.target_path = first.text;
  int record = 2;
  for (Record& r : numeric_records(c)) {
    std::array<sysio::ListItem, 4> items{};
    // For single precision, reals are read into floats here and widened afterwards, so the Control
    // gets single-precision values.
    std::array<float, 4> singles{};
    for (std::size_t k = 0; k < r.items.size(); ++k) {
      if (r.items[k].i)
        items[k] = {sysio::ListItem::Int32, r.items[k].i, 1};
      else if (precision == Precision::single)
        items[k] = {sysio::ListItem::Float, &singles[k], 1};
      else
        items[k] = {sysio::ListItem::Double, r.items[k].r, 1};
    }
    sysio::ReadResult res = in.read_items(items.data(), r.items.size());
    // Copies only the res.values items actually read, so on a failure the values read before it
    // are still stored.
    if (precision == Precision::single)
      for (int k = 0; k < res.values; ++k)
        if (r.items[std::size_t(k)].r) *r.items[std::size_t(k)].r = singles[std::size_t(k)];
    if (res.status != sysio::ReadStatus::Ok) return record_fault(record, res.status);
    ++record;
  }
  if (Outcome o = read_token(in, 21, c.object_list_1); !o) return o;
  if (Outcome o = read_token(in, 22, c.object_list_2); !o) return o;
  return read_token(in, 23, c.remeshed_objects);
}

Outcome read(const std::filesystem::path& path, Control& c, Precision precision) {
  // Some twenty records of numbers and object lists.
  constexpr std::int64_t max_file_bytes = std::int64_t{1} << 20;
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text, max_file_bytes);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return read_text(text, c, precision);
}

Outcome encode(const Control& in, std::string& out) {
  out.clear();
  Control c = in;  // the record table takes references
  sysio::TextBuffer buf;
  auto text_record = [&](const std::string& s, int record, const char* name) -> Outcome {
    if (s.size() > text_width)
      return failed(Status::too_large,
                    "record " + std::to_string(record) + ": " + name + " is longer than 256 bytes (" +
                        std::to_string(s.size()) + ")",
                    record);
    // A line break would split the record into several lines when read back.
    if (s.find_first_of("\r\n") != std::string::npos)
      return failed(Status::too_large, "record " + std::to_string(record) + ": " + name + " holds a line break",
                    record);
    buf.write(text_layout(), s);
    return {};
  };
  // Readers drop a byte-order mark at the start of the file, so a path beginning with one would
  // come back as another path.
  if (c.target_path.rfind("\xEF\xBB\xBF", 0) == 0)
    return failed(Status::too_large, "record 1: target_path begins with a byte-order mark", 1);
  if (Outcome o = text_record(c.target_path, 1, "target_path"); !o) return o;
  // layouts()[k] matches numeric_records(c)[k], since both come from the same table in the same
  // order.
  const auto& fmt = layouts();
  std::size_t k = 0;
  for (const Record& r : numeric_records(c)) {
    std::array<sysio::FormatItem, 4> items{};
    for (std::size_t j = 0; j < r.items.size(); ++j)
      items[j] = r.items[j].i ? sysio::FormatItem{sysio::FormatItem::Int32, r.items[j].i, 1}
                              : sysio::FormatItem{sysio::FormatItem::Double, r.items[j].r, 1};
    // TextBuffer has no span-of-items entry, so format through a one-off sink with its policy.
    sysio::RecordSink sink;
    sysio::format_items(fmt[k], items.data(), r.items.size(), sink);
    if (sink.error_record != 0) {
      // Records are numbered from 2, after the path line.
      const int record = int(k) + 2;
      const Item* bad = item_not_fitting(r);
      const std::string what =
          bad ? std::string(bad->name) + " does not fit " + bad->field + " (" + field_range(bad->field) + ")"
              : "a value does not fit its field " + sink.error_descriptor;
      return failed(Status::too_large, "record " + std::to_string(record) + ": " + what, record);
    }
    sink.out.resize(sink.out.size() - 2);  // the record end; write_text adds it again
    buf.write_text(sink.out);
    ++k;
  }
  if (Outcome o = text_record(c.object_list_1, 21, "object_list_1"); !o) return o;
  if (Outcome o = text_record(c.object_list_2, 22, "object_list_2"); !o) return o;
  if (Outcome o = text_record(c.remeshed_objects, 23, "remeshed_objects"); !o) return o;
  out = buf.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const Control& c) {
  std::string bytes;
  if (Outcome o = encode(c, bytes); !o) return o;
  // Written with WriteMode::InPlace, and only after the whole text has been encoded.
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes), sysio::WriteMode::InPlace);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

// With count < 0, reads every entry, and "none" gives an empty list. Otherwise exactly count
// entries are read and any text after them is ignored. Entries are split at '-', so negative
// numbers cannot appear. Example: "3-5-8" with count -1 gives {3, 5, 8}, and with count 2 gives
// {3, 5}.
Outcome read_dash_list(std::string_view text, int count, std::vector<int>& out) {
  std::vector<int> values;
  std::size_t p = 0;
  const bool all = count < 0;
  text = sysio::trim_right(text);
  if (all && sysio::trim_left(text) == "none") {
    out.clear();
    return {};
  }
  for (int k = 0; all || k < count; ++k) {
    while (p < text.size() && text[p] == ' ') ++p;  // shifted left to its first non-blank
    if (p >= text.size()) {
      // A trailing '-' ends the list when every entry is wanted, but empty text still fails, as
      // entry 1 is missing.
      if (all && k > 0) break;
      return failed(Status::damaged, "entry " + std::to_string(k + 1) + " is missing", 0, std::int64_t(p));
    }
    std::size_t end = p;
    while (end < text.size() && text[end] != '-' && text[end] != ' ') ++end;
    std::int32_t v = 0;
    if (sysio::parse_int_token(text.substr(p, end - p), v) != sysio::ReadStatus::Ok)
      return failed(Status::damaged, "entry " + std::to_string(k + 1) + " is not a whole number", 0, std::int64_t(p));
    values.push_back(v);
    p = end;
    // With a fixed count, a blank also ends an entry, so "3 5" with count 2 reads {3, 5}; in all
    // mode only blanks may follow the last entry.
    if (p < text.size() && text[p] == '-')
      ++p;  // removed with its "-"
    else if (all) {
      if (!sysio::trim(text.substr(p)).empty())
        return failed(Status::damaged, "text after the last entry", 0, std::int64_t(p));
      break;
    }
  }
  out = std::move(values);
  return {};
}

std::string join_dash_list(const std::vector<int>& values) {
  // "none" mirrors read_dash_list in all mode, so an empty list reads back as empty.
  if (values.empty()) return "none";
  std::string s;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k) s += '-';
    s += sysio::i0(values[k]);
  }
  return s;
}

std::string join_flag_list(const std::vector<bool>& flags) {
  std::vector<int> v;
  // Index 0 is never listed. Example: {false, true, false, true} gives "1-3".
  for (std::size_t k = 1; k < flags.size(); ++k)
    if (flags[k]) v.push_back(int(k));
  return join_dash_list(v);
}

// Returns entry k, counting from 1. The earlier entries are only skipped, not parsed. A k below 1,
// fewer than k entries, or an entry k that is empty or not a number gives nullopt. Example:
// "4-9-2" with k 2 gives 9.
std::optional<int> object_list_entry(std::string_view text, int k) {
  std::size_t p = 0;
  for (int entry = 1; entry <= k; ++entry) {
    while (p < text.size() && text[p] == ' ') ++p;  // shifted left to its first non-blank
    std::size_t end = p;
    while (end < text.size() && text[end] != '-' && text[end] != ' ') ++end;
    if (entry == k) {
      std::int32_t v = 0;
      if (end == p || sysio::parse_int_token(text.substr(p, end - p), v) != sysio::ReadStatus::Ok) return std::nullopt;
      return v;
    }
    // Without a '-' after an entry there is no next entry.
    if (end >= text.size() || text[end] != '-') return std::nullopt;  // no entry k
    p = end + 1;                                                      // removed with its "-"
  }
  return std::nullopt;
}

std::vector<bool> read_flag_list(std::string_view text, int n) {
  // Index v stands for entry value v, and slot 0 is never set, so the vector has n + 1 slots.
  std::vector<bool> flags(std::size_t(n < 0 ? 0 : n) + 1, false);
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    std::size_t end = p;
    while (end < text.size() && text[end] != '-' && text[end] != ' ') ++end;
    std::int32_t v = 0;
    // Entries that are not numbers or lie outside 1..n are skipped rather than refused. Example:
    // "2-7-x" with n 5 sets only flags[2].
    if (end > p && sysio::parse_int_token(text.substr(p, end - p), v) == sysio::ReadStatus::Ok && v >= 1 && v <= n)
      flags[std::size_t(v)] = true;
    if (end >= text.size() || text[end] != '-') break;  // the last entry ends at its blank
    p = end + 1;
  }
  return flags;
}

}  // namespace formats::remesh_control
