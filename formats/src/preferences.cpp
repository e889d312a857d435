// prefs.dbs: 25 records of 8 bytes, integers and reals by the table of fields below.
#include "formats/preferences.hpp"

#include <array>
#include <span>

#include "sysio/atomic_file.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace formats {

namespace {

// Records 2 to 25, in file order: an integer or a real field.
struct Field {
  int Preferences::*i = nullptr;
  float Preferences::*f = nullptr;
};
// Entry r-2 describes record r, so the order here is the file's order: moving an entry would shift
// every record after it. Exactly one pointer of each entry is set, and the integer one is tested
// first.
constexpr std::array<Field, 24> fields{{
    {&Preferences::workpiece_material, nullptr}, {&Preferences::coating_material, nullptr},
    {&Preferences::electrode_material, nullptr}, {&Preferences::machine, nullptr},
    {&Preferences::time_unit, nullptr},          {nullptr, &Preferences::squeeze_time},
    {nullptr, &Preferences::weld_time},          {nullptr, &Preferences::hold_time},
    {nullptr, &Preferences::off_time},           {nullptr, &Preferences::idle_time},
    {&Preferences::input_kind, nullptr},         {nullptr, &Preferences::frequency},
    {&Preferences::processors, nullptr},         {nullptr, &Preferences::initial_time_step},
    {&Preferences::saving_interval, nullptr},    {nullptr, &Preferences::test_duration},
    {nullptr, &Preferences::test_time_step},     {&Preferences::damage_criterion, nullptr},
    {nullptr, &Preferences::hold_time_step},     {nullptr, &Preferences::idle_time_step},
    {nullptr, &Preferences::off_time_step},      {nullptr, &Preferences::squeeze_time_step},
    {nullptr, &Preferences::weld_time_step},     {nullptr, &Preferences::pick_radius},
}};

// Records read before record r failed: the outcome of a file cut there.
Outcome cut_at(int r, int* records_read) {
  // Record r failed, so r-1 were read; at 8 bytes a record, 8*(r-1) is where record r starts. For
  // example, r = 5 gives 4 records and byte 32.
  if (records_read) *records_read = r - 1;
  return failed(Status::damaged, "record " + sysio::i0(r) + " cannot be read", 0, 8 * std::int64_t(r - 1));
}

}  // namespace

std::string preferences_file(const std::string& program_directory) {
  // The directory is trimmed of surrounding blanks before the file name is joined to it.
  return sysio::join(std::string(sysio::trim(program_directory)), "prefs.dbs");
}

Outcome read_preferences(const std::filesystem::path& path, Preferences& p, int* records_read) {
  // -1 means the file was not opened; 0 or more means that many records were read before a
  // failure.
  if (records_read) *records_read = -1;
  // Only a regular file: opening a named pipe would wait for a writer for ever.
  if (!sysio::is_file(path)) return failed(Status::missing, path.string());
  sysio::DirectReader in;
  if (!sysio::DirectReader::open(path, in)) return failed(Status::missing, path.string());
  double version = 0;
  // Record 1 holds the version as a double; it must be readable, but its value is discarded.
  if (in.real(1, version) != sysio::RecStatus::Ok) return cut_at(1, records_read);  // the version is not used
  for (int r = 2; r <= preferences_records; ++r) {
    const Field& f = fields[r - 2];
    if (f.i) {
      std::int32_t v = 0;
      // A failure here returns at once, so the fields of records before r already hold the file's
      // values while the later ones keep what they had.
      if (in.integer(r, v) != sysio::RecStatus::Ok) return cut_at(r, records_read);
      p.*f.i = v;
    } else {
      float v = 0;
      if (in.real(r, v) != sysio::RecStatus::Ok) return cut_at(r, records_read);
      p.*f.f = v;
    }
  }
  // All records read: the count equals the record total only on success.
  if (records_read) *records_read = preferences_records;
  return {};
}

std::vector<std::byte> encode_preferences(const Preferences& p, double data_version) {
  sysio::DirectWriter w;
  // The version written is the caller's data_version, not one read earlier.
  w.set_real(1, data_version);
  for (int r = 2; r <= preferences_records; ++r) {
    const Field& f = fields[r - 2];
    if (f.i)
      w.set_integer(r, p.*f.i);
    else
      w.set_real(r, static_cast<double>(p.*f.f));
  }
  return w.bytes();
}

Outcome write_preferences(const std::filesystem::path& path, const Preferences& p, double data_version) {
  const auto bytes = encode_preferences(p, data_version);
  const sysio::IoStatus st = sysio::write_file_atomically(path, std::span<const std::byte>(bytes));
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats
