// Imaging primitives on the largest animation frame (673 × 673), each timed
// against libvips on the same pixels in the same run, single-threaded.
// Counters: ours_ms and vips_ms (CPU time per call), ratio = ours / libvips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>
#include <string>

#include "imaging/blur.h"
#include "imaging/composite_p.h"
#include "imaging/draw.h"
#include "imaging/over_row.h"
#include "imaging/resize.h"
#include "imaging/resize_p.h"
#include "imaging/rotate.h"

#ifdef ELVARIN_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

using namespace elvarin;
// Process CPU time rather than wall time: the figures stay meaningful on a
// busy machine, and libvips' pipeline thread is counted too.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return time_point(duration(static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
    }
};

constexpr int FRAME = 673;

// A glow layer as the ring effects make it: one ring on transparency.
Image ring_layer() {
    Image img(FRAME, FRAME);
    draw_ellipse(img, circle_box(FRAME / 2, FRAME / 2, 250), {42, 184, 200, 220}, 14);
    return img;
}

// Every pixel busy: the worst case for a blur that skips empty areas.
Image busy_layer(int size) {
    std::mt19937 rng(5);
    Image img(size, size);
    for (std::size_t i = 0; i < img.byte_size(); ++i) img.data()[i] = static_cast<std::uint8_t>(rng());
    return img;
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

#ifdef ELVARIN_HAVE_VIPS
VipsImage* to_vips(const Image& img) {
    return vips_image_new_from_memory(img.data(), img.byte_size(), img.width(), img.height(), 4, VIPS_FORMAT_UCHAR);
}

// Runs a libvips operation to the end and throws the pixels away.
template <class Op>
double time_vips(const Image& src, Op op) {
    VipsImage* in = to_vips(src);
    VipsImage* out = nullptr;
    const auto t0 = Clock::now();
    if (op(in, &out) != 0) vips_error_exit("vips operation failed");
    std::size_t len = 0;
    void* mem = vips_image_write_to_memory(out, &len);
    const double ms = ms_since(t0);
    g_free(mem);
    g_object_unref(out);
    g_object_unref(in);
    return ms;
}
#endif

void report(benchmark::State& state, double ours, double vips, std::int64_t n) {
    state.counters["ours_ms"] = ours / n;
    if (vips > 0) {
        state.counters["vips_ms"] = vips / n;
        state.counters["ratio"] = ours / vips;
    }
}

void BM_GaussianBlur(benchmark::State& state) {
    const double sigma = static_cast<double>(state.range(0));
    const Image src = state.range(1) ? busy_layer(FRAME) : ring_layer();
    double ours = 0, vips = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        Image img = src;
        const auto t0 = Clock::now();
        gaussian_blur(img, sigma);
        ours += ms_since(t0);
        benchmark::DoNotOptimize(img.data());
#ifdef ELVARIN_HAVE_VIPS
        vips += time_vips(src, [&](VipsImage* in, VipsImage** out) { return vips_gaussblur(in, out, sigma, nullptr); });
#endif
        ++n;
    }
    report(state, ours, vips, n);
    state.SetLabel(state.range(1) ? "busy layer" : "ring layer");
}
BENCHMARK(BM_GaussianBlur)->Args({4, 0})->Args({20, 0})->Args({4, 1})->Args({20, 1})->Unit(benchmark::kMillisecond);

void BM_LanczosResize(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
    const Image src = busy_layer(from);
    double ours = 0, vips = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Image out = resize_lanczos(src, to, to);
        ours += ms_since(t0);
        benchmark::DoNotOptimize(out.data());
#ifdef ELVARIN_HAVE_VIPS
        const double scale = static_cast<double>(to) / from;
        vips += time_vips(src, [&](VipsImage* in, VipsImage** o) {
            return vips_resize(in, o, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
        });
#endif
        ++n;
    }
    report(state, ours, vips, n);
}
BENCHMARK(BM_LanczosResize)->Args({256, 238})->Args({512, 220})->Args({256, 66})->Args({673, 128})->Unit(benchmark::kMillisecond);

// Each dispatched form of the frame generator's per-frame kernels against
// the plain one, on the sizes a 256 px picture pulses through: the frame's
// picture resampled to 238 px, its brightness change, and a ring layer laid
// over a half-covered frame.
void BM_FrameKernelForms(benchmark::State& state) {
    const int kernel = static_cast<int>(state.range(0));
    const auto form_index = static_cast<std::size_t>(state.range(1));
    const Image picture = busy_layer(256);
    const Image ring = ring_layer();
    Image frame(FRAME, FRAME);
    fill_ellipse(frame, circle_box(FRAME / 2, FRAME / 2, 300), {10, 20, 30, 255});
    std::string name;
    switch (kernel) {
        case 0: {
            const auto forms = detail::resize_forms();
            if (form_index >= forms.size()) return state.SkipWithError("form not available");
            name = "resize 256→238 " + std::string(forms[form_index].name);
            for (auto _ : state) benchmark::DoNotOptimize(detail::resize_lanczos_as(picture, 238, 238, forms[form_index]));
            break;
        }
        case 1: {
            const auto forms = detail::brightness_forms();
            if (form_index >= forms.size()) return state.SkipWithError("form not available");
            name = "brightness 256 " + std::string(forms[form_index].name);
            for (auto _ : state) benchmark::DoNotOptimize(detail::brightness_as(picture, 1.1, forms[form_index]));
            break;
        }
        default: {
            const auto kernels = detail::over_row_kernels();
            if (form_index >= kernels.size()) return state.SkipWithError("form not available");
            name = "ring over frame " + std::string(kernels[form_index].name);
            for (auto _ : state) {
                Image out = frame;
                for (int y = 0; y < FRAME; ++y) kernels[form_index].run(out.row(y), ring.row(y), FRAME);
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    state.SetLabel(name);
}
BENCHMARK(BM_FrameKernelForms)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_BicubicRotate(benchmark::State& state) {
    const Image src = busy_layer(256);
    double ours = 0, vips = 0;
    std::int64_t n = 0;
#ifdef ELVARIN_HAVE_VIPS
    VipsInterpolate* bicubic = vips_interpolate_new("bicubic");
#endif
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Image out = rotate_bicubic(src, 45);
        ours += ms_since(t0);
        benchmark::DoNotOptimize(out.data());
#ifdef ELVARIN_HAVE_VIPS
        // libvips grows the canvas to hold the turned picture; the figure is for scale only.
        vips += time_vips(src, [&](VipsImage* in, VipsImage** o) { return vips_rotate(in, o, 45.0, "interpolate", bicubic, nullptr); });
#endif
        ++n;
    }
#ifdef ELVARIN_HAVE_VIPS
    g_object_unref(bicubic);
#endif
    report(state, ours, vips, n);
}
BENCHMARK(BM_BicubicRotate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef ELVARIN_HAVE_VIPS
    if (VIPS_INIT(argv[0])) vips_error_exit("libvips failed to start");
    vips_concurrency_set(1);
    vips_cache_set_max(0);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ELVARIN_HAVE_VIPS
    vips_shutdown();
#endif
    return 0;
}
