// The cost of a preview refresh: generate_frames for each effect at the
// default margin (510 px frames) and the largest (673 px), on one thread and
// on every core; and the writing of one exported animation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/memory.h"
#include "animated/animation_files.h"
#include "animated/apng_encoder.h"
#include "animated/effect_catalogue.h"
#include "animated/frame_generator.h"
#include "platform/parallel.h"

namespace {

using namespace elvarin;

Image opaque_picture() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.set_pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 120, 255});
    return img;
}

AnimParams params_for(std::string_view effect, double margin) {
    AnimParams p;
    p.effect = std::string(effect);
    const auto& row = effect_row(effect);
    p.ep1 = row.ep1.def;
    p.ep2 = row.ep2.def;
    p.margin = margin;
    p.preset = "Neon";
    return p;
}

void BM_GenerateFrames(benchmark::State& state) {
    static const Image picture = opaque_picture();
    const auto effect = EFFECTS[static_cast<std::size_t>(state.range(0))].name;
    const double margin = static_cast<double>(state.range(1));
    const bool one_thread = state.range(2) == 1;
    const AnimParams p = params_for(effect, margin);
    const unsigned budget = one_thread ? 1 : available_cpus();
    if (worker_count() != budget) set_worker_count(budget);
    state.SetLabel(std::string(effect) + (one_thread ? " 1 thread" : " all cores"));
    for (auto _ : state) benchmark::DoNotOptimize(generate_frames(picture, p));
}

// Every one-thread run first, so the pool is not restarted between runs.
void effect_args(benchmark::internal::Benchmark* b) {
    for (int threads : {1, 0})
        for (int e = 0; e < static_cast<int>(EFFECTS.size()); ++e)
            for (int margin : {12, 60}) b->Args({e, margin, threads});
}
// The CPU column is the whole process's: all cores against one thread shows
// what the parallel run costs beyond the work itself.
BENCHMARK(BM_GenerateFrames)->Apply(effect_args)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_NormalizeAndSave(benchmark::State& state) {
    static const auto frames = generate_frames(opaque_picture(), params_for("Halo", 12));
    const auto path = std::filesystem::temp_directory_path() / "elvarin_bench_anim.apng";
    for (auto _ : state) save_apng(frames, path, 80, ApngOptions{true, false, state.range(0) != 0});
    state.SetLabel(state.range(0) ? "optimized" : "plain");
    std::filesystem::remove(path);
}
BENCHMARK(BM_NormalizeAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Measured with the memory settings elvarin and elvarin-cli start with.
[[maybe_unused]] const bool memory_tuned = (elvarin::tune_memory_for_images(), true);

BENCHMARK_MAIN();
