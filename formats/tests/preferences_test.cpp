// prefs.dbs byte for byte: the defaults, a round trip, and a file cut inside its records.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.hpp"
#include "formats/preferences.hpp"

namespace {

std::string hex_to_bytes(const std::string& hex) {
  std::string out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

// The defaults: record 1 = 4.0, integers zero-padded to 8 bytes, reals as doubles.
const std::string default_file = hex_to_bytes(
    "00000000000010403901000000000000"
    "18000000000000000200000000000000"
    "01000000000000000100000000000000"
    "00000000000044400000000000006940"
    "0000000000004e400000000000000000"
    "00000000000000000200000000000000"
    "00000000000049400100000000000000"
    "000000000000f03f0500000000000000"
    "000000000070a7400000000000002440"
    "0100000000000000000000000000f03f"
    "00000000000024400000000000002440"
    "000000000000f03f000000000000f03f"
    "000000000000f03f");

std::string bytes_of(const std::vector<std::byte>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

double record_real(const std::string& file, int r) {
  double v;
  std::memcpy(&v, file.data() + 8 * (r - 1), 8);
  return v;
}

// Records read: 25 for a whole file, the records before the first that cannot be read, -1 missing.
int records_read(const std::string& path, formats::Preferences& p) {
  int n = 0;
  const formats::Outcome o = formats::read_preferences(path, p, &n);
  EXPECT_EQ(o.ok(), n == formats::preferences_records);
  return n;
}

TEST(PreferencesFile, DefaultsGiveTheTwoHundredBytes) {
  EXPECT_EQ(bytes_of(formats::encode_preferences(formats::Preferences{}, 4.0)), default_file);
}

TEST(PreferencesFile, RoundTripAndAShortFile) {
  format_fixtures::ProgramFolder f{"kalven_prefs"};
  formats::Preferences p;
  p.workpiece_material = 7;
  p.machine = 3;
  p.time_unit = 2;
  p.weld_time = 123.25f;
  p.frequency = 60.0f;
  p.pick_radius = 2.5f;
  p.damage_criterion = 0;
  p.initial_time_step = 0.1f;
  const std::string path = f.file("prefs.dbs");
  ASSERT_TRUE(formats::write_preferences(path, p, 4.0));
  const std::string bytes = format_fixtures::read_bytes(path);
  ASSERT_EQ(bytes.size(), 200u);
  EXPECT_EQ(record_real(bytes, 15), static_cast<double>(0.1f));  // widened exactly
  formats::Preferences q;
  q.workpiece_material = -1;
  EXPECT_EQ(records_read(path, q), 25);
  EXPECT_EQ(bytes_of(formats::encode_preferences(q, 4.0)), bytes);

  // A file of 100 bytes: records 1 to 12 are read, the fields after them keep their values.
  format_fixtures::write_bytes(path, bytes.substr(0, 100));
  formats::Preferences r;
  r.frequency = 77.0f;
  EXPECT_EQ(records_read(path, r), 12);
  EXPECT_EQ(r.workpiece_material, 7);
  EXPECT_EQ(r.input_kind, 2);
  EXPECT_EQ(r.frequency, 77.0f);  // record 13
  EXPECT_EQ(records_read(f.file("missing.dbs"), r), -1);
}

}  // namespace
