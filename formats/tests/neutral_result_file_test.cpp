// Neutral result files: the exact text of a one-element step, the reader's record rules and optional
// tail, and damaged files that leave the caller's content alone.
#include "formats/neutral_result_file.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../src/list_records.hpp"
#include "fixtures.hpp"
#include "block_borders.hpp"
#include "formats/read_block.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_blocks.hpp"

namespace {

namespace nrf = formats::neutral_result_file;

nrf::Content one_element() {
  nrf::Content c;
  c.title = "one element";
  c.node_count = 8;
  c.element_count = 1;
  for (int k = 0; k < 8; ++k) {
    const float x = float(k & 1), y = float((k >> 1) & 1), z = float(k >> 2);
    c.coordinates.insert(c.coordinates.end(), {x, y, z});
    c.velocity.insert(c.velocity.end(), {0.0f, 0.0f, 0.0f - 0.5f * float(k)});
    c.force.insert(c.force.end(), {0.0f, 0.0f, 1250.0f});
  }
  c.element_objects = {2};
  c.connectivity = {1, 2, 4, 3, 5, 6, 8, 7};
  c.element_code = {1};
  c.current_density = {123.5f};
  c.relative_density = {0.75f};
  c.element_extra = {0.0f};
  c.strain_rate = {1, 2, 3, 4, 5, 6, 7, 8};
  c.strain = {0.01f, -0.02f, 0.03f, 0, 0, 0, 0.04f};
  c.stress = {-100, -200, -300, 10, 20, 30, 250, -200};
  for (int k = 0; k < 8; ++k) {
    c.peak_temperature.push_back(1800.0f - 10.0f * float(k));
    c.temperature.push_back(250.0f + 100.0f * float(k));
    c.node_extra.insert(c.node_extra.end(), {0.0f, 0.0f});
  }
  nrf::Tool t;
  t.facet_count = 1;
  t.point_count = 3;
  t.value = 3000;
  t.parameters_1 = {1, 2, 3, 4, 5, 6};
  t.parameters_2 = {7, 8, 9, 10};
  t.points = {0, 0, 1.5f, 1, 0, 1.5f, 0, 1, 1.5f};
  t.facets = {1, 3, 2};
  c.tools = {t};
  c.has_contacts = true;
  c.contact_nodes = {5, 6};
  c.has_node_pairs = true;
  c.node_pairs = {1, 0, 2, 1};
  c.has_node_integers = true;
  c.node_integers = {4};
  return c;
}

std::string fixture() { return format_fixtures::data_bytes("one_element.neu"); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find("\r\n", p);
    if (e == std::string::npos) e = text.size();
    v.push_back(text.substr(p, e - p));
    p = e + 2;
  }
  return v;
}

// Lines first..last (1-based) joined with CR LF.
std::string join(const std::vector<std::string>& v, std::size_t first = 1, std::size_t last = 0) {
  if (last == 0) last = v.size();
  std::string s;
  for (std::size_t k = first; k <= last; ++k) s += v[k - 1] + "\r\n";
  return s;
}

std::string encoded(const nrf::Content& c) {
  std::string s;
  const formats::Outcome o = nrf::encode(c, s);
  EXPECT_TRUE(o.ok()) << o.detail;
  return s;
}

void expect_same(const nrf::Content& a, const nrf::Content& b) {
  EXPECT_EQ(a.node_count, b.node_count);
  EXPECT_EQ(a.coordinates, b.coordinates);
  EXPECT_EQ(a.velocity, b.velocity);
  EXPECT_EQ(a.force, b.force);
  EXPECT_EQ(a.element_objects, b.element_objects);
  EXPECT_EQ(a.connectivity, b.connectivity);
  EXPECT_EQ(a.element_code, b.element_code);
  EXPECT_EQ(a.current_density, b.current_density);
  EXPECT_EQ(a.relative_density, b.relative_density);
  EXPECT_EQ(a.strain_rate, b.strain_rate);
  EXPECT_EQ(a.strain, b.strain);
  EXPECT_EQ(a.stress, b.stress);
  EXPECT_EQ(a.peak_temperature, b.peak_temperature);
  EXPECT_EQ(a.temperature, b.temperature);
  ASSERT_EQ(a.tools.size(), b.tools.size());
  for (std::size_t t = 0; t < a.tools.size(); ++t) {
    EXPECT_EQ(a.tools[t].points, b.tools[t].points);
    EXPECT_EQ(a.tools[t].facets, b.tools[t].facets);
    EXPECT_EQ(a.tools[t].parameters_2, b.tools[t].parameters_2);
  }
  EXPECT_EQ(a.has_contacts, b.has_contacts);
  EXPECT_EQ(a.contact_nodes, b.contact_nodes);
  EXPECT_EQ(a.node_pairs, b.node_pairs);
  EXPECT_EQ(a.node_integers, b.node_integers);
}

TEST(NeutralResultFile, OneElementStepIsTheFixtureTextAndReadsBack) {
  const nrf::Content c = one_element();
  const std::string text = encoded(c);
  EXPECT_EQ(text, fixture());
  nrf::Content back;
  ASSERT_TRUE(nrf::read_text(text, back).ok());
  expect_same(back, c);
  EXPECT_EQ(back.title.size(), 256u);  // the blank in front and the padding are part of the line
  EXPECT_EQ(back.title.substr(0, 12), " one element");

  format_fixtures::ProgramFolder dir("nrf_file");
  const std::string path = dir.file("case_fem3.neu");
  ASSERT_TRUE(nrf::write(path, c).ok());
  nrf::Content fromfile;
  ASSERT_TRUE(nrf::read(path, fromfile).ok());
  expect_same(fromfile, c);
  std::string title;
  std::int32_t n = 0, e = 0;
  ASSERT_TRUE(nrf::read_head(path, title, n, e).ok());
  EXPECT_EQ(n, 8);
  EXPECT_EQ(e, 1);
  EXPECT_EQ(nrf::read(dir.file("none.neu"), fromfile).status, formats::Status::missing);
}

TEST(NeutralResultFile, RecordRulesAndTheOptionalTail) {
  const std::vector<std::string> l = lines_of(fixture());
  ASSERT_EQ(l.size(), 40u);
  const nrf::Content whole = one_element();

  struct Case {
    const char* what;
    std::string text;
    bool contacts, pairs, integers;
  };
  std::vector<std::string> swapped = l;
  std::swap(swapped[2], swapped[3]);  // node 2's record before node 1's
  std::vector<std::string> free_form = l;
  free_form[2] = "1,0.0 0.0,0.0D0";  // node 1 over two lines, commas and a D exponent, a value too many
  free_form.insert(free_form.begin() + 3, "  0 0 0E0 0, 0 1.25E3 99 ignored");
  std::vector<std::string> bad_count = l;
  bad_count[32] = " none";
  bad_count.erase(bad_count.begin() + 33, bad_count.begin() + 35);
  const Case cases[] = {
      {"the whole file", join(l), true, true, true},
      {"ends after record 12", join(l, 1, 32), false, false, false},
      {"ends after the contact nodes", join(l, 1, 35), true, false, false},
      {"ends after the node pairs", join(l, 1, 38), true, true, false},
      {"no line end at the end", join(l).substr(0, join(l).size() - 2), true, true, true},
      {"records in another order", join(swapped), true, true, true},
      {"free form", join(free_form), true, true, true},
      {"a contact count that is no number: the node pairs follow", join(bad_count), false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    nrf::Content c;
    const formats::Outcome o = nrf::read_text(k.text, c);
    ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
    nrf::Content want = whole;
    want.has_contacts = k.contacts;
    want.has_node_pairs = k.pairs;
    want.has_node_integers = k.integers;
    if (!k.contacts) want.contact_nodes.clear();
    if (!k.pairs) want.node_pairs.clear();
    if (!k.integers) want.node_integers.clear();
    expect_same(c, want);
  }

  // No tools: the tool lines gone and the count 0.
  std::vector<std::string> no_tools(l.begin(), l.begin() + 23);
  no_tools.push_back("     0");
  no_tools.insert(no_tools.end(), l.begin() + 31, l.end());
  nrf::Content c;
  ASSERT_TRUE(nrf::read_text(join(no_tools), c).ok());
  EXPECT_TRUE(c.tools.empty());

  // Two tools, the second with more points and facets: both kept whole.
  nrf::Content two = whole;
  nrf::Tool big;
  big.point_count = 4;
  big.facet_count = 2;
  big.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  big.facets = {1, 2, 3, 1, 3, 4};
  two.tools.push_back(big);
  ASSERT_TRUE(nrf::read_text(encoded(two), c).ok());
  expect_same(c, two);
}

TEST(NeutralResultFile, DamagedFilesAreRefusedAndLeaveTheCallersContentAlone) {
  const std::vector<std::string> l = lines_of(fixture());
  nrf::Content before = one_element();
  before.tools.clear();
  before.has_node_integers = false;
  before.node_integers.clear();
  const std::string before_text = encoded(before);

  struct Case {
    std::string what;
    std::string text;
  };
  std::vector<Case> cases;
  auto patched = [&](std::string what, std::size_t line, const std::string& from, const std::string& to) {
    std::vector<std::string> v = l;
    const std::size_t at = v[line - 1].find(from);
    ASSERT_NE(at, std::string::npos) << what;
    v[line - 1].replace(at, from.size(), to);
    cases.push_back({std::move(what), join(v)});
  };
  patched("node nn + 1", 10, "     8", "     9");
  patched("a node number twice", 10, "     8", "     7");
  patched("element number 0", 11, "     1     2", "     0     2");
  patched("object 0", 11, "     1     2", "     1     0");
  patched("connectivity node nn + 1", 11, "8     7", "8     9");
  patched("element number 2 in the strain block", 14, "     1 ", "     2 ");
  patched("temperature node 0", 16, "     1 ", "     0 ");
  patched("tool number 2 for the first tool", 25, "     1        1", "     2        1");
  patched("tool count 10", 24, "     1", "    10");
  patched("negative tool count", 24, "     1", "    -1");
  patched("point P_t + 1", 30, "     3", "     4");
  patched("facet point P_t + 1", 31, "3      2", "3      4");
  patched("facet number 2", 31, "     1        1", "     2        1");
  patched("contact node nn + 1", 34, "5", "9");
  patched("contact count above nn", 33, "2", "9");
  patched("node pair count above nn", 36, "2", "9");
  patched("counts of 2e9", 2, "    8     1", " 2000000000 1");
  patched("negative node count", 2, "    8", "   -8");
  patched("a word for a coordinate", 5, "0.1000000D+01", "one");
  patched("an integer with a point", 11, "     5", "   5.0");
  for (std::size_t k = 1; k <= 31; ++k) cases.push_back({"cut after line " + std::to_string(k), join(l, 1, k)});
  cases.push_back({"a contact list cut short", join(l, 1, 34)});
  cases.push_back({"a node pair cut short", join(l, 1, 36) + "     1\r\n"});
  cases.push_back({"empty", ""});

  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    nrf::Content out = before;
    const formats::Outcome o = nrf::read_text(k.text, out);
    EXPECT_EQ(o.status, formats::Status::damaged);
    EXPECT_GT(o.line, 0);
    EXPECT_EQ(encoded(out), before_text);
  }
}

// D18.7 as the exact value of the real rounded to seven digits, 0.ddddddd, D and a two-digit exponent,
// right-aligned: built here from the correctly rounded scientific text of the standard library.
std::string d18_7(float v) {
  if (v == 0) return std::string(std::signbit(v) ? "    -" : "     ") + "0.0000000D+00";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::scientific, 6);
  const std::string t(buf, r.ptr);  // [-]d.dddddde[+-]xx
  const bool neg = t[0] == '-';
  const std::size_t p = neg ? 1 : 0;
  const std::string digits = t.substr(p, 1) + t.substr(p + 2, 6);
  const int x = std::stoi(t.substr(t.find('e') + 1)) + 1;
  char exp[16];
  std::snprintf(exp, sizeof exp, "D%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  const std::string s = std::string(neg ? "-" : "") + "0." + digits + exp;
  return std::string(18 - s.size(), ' ') + s;
}

// The writer's reals over random bit patterns and the edges of rounding to seven digits.
TEST(NeutralResultFile, RealsAreTheirExactValuesRoundedToSevenDigits) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               0.99999995f,
                               9.9999995e-5f,
                               1e-38f,
                               1e-45f,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               123.45675f};
  std::mt19937 g(43);
  for (int k = 0; k < 100000; ++k) {
    const float v = std::bit_cast<float>(std::uint32_t(g()));
    if (std::isfinite(v)) values.push_back(v);
  }
  for (int k = 0; k < 20000; ++k) values.push_back(std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(g));
  for (float v : values) {
    nrf::Content c;
    c.closing_value = v;
    std::string text;
    ASSERT_TRUE(nrf::encode(c, text).ok());
    // The record behind the tool count: the text's last line.
    const std::string digits = d18_7(v);
    ASSERT_EQ(text.substr(text.size() - 21), " " + digits + "\r\n") << v;
  }
}

// The reader's short way for the writers' own real form gives what the standard library's correctly
// rounding parser gives, bit for bit: the writer's texts of random reals and random digit strings.
TEST(NeutralResultFile, WriterFormRealsParseAsTheStandardParserDoes) {
  std::mt19937 g(44);
  std::vector<std::string> tokens;
  for (int k = 0; k < 100000; ++k) {
    const float v = std::bit_cast<float>(std::uint32_t(g()));
    if (!std::isfinite(v)) continue;
    const std::string field = d18_7(v);
    tokens.push_back(std::string(sysio::trim(field)));
  }
  for (int k = 0; k < 200000; ++k) {
    std::string t = g() % 2 ? "-0." : "0.";
    const int digits = 1 + int(g() % 7);
    for (int d = 0; d < digits; ++d) t += char('0' + g() % 10);
    t += "DEde"[g() % 4];
    t += g() % 2 ? '-' : '+';
    const int x = int(g() % 20);
    if (x < 10) t += '0';
    t += std::to_string(x);
    tokens.push_back(t);
  }
  for (const std::string& t : tokens) {
    std::string e = t;
    for (char& c : e)
      if (c == 'D' || c == 'd') c = 'E';
    float want = 0, got = 0;
    ASSERT_EQ(std::from_chars(e.data(), e.data() + e.size(), want).ec, std::errc()) << t;
    ASSERT_TRUE(formats::detail::list_real(t, got)) << t;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << t;
  }
}

TEST(NeutralResultFile, WriterRefusesWhatDoesNotFitAndKeepsTheOldFile) {
  format_fixtures::ProgramFolder dir("nrf_writer");
  const std::string path = dir.file("fem99999.neu");
  ASSERT_TRUE(nrf::write(path, one_element()).ok());
  const std::string old = format_fixtures::read_bytes(path);

  nrf::Content big = one_element();
  big.node_count = 100000;
  big.coordinates.resize(300000);
  big.velocity.resize(300000);
  big.force.resize(300000);
  big.peak_temperature.resize(100000);
  big.temperature.resize(100000);
  big.node_extra.resize(200000);
  EXPECT_EQ(nrf::write(path, big).status, formats::Status::too_large);

  nrf::Content short_stress = one_element();
  short_stress.stress.pop_back();
  EXPECT_EQ(nrf::write(path, short_stress).status, formats::Status::damaged);

  // Element group 0 is written as given (the field transfer's object without a group); a negative one is
  // refused; the reader refuses the 0 it finds.
  nrf::Content group_0 = one_element();
  group_0.element_objects[0] = 0;
  const std::string with_0 = encoded(group_0);
  ASSERT_FALSE(with_0.empty());
  const std::string plain = encoded(one_element());
  EXPECT_EQ(with_0.size(), plain.size());
  nrf::Content back_0;
  EXPECT_EQ(nrf::read_text(with_0, back_0).status, formats::Status::damaged);
  group_0.element_objects[0] = -1;
  EXPECT_EQ(nrf::write(path, group_0).status, formats::Status::damaged);

  // Node pairs without the contact count (a file whose count was no number): written behind a count of 0.
  nrf::Content pairs_alone = one_element();
  pairs_alone.has_contacts = false;
  pairs_alone.contact_nodes.clear();
  nrf::Content back;
  ASSERT_TRUE(nrf::read_text(encoded(pairs_alone), back).ok());
  EXPECT_TRUE(back.has_contacts);
  EXPECT_TRUE(back.contact_nodes.empty());
  EXPECT_EQ(back.node_pairs, pairs_alone.node_pairs);

  sysio::test_hooks::set_write_faults({100, false, 28});
  EXPECT_EQ(nrf::write(path, one_element()).status, formats::Status::write_failed);
  sysio::test_hooks::set_write_faults({});
  EXPECT_EQ(format_fixtures::read_bytes(path), old);
}

// Records read value by value where they stand (next_numbers) give what the token reader with
// list_int and list_real gives: the same outcome, the same line, the same values bit for bit and the
// same lines taken, on random records of writer-form reals, other reals, signed integers, commas,
// tabs, records running over lines, missing values and damage.
TEST(NeutralResultFile, RecordsReadInPlaceAreTheTokenReadings) {
  std::mt19937 g(9103);
  auto real_token = [&]() -> std::string {
    const float v = std::bit_cast<float>(std::uint32_t(g()));
    switch (g() % 8) {
      case 0: case 1: case 2: return std::string(sysio::trim(d18_7(std::isfinite(v) ? v : 1.0f)));
      case 3: return std::to_string(std::uniform_real_distribution<float>(-1e4f, 1e4f)(g));
      case 4: return "-0.1234567d-0" + std::to_string(g() % 10);
      case 5: return "0.12345678D+01";
      case 6: return g() % 2 ? "1.5E+400" : "0.1234567D+1000";
      default: return std::string(1, "x.-+DE5"[g() % 7]);
    }
  };
  auto int_token = [&]() -> std::string {
    switch (g() % 6) {
      case 0: return "+" + std::to_string(g() % 1000);
      case 1: return std::to_string(int(g()));
      case 2: return std::to_string(-int(g() % 100000));
      case 3: return g() % 2 ? "-" : "1.0";
      default: return std::to_string(g() % 100000);
    }
  };
  const char* separators[] = {" ", "  ", ",", " , ", "\t", "\r\n", " \r\n  "};
  for (int round = 0; round < 3000; ++round) {
    const int ni = 1 + int(g() % 3), nr = int(g() % 9);
    std::string text;
    for (int rec = 0; rec < 6; ++rec) {
      const int values = ni + nr - (g() % 12 == 0 ? 1 : 0);
      for (int v = 0; v < values; ++v) {
        text += separators[g() % 3 == 0 ? g() % 7 : 0];
        text += v < ni ? int_token() : real_token();
      }
      text += g() % 5 == 0 ? " trailing words\r\n" : "\r\n";
    }
    formats::fast::Lines a(text), b(text);
    formats::detail::ListRecords<formats::fast::Lines> fast{a}, literal{b};
    for (int rec = 0; rec < 7; ++rec) {
      std::int32_t ints[3] = {}, want_ints[3] = {};
      float reals[8] = {}, want_reals[8] = {};
      const bool got = fast.next_numbers(ints, ni, reals, nr);
      std::string_view tok[11];
      bool want = literal.next(tok, ni + nr);
      for (int v = 0; want && v < ni; ++v) want = formats::detail::list_int(tok[v], want_ints[v]);
      for (int v = 0; want && v < nr; ++v) want = formats::detail::list_real(tok[ni + v], want_reals[v]);
      ASSERT_EQ(got, want) << text;
      ASSERT_EQ(fast.line, literal.line) << text;
      if (!got) break;
      ASSERT_EQ(a.number, b.number) << text;
      for (int v = 0; v < ni; ++v) ASSERT_EQ(ints[v], want_ints[v]) << text;
      for (int v = 0; v < nr; ++v)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reals[v]), std::bit_cast<std::uint32_t>(want_reals[v])) << text;
    }
  }
}

// A step of some thousands of elements written by the writer and read from its file, which spans many
// of the reader's blocks: every value is the standard library's reading of the text written for it.
TEST(NeutralResultFile, LargeFileValuesAreTheStandardReadings) {
  std::mt19937 g(45);
  nrf::Content c;
  const int n = 7000, e = 5000;
  c.title = "large";
  c.node_count = n;
  c.element_count = e;
  auto reals = [&](std::vector<float>& v, std::size_t count) {
    v.resize(count);
    for (float& x : v) {
      x = std::bit_cast<float>(std::uint32_t(g()));
      if (!std::isfinite(x) || g() % 3 == 0) x = std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(g);
    }
  };
  reals(c.coordinates, 3 * n);
  reals(c.velocity, 3 * n);
  reals(c.force, 3 * n);
  c.element_objects.assign(e, 1);
  c.connectivity.resize(8 * e);
  for (std::int32_t& k : c.connectivity) k = 1 + std::int32_t(g() % n);
  c.element_code.assign(e, 3);
  reals(c.current_density, e);
  reals(c.relative_density, e);
  reals(c.element_extra, e);
  reals(c.strain_rate, 8 * e);
  reals(c.strain, 7 * e);
  reals(c.stress, 8 * e);
  reals(c.peak_temperature, n);
  reals(c.temperature, n);
  reals(c.node_extra, 2 * n);
  format_fixtures::ProgramFolder dir("nrf_large");
  const std::string path = dir.file("large_fem1.neu");
  ASSERT_TRUE(nrf::write(path, c).ok());
  nrf::Content back;
  const formats::Outcome o = nrf::read(path, back);
  ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
  // What the writer put for a value, read back by from_chars.
  auto standard = [](float v) {
    std::string t(sysio::trim(d18_7(v)));
    for (char& ch : t)
      if (ch == 'D') ch = 'E';
    float x = 0;
    EXPECT_EQ(std::from_chars(t.data(), t.data() + t.size(), x).ec, std::errc()) << t;
    return x;
  };
  auto expect_read = [&](const std::vector<float>& written, const std::vector<float>& read, const char* what) {
    ASSERT_EQ(read.size(), written.size()) << what;
    for (std::size_t k = 0; k < written.size(); ++k)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(read[k]), std::bit_cast<std::uint32_t>(standard(written[k])))
          << what << " " << k;
  };
  expect_read(c.coordinates, back.coordinates, "coordinates");
  expect_read(c.velocity, back.velocity, "velocity");
  expect_read(c.force, back.force, "force");
  expect_read(c.current_density, back.current_density, "current density");
  expect_read(c.relative_density, back.relative_density, "relative density");
  expect_read(c.element_extra, back.element_extra, "element extra");
  expect_read(c.strain_rate, back.strain_rate, "strain rate");
  expect_read(c.strain, back.strain, "strain");
  expect_read(c.stress, back.stress, "stress");
  expect_read(c.peak_temperature, back.peak_temperature, "peak temperature");
  expect_read(c.temperature, back.temperature, "temperature");
  expect_read(c.node_extra, back.node_extra, "node extra");
  EXPECT_EQ(back.connectivity, c.connectivity);
  EXPECT_EQ(back.element_objects, c.element_objects);
  EXPECT_EQ(back.element_code, c.element_code);
}


// ---- records across the borders of the file reader's blocks -------------------------------------------

using block_borders::MemoryFile;
using ReadBlock = block_borders::SmallBlocks;

bool same_content(const nrf::Content& a, const nrf::Content& b) {
  auto same_tool = [](const nrf::Tool& x, const nrf::Tool& y) {
    return x.facet_count == y.facet_count && x.point_count == y.point_count && x.value == y.value &&
           x.parameters_1 == y.parameters_1 && x.parameters_2 == y.parameters_2 && x.points == y.points &&
           x.facets == y.facets;
  };
  bool tools = a.tools.size() == b.tools.size();
  for (std::size_t t = 0; tools && t < a.tools.size(); ++t) tools = same_tool(a.tools[t], b.tools[t]);
  return tools && a.title == b.title && a.node_count == b.node_count && a.element_count == b.element_count &&
         a.coordinates == b.coordinates && a.velocity == b.velocity && a.force == b.force &&
         a.element_objects == b.element_objects && a.connectivity == b.connectivity &&
         a.element_code == b.element_code && a.current_density == b.current_density &&
         a.relative_density == b.relative_density && a.element_extra == b.element_extra &&
         a.strain_rate == b.strain_rate && a.strain == b.strain && a.stress == b.stress &&
         a.peak_temperature == b.peak_temperature && a.temperature == b.temperature && a.node_extra == b.node_extra &&
         a.closing_value == b.closing_value && a.has_contacts == b.has_contacts &&
         a.contact_nodes == b.contact_nodes && a.has_node_pairs == b.has_node_pairs &&
         a.node_pairs == b.node_pairs && a.has_node_integers == b.has_node_integers &&
         a.node_integers == b.node_integers;
}

std::string outcome_text(const formats::Outcome& o) {
  return std::to_string(int(o.status)) + " line " + std::to_string(o.line) + ": " + o.detail;
}

// The text with `pad` more characters at the end of its first line (the title, read up to 256
// characters): everything behind it moves by `pad` bytes against the block borders.
std::string shifted(const std::string& text, std::size_t pad) {
  const std::size_t at = std::min(text.find_first_of("\r\n"), text.size());
  return text.substr(0, at) + std::string(pad, 'x') + text.substr(at);
}

// The values of every record from record 2 on, each joined to the next by `separators` in turn.
std::string spread(const std::vector<std::string>& l, const std::vector<std::string>& separators) {
  std::string s = l[0] + "\r\n";
  std::size_t k = 0;
  for (std::size_t n = 1; n < l.size(); ++n) {
    std::size_t p = 0;
    bool first = true;
    while ((p = l[n].find_first_not_of(' ', p)) != std::string::npos) {
      const std::size_t e = std::min(l[n].find(' ', p), l[n].size());
      if (!first) s += separators[k++ % separators.size()];
      s += l[n].substr(p, e - p);
      first = false;
      p = e;
    }
    s += "\r\n";
  }
  return s;
}

// The file reader reads a block at a time: every record shape, each record, number and line end put
// at every offset across a block border (by a longer first line), reads as the whole text in memory
// does: the same outcome and the same content, for blocks of 1, 7, 64 and 4096 bytes.
TEST(NeutralResultFile, RecordsAcrossBlockBordersReadAsInOneBlock) {
  const std::string text = fixture();
  const std::vector<std::string> l = lines_of(text);
  std::vector<std::string> tool_point = l;
  tool_point[27] = "1 0.25\r\n0.5 0.75";  // the first tool point over two lines
  struct Case {
    const char* what;
    std::string text;
  };
  std::string lf_only;
  for (char c : text)
    if (c != '\r') lf_only += c;
  const std::string one_value_a_line = spread(l, {"\r\n"});
  const std::string free_form = spread(l, {" ", ",", "\r\n", "\t", " ,\r\n", "\n", ", ", "\r\n\r\n"});
  const Case cases[] = {
      {"as written", text},
      {"line feeds only", lf_only},
      {"no line end at the end", text.substr(0, text.size() - 2)},
      {"byte-order mark", "\xEF\xBB\xBF" + text},
      {"a tool point over two lines", join(tool_point)},
      {"one value a line", one_value_a_line},
      {"values over lines, commas and tabs", free_form},
      {"cut inside a record", free_form.substr(0, free_form.size() * 3 / 5)},
      {"a word inside a record over lines", [&] {
         std::string w = one_value_a_line;
         return w.replace(w.find("0.1500000D+01"), 13, "abc");
       }()},
  };
  for (const Case& k : cases) {
    for (std::size_t block : {1, 7, 64, 4096}) {
      // Shifts that put a border before every byte behind the first line: for a small block each
      // shift up to the block size, for a large one each that puts the first block's end there.
      const std::size_t first_line = k.text.find('\n');
      ASSERT_LT(first_line, 300u);
      ASSERT_LT(k.text.size(), block == 4096 ? block : std::size_t(-1));
      const std::size_t from = block <= 64 ? 0 : block - k.text.size();
      const std::size_t to = block <= 64 ? block : block + 1 - first_line;
      for (std::size_t pad = from; pad < to; ++pad) {
        const std::string t = shifted(k.text, pad);
        nrf::Content whole, blocks;
        const formats::Outcome want = nrf::read_text(t, whole);
        const MemoryFile file(t);
        const std::string path = file.path();
        formats::Outcome got;
        std::string title;
        std::int32_t nodes = -1, elements = -1;
        formats::Outcome head;
        {
          ReadBlock b(block);
          got = nrf::read(path, blocks);
          head = nrf::read_head(path, title, nodes, elements);
        }
        ASSERT_EQ(outcome_text(got), outcome_text(want)) << k.what << ", block " << block << ", shift " << pad;
        if (want) {
          ASSERT_TRUE(same_content(blocks, whole)) << k.what << ", block " << block << ", shift " << pad;
          ASSERT_TRUE(head.ok());
          EXPECT_EQ(title, whole.title);
          EXPECT_EQ(nodes, 8);
          EXPECT_EQ(elements, 1);
        }
      }
    }
  }

  // The failing shape itself: the tool point read as the values written over two lines.
  nrf::Content c;
  ASSERT_TRUE(nrf::read_text(join(tool_point), c).ok());
  EXPECT_EQ(std::vector<float>(c.tools[0].points.begin(), c.tools[0].points.begin() + 3),
            (std::vector<float>{0.25f, 0.5f, 0.75f}));
}

// A file of some 720 KB at the reader's usual block: the tool point record `1 0.25 0.5 0.75` over
// two lines, its line break at every place around the first block's end, reads as in memory.
TEST(NeutralResultFile, ToolPointOverTwoLinesAtTheFirstBlockEndOfALargeFile) {
  nrf::Content c = one_element();
  nrf::Tool& t = c.tools[0];
  t.point_count = 9000;
  t.facet_count = 3000;
  t.points.resize(3 * 9000);
  for (std::size_t k = 0; k < t.points.size(); ++k) t.points[k] = float(k % 1000) * 0.125f;
  t.facets.resize(3 * 3000);
  for (std::size_t k = 0; k < t.facets.size(); ++k) t.facets[k] = std::int32_t(1 + k % 9000);
  const std::string text = encoded(c);
  ASSERT_GT(text.size(), std::size_t(700) << 10);
  const std::size_t block = std::size_t(1) << 18;
  // The tool point record that stands across the first block's end, then ` 0.25 0.5 0.75` for its
  // values, broken after the first of them.
  const std::size_t line = text.rfind("\r\n", block - 100) + 2;
  const std::size_t line_end = text.find("\r\n", line);
  const std::string number = text.substr(line, 6);
  const std::string split = number + " 0.25\r\n0.5 0.75";
  const std::size_t break_at = number.size() + 5;  // the CR of the break, from the line's start
  const std::string edited = text.substr(0, line) + split + text.substr(line_end);
  for (int past = -8; past <= 8; ++past) {
    // A longer title line moves the record so that its break lies `past` bytes behind the border.
    const std::size_t pad = std::size_t(std::ptrdiff_t(block) + past - std::ptrdiff_t(line + break_at));
    const std::string f = shifted(edited, pad);
    nrf::Content whole, read;
    ASSERT_TRUE(nrf::read_text(f, whole).ok());
    const MemoryFile file(f);
    const std::string path = file.path();
    const formats::Outcome o = nrf::read(path, read);
    ASSERT_TRUE(o.ok()) << past << ": " << outcome_text(o);
    ASSERT_TRUE(same_content(read, whole)) << past;
    const std::size_t k = std::size_t(std::stoi(number)) - 1;
    EXPECT_EQ(read.tools[0].points[3 * k], 0.25f);
    EXPECT_EQ(read.tools[0].points[3 * k + 2], 0.75f);
  }
}

// The record reader over a file a block at a time gives what it gives over the text in memory, token
// by token and value by value, on random records that run over lines, with commas, tabs, missing
// values and damage, for blocks of 1, 7 and 64 bytes.
TEST(NeutralResultFile, RecordReaderOverFileBlocksIsTheReaderOverTheText) {
  std::mt19937 g(9104);
  const char* tokens[] = {"1", "-25", "0.1234567D+01", "-0.5E-03", "7.25", "1.5e3", "x", "+4", "99999", "0.0"};
  const char* separators[] = {" ", "  ", ",", " , ", "\t", "\r\n", " \r\n  ", "\n", "\r\n\r\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int rec = 0; rec < 8; ++rec) {
      const int values = 1 + int(g() % 12);
      for (int v = 0; v < values; ++v) {
        text += separators[g() % 2 == 0 ? g() % 9 : 0];
        text += tokens[g() % 10];
      }
      text += g() % 4 == 0 ? " words after\r\n" : "\r\n";
    }
    if (g() % 3 == 0) text.resize(text.size() - 1 - g() % 20);
    const MemoryFile file(text);
    const std::string path = file.path();
    for (std::size_t block : {1, 7, 64}) {
      for (bool numbers : {false, true}) {
        ReadBlock b(block);
        sysio::FileBlocks file;
        ASSERT_TRUE(file.open(path, 1 << 20).ok());
        formats::fast::FileLines in(file);
        ASSERT_EQ(in.block, block);
        formats::fast::Lines mem(text);
        formats::detail::ListRecords<formats::fast::FileLines> from_file{in};
        formats::detail::ListRecords<formats::fast::Lines> from_text{mem};
        for (int rec = 0; rec < 10; ++rec) {
          const int n = 1 + int((round + rec) % 11);
          bool got = false, want = false;
          if (numbers) {
            const int ni = 1 + rec % 3, nr = std::max(0, n - ni);
            std::int32_t ia[3] = {}, ib[3] = {};
            float ra[11] = {}, rb[11] = {};
            got = from_file.next_numbers(ia, ni, ra, nr);
            want = from_text.next_numbers(ib, ni, rb, nr);
            ASSERT_EQ(got, want) << text;
            for (int v = 0; got && v < ni; ++v) ASSERT_EQ(ia[v], ib[v]) << text;
            for (int v = 0; got && v < nr; ++v)
              ASSERT_EQ(std::bit_cast<std::uint32_t>(ra[v]), std::bit_cast<std::uint32_t>(rb[v])) << text;
          } else {
            std::string_view ta[12], tb[12];
            got = from_file.next(ta, n);
            want = from_text.next(tb, n);
            ASSERT_EQ(got, want) << text;
            for (int v = 0; got && v < n; ++v) ASSERT_EQ(ta[v], tb[v]) << text << " block " << block;
          }
          ASSERT_EQ(from_file.line, from_text.line) << text;
          ASSERT_EQ(in.number, mem.number) << text;
          if (!want) break;
        }
      }
    }
  }
}

}  // namespace
