// Image codecs: golden bytes of tiny BMP and PCX files, PNG round trips through our decoder (all
// five row filters), the EPS page, saving a target's picture, and a check of written files by an
// independent reader when one is installed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/target_backend.hpp"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The process id plus a counter that grows with each call gives a fresh folder per call, even when
// several test processes run at once.
fs::path temp_folder() {
  static int n = 0;
  fs::path p =
      fs::temp_directory_path() / ("kalven_image_test_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
  fs::create_directories(p);
  return p;
}

kit::Raster pattern(int w, int h, unsigned seed) {
  kit::Raster r = kit::make_raster(w, h);
  std::mt19937 gen(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Stretches of one colour (runs) mixed with noise, and bytes of 0xC0 and above.
      const bool run = (x / 7) % 2 == 0;
      // Runs come from x / 7: columns 0 to 6 take the run colour, 7 to 13 take noise, and so on.
      // The run colour's first and third bytes, 0xC8 and 0xFF, are at or above 0xC0, and its
      // second byte changes with y.
      const std::uint32_t c = run ? kit::rgb(0xC8, 0x10 * (y % 16), 0xFF) : (gen() & 0xFFFFFF);
      kit::set_pixel(r, x, y, c);
    }
  }
  return r;
}

// Pixel (1, 1) is left as make_raster created it.
TEST(Bmp, TwoByTwoGoldenBytes) {
  kit::Raster r = kit::make_raster(2, 2);
  kit::set_pixel(r, 0, 0, kit::rgb(255, 0, 0));
  kit::set_pixel(r, 1, 0, kit::rgb(0, 255, 0));
  kit::set_pixel(r, 0, 1, kit::rgb(0, 0, 255));
  const Bytes expected = {
      'B',  'M', 70,   0,    0,    0,    0, 0, 0,    0,    54, 0, 0, 0,                     // file header
      40,   0,   0,    0,    2,    0,    0, 0, 2,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
      16,   0,   0,    0,    0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
      0xFF, 0,   0,    0xFF, 0xFF, 0xFF, 0, 0,   // bottom row: blue, white, pad
      0,    0,   0xFF, 0,    0xFF, 0,    0, 0};  // top row: red, green, pad
  // Encoding must match the golden bytes exactly, and decoding them must give the same pixels
  // back.
  EXPECT_EQ(kit::encode_bmp(r), expected);
  auto back = kit::decode_bmp(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgb, r.rgb);
}

// Drops the 128-byte header, leaving only the run-length encoded pixel data.
Bytes pcx_body(const Bytes& file) { return Bytes(file.begin() + 128, file.end()); }

TEST(Pcx, HeaderFields) {
  // For a 3 by 2 picture, the maxima below are width - 1 and height - 1, and 3 bytes per plane
  // line round up to 4.
  const Bytes f = kit::encode_pcx(kit::make_raster(3, 2));
  ASSERT_GE(f.size(), 128u);
  EXPECT_EQ(f[0], 0x0A);
  EXPECT_EQ(f[1], 5);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 8);
  EXPECT_EQ(f[8] | (f[9] << 8), 2);    // x max
  EXPECT_EQ(f[10] | (f[11] << 8), 1);  // y max
  EXPECT_EQ(f[65], 3);                 // planes
  EXPECT_EQ(f[66] | (f[67] << 8), 4);  // bytes per plane line: even
  EXPECT_EQ(f[68], 1);
  // Every remaining header byte must be zero.
  for (int i = 69; i < 128; ++i) EXPECT_EQ(f[i], 0) << i;
}

TEST(Pcx, RunLengthCases) {
  struct RunCase {
    const char* name;
    kit::Raster r;
    Bytes body;
  };
  std::vector<RunCase> cases;
  // Odd width: the pad byte (0) ends each plane line; 200 (>= 0xC0) is always written as a run.
  cases.push_back({"odd width and escaped byte",
                   kit::make_raster(3, 1, kit::rgb(10, 20, 200)),
                   {0xC3, 10, 0, 0xC3, 20, 0, 0xC3, 200, 0}});
  // A single byte >= 0xC0 becomes a run of one; a single small byte stays literal.
  {
    kit::Raster r = kit::make_raster(2, 1, kit::rgb(1, 2, 3));
    kit::set_pixel(r, 0, 0, kit::rgb(0xC0, 0xBF, 0xFF));
    // The body is laid out plane by plane. The first plane is 0xC0 escaped and then 1, the second
    // is 0xBF and 2 as literals, and the third is 0xFF escaped and then 3.
    cases.push_back({"singles", r, {0xC1, 0xC0, 1, 0xBF, 2, 0xC1, 0xFF, 3}});
  }
  // 64 equal bytes: a run of 63 and one literal byte.
  cases.push_back({"run limit", kit::make_raster(64, 1, kit::rgb(7, 7, 7)), {0xFF, 7, 7, 0xFF, 7, 7, 0xFF, 7, 7}});
  // Runs never cross a scan line (or a plane line).
  cases.push_back(
      {"lines", kit::make_raster(2, 2, kit::rgb(5, 5, 5)), {0xC2, 5, 0xC2, 5, 0xC2, 5, 0xC2, 5, 0xC2, 5, 0xC2, 5}});
  // Each case checks the exact body after the header and that decoding gives back the same pixels.
  for (const auto& c : cases) {
    const Bytes f = kit::encode_pcx(c.r);
    EXPECT_EQ(pcx_body(f), c.body) << c.name;
    auto back = kit::decode_pcx(f);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->rgb, c.r.rgb) << c.name;
  }
}

// A PNG put together by hand: each row with the given filter, the pixels of `r` with `channels`
// bytes per pixel taken from `px`.
Bytes hand_png(int w, int h, int colour_type, int channels, const Bytes& px, const std::vector<int>& filters,
               const Bytes& plte = {}) {
  // Writes v as four bytes, most significant first, as PNG lengths and CRCs require.
  auto be32 = [](Bytes& o, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back((v >> s) & 0xFF);
  };
  // A chunk is its data length, then its type and data, then a CRC computed over type and data
  // together.
  auto chunk = [&](Bytes& o, const char* type, const Bytes& d) {
    be32(o, static_cast<std::uint32_t>(d.size()));
    Bytes t(type, type + 4);
    t.insert(t.end(), d.begin(), d.end());
    o.insert(o.end(), t.begin(), t.end());
    be32(o, static_cast<std::uint32_t>(crc32(0, t.data(), static_cast<uInt>(t.size()))));
  };
  const int stride = w * channels;
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    // Rows cycle through the given filters, so {1} filters every row with Sub. filters must not be
    // empty, and px must hold w * h * channels bytes.
    const int f = filters[y % filters.size()];
    raw.push_back(static_cast<std::uint8_t>(f));
    for (int x = 0; x < stride; ++x) {
      const int cur = px[y * stride + x];
      // a, b and c are the bytes one pixel to the left, directly above and above-left; each is 0
      // outside the picture.
      const int a = x >= channels ? px[y * stride + x - channels] : 0;
      const int b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const int c = (x >= channels && y > 0) ? px[(y - 1) * stride + x - channels] : 0;
      int pred = 0;
      if (f == 1) pred = a;
      if (f == 2) pred = b;
      // Average rounds down, for example a = 5 and b = 8 give 6.
      if (f == 3) pred = (a + b) / 2;
      if (f == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Paeth picks the neighbour nearest to a + b - c, with ties going to a first and then to
        // b.
        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      // The difference wraps modulo 256, so cur 5 with prediction 10 stores 251.
      raw.push_back(static_cast<std::uint8_t>(cur - pred));
    }
  }
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(n);
  compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(n);
  Bytes o = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // The header sets bit depth 8, then the colour type, then compression, filter and interlace
  // methods of 0.
  ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colour_type), 0, 0, 0});
  chunk(o, "IHDR", ihdr);
  if (!plte.empty()) chunk(o, "PLTE", plte);
  // Two IDAT chunks: the decoder must join them.
  const std::size_t half = z.size() / 2;
  chunk(o, "IDAT", Bytes(z.begin(), z.begin() + half));
  chunk(o, "IDAT", Bytes(z.begin() + half, z.end()));
  chunk(o, "IEND", {});
  return o;
}

TEST(Png, RoundTripThroughOurDecoder) {
  // Each size must report its own width and height, use the fixed header fields checked below, and
  // decode to identical bytes.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 2}}) {
    const kit::Raster r = pattern(w, h, 7);
    const Bytes f = kit::encode_png(r);
    const auto size = kit::png_size(f);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->w, w);
    EXPECT_EQ(size->h, h);
    EXPECT_EQ(f[24], 8);  // bit depth
    EXPECT_EQ(f[25], 2);  // RGB
    EXPECT_EQ(f[28], 0);  // not interlaced
    const auto back = kit::decode_png(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgb, r.rgb);
  }
}

TEST(Png, DecoderUndoesEveryFilterAndColourType) {
  const int w = 5, h = 6;
  const kit::Raster r = pattern(w, h, 3);
  // Six rows use filters 0 to 4, with the last one used twice; colour type 2 means 3 bytes per
  // pixel.
  const auto rgb = kit::decode_png(hand_png(w, h, 2, 3, r.rgb, {0, 1, 2, 3, 4, 4}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->rgb, r.rgb);
  // RGBA: alpha laid over white.
  Bytes rgba;
  for (int i = 0; i < w * h; ++i) {
    rgba.insert(rgba.end(),
                {r.rgb[3 * i], r.rgb[3 * i + 1], r.rgb[3 * i + 2], static_cast<std::uint8_t>(i == 0 ? 0 : 255)});
  }
  const auto a = kit::decode_png(hand_png(w, h, 6, 4, rgba, {4, 3, 2, 1, 0}));
  ASSERT_TRUE(a);
  // Alpha 0 over white gives white; opaque pixels keep their colour.
  EXPECT_EQ(kit::pixel_at(*a, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(kit::pixel_at(*a, 1, 0), kit::pixel_at(r, 1, 0));
  EXPECT_EQ(kit::pixel_at(*a, 4, 5), kit::pixel_at(r, 4, 5));
  // Palette.
  const auto p = kit::decode_png(hand_png(2, 1, 3, 1, {1, 0}, {1}, {10, 20, 30, 40, 50, 60}));
  ASSERT_TRUE(p);
  EXPECT_EQ(kit::pixel_at(*p, 0, 0), kit::rgb(40, 50, 60));
  EXPECT_EQ(kit::pixel_at(*p, 1, 0), kit::rgb(10, 20, 30));
}

// Headers at the ends of their fields: no undefined arithmetic (a BMP height of INT_MIN was negated),
// and no picture beyond the caller's pixel budget is decoded.
TEST(Images, ExtremeHeadersAndPixelBudgets) {
  // Writes v little-endian at byte offset at, overwriting header fields in place.
  auto put32le = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  const Bytes bmp = kit::encode_bmp(pattern(4, 3, 2));
  struct Case {
    std::uint32_t w, h;
    bool readable;
  };
  for (const Case& c : {Case{4, 0x80000000u, false}, Case{4, 0xFFFFFFFDu, true}, Case{0x80000000u, 3, false},
                        Case{0x7FFFFFFFu, 0x7FFFFFFFu, false}, Case{4, 0x7FFFFFFFu, false}}) {
    Bytes b = bmp;
    // Offsets 18 and 22 hold the info header's width and height as signed 32-bit values;
    // 0xFFFFFFFD is -3, a top-down picture of 3 rows.
    put32le(b, 18, c.w);
    put32le(b, 22, c.h);
    const auto size = kit::image_size(b);
    // image_size reads only the header. It answers whenever the width is positive and the height
    // is not INT_MIN, even for sizes the data cannot hold, such as 0x7FFFFFFF by 0x7FFFFFFF.
    EXPECT_EQ(size.has_value(), c.readable || (static_cast<std::int32_t>(c.w) > 0 && c.h != 0x80000000u))
        << c.w << " x " << c.h;
    // Decoding also needs the pixels to be present, so only the case with height -3 succeeds.
    EXPECT_EQ(kit::decode_bmp(b).has_value(), c.readable) << c.w << " x " << c.h;
  }
  // Top-down (negative height) reads the same picture.
  Bytes top_down = bmp;
  put32le(top_down, 22, static_cast<std::uint32_t>(-3));
  ASSERT_TRUE(kit::decode_bmp(top_down));
  // The reported height is the magnitude, 3.
  EXPECT_EQ(kit::image_size(top_down)->h, 3);

  // Each decoder takes a budget: 12 pixels decode within 12 and are refused within 11.
  const kit::Raster r = pattern(4, 3, 3);
  // A 4 by 3 picture is 12 pixels; the second argument is the pixel budget, checked for all three
  // formats.
  for (const Bytes& file : {kit::encode_bmp(r), kit::encode_pcx(r), kit::encode_png(r)}) {
    EXPECT_TRUE(kit::decode_image(file, 12));
    EXPECT_FALSE(kit::decode_image(file, 11));
  }
}

TEST(Png, DamagedFilesAreRefused) {
  const Bytes good = kit::encode_png(pattern(4, 4, 1));
  Bytes bad_crc = good;
  // The flipped bits no longer match the stored CRC.
  bad_crc[45] ^= 0x55;  // inside the IDAT data
  EXPECT_FALSE(kit::decode_png(bad_crc));
  // The last 12 bytes are the IEND chunk: a zero length, its type and its CRC.
  EXPECT_FALSE(kit::decode_png(Bytes(good.begin(), good.end() - 12)));  // no IEND
  // Twenty bytes end partway through the IHDR chunk.
  EXPECT_FALSE(kit::decode_png(Bytes(good.begin(), good.begin() + 20)));
  EXPECT_FALSE(kit::png_size(Bytes{'B', 'M'}));
  // Headers promising far more pixels than the data can hold are refused without a huge allocation.
  Bytes huge = good;
  huge[16] = 0x00;
  huge[17] = 0x00;
  huge[18] = 0x7F;
  huge[19] = 0xFF;  // width 32767
  huge[20] = 0x00;
  huge[21] = 0x00;
  huge[22] = 0x7F;
  huge[23] = 0xFF;  // height 32767
  // The IHDR CRC covers its type and 13 data bytes, offsets 12 to 28, and is stored big-endian at
  // 29. Recomputing it leaves the oversized dimensions as the only thing wrong with the file.
  const uLong ihdr_crc = crc32(0, &huge[12], 17);
  for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<std::uint8_t>(ihdr_crc >> (24 - 8 * k));
  // png_size accepts the repaired header; only full decoding must refuse it.
  ASSERT_EQ(kit::png_size(huge)->w, 32767);
  EXPECT_FALSE(kit::decode_png(huge));
  Bytes pcx = kit::encode_pcx(kit::make_raster(2, 2));
  pcx[8] = 0xFF;
  pcx[9] = 0xFF;
  pcx[10] = 0xFF;
  pcx[11] = 0xFF;
  // Header maxima and line length set to their largest values, with only a 2 by 2 body behind
  // them, must be refused.
  pcx[66] = 0xFF;
  pcx[67] = 0xFF;
  EXPECT_FALSE(kit::decode_pcx(pcx));
  Bytes interlaced = good;
  // Offset 28 is IHDR's interlace method; the decoder refuses a value of 1.
  interlaced[28] = 1;
  EXPECT_FALSE(kit::decode_png(interlaced));
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Eps, PageShowsThePngScaledToTheHalfSizeBox) {
  const fs::path dir = temp_folder();
  // 801 is odd, so halving it with integer division gives a box of 400 by 300.
  const kit::Raster r = pattern(801, 600, 5);
  const std::string png = (dir / "view.png").string(), eps = (dir / "view.eps").string();
  ASSERT_TRUE(kit::write_image_file(png, kit::ImageFormat::png, r));
  const auto size = kit::png_size(png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->w, 801);
  EXPECT_EQ(size->h, 600);
  ASSERT_TRUE(kit::write_eps_from_png(eps, png, size->w / 2, size->h / 2));
  const auto data = kit::read_file_bytes(eps);
  ASSERT_TRUE(data);
  const std::string s = text_of(*data);
  EXPECT_EQ(s.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 300\n", 0), 0u);
  EXPECT_NE(s.find("\n400 300 scale\n"), std::string::npos);
  // The image matrix with -600 and an offset of 600 flips the rows, so the data runs top row
  // first.
  EXPECT_NE(s.find("\n801 600 8 [801 0 0 -600 0 600]\n"), std::string::npos);
  EXPECT_NE(s.find("false 3 colorimage\n"), std::string::npos);
  EXPECT_NE(s.find("\nshowpage\n"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 6), "%%EOF\n");
  // The hex data holds every pixel byte, top row first.
  const std::size_t start = s.find("colorimage\n") + 11;
  std::string hex;
  // Collects characters up to the first 'g', which is never a hex digit, dropping line breaks;
  // exactly two hex digits per pixel byte must remain.
  for (std::size_t i = start; i < s.size() && s[i] != 'g'; ++i) {
    if (s[i] != '\n') hex += s[i];
  }
  ASSERT_EQ(hex.size(), r.rgb.size() * 2);
  char first[7];
  // The first pixel's three bytes, in lowercase hex, must lead the data.
  std::snprintf(first, sizeof first, "%02x%02x%02x", r.rgb[0], r.rgb[1], r.rgb[2]);
  EXPECT_EQ(hex.substr(0, 6), first);
  EXPECT_TRUE(fs::exists(png));  // the PNG stays beside it
  EXPECT_FALSE(kit::write_eps_from_png((dir / "x.eps").string(), (dir / "missing.png").string(), 1, 1));
  fs::remove_all(dir);
}

class SaveTarget : public ::testing::Test {
 protected:
  // Pictures from earlier tests are cleared before and after each test, and hooks are reset so
  // later tests see none.
  void SetUp() override { kit::reset_pictures(); }
  void TearDown() override {
    kit::set_target_hooks({});
    kit::reset_pictures();
  }
};

TEST_F(SaveTarget, WritesTheRenderedPictureOfTheCurrentTarget) {
  const fs::path dir = temp_folder();
  const kit::Raster shown = pattern(9, 4, 11);
  kit::TargetHooks h;
  h.size = [](const kit::Target&) { return kit::Size2{9, 4}; };
  // The render hook returns a fixed raster, and each saved file must decode to exactly that
  // raster.
  h.render = [shown](const kit::Target&) { return shown; };
  kit::set_target_hooks(h);
  kit::select_target({kit::Target::pane, 1, 0});
  for (auto [name, format] : {std::pair{"a.bmp", kit::ImageFormat::bmp}, std::pair{"a.pcx", kit::ImageFormat::pcx},
                              std::pair{"a.png", kit::ImageFormat::png}}) {
    const std::string path = (dir / name).string();
    ASSERT_TRUE(kit::save_target_image(path, format)) << name;
    const auto data = kit::read_file_bytes(path);
    ASSERT_TRUE(data);
    // decode_image gets only the bytes, so it has to recognise each format from the content.
    const auto back = kit::decode_image(*data);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->rgb, shown.rgb) << name;
  }
  // save_target_image refuses the EPS format.
  EXPECT_FALSE(kit::save_target_image((dir / "a.eps").string(), kit::ImageFormat::eps));
  std::string why;
  EXPECT_FALSE(kit::save_target_image((dir / "no" / "such" / "a.png").string(), kit::ImageFormat::png, &why));
  // The reason names the missing folder, which is the file's parent.
  EXPECT_EQ(why, "The folder does not exist: " + (dir / "no" / "such").string());
  // A plain file named "file" makes the next output path run through a file.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(kit::write_eps_from_png((dir / "file" / "a.eps").string(), (dir / "a.png").string(), 4, 2, &why));
  EXPECT_EQ(why, "The folder path runs through a file: " + (dir / "file").string());
  EXPECT_FALSE(kit::write_eps_from_png((dir / "b.eps").string(), (dir / "none.png").string(), 4, 2, &why));
  // A missing source PNG fails with this reason.
  EXPECT_EQ(why, "The PNG file could not be read back: " + (dir / "none.png").string());
  fs::remove_all(dir);
}

TEST_F(SaveTarget, WithoutARendererTheFileIsWhiteAndSizedRight) {
  const fs::path dir = temp_folder();
  kit::TargetHooks h;
  h.size = [](const kit::Target&) { return kit::Size2{30, 20}; };
  // With only a size hook, the saved picture takes the hook's size and must equal a fresh
  // make_raster of 30 by 20.
  kit::set_target_hooks(h);
  kit::select_target({kit::Target::main_area, 0, 0});
  const std::string path = (dir / "w.png").string();
  ASSERT_TRUE(kit::save_target_image(path, kit::ImageFormat::png));
  const auto back = kit::decode_png(*kit::read_file_bytes(path));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->w, 30);
  EXPECT_EQ(back->h, 20);
  EXPECT_EQ(back->rgb, kit::make_raster(30, 20).rgb);
  fs::remove_all(dir);
}

// Independent reader: Python's imaging library, when installed.
TEST(IndependentReader, ReadsOurPngBmpAndPcx) {
  const char* python = "/usr/bin/python3";
  // Skips unless python3 exists at that path and can import PIL.
  if (!fs::exists(python) || std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 with PIL not installed";
  }
  const fs::path dir = temp_folder();
  const kit::Raster r = pattern(37, 5, 42);
  const char* names[3] = {"p.png", "p.bmp", "p.pcx"};
  const kit::ImageFormat formats[3] = {kit::ImageFormat::png, kit::ImageFormat::bmp, kit::ImageFormat::pcx};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(kit::write_image_file((dir / names[i]).string(), formats[i], r));
  const fs::path script = dir / "read.py";
  // The script opens each named file in the folder, converts it to RGB and writes the raw bytes
  // beside it as name.raw.
  std::ofstream(script) << "import sys\nfrom PIL import Image\n"
                           "for name in sys.argv[2:]:\n"
                           "    im = Image.open(sys.argv[1] + '/' + name)\n"
                           "    im.load()\n"
                           "    open(sys.argv[1] + '/' + name + '.raw', 'wb').write(im.convert('RGB').tobytes())\n";
  // The arguments are the script, the folder, then the three file names.
  const std::string cmd = std::string(python) + " '" + script.string() + "' '" + dir.string() + "' p.png p.bmp p.pcx";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* name : names) {
    const auto raw = kit::read_file_bytes((dir / (std::string(name) + ".raw")).string());
    ASSERT_TRUE(raw) << name;
    // PIL's RGB bytes run top row first with three bytes per pixel, which must match Raster::rgb
    // exactly.
    EXPECT_EQ(*raw, r.rgb) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
