// The process-curve loader on a case of a million steps: each file kind read to its end (last step
// 1,000,000) with the diagram drawn on the headless kit, as one call of the view does; and the search of
// the result pair over a million points. Files: the tool file of version 4 with weld changes, the
// electrical file, the weld file with 2 welds of up to 3 nuggets, the strength-test file. Run on one core,
// warm (the files are in the page cache after the first call). Bytes per second count each file once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/process_curve_set.hpp"
#include "curves/process_curves.hpp"
#include "formats/process_files.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = formats::process_files;

constexpr int steps = 999999;  // the writers' step field is I6

fs::path folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_process_curves";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

std::string data_file() { return (folder() / "weld.i3d").string(); }

void write(const fs::path& p, const std::string& text) {
  if (!sysio::write_file_atomically(p, text).ok()) std::abort();
}

// The case, written once per folder (the names tell whether it is there).
void make_case() {
  static bool made = false;
  if (made) return;
  made = true;
  const fs::path d = folder();
  if (fs::exists(d / "weld.wst") && fs::file_size(d / "weld.wst") > 1000) return;
  write(d / "weld.i3d", "x");
  {
    std::string text, rec;
    pf::encode_tool(pf::ToolFile{}, text);
    for (int k = 1; k <= steps; ++k) {
      pf::ToolRecord r;
      r.step = k;
      r.process_time = 1e-4f * float(k);
      r.force = -3000.0f - float(k % 1000);
      r.velocity = -0.5f;
      r.time_increment = 1e-4f;
      r.weld = 1 + k / 200000;
      pf::encode_tool_record(r, pf::current_version, text);
    }
    write(d / "weld_1.tfc", text);
  }
  {
    std::string text;
    for (int k = 1; k <= steps; ++k) {
      pf::ElectricalRecord r;
      r.step = k;
      r.time = 1e-4f * float(k);
      r.voltage = 0.8f;
      r.current = 8000.0f + float(k % 500);
      r.resistance = 100.0f;
      r.power = 6400.0f;
      pf::encode_electrical_record(r, text);
    }
    write(d / "weld.elc", text);
  }
  {
    pf::WeldHeader h;
    h.welds = 2;
    h.objects = 3;
    h.interfaces = 2;
    h.further = 0;
    h.rows.assign(6, 1);
    std::string text;
    pf::encode_weld_header(h, text);
    pf::WeldStep s;
    for (int k = 1; k <= steps; ++k) {
      s.step = k;
      s.time = 1e-4f * float(k);
      s.current = 8000.0f;
      s.nugget_counts = {1 + k % 3, 1 + (k / 7) % 3};
      s.nuggets.assign(std::size_t(s.nugget_counts[0] + s.nugget_counts[1]) * 8, 1.5f);
      pf::encode_weld_step(h, s, text);
    }
    write(d / "weld.wld", text);
  }
  {
    pf::StrengthTestHeader h;
    h.intermediate_lines = 1;
    std::string text;
    pf::encode_strength_test_header(h, text);
    pf::StrengthTestRecord r;
    r.middle.assign(6, 0.5f);
    for (int k = 1; k <= steps; ++k) {
      r.step = k;
      r.time = 1e-4f * float(k);
      r.time_increment = 1e-4f;
      r.last = {0.0f, 2.0f, 1000.0f + float(k % 300)};
      pf::encode_strength_test_record(h, r, text);
    }
    write(d / "weld.wst", text);
  }
  // The result files: the initial step and the last one.
  write(d / "weld_fem0.r3d", "");
  write(d / ("weld_fem" + std::to_string(steps) + ".r3d"), "");
}

struct Headless {
  kit::Target target{};
  Headless() {
    kit::start_headless();
    target = kit::Target{kit::Target::bitmap, kit::create_bitmap(1200, 800), 0};
  }
  ~Headless() { kit::stop(); }
};

core::ProcessCurveSet curve(int kind) {
  core::ProcessCurveSet s;
  s.curve_kind = kind;
  s.x_axis = kind == 14 ? core::curve_axis_elongation : core::curve_axis_time;
  s.automatic_range = 1;
  s.last_step = steps;
  s.marker_index = steps + 2;  // the last point
  return s;
}

std::int64_t size_of(const std::string& suffix) {
  return static_cast<std::int64_t>(fs::file_size(folder() / ("weld" + suffix)));
}

void BM_LoadAndDraw(benchmark::State& state) {
  make_case();
  const int kind = static_cast<int>(state.range(0));
  const std::string file = kind <= 3 ? "_1.tfc" : kind <= 7 ? ".elc" : kind <= 13 ? ".wld" : ".wst";
  Headless kit;
  core::ProcessCurveSet s = curve(kind);
  for (auto _ : state) {
    curves::load_process_curve(s, data_file());
    kit::reset_pictures();
    kit::select_target(kit.target);
    kit::set_area(0, 0, 1, 1);
    curves::draw_process_curve(s, true);
    benchmark::DoNotOptimize(s.point_count);
  }
  if (s.unavailable != 0) state.SkipWithError("the curve is not available");
  state.SetBytesProcessed(state.iterations() * size_of(file));
  state.counters["points"] = s.point_count;
}
BENCHMARK(BM_LoadAndDraw)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(12)->Arg(14)->Unit(benchmark::kMillisecond);

// The result pair from the first point: the search passes a million points to the last step's file.
// Against the same load with the marker already there (call mode 0), the difference is the search.
void BM_ResultSearch(benchmark::State& state) {
  make_case();
  const int mode = static_cast<int>(state.range(0));
  core::ProcessCurveSet s = curve(5);
  for (auto _ : state) {
    s.marker_index = mode == 3 ? 1 : steps + 1;
    s.call_mode = mode;
    curves::load_process_curve(s, data_file());
    benchmark::DoNotOptimize(s.marker_index);
  }
  if (s.marker_index != s.point_count)
    state.SkipWithError(("the marker is not on the last step: " + std::to_string(s.marker_index) + " of " +
                         std::to_string(s.point_count))
                            .c_str());
}
BENCHMARK(BM_ResultSearch)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The whole-file readers, for comparison with the loader's streaming.
void BM_ReadWholeElectrical(benchmark::State& state) {
  make_case();
  for (auto _ : state) {
    pf::ElectricalFile f;
    pf::read_electrical(folder() / "weld.elc", f);
    benchmark::DoNotOptimize(f.records.size());
  }
  state.SetBytesProcessed(state.iterations() * size_of(".elc"));
}
BENCHMARK(BM_ReadWholeElectrical)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
