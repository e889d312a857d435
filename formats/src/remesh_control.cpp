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
  int* i = nullptr;
  double* r = nullptr;
};

struct Record {
  const char* layout;
  std::vector<Item> items;
};

// Records 2 to 20 in file order, with their written layouts.
std::array<Record, 19> numeric_records(Control& c) {
  auto I = [](int& v) { return Item{&v, nullptr}; };
  auto R = [](double& v) { return Item{nullptr, &v}; };
  return {{
      {"(4(1X,I3))", {I(c.reserved_2), I(c.input_kind), I(c.object_count), I(c.selected_object)}},
      {"(2(1X,I3))", {I(c.reserved_3), I(c.transfer_method)}},
      {"(3(1X,I3))", {I(c.symmetry_xy), I(c.symmetry_yz), I(c.symmetry_zx)}},
      {"(1X,I3,1X,E18.7)", {I(c.angular_symmetry), R(c.symmetry_angle)}},
      {"(4(1X,I3))", {I(c.box_type), I(c.reserved_6a), I(c.reserved_6b), I(c.reserved_6c)}},
      {"(1X,I7,1X,F5.1,2(1X,I3))", {I(c.cell_count), R(c.edge_angle), I(c.repair_rounds), I(c.repair_rounds_2)}},
      {"(2(1X,I7),2(1X,I3))",
       {I(c.generated_node_count), I(c.generated_element_count), I(c.edges_reproduced), I(c.element_test_passed)}},
      {"(1X,F5.1,1X,E18.7)", {R(c.tuning_angle), R(c.reprojection_tolerance)}},
      {"(2(1X,I3))", {I(c.status_surface), I(c.status_remesh)}},
      {"(2(1X,I3))", {I(c.reserved_11), I(c.status_assemble)}},
      {"(2(1X,I3))", {I(c.status_renumber), I(c.status_transfer)}},
      {"(2(1X,I3))", {I(c.status_contact), I(c.status_boundary)}},
      {"(2(1X,I3))", {I(c.reserved_14a), I(c.reserved_14b)}},
      {"(4(1X,I3))", {I(c.refinement_on), I(c.refinement_shape), I(c.reserved_15a), I(c.reserved_15b)}},
      {"(4(1X,I3))", {I(c.reserved_16a), I(c.reserved_16b), I(c.reserved_16c), I(c.reserved_16d)}},
      {"(4(1X,F5.1))", {R(c.reserved_17), R(c.box_centre_x), R(c.box_centre_y), R(c.box_centre_z)}},
      {"(4(1X,F5.1))", {R(c.box_rotation_z), R(c.box_rotation_y), R(c.box_rotation_x), R(c.refinement_radius)}},
      {"(3(1X,F10.4))", {R(c.refinement_centre_1_x), R(c.refinement_centre_1_y), R(c.refinement_centre_1_z)}},
      {"(3(1X,F10.4))", {R(c.refinement_centre_2_x), R(c.refinement_centre_2_y), R(c.refinement_centre_2_z)}},
  }};
}

// The parsed layouts, once.
const std::vector<sysio::Format>& layouts() {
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
  if (tok.size() > text_width)
    return failed(Status::damaged, "record " + std::to_string(record) + ": a list longer than 256 characters", record);
  out = std::move(tok);
  return {};
}

}  // namespace

Control start_values() {
  Control c;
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
  sysio::TextLine first = in.line(text_width);
  if (first.status != sysio::ReadStatus::Ok) return record_fault(1, first.status);
  c.target_path = first.text;
  int record = 2;
  for (Record& r : numeric_records(c)) {
    std::array<sysio::ListItem, 4> items{};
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
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return read_text(text, c, precision);
}

Outcome encode(const Control& in, std::string& out) {
  out.clear();
  Control c = in;  // the record table takes references
  sysio::TextBuffer buf;
  auto text_record = [&](const std::string& s, int record) -> Outcome {
    if (s.size() > text_width || s.find_first_of("\r\n") != std::string::npos)
      return failed(Status::too_large, "record " + std::to_string(record) + ": longer than 256 characters", record);
    buf.write(text_layout(), s);
    return {};
  };
  if (Outcome o = text_record(c.target_path, 1); !o) return o;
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
      int record = int(k) + 2;
      return failed(Status::too_large,
                    "record " + std::to_string(record) + ": a value does not fit its field " + sink.error_descriptor,
                    record);
    }
    sink.out.resize(sink.out.size() - 2);  // the record end; write_text adds it again
    buf.write_text(sink.out);
    ++k;
  }
  if (Outcome o = text_record(c.object_list_1, 21); !o) return o;
  if (Outcome o = text_record(c.object_list_2, 22); !o) return o;
  if (Outcome o = text_record(c.remeshed_objects, 23); !o) return o;
  out = buf.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const Control& c) {
  std::string bytes;
  if (Outcome o = encode(c, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes), sysio::WriteMode::InPlace);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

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
  for (std::size_t k = 1; k < flags.size(); ++k)
    if (flags[k]) v.push_back(int(k));
  return join_dash_list(v);
}

Outcome read_flag_list(std::string_view text, int n, std::vector<bool>& flags) {
  std::vector<int> v;
  if (Outcome o = read_dash_list(text, -1, v); !o) return o;
  std::vector<bool> f(std::size_t(n < 0 ? 0 : n) + 1, false);
  for (int x : v) {
    if (x < 1 || x > n)
      return failed(Status::damaged, "object " + std::to_string(x) + " outside 1.." + std::to_string(n));
    f[std::size_t(x)] = true;
  }
  flags = std::move(f);
  return {};
}

}  // namespace formats::remesh_control
