// Record rules of formatted output: groups, reversion, early end, literals, policies, CR LF files.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/text_file.hpp"

namespace {

namespace fs = std::filesystem;
using sysio::Format;
using sysio::format_record;

std::string all_records(const Format& f, auto const&... items) {
  sysio::TextBuffer b;
  b.write(f, items...);
  return b.text();
}

TEST(Format, NodeRecordOfTheModelFile) {
  static const Format kNode{"(TR1,I5,TR2,3(TR2,D18.7))"};
  EXPECT_EQ(format_record(kNode, 12, 293.0, -12.5, 0.0), std::string(" ") + "   12" + "  " + "       0.2930000D+03" +
                                                             "      -0.1250000D+02" + "       0.0000000D+00");
  const float xyz[3] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(format_record(kNode, 1, std::span<const float>(xyz)),
            "     1         0.1000000D+01       0.2000000D+01       0.3000000D+01");
}

TEST(Format, ItemsRunOutStopAtNextDataDescriptor) {
  // 1 + 5 items in a 1 + 6 format: a 91-byte line, no trailing blanks.
  static const Format kMat{"(1X,I5,6(1X,E16.9))"};
  std::string r = format_record(kMat, 3, 1.0, 2.0, 3.0, 4.0, 5.0);
  EXPECT_EQ(r.size(), 91u);
  EXPECT_EQ(r.substr(0, 23), "     3  0.100000000E+01");
  // Pending TR blanks after the last field are dropped.
  static const Format kRow{"(TR1,I5,TR3,3(E12.4,TR2))"};
  std::string row = format_record(kRow, 1, 1.0, 2.0, 3.0);
  EXPECT_EQ(row.size(), 49u);
  EXPECT_EQ(row.back(), '1');
  // Literals before the stopping descriptor are written.
  EXPECT_EQ(format_record(Format("(I3,' end',I3)"), 5), "  5 end");
}

TEST(Format, ReversionOfTheMovedObjectFlags) {
  // n = objects + tools = 3, and n + 1 values: the last stands alone on a line of one blank and I2.
  Format f = Format::with_repeat("(1X,#(1X,I2))", 3);
  std::vector<int> flags{1, 0, 1, 1};
  EXPECT_EQ(all_records(f, flags), "   1  0  1\r\n  1\r\n");
  // Reversion restarts at the last top-level group with its repeat count.
  Format g("(2(1X,I2),3(1X,F5.1))");
  std::vector<double> r{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  EXPECT_EQ(all_records(g, 1, 2, r), "  1  2   1.5   2.5   3.5\r\n   4.5   5.5   6.5\r\n   7.5\r\n");
  // Without a group, from the start: lists of 100 values per line.
  Format h("(100(1X,I3))");
  std::vector<int> many(250, 7);
  std::string t = all_records(h, many);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 3);
  EXPECT_EQ(t.substr(t.size() - 6), "   7\r\n");
  Format plain("(1X,I2,1X,I2)");
  EXPECT_EQ(all_records(plain, 1, 2, 3), "  1  2\r\n  3\r\n");
}

TEST(Format, EmptyItemListWritesOneRecord) {
  EXPECT_EQ(all_records(Format("(4(1X,I3))")), "\r\n");
  EXPECT_EQ(all_records(Format("('# workpiece')")), "# workpiece\r\n");
  EXPECT_EQ(all_records(Format("(1X,'a',I3,'b')")), " a\r\n");
}

TEST(Format, TextsAndLiterals) {
  EXPECT_EQ(format_record(Format("(TR1,A8,'|',A)"), std::string("name"), "rest"), " name    |rest");
  EXPECT_EQ(format_record(Format("(A3)"), std::string_view("abcdef")), "abc");
  EXPECT_EQ(format_record(Format("('it''s',2X,\"q\")")), "it's  q");
  // Case-insensitive, blanks ignored, repeat of a single descriptor.
  EXPECT_EQ(format_record(Format(" ( tr1 , 3i3 , f5.1 ) "), 1, 2, 3, 1.25), "   1  2  3  1.2");
}

TEST(Format, ParseErrorsAndTypeMismatchThrow) {
  for (const char* bad : {"(G12.4)", "(ES12.4)", "(EN12.4)",  "(T5,I2)", "(TL2,I2)", "(I2/I3)", "(1P,E12.4)",
                          "(SP,I3)", "(BN,I3)",  "(E12.4E3)", "(I5",     "I5)",      "(I5.3)",  "(F5)",
                          "(E12.0)", "(X,I3)",   "(L2)",      "('open)", "(E60.41)", "(D60.41)"}) {
    EXPECT_THROW(Format{bad}, std::logic_error) << bad;
  }
  // Formats that would take all memory or time are refused when parsed: a million rounds of a million
  // rounds of a literal, and descriptors repeated into the billions.
  EXPECT_THROW(Format("(1000000(1000000('x')))"), std::logic_error);
  EXPECT_THROW(Format("(1000000(1000000()))"), std::logic_error);
  EXPECT_THROW(Format("(1000000I1,1000000I1)"), std::logic_error);
  EXPECT_EQ(format_record(Format("(1000(1000(1X)),I1)"), 7).size(), 1000001u);  // large but bounded
  // The widest E the writer takes parses and writes (more decimals were refused only when writing).
  EXPECT_EQ(format_record(Format("(E44.40)"), 0.5).size(), 44u);
  Format fi("(I5)");
  EXPECT_THROW(format_record(fi, 1.5), std::logic_error);
  Format ff("(F5.1)");
  EXPECT_THROW(format_record(ff, 1), std::logic_error);
  Format fa("(A)");
  EXPECT_THROW(format_record(fa, 2), std::logic_error);
  Format lit("('x')");
  EXPECT_THROW(all_records(lit, 1), std::logic_error);                  // items but no data descriptor
  EXPECT_THROW(format_record(Format("(I2)"), 1, 2), std::logic_error);  // two records
}

TEST(Format, PoliciesOnFieldErrors) {
  Format f("(1X,I5,1X,F5.1)");
  sysio::TextBuffer refuse;
  refuse.write(f, 1, 2.0);
  refuse.write(f, 123456, 2.0);
  refuse.write(f, 1, 1e9);
  EXPECT_TRUE(refuse.has_field_error());
  EXPECT_EQ(refuse.error_record(), 2);
  EXPECT_EQ(refuse.error_descriptor(), "I5");
  EXPECT_EQ(refuse.text(), "     1   2.0\r\n *****   2.0\r\n     1 *****\r\n");

  sysio::TextBuffer stars(sysio::FieldPolicy::Stars);
  stars.write(f, 123456, 1e9);
  EXPECT_FALSE(stars.has_field_error());
  EXPECT_EQ(stars.text(), " ***** *****\r\n");

  sysio::TextBuffer wide(sysio::FieldPolicy::Widen);
  wide.write(f, 123456, 12345.25);
  EXPECT_FALSE(wide.has_field_error());
  EXPECT_EQ(wide.text(), " 123456 12345.2\r\n");

  sysio::TextBuffer text;
  text.write_text("line\r\nbreak");
  EXPECT_TRUE(text.has_field_error());
}

fs::path temp_folder(const char* tag) {
  fs::path p = fs::temp_directory_path() / (std::string("sysio_fmt_") + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::string slurp(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(sysio::read_file(p, s, std::int64_t{1} << 30).ok());
  return s;
}

TEST(TextFile, CrLfRecordsAndRefusedFieldKeepsOldFile) {
  fs::path dir = temp_folder("text");
  fs::path target = dir / "model.dat";
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view("old contents\r\n")).ok());

  static const Format kCount{"(TR1,I5)"};
  sysio::TextFileWriter w;
  ASSERT_TRUE(sysio::TextFileWriter::create(target, w).ok());
  w.write(kCount, 99999);
  w.write(kCount, 100000);
  w.write_text("tail");
  sysio::IoStatus st = w.commit();
  EXPECT_EQ(st.kind, sysio::IoKind::FieldOverflow);
  EXPECT_EQ(st.record, 2);
  EXPECT_EQ(st.detail, "I5");
  EXPECT_EQ(slurp(target), "old contents\r\n");
  for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "model.dat");

  sysio::TextFileWriter ok;
  ASSERT_TRUE(sysio::TextFileWriter::create(target, ok).ok());
  ok.write(kCount, 3);
  ok.write_text("tail");
  ASSERT_TRUE(ok.commit().ok());
  EXPECT_EQ(slurp(target), "     3\r\ntail\r\n");

  sysio::TextFileWriter stars;
  ASSERT_TRUE(sysio::TextFileWriter::create(dir / "table.csv", stars, sysio::FieldPolicy::Stars).ok());
  stars.write(kCount, 100000);
  ASSERT_TRUE(stars.commit().ok());
  EXPECT_EQ(slurp(dir / "table.csv"), " *****\r\n");

  sysio::TextFileWriter nowhere;
  EXPECT_EQ(sysio::TextFileWriter::create(dir / "no" / "x.dat", nowhere).kind, sysio::IoKind::NotFound);
  nowhere.write(kCount, 1);
  EXPECT_EQ(nowhere.commit().kind, sysio::IoKind::NotFound);
  fs::remove_all(dir);
}

TEST(TextFile, LargeFileCrossesTheBuffer) {
  fs::path dir = temp_folder("large");
  static const Format kNode{"(TR1,I5,TR2,3(TR2,D18.7))"};
  sysio::TextFileWriter w;
  ASSERT_TRUE(sysio::TextFileWriter::create(dir / "big.dat", w).ok());
  sysio::TextBuffer ref;
  for (int k = 1; k <= 30000; ++k) {
    w.write(kNode, k, k * 0.5, -k * 0.25, 1.0 / k);
    ref.write(kNode, k, k * 0.5, -k * 0.25, 1.0 / k);
  }
  ASSERT_TRUE(w.commit().ok());
  EXPECT_EQ(w.records(), 30000);
  EXPECT_EQ(slurp(dir / "big.dat"), ref.text());
  fs::remove_all(dir);
}

}  // namespace
