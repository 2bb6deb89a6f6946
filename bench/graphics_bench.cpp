// Pixel-format conversion through the graphics library against memcpy of the same bytes,
// in the same run: a same-format copy and the common conversions (RGB24 to ARGB32 and
// back, ARGB32 to RGB565, BGR24 to GRAY8) on a 4096 x 4096 and a 64 x 64 image. Prints the
// bytes per second of each (the destination's bytes) next to memcpy and their ratio.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pixwork/convert.h"

namespace {

using namespace Pixwork;

struct Case {
    const char* name;
    PixelFormat from, to;
    double target; // least ratio to memcpy of the destination's bytes
};

const Case kCases[] = {
    {"copy ARGB32", PIXFMT_ARGB32, PIXFMT_ARGB32, 0.9},
    {"RGB24 to ARGB32", PIXFMT_RGB24, PIXFMT_ARGB32, 0.5},
    {"ARGB32 to RGB24", PIXFMT_ARGB32, PIXFMT_RGB24, 0.5},
    {"ARGB32 to RGB565", PIXFMT_ARGB32, PIXFMT_RGB565, 0.5},
    {"BGR24 to GRAY8", PIXFMT_BGR24, PIXFMT_GRAY8, 0.5},
};
const uint32_t kSizes[] = {4096, 64};

// An image buffer with its record; `atLeast` bytes are allocated so that memcpy of the
// destination's bytes can read from the same source buffer as the conversion.
struct Buffer {
    Buffer(PixelFormat format, uint32_t side, size_t atLeast = 0)
        : stride(RowStride(side, PixelFormatBits(format))),
          bytes(std::max(size_t(stride) * side, atLeast)) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + 7);
        record.Width = side;
        record.Height = side;
        record.Stride = static_cast<int32_t>(stride);
        record.PixelFormat = format;
        record.Scan0 = bytes.data();
    }
    size_t Size() const { return size_t(stride) * record.Height; }
    uint32_t stride;
    std::vector<uint8_t> bytes;
    LockedPixels record;
};

size_t DestinationBytes(const Case* c, uint32_t side) {
    return size_t(RowStride(side, PixelFormatBits(c->to))) * side;
}

// The conversion and memcpy run on the same kind of buffers, made in the same order.
void Convert(benchmark::State& state, const Case* c, uint32_t side) {
    Buffer source(c->from, side, DestinationBytes(c, side)), destination(c->to, side);
    for (auto _ : state) {
        if (ConvertPixels(&source.record, &destination.record) != PIXWORK_OK)
            state.SkipWithError("conversion refused");
        benchmark::DoNotOptimize(destination.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(destination.Size()));
}

void Memcpy(benchmark::State& state, const Case* c, uint32_t side) {
    Buffer source(c->from, side, DestinationBytes(c, side)), destination(c->to, side);
    for (auto _ : state) {
        memcpy(destination.bytes.data(), source.bytes.data(), destination.Size());
        benchmark::DoNotOptimize(destination.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(destination.Size()));
}

// Keeps bytes per second by benchmark name ("convert|<case>|<side>", "memcpy|...").
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find('/')); // without "/real_time"
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                rate[name] = bytes->second.value;
        }
    }
    std::map<std::string, double> rate;
};

std::string Name(const char* kind, const Case& c, uint32_t side) {
    return std::string(kind) + "|" + c.name + "|" + std::to_string(side);
}

} // namespace

int main(int argc, char** argv) {
    for (uint32_t side : kSizes)
        for (const Case& c : kCases) {
            // Each conversion next to memcpy of the same destination bytes.
            benchmark::RegisterBenchmark(Name("convert", c, side).c_str(), Convert, &c, side)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("memcpy", c, side).c_str(), Memcpy, &c, side)
                ->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\n%-18s %11s %14s %14s %7s %7s\n", "conversion", "image", "library MB/s", "memcpy MB/s",
           "ratio", "target");
    for (uint32_t side : kSizes)
        for (const Case& c : kCases) {
            const double lib = reporter.rate[Name("convert", c, side)];
            const double mem = reporter.rate[Name("memcpy", c, side)];
            const double ratio = mem > 0 ? lib / mem : 0.0;
            printf("%-18s %5u x %-5u %14.0f %14.0f %7.2f %6.2f%s\n", c.name, side, side, lib / 1e6,
                   mem / 1e6, ratio, c.target, ratio >= c.target ? "" : "  below");
        }
    printf("(bytes are the destination's; ratio: library rate over memcpy rate)\n");
    benchmark::Shutdown();
    return 0;
}
