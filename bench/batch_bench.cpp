// Batch throughput: pictures per second for a run of 48 generated 256-px
// pictures with a thread budget of N (--jobs N): 1 is wholly single-threaded,
// the baseline the other runs scale against. The CPU column is the whole
// process's, so it shows what running side by side costs beyond the work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "platform/memory.h"
#include "batch/batch_engine.h"
#include "batch/batch_naming.h"
#include "imaging/codec.h"
#include "platform/parallel.h"

namespace {

namespace fs = std::filesystem;
using namespace elvarin;

constexpr int PICTURES = 48;

struct Fixture {
    fs::path root;
    std::vector<fs::path> pictures;
    Fixture() {
        char tmpl[] = "/tmp/elvarin-batch-bench-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::mt19937 rng(7);
        for (int i = 0; i < PICTURES; ++i) {
            // A different blob per picture: a disc with a notch and a colour of its own.
            Image img(256, 256);
            const double cx = 128 + int(rng() % 21) - 10, cy = 128 + int(rng() % 21) - 10, r = 80 + rng() % 30;
            const Rgba c{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 255};
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    if (d <= r && !(x > cx && std::abs(y - cy) < r / 4)) img.set_pixel(x, y, c);
                }
            const fs::path p = root / "in" / ("pic" + std::to_string(i) + ".png");
            fs::create_directories(p.parent_path());
            write_png_file(img, p);
            pictures.push_back(p);
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void run_batch(benchmark::State& state, BatchJob job, unsigned jobs) {
    job.pictures = fixture().pictures;
    job.intake_console = nullptr;
    std::error_code ec;
    fs::remove_all(job.output_folder, ec);
    fs::create_directories(job.output_folder);
    job.suffix = automatic_suffix(job);
    const BatchEngine engine(job);
    set_worker_count(jobs);
    std::size_t files = 0, failed = 0;
    for (auto _ : state) {
        auto count = [&](const PictureResult& r) {
            files += r.written.size();
            failed += r.ok ? 0 : 1;
        };
        run_pictures(engine, jobs, count);
    }
    if (failed) state.SkipWithError("a picture failed");
    state.counters["pictures/s"] =
        benchmark::Counter(double(PICTURES) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["files"] = double(files) / double(state.iterations());
    state.counters["jobs"] = jobs;
}

void BM_BatchAnimHalo(benchmark::State& state) {
    BatchJob job;
    job.mode = BatchMode::anim;
    job.anim.effect = "Halo";
    job.output_folder = fixture().root / ("anim" + std::to_string(state.range(0)));
    run_batch(state, job, unsigned(state.range(0)));
}

void BM_BatchFixedDirectionsVariants(benchmark::State& state) {
    BatchJob job;
    job.mode = BatchMode::fixed;
    job.fixed.frame_type = "Halo classique";
    job.fixed.rotate = true;
    job.fixed.variants = true;
    job.output_folder = fixture().root / ("fixed" + std::to_string(state.range(0)));
    run_batch(state, job, unsigned(state.range(0)));
}

void job_counts(benchmark::internal::Benchmark* b) {
    const unsigned cpus = available_cpus();
    for (unsigned n : {1u, 2u, 4u, 8u})
        if (n <= cpus) b->Arg(int(n));
    if (cpus > 8) b->Arg(int(cpus));
}

BENCHMARK(BM_BatchAnimHalo)->Apply(job_counts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BatchFixedDirectionsVariants)->Apply(job_counts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

// Measured with the memory settings elvarin and elvarin-cli start with.
[[maybe_unused]] const bool memory_tuned = (elvarin::tune_memory_for_images(), true);

BENCHMARK_MAIN();
