// The undo journal of a large personal library: twenty one-icon runs into a
// library of 50,000 entries, the journal they leave in all, and the undo of
// the newest against the run it takes back (the run is the baseline, timed
// in the same process).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "imaging/codec.h"
#include "platform/files.h"
#include "platform/json_format.h"

namespace fs = std::filesystem;
using namespace elvarin;

namespace {

constexpr int ENTRIES = 50'000;
constexpr int RUNS = 20;

// mkdtemp replaces the X's inside the buffer it is given, so the template has to be a writable
// string of its own. Without a folder there is nothing to measure, hence the abort.
fs::path fresh_folder() {
    std::string tmpl = (fs::temp_directory_path() / "elvarin-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// Adds up the regular files at every depth. The error_code forms keep the walk from throwing: an
// error while stepping ends it with the total so far, and a folder that does not exist gives 0.
std::uintmax_t bytes_under(const fs::path& dir) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `with_backup`: the library already has the backup an earlier tool left.
void journal_of_twenty_runs(benchmark::State& state, bool with_backup) {
    const fs::path dir = fresh_folder();
    ::setenv("APPDATA", (dir / "appdata").c_str(), 1);
    const fs::path library = user_icons_root();
    fs::create_directories(library / "fixed");
    ojson fixed = ojson::array();
    // Only index entries are made here, with distinct ids; no picture files are written for them,
    // so the size of the library lies in its index.
    for (int i = 0; i < ENTRIES; ++i) {
        const std::string id = "classic_custom_place" + std::to_string(i);
        fixed.push_back({{"id", id}, {"file", id + ".png"}, {"name", "Place " + std::to_string(i)}, {"pack", "Mes icônes"},
                         {"category", nullptr}, {"color", nullptr}, {"frame", "sans_cadre"}, {"fill", nullptr}});
    }
    const std::string index = dump_json_crlf(ojson{{"fixed", fixed}, {"animated", ojson::array()}});
    write_file_atomic(library / "user_icons_index.json", index);
    // The backup gets the same bytes as the index. The first run then finds a ".bak" that no
    // earlier journal accounts for, which is the case this variant is for.
    if (with_backup) write_file_atomic(library / "user_icons_index.json.bak", index);
    const auto encoded = encode_png(Image(128, 128, Rgba{30, 120, 200, 255}));
    const std::string png(encoded.begin(), encoded.end());

    double run_seconds = 0, last_run = 0, undo_seconds = 0;
    std::uintmax_t journal = 0;
    for (auto _ : state) {
        for (int r = 0; r < RUNS; ++r) {
            // Each run gets a new name, fresh0 to fresh19, and its picture is written before the
            // clock starts, so the time covers integrate_records alone.
            IconRecord rec;
            rec.concept_name = "fresh" + std::to_string(r);
            rec.frame_variant = "sans_cadre";
            rec.path = (dir / (rec.concept_name + ".png")).string();
            write_file_atomic(rec.path, png);
            const auto start = std::chrono::steady_clock::now();
            const IntegrationResult res = integrate_records({rec}, IntegrationMode::user, "", "");
            last_run = seconds_since(start);
            run_seconds += last_run;
            // run_id is filled in only when the journal was committed, so an empty one means there
            // is no run to undo.
            if (res.integrated != 1 || res.run_id.empty()) state.SkipWithError("a run failed");
        }
        // Taken between the last run and the undo, so that nothing the undo does to the folder
        // enters the figure.
        journal = bytes_under(personal_journal_place().folder());
        const auto start = std::chrono::steady_clock::now();
        undo_integration(personal_journal_place());
        undo_seconds = seconds_since(start);
    }
    state.counters["index_MB"] = static_cast<double>(index.size()) / 1e6;
    state.counters["journal_MB_after_20_runs"] = static_cast<double>(journal) / 1e6;
    // Dividing by RUNS holds for a single iteration only: with two, run_seconds would add up 40
    // runs and still be divided by 20.
    state.counters["run_ms_mean"] = run_seconds / RUNS * 1e3;
    state.counters["run_ms_last"] = last_run * 1e3;
    state.counters["undo_newest_ms"] = undo_seconds * 1e3;
    // Set against the last run, not the mean, because that is the very run the undo takes back.
    state.counters["undo_over_run"] = undo_seconds / last_run;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_JournalOfTwentyRuns(benchmark::State& state) { journal_of_twenty_runs(state, false); }
void BM_JournalOfTwentyRunsOverAnEarlierBackup(benchmark::State& state) { journal_of_twenty_runs(state, true); }

}  // namespace

// One iteration, because the library is seeded once outside the timed loop and a second pass would
// bring the same names again.
BENCHMARK(BM_JournalOfTwentyRuns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JournalOfTwentyRunsOverAnEarlierBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
