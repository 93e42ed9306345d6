// render_fixed_icon for every frame type at the exported size (128 px) and at
// the preview size (512 px) that follows each slider move.
#include <benchmark/benchmark.h>

#include "fixed/frame_catalogue.h"
#include "fixed/renderer.h"
#include "imaging/image.h"

namespace {

// A 256 px picture, the largest the intake hands over, with soft edges.
elvarin::Image sample_picture() {
    elvarin::Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int dx = x - 128, dy = y - 128;
            int d2 = dx * dx + dy * dy;
            std::uint8_t a = d2 < 100 * 100 ? 255 : (d2 < 120 * 120 ? 128 : 0);
            img.set_pixel(x, y, {std::uint8_t(x), std::uint8_t(y), 200, a});
        }
    return img;
}

void BM_render_fixed_icon(benchmark::State& state) {
    static const elvarin::Image picture = sample_picture();
    const auto& row = elvarin::FRAME_DESIGNS[static_cast<std::size_t>(state.range(0))];
    const int size = static_cast<int>(state.range(1));
    state.SetLabel(std::string(row.name));
    for (auto _ : state) {
        elvarin::Image icon =
            elvarin::render_fixed_icon(picture, row.name, "#2ab8c8", row.fp1.def, row.fp2.def, 4.0, size);
        benchmark::DoNotOptimize(icon.data());
    }
}

BENCHMARK(BM_render_fixed_icon)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {128, 512}})
    ->ArgNames({"type", "size"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
