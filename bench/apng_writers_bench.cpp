// APNG and PNG writing: our default and optimised APNG against the writer
// this program had before (whole frames, adaptive filters, zlib level 6) and
// against apngasm (Debian's APNG assembler, default settings) on the same
// frames; our PNG writer against libpng's level 6. Every time is CPU time
// (all threads of ours, the child process of apngasm): run on one core
// (taskset -c N) for one-CPU figures. Counter "bytes" is the file size.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "animated/animation_files.h"
#include "animated/apng_encoder.h"
#include "animated/effect_catalogue.h"
#include "engine/normalize.h"
#include "animated/frame_generator.h"
#include "fixed/frame_catalogue.h"
#include "fixed/renderer.h"
#include "imaging/codec.h"
#include "imaging/png_filter.h"
#include "imaging/png_stream.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

using namespace elvarin;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path PAPIRUS = "/usr/share/icons/Papirus/64x64/apps";

double cpu_seconds(int who) {
    rusage r{};
    getrusage(who, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// The three pictures: a flat-colour logo on an opaque square, a real icon
// with transparency, and a smooth gradient (the hardest case for "none").
Image picture(int which) {
    if (which == 2) {
        Image img(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                img.set_pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 120, 255});
        return img;
    }
    Image img = load_source_image(PAPIRUS / (which == 0 ? "vlc.svg" : "firefox.svg"));
    if (which == 0) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Rgba c = img.pixel(x, y);
                auto on_white = [&](int v) { return static_cast<std::uint8_t>((v * c.a + 255 * (255 - c.a)) / 255); };
                img.set_pixel(x, y, {on_white(c.r), on_white(c.g), on_white(c.b), 255});
            }
    }
    return img;
}
constexpr const char* PICTURE_NAMES[] = {"logo", "icon", "gradient"};

const std::vector<Image>& frames_for(int pic, int effect) {
    static std::map<std::pair<int, int>, std::vector<Image>> cache;
    auto& f = cache[{pic, effect}];
    if (f.empty()) {
        AnimParams p;
        p.effect = std::string(EFFECTS[static_cast<std::size_t>(effect)].name);
        const auto& row = effect_row(p.effect);
        p.ep1 = row.ep1.def;
        p.ep2 = row.ep2.def;
        f = normalize_for_catalogue(generate_frames(picture(pic), p));
    }
    return f;
}

// The writer before this one, byte for byte: every frame whole, adaptive
// filters, zlib level 6.
Bytes previous_default(const std::vector<Image>& frames, int delay_ms) {
    Bytes out = png_signature();
    const int w = frames[0].width(), h = frames[0].height();
    put_png_header(out, w, h, PngColour::rgba);
    Bytes actl;
    put_be32(actl, static_cast<std::uint32_t>(frames.size()));
    put_be32(actl, 0);
    put_png_chunk(out, "acTL", actl);
    std::uint32_t seq = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Bytes raw = filter_image(frames[k].data(), static_cast<std::size_t>(w) * 4, h, 4, FilterPlan::adaptive);
        z_stream zs{};
        deflateInit2(&zs, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
        Bytes z(deflateBound(&zs, static_cast<uLong>(raw.size())));
        zs.next_in = const_cast<Bytef*>(raw.data());
        zs.avail_in = static_cast<uInt>(raw.size());
        zs.next_out = z.data();
        zs.avail_out = static_cast<uInt>(z.size());
        deflate(&zs, Z_FINISH);
        z.resize(zs.total_out);
        deflateEnd(&zs);
        Bytes fctl;
        put_be32(fctl, seq++);
        for (int v : {w, h, 0, 0}) put_be32(fctl, static_cast<std::uint32_t>(v));
        put_be16(fctl, static_cast<std::uint16_t>(delay_ms));
        put_be16(fctl, 1000);
        fctl.insert(fctl.end(), {0, 0});
        put_png_chunk(out, "fcTL", fctl);
        if (k == 0) {
            put_png_chunk(out, "IDAT", z);
        } else {
            Bytes fdat;
            put_be32(fdat, seq++);
            fdat.insert(fdat.end(), z.begin(), z.end());
            put_png_chunk(out, "fdAT", fdat);
        }
    }
    put_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

enum Writer { previous, plain, optimized, apngasm };
constexpr const char* WRITER_NAMES[] = {"previous default", "default", "--optimize", "apngasm"};

std::size_t run_apngasm(const std::vector<Image>& frames, const fs::path& dir) {
    if (!fs::exists(dir / "frame_000.png")) {
        fs::create_directories(dir);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%03zu.png", i);
            write_png_file(frames[i], dir / name);
        }
    }
    const fs::path out = dir / "apngasm.png";
    const std::string cmd = "apngasm '" + out.string() + "' '" + dir.string() + "'/frame_*.png 80 1000 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return 0;
    return static_cast<std::size_t>(fs::file_size(out));
}

void BM_ApngWriter(benchmark::State& state) {
    const int pic = static_cast<int>(state.range(0)), effect = static_cast<int>(state.range(1));
    const auto writer = static_cast<Writer>(state.range(2));
    const auto& frames = frames_for(pic, effect);
    const fs::path dir = fs::temp_directory_path() / "elvarin_bench_apngasm" /
                         (std::string(PICTURE_NAMES[pic]) + "_" + std::to_string(effect));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const int who = writer == apngasm ? RUSAGE_CHILDREN : RUSAGE_SELF;
        const double t0 = cpu_seconds(who);
        switch (writer) {
            case previous: bytes = previous_default(frames, 80).size(); break;
            case plain: bytes = encode_apng(frames, 80, {false}).size(); break;
            case optimized: bytes = encode_apng(frames, 80, {true}).size(); break;
            case apngasm: bytes = run_apngasm(frames, dir); break;
        }
        state.SetIterationTime(cpu_seconds(who) - t0);
    }
    if (writer == apngasm && bytes == 0) state.SkipWithError("apngasm not installed");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(std::string(PICTURE_NAMES[pic]) + " " + std::string(EFFECTS[static_cast<std::size_t>(effect)].name) + " " +
                   WRITER_NAMES[writer]);
}
BENCHMARK(BM_ApngWriter)
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, static_cast<int>(EFFECTS.size()) - 1, 1), {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

// Framed 128 px icons of twenty real icons in the seven frame designs.
const std::vector<Image>& fixed_icons() {
    static std::vector<Image> icons;
    if (icons.empty()) {
        for (const char* name : {"vlc", "firefox", "gimp", "inkscape", "blender", "0ad", "010editor", "thunderbird", "libreoffice-writer",
                                 "libreoffice-calc", "chromium", "steam", "krita", "audacity", "kdenlive", "obs", "code",
                                 "telegram", "discord", "gparted"}) {
            const Image pic = load_source_image(PAPIRUS / (std::string(name) + ".svg"));
            for (const auto& row : FRAME_DESIGNS) {
                icons.push_back(normalize_for_catalogue(
                    {render_fixed_icon(pic, row.name, "#2ab8c8", row.fp1.def, row.fp2.def, 4.0, 128)})[0]);
            }
        }
    }
    return icons;
}

// The writer before ours: libpng, its default (adaptive) filters, level 6.
void append(png_structp png, png_bytep src, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), src, src + n);
}

Bytes libpng_level6(const Image& img) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width()), static_cast<png_uint_32>(img.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < img.height(); ++y) png_write_row(png, img.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Counters: "bytes" in total, and for ours "worst" (the largest size ratio of
// one file against libpng's) and "larger" (files larger than libpng's).
void BM_PngWriter(benchmark::State& state) {
    const auto& icons = fixed_icons();
    const bool ours = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Image& icon : icons) bytes += (ours ? encode_png(icon) : libpng_level6(icon)).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    if (ours) {
        double worst = 0;
        int larger = 0;
        for (const Image& icon : icons) {
            const double ratio = static_cast<double>(encode_png(icon).size()) / static_cast<double>(libpng_level6(icon).size());
            worst = std::max(worst, ratio);
            larger += ratio > 1;
        }
        state.counters["worst"] = worst;
        state.counters["larger"] = larger;
    }
    state.SetLabel(std::to_string(icons.size()) + (ours ? " icons, ours" : " icons, libpng level 6"));
}
BENCHMARK(BM_PngWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

[[maybe_unused]] const bool memory_tuned = (elvarin::tune_memory_for_images(), true);

BENCHMARK_MAIN();
