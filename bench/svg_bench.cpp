// SVG intake on 300 real icons (Papirus, 48 × 48 apps): librsvg in this
// process against the limited helper process that pictures now go through,
// both at 256 × 256 in the same run. The child's cost is the process start,
// the pipe round trip and the complexity check. Wall time, one picture at a
// time; per-icon figures are the time counters divided by 300.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imaging/codec.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "svg_helper/svg_complexity.h"
#include "svg_helper/svg_document_render.h"

namespace {

namespace fs = std::filesystem;
using namespace elvarin;

constexpr std::size_t ICON_COUNT = 300;

const std::vector<fs::path>& icons() {
    static const std::vector<fs::path> list = [] {
        std::set<fs::path> unique;
        std::vector<fs::path> all;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/share/icons/Papirus/48x48/apps", ec))
            if (e.path().extension() == ".svg") all.push_back(e.path());
        std::sort(all.begin(), all.end());
        std::vector<fs::path> out;
        for (const auto& p : all) {
            const fs::path real = fs::canonical(p, ec);
            if (ec || !fs::is_regular_file(real) || !unique.insert(real).second) continue;
            out.push_back(real);
            if (out.size() == ICON_COUNT) break;
        }
        return out;
    }();
    return list;
}

bool have_icons(benchmark::State& state) {
    if (icons().size() == ICON_COUNT) return true;
    state.SkipWithError("papirus-icon-theme is not installed (scripts/install-deps.sh)");
    return false;
}

void BM_SvgInProcess(benchmark::State& state) {
    if (!have_icons(state)) return;
    for (auto _ : state)
        for (const fs::path& icon : icons())
            benchmark::DoNotOptimize(render_svg_document(read_file_bytes(icon), SVG_RENDER_SIZE, SVG_RENDER_SIZE, icon));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ICON_COUNT));
}

void BM_SvgHelperProcess(benchmark::State& state) {
    if (!have_icons(state)) return;
    for (auto _ : state)
        for (const fs::path& icon : icons()) benchmark::DoNotOptimize(rasterize_svg(icon, SVG_RENDER_SIZE, SVG_RENDER_SIZE));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ICON_COUNT));
}

void BM_SvgComplexityCheck(benchmark::State& state) {
    if (!have_icons(state)) return;
    std::vector<std::string> documents;
    for (const fs::path& icon : icons()) documents.push_back(read_file_bytes(icon));
    for (auto _ : state)
        for (const std::string& d : documents) benchmark::DoNotOptimize(svg_complexity(d));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ICON_COUNT));
}

BENCHMARK(BM_SvgInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SvgHelperProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SvgComplexityCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
