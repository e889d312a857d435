// Record I/O throughput: formatted writing of 1M D18.7 fields as node records, and list-directed
// reading of the same text. Reports bytes per second of file text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace {

constexpr int kNodes = 1000000 / 3;  // three D18.7 fields per node record

const std::vector<float>& coordinates() {
  static const std::vector<float> xyz = [] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-250.0f, 250.0f);
    std::vector<float> v(3 * std::size_t(kNodes));
    for (float& x : v) x = u(rng);
    return v;
  }();
  return xyz;
}

void write_nodes(sysio::TextBuffer& out) {
  static const sysio::Format kNode{"(TR1,I5,TR2,3(TR2,D18.7))"};
  const std::vector<float>& xyz = coordinates();
  for (int k = 0; k < kNodes; ++k) out.write(kNode, k % 99999 + 1, xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
}

// Formatting alone: records go to a buffer that is handed on every 1 MiB, as the file writer does.
void BM_WriteD18_7(benchmark::State& state) {
  static const sysio::Format kNode{"(TR1,I5,TR2,3(TR2,D18.7))"};
  const std::vector<float>& xyz = coordinates();
  std::size_t bytes = 0;
  sysio::RecordSink sink;
  sink.out.reserve(2 << 20);
  for (auto _ : state) {
    bytes = 0;
    for (int k = 0; k < kNodes; ++k) {
      sysio::format_into(sink, kNode, k % 99999 + 1, xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
      if (sink.out.size() >= (1 << 20)) {
        bytes += sink.out.size();
        benchmark::DoNotOptimize(sink.out.data());
        sink.out.clear();
      }
    }
    bytes += sink.out.size();
    sink.out.clear();
  }
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
  state.counters["fields"] = 3.0 * kNodes;
}
BENCHMARK(BM_WriteD18_7)->Unit(benchmark::kMillisecond);

// The same records through TextFileWriter into a file (temporary file, fsync, rename).
void BM_WriteD18_7File(benchmark::State& state) {
  static const sysio::Format kNode{"(TR1,I5,TR2,3(TR2,D18.7))"};
  const std::vector<float>& xyz = coordinates();
  std::filesystem::path p = std::filesystem::temp_directory_path() / "bench_sysio_nodes.dat";
  std::size_t bytes = 0;
  for (auto _ : state) {
    sysio::TextFileWriter w;
    if (!sysio::TextFileWriter::create(p, w).ok()) state.SkipWithError("cannot create");
    for (int k = 0; k < kNodes; ++k) w.write(kNode, k % 99999 + 1, xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
    if (!w.commit().ok()) state.SkipWithError("cannot write");
    bytes = std::filesystem::file_size(p);
  }
  std::filesystem::remove(p);
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_WriteD18_7File)->Unit(benchmark::kMillisecond);

void BM_ReadD18_7(benchmark::State& state) {
  sysio::TextBuffer out;
  write_nodes(out);
  const std::string& text = out.text();
  for (auto _ : state) {
    sysio::ListReader r(text);
    std::int32_t k = 0;
    float x = 0, y = 0, z = 0;
    double sum = 0;
    while (r.read(k, x, y, z)) sum += x + y + z;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadD18_7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
