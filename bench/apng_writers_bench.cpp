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
#include "imaging/deflate.h"
#include "imaging/png_filter.h"
#include "imaging/png_stream.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

using namespace elvarin;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The logo, the icon and the framed icons are read from this installed icon theme; only the
// gradient needs no file.
const fs::path PAPIRUS = "/usr/share/icons/Papirus/64x64/apps";

// User plus system time, for example 1 s + 0 s and 250000 + 500000 microseconds give 1.75.
// RUSAGE_SELF covers all threads of this process; RUSAGE_CHILDREN covers only children that have
// ended and been waited for, as std::system does.
double cpu_seconds(int who) {
    rusage r{};
    getrusage(who, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

const fs::path PHOTOS = "/usr/share/backgrounds/mate/nature";

// The pictures: a flat-colour logo on an opaque square, two real icons with
// transparency, two real photographs (Debian's mate-backgrounds, reduced to
// 256 px as the program reduces every picture) and a smooth gradient (the
// hardest case for unfiltered rows). The first five, through the ten effects,
// are the fifty cases the writers are judged on.
Image picture(int which) {
    if (which == 5) {
        Image img(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                img.set_pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 120, 255});
        return img;
    }
    if (which == 3 || which == 4) return load_source_image(PHOTOS / (which == 3 ? "LadyBird.jpg" : "Dune.jpg"));
    Image img = load_source_image(PAPIRUS / (which == 0 ? "vlc.svg" : which == 1 ? "firefox.svg" : "gimp.svg"));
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
constexpr const char* PICTURE_NAMES[] = {"logo", "icon", "icon2", "photo", "photo2", "gradient"};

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
    // The size comes from the first frame, so the list must not be empty and the frames must share
    // one size.
    Bytes out = png_signature();
    const int w = frames[0].width(), h = frames[0].height();
    put_png_header(out, w, h, PngColour::rgba);
    Bytes actl;
    // acTL holds the number of frames and then the number of plays, where 0 means looping for
    // ever.
    put_be32(actl, static_cast<std::uint32_t>(frames.size()));
    put_be32(actl, 0);
    put_png_chunk(out, "acTL", actl);
    // One counter numbers both fcTL and fdAT chunks, as APNG requires. Three frames give fcTL 0,
    // IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    std::uint32_t seq = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Bytes raw = filter_image(frames[k].data(), static_cast<std::size_t>(w) * 4, h, 4, FilterPlan::adaptive);
        z_stream zs{};
        // Each frame is a zlib stream of its own, as the format demands. The arguments are level
        // 6, a 32 KB window, the highest memory level and the default strategy.
        deflateInit2(&zs, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
        // The bound depends on the settings above, so it is asked for after the initialisation. A
        // buffer of that size lets a single deflate() call with Z_FINISH complete, and the vector
        // is then cut to the bytes written.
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
        // Width, height and a zero offset: each frame covers the whole canvas.
        for (int v : {w, h, 0, 0}) put_be32(fctl, static_cast<std::uint32_t>(v));
        // The delay is a fraction of a second, so 80 over 1000 is 80 ms. The numerator has 16 bits
        // and holds at most 65535.
        put_be16(fctl, static_cast<std::uint16_t>(delay_ms));
        put_be16(fctl, 1000);
        // Dispose 0 and blend 0: the canvas is left as it is after the frame, and the next frame
        // replaces it, alpha included.
        fctl.insert(fctl.end(), {0, 0});
        put_png_chunk(out, "fcTL", fctl);
        // The first frame goes into IDAT, without a sequence number, so a plain PNG reader can
        // show it. Later frames carry their number in front of the data.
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

// The values double as the third benchmark argument and as the index into WRITER_NAMES, so the
// three must change together.
enum Writer { previous, plain, optimized, apngasm };
constexpr const char* WRITER_NAMES[] = {"previous default", "default", "--optimize", "apngasm"};

std::size_t run_apngasm(const std::vector<Image>& frames, const fs::path& dir) {
    // The input files are written only when the first one is absent, so further iterations reuse
    // them. This work runs in our process and stays out of the child's CPU time.
    if (!fs::exists(dir / "frame_000.png")) {
        fs::create_directories(dir);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            char name[32];
            // The zero padding makes the shell's sorted file list follow the frame order:
            // frame_002 comes before frame_010.
            std::snprintf(name, sizeof name, "frame_%03zu.png", i);
            write_png_file(frames[i], dir / name);
        }
    }
    const fs::path out = dir / "apngasm.png";
    // The pattern stands outside the quotes so that the shell expands it, and the output name does
    // not match it. The delay of 80/1000 s equals the 80 ms given to the other writers.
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
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, benchmark::CreateDenseRange(0, static_cast<int>(EFFECTS.size()) - 1, 1), {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

// A full-size animation at a wide margin (`animate --no-castrelle-size
// --margin 60`): 24 frames of Halo around a real icon, written whole by the
// default and the optimised writer. CPU time: run on one core.
void BM_ApngFullSize(benchmark::State& state) {
    static const std::vector<Image> frames = [] {
        AnimParams p;
        p.effect = "Halo";
        const auto& row = effect_row(p.effect);
        p.ep1 = row.ep1.def;
        p.ep2 = row.ep2.def;
        p.margin = 60;
        return generate_frames(load_source_image(PAPIRUS / "vlc.svg"), p);
    }();
    const bool optimize = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double t0 = cpu_seconds(RUSAGE_SELF);
        bytes = encode_apng(frames, 80, {optimize}).size();
        state.SetIterationTime(cpu_seconds(RUSAGE_SELF) - t0);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(std::to_string(frames.front().width()) + " px Halo, " + (optimize ? "--optimize" : "default"));
}
BENCHMARK(BM_ApngFullSize)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
    // libpng hands over the file in pieces; the pointer is the one given to png_set_write_fn(),
    // here the output vector.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), src, src + n);
}

Bytes libpng_level6(const Image& img) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // below. The structures are then freed and an empty vector is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width()), static_cast<png_uint_32>(img.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The level has to be set before the rows, since libpng compresses them as they arrive.
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < img.height(); ++y) png_write_row(png, img.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The writer of the earlier speed work (its cost is the one to keep):
// unfiltered rows at libdeflate's level 6.
Bytes unfiltered_level6(const Image& img) {
    const Bytes rows = filter_image(img.data(), static_cast<std::size_t>(img.width()) * 4, img.height(), 4, FilterPlan::none);
    Bytes out = png_signature();
    put_png_header(out, img.width(), img.height(), PngColour::rgba);
    put_png_chunk(out, "IDAT", zlib_compress(rows.data(), rows.size(), 6));
    put_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

// The writer this one replaced: unfiltered rows at level 6 and, where the
// adaptive rows of the middle half deflated at level 1 came within 2 % of the
// unfiltered ones, the adaptive rows at level 8 too, the smaller kept.
Bytes band_test_level8(const Image& img) {
    const auto row_bytes = static_cast<std::size_t>(img.width()) * 4;
    const Bytes plain = filter_image(img.data(), row_bytes, img.height(), 4, FilterPlan::none);
    Bytes best = zlib_compress(plain.data(), plain.size(), 6);
    const int first = img.height() / 4, rows = img.height() - 2 * first;
    const Bytes band = filter_image(img.data() + static_cast<std::size_t>(first) * row_bytes, row_bytes, rows, 4, FilterPlan::adaptive);
    const std::size_t plain_quick = zlib_compress(plain.data() + static_cast<std::size_t>(first) * (row_bytes + 1), band.size(), 1).size();
    if (zlib_compress(band.data(), band.size(), 1).size() * 100 < plain_quick * 102) {
        const Bytes shaded = filter_image(img.data(), row_bytes, img.height(), 4, FilterPlan::adaptive);
        Bytes z = zlib_compress(shaded.data(), shaded.size(), 8);
        if (z.size() < best.size()) best = std::move(z);
    }
    Bytes out = png_signature();
    put_png_header(out, img.width(), img.height(), PngColour::rgba);
    put_png_chunk(out, "IDAT", best);
    put_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

// The pictures the program writes as PNG: framed 128 px icons, the raw frames
// `frames` writes (full size, three effects on four real icons) and a
// 4096 px `render-fixed`.
const std::vector<Image>& png_set(int which) {
    static std::map<int, std::vector<Image>> cache;
    auto& set = cache[which];
    if (!set.empty()) return set;
    if (which == 0) return set = fixed_icons();
    if (which == 4) {
        const Image pic = load_source_image(PAPIRUS / "vlc.svg");
        set.push_back(render_fixed_icon(pic, FRAME_DESIGNS[0].name, "#2ab8c8", FRAME_DESIGNS[0].fp1.def,
                                        FRAME_DESIGNS[0].fp2.def, 4.0, 4096));
        return set;
    }
    const char* effect = which == 1 ? "Halo" : which == 2 ? "Flash" : "Bulles";
    for (const char* name : {"vlc", "firefox", "gimp", "krita"}) {
        AnimParams p;
        p.effect = effect;
        const auto& row = effect_row(p.effect);
        p.ep1 = row.ep1.def;
        p.ep2 = row.ep2.def;
        for (Image& f : generate_frames(load_source_image(PAPIRUS / (std::string(name) + ".svg")), p)) set.push_back(std::move(f));
    }
    return set;
}
constexpr const char* PNG_SET_NAMES[] = {"140 framed icons", "Halo frames", "Flash frames", "Bulles frames", "render-fixed 4096"};
enum PngWriterKind { libpng6, earlier, replaced, ours_png };
constexpr const char* PNG_WRITER_NAMES[] = {"libpng level 6", "earlier (none, level 6)", "replaced (band test, level 8)", "ours"};

// Counters: "bytes" in total and, for ours, "worst" (the largest size ratio of
// one file against the earlier writer's) and "larger" (files larger than it),
// and the same against the replaced writer ("worst_replaced",
// "larger_replaced"). Time is CPU time: compare the writers of one run, with
// `python3 bench/apng_writer_ratios.py OUTPUT`.
void BM_PngWriter(benchmark::State& state) {
    const auto& pictures = png_set(static_cast<int>(state.range(1)));
    const auto kind = static_cast<PngWriterKind>(state.range(0));
    auto write = [&](const Image& img) {
        switch (kind) {
            case libpng6: return libpng_level6(img);
            case earlier: return unfiltered_level6(img);
            case replaced: return band_test_level8(img);
            case ours_png: break;
        }
        return encode_png(img);
    };
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double t0 = cpu_seconds(RUSAGE_SELF);
        bytes = 0;
        for (const Image& img : pictures) bytes += write(img).size();
        state.SetIterationTime(cpu_seconds(RUSAGE_SELF) - t0);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    if (kind == ours_png) {
        double worst = 0, worst_replaced = 0;
        int larger = 0, larger_replaced = 0;
        for (const Image& img : pictures) {
            const auto size = static_cast<double>(encode_png(img).size());
            const double ratio = size / static_cast<double>(unfiltered_level6(img).size());
            const double ratio_replaced = size / static_cast<double>(band_test_level8(img).size());
            worst = std::max(worst, ratio);
            larger += ratio > 1;
            worst_replaced = std::max(worst_replaced, ratio_replaced);
            larger_replaced += ratio_replaced > 1;
        }
        state.counters["worst"] = worst;
        state.counters["larger"] = larger;
        state.counters["worst_replaced"] = worst_replaced;
        state.counters["larger_replaced"] = larger_replaced;
    }
    state.SetLabel(std::string(PNG_SET_NAMES[state.range(1)]) + ", " + PNG_WRITER_NAMES[kind]);
}
BENCHMARK(BM_PngWriter)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4}})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The comma expression runs the tuning while globals are initialised, before main() starts any
// benchmark; the variable exists only to carry that call.
[[maybe_unused]] const bool memory_tuned = (elvarin::tune_memory_for_images(), true);

BENCHMARK_MAIN();
