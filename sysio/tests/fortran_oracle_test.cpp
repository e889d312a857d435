// Differential test of the field formatters against the GNU Fortran run time: the same format and
// values are written by a small Fortran program compiled at test time and by sysio, byte for byte.
// Values: random floats and doubles over a wide exponent spread, exact ties and their neighbours,
// integers of every width, zeros, and values near the overflow of each field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;

// Every real descriptor the files and dialogs use, and every integer width.
const char* const kRealFormat =
    "(F4.0,'|',F4.1,'|',F4.2,'|',F5.1,'|',F5.2,'|',F7.0,'|',F8.2,'|',F8.3,'|',F8.4,'|',F9.2,'|',"
    "F9.3,'|',F9.4,'|',F10.3,'|',F10.4,'|',F17.7,'|',E10.3,'|',E12.4,'|',E16.9,'|',E18.7,'|',"
    "D10.3,'|',D12.4,'|',D12.5,'|',D16.9,'|',D18.7,'|',D18.11,'|',F3.2,'|',E9.4)";
// Must equal the number of data descriptors in kRealFormat (10 F, then 5 more F, 4 E, 6 D, then
// F3.2 and E9.4, giving 27). It sets both the Fortran array size and the vector length on the
// sysio side, so each record fills the format exactly once, with no reversion and no early stop.
const int kRealFields = 27;
// I1 to I7 cover every fixed width a file uses, and I0 writes the minimal width, so a value
// overflows some fields and fits others in the same record.
const char* const kIntFormat = "(I1,'|',I2,'|',I3,'|',I4,'|',I5,'|',I6,'|',I7,'|',I0)";
const int kIntFields = 8;

// NREAL, NINT, FMTR and FMTI are upper-case tokens that appear nowhere else in the program text,
// so replacing them cannot touch other words. Each input line is a kind letter, a blank, and up to
// 40 characters of decimal integer. Fortran's transfer puts that integer's bits into the real, so
// both sides format the same bit pattern and no decimal parsing is involved. Each input line gives
// exactly one output line.
const char* const kProgram = R"(program oracle
  implicit none
  integer, parameter :: nr = NREAL, ni = NINT
  character(len=*), parameter :: fr = "FMTR"
  character(len=*), parameter :: fi = "FMTI"
  character(len=1) :: kind
  character(len=40) :: rest
  integer(8) :: b8
  integer(4) :: b4
  real(8) :: vd(nr)
  real(4) :: vf(nr)
  integer(4) :: vi(ni)
  integer :: ios
  open(10, file='in.txt', status='old', action='read')
  open(11, file='out.txt', status='replace', action='write')
  do
    read(10, '(A1,1X,A40)', iostat=ios) kind, rest
    if (ios /= 0) exit
    if (kind == 'd') then
      read(rest, *) b8
      vd = transfer(b8, 1.0d0)
      write(11, fr) vd
    else if (kind == 'f') then
      read(rest, *) b4
      vf = transfer(b4, 1.0)
      write(11, fr) vf
    else
      read(rest, *) b4
      vi = b4
      write(11, fi) vi
    end if
  end do
  close(11)
end program oracle
)";

// The next search starts after the inserted text, so a replacement that contains `from` is not
// found again and cannot loop forever.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t k = s.find(from); k != std::string::npos; k = s.find(from, k + to.size()))
    s.replace(k, from.size(), to);
  return s;
}

// Only the member matching `kind` is read, by the input writer, the formatter and the failure
// message; the other two stay zero.
struct Value {
  char kind;  // 'd', 'f', 'i'
  double d = 0;
  float f = 0;
  std::int32_t i = 0;
};

std::vector<Value> make_values() {
  std::vector<Value> v;
  // The fixed seed gives the same values on every run, so a mismatch reproduces.
  std::mt19937_64 rng(20261213);
  auto add_d = [&](double x) {
    Value a{'d'};
    a.d = x;
    v.push_back(a);
  };
  auto add_f = [&](float x) {
    Value a{'f'};
    a.f = x;
    v.push_back(a);
  };
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // Doubles get a scale of 10^-12 to 10^12, where the F fields both fit and overflow. Floats use
  // `exp10 % 8`, which keeps their scale between 10^-7 and 10^7.
  std::uniform_int_distribution<int> exp10(-12, 12);
  // A scale of 10^-320 reaches subnormal doubles, and 10^308 reaches the top of the range.
  std::uniform_int_distribution<int> wide(-320, 308);
  for (int k = 0; k < 30000; ++k) {
    double m = unit(rng);
    add_d(m * std::pow(10.0, exp10(rng)));
    add_f(static_cast<float>(m * std::pow(10.0, exp10(rng) % 8)));
  }
  for (int k = 0; k < 5000; ++k) add_d(unit(rng) * std::pow(10.0, wide(rng)));
  // Random bit patterns also include NaNs, infinities and subnormals, which no arithmetic range
  // would produce.
  for (int k = 0; k < 5000; ++k) add_f(std::bit_cast<float>(std::uint32_t(rng())));
  for (int k = 0; k < 5000; ++k) add_d(std::bit_cast<double>(rng()));
  // Exact binary ties at the decimals the fields cut at, and their neighbours.
  for (int k = -4000; k <= 4000; ++k) {
    // With power-of-two denominators, k / den is exact in binary. For example, k = 1 and den = 8
    // gives 0.125, which lies exactly halfway between 0.12 and 0.13 for a two-decimal F field. The
    // nextafter neighbours on each side test which way the tie and its near misses round.
    for (double den : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 1024.0}) {
      double x = k / den;
      // Taking one k in seven keeps about 9,100 values (1,143 k by 8 denominators) instead of
      // 64,000. The k values are still spread over the whole range.
      if ((k + 4000) % 7 == 0) {
        add_d(x);
        add_d(std::nextafter(x, 1e300));
        add_d(std::nextafter(x, -1e300));
        add_f(static_cast<float>(x));
      }
    }
  }
  // Decimal-looking values and the boundaries of each width.
  for (double b : {0.0,
                   -0.0,
                   0.5,
                   -0.5,
                   0.05,
                   0.95,
                   0.995,
                   9.5,
                   99.5,
                   999.5,
                   9.995,
                   99.95,
                   999.9,
                   999.95,
                   9999.5,
                   99999.5,
                   1e10,
                   -1e10,
                   1.0e-10,
                   9.99996,
                   9.99995,
                   0.099999,
                   123.4567,
                   293.0,
                   -12.5,
                   1.5,
                   0.01,
                   1e99,
                   1e100,
                   9.9999999e99,
                   1e-99,
                   1e-100,
                   1e-101,
                   1e307,
                   1e-307,
                   4.9e-324,
                   std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::min()}) {
    // Each boundary is tried as a double, as its negation (this also gives -0.0 for 0.0), and as a
    // float.
    add_d(b);
    add_d(-b);
    add_f(static_cast<float>(b));
  }
  for (float b : {0.1f, 0.0036f * 200 + 0.1f, 0.036f * 250 - 8, 1234.5678f, 123.456f, -1.5e-12f, 3.4e38f, 1e-45f})
    add_f(b);
  std::uniform_int_distribution<int> digits(0, 9);
  for (int k = 0; k < 20000; ++k) {
    Value a{'i'};
    long long p = 1;
    for (int n = digits(rng); n > 0; --n) p *= 10;
    // p = 10^n with n from 0 to 9. rng() % (2p + 1) - p spreads the value over [-p, p]. For n = 2
    // that is -100 to 100. The largest case, p = 10^9, stays inside int32, and each digit count is
    // equally likely.
    a.i = std::int32_t((long long)(rng() % std::uint64_t(2 * p + 1)) - p);
    v.push_back(a);
  }
  for (std::int32_t b : {0,
                         9,
                         10,
                         -9,
                         -10,
                         99,
                         100,
                         -99,
                         -100,
                         9999,
                         10000,
                         -999,
                         -1000,
                         99999,
                         100000,
                         -9999,
                         -10000,
                         999999,
                         1000000,
                         9999999,
                         10000000,
                         -999999,
                         -1000000,
                         std::numeric_limits<std::int32_t>::max(),
                         std::numeric_limits<std::int32_t>::min()}) {
    Value a{'i'};
    a.i = b;
    v.push_back(a);
  }
  return v;
}

TEST(FortranOracle, FieldsMatchByteForByte) {
  // Without a Fortran compiler there is nothing to compare with, so the test is skipped, not
  // failed.
  std::optional<fs::path> gfortran = sysio::find_program("gfortran");
  if (!gfortran) GTEST_SKIP() << "gfortran is not installed";
  // The folder name includes the process id, and the folder is removed first so that files left by
  // an earlier run are not read.
  fs::path dir = fs::temp_directory_path() / ("sysio_oracle_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  // In Fortran source the format literals use '' for a quote inside a "..." string: none needed.
  std::string src = kProgram;
  src = replace_all(src, "NREAL", std::to_string(kRealFields));
  src = replace_all(src, "NINT", std::to_string(kIntFields));
  src = replace_all(src, "FMTR", kRealFormat);
  src = replace_all(src, "FMTI", kIntFormat);
  ASSERT_TRUE(sysio::write_file_atomically(dir / "oracle.f90", std::string_view(src)).ok());

  std::vector<Value> values = make_values();
  std::string in;
  for (const Value& v : values) {
    // Reals are written as the signed integer of their bits, which Fortran reads back with
    // list-directed input into integer(8) or integer(4) of the same width.
    if (v.kind == 'd')
      in += "d " + std::to_string(std::bit_cast<std::int64_t>(v.d)) + "\n";
    else if (v.kind == 'f')
      in += "f " + std::to_string(std::bit_cast<std::int32_t>(v.f)) + "\n";
    else
      in += "i " + std::to_string(v.i) + "\n";
  }
  ASSERT_TRUE(sysio::write_file_atomically(dir / "in.txt", std::string_view(in)).ok());

  sysio::SpawnRequest compile;
  compile.program = *gfortran;
  // -ffree-line-length-none is needed because the line that receives kRealFormat is longer than
  // gfortran's default free-form line limit.
  compile.args = {"-O0", "-ffree-line-length-none", "-o", (dir / "oracle").string(), (dir / "oracle.f90").string()};
  compile.cwd = dir;
  sysio::ProcessResult cr = sysio::run_and_wait(compile);
  // Exited rules out a run ended by a signal, and code 0 checks that the compiler or program
  // succeeded.
  ASSERT_EQ(cr.kind, sysio::ProcessResult::Kind::Exited);
  ASSERT_EQ(cr.code, 0) << "gfortran failed";
  sysio::SpawnRequest run;
  run.program = dir / "oracle";
  run.cwd = dir;
  sysio::ProcessResult rr = sysio::run_and_wait(run);
  ASSERT_EQ(rr.kind, sysio::ProcessResult::Kind::Exited);
  ASSERT_EQ(rr.code, 0);

  sysio::ListReader out;
  ASSERT_TRUE(sysio::ListReader::open(dir / "out.txt", out, std::int64_t{1} << 30).ok());
  // sysio parses the same format strings that were inserted into the Fortran source, so any
  // difference comes from the field writers and not from the formats.
  const sysio::Format fr(kRealFormat);
  const sysio::Format fi(kIntFormat);
  int mismatches = 0;
  for (const Value& v : values) {
    // One line of out.txt is taken for each value, in the order in.txt was written, so record k
    // pairs with value k.
    std::string want(out.raw_line());
    std::string got;
    if (v.kind == 'd')
      got = sysio::format_record(fr, std::vector<double>(kRealFields, v.d));
    else if (v.kind == 'f')
      got = sysio::format_record(fr, std::vector<float>(kRealFields, v.f));
    else
      got = sysio::format_record(fi, std::vector<std::int32_t>(kIntFields, v.i));
    // Every mismatch is counted, but only the first 20 are reported in detail so the output stays
    // readable.
    if (got != want && ++mismatches <= 20) {
      ADD_FAILURE() << v.kind << " "
                    << (v.kind == 'd'   ? v.d
                        : v.kind == 'f' ? double(v.f)
                                        : double(v.i))
                    << "\n gfortran: " << want << "\n sysio:    " << got;
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " records";
  // No lines are left over, so the Fortran program wrote exactly one record per value.
  EXPECT_TRUE(out.at_end());
  fs::remove_all(dir);
}

}  // namespace
