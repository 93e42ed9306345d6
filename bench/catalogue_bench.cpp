// Integrating a batch into an official library that is already large: the
// writer must stay linear in the index size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/castrelle_writer.h"
#include "imaging/codec.h"
#include "platform/json_format.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using namespace elvarin;

namespace {

// A throwaway library on disk for one benchmark run: an index of `existing` entries and `fresh`
// source pictures waiting to be integrated. The constructor does the costly preparation once, and
// reset() then puts the index back before each timed pass.
struct Library {
    fs::path dir;
    std::string index_bytes;
    std::vector<IconRecord> records;

    Library(int existing, int fresh, bool clash) {
        std::string tmpl = (fs::temp_directory_path() / "elvarin-bench-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, hence a mutable string rather than a constant.
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        fs::create_directories(dir / "01-Castrelle" / "icons");
        fs::create_directories(dir / "src");
        ojson index = ojson::array();
        for (int i = 0; i < existing; ++i) {
            const std::string id = "classic_tourism_place" + std::to_string(i) + "_black_encercle";
            index.push_back({{"id", id}, {"file", "navigation/" + id + ".png"}, {"name", "Place " + std::to_string(i) + " - Cercle (Noir)"},
                             {"pack", "Lieux"}, {"category", "tourism"}, {"color", "black"}, {"frame", "encercle"}, {"fill", nullptr}});
        }
        index_bytes = dump_json_crlf(index);
        // A real icon: the writer decodes each file before it copies it.
        const auto encoded = encode_png(Image(128, 128, Rgba{30, 120, 200, 255}));
        const std::string png(encoded.begin(), encoded.end());
        for (int i = 0; i < fresh; ++i) {
            IconRecord r;
            // With `clash`, every record replaces an existing icon (overwrite policy).
            r.concept_name = (clash ? "place" : "fresh") + std::to_string(i);
            r.color_fr = "noir";
            r.frame_variant = "encercle";
            r.path = (dir / "src" / (r.concept_name + ".png")).string();
            write_file_atomic(r.path, png);
            records.push_back(r);
        }
    }
    // The error_code form keeps a failed clean-up from throwing out of the destructor.
    ~Library() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path root() const { return dir / "01-Castrelle"; }
    // Without this, a second pass would start from the index the first one left behind, already
    // holding the batch. The bytes are kept in memory, so the JSON is not built again.
    void reset() const {
        write_file_atomic(root() / "icons" / "index.json", index_bytes);
        std::error_code ec;
        fs::remove(root() / "icons" / "index_anim.json", ec);
    }
};

// range(0) is the number of entries already indexed and range(1) the number of records to
// integrate. With `clash`, the second must not exceed the first, or some records would find
// nothing to replace.
void run(benchmark::State& state, bool clash) {
    Library lib(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), clash);
    for (auto _ : state) {
        // Rewriting a large index is preparation, so the clock stops for it.
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
        auto res = integrate_records(lib.records, IntegrationMode::admin, "Lieux", "tourism", lib.root(),
                                                 [](const std::string&) { return OverwritePolicy::overwrite; });
        // A pass that dropped records would look faster than it is, so a short count marks the run
        // as an error.
        if (res.integrated != state.range(1)) state.SkipWithError("not every record was integrated");
        benchmark::DoNotOptimize(res);
    }
}

void BM_IntegrateNewIcons(benchmark::State& state) { run(state, false); }
void BM_IntegrateOverwritingIcons(benchmark::State& state) { run(state, true); }

}  // namespace

// From the first pair, the second doubles the index and the third doubles the batch, so each
// growth shows on its own. Real time also counts the waits on file writes.
BENCHMARK(BM_IntegrateNewIcons)->Args({10000, 1000})->Args({20000, 1000})->Args({10000, 2000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntegrateOverwritingIcons)->Args({10000, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
