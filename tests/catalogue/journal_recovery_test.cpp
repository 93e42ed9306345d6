// The journal against what goes wrong: names that are not UTF-8, a journal
// that cannot be written, files an unfinished run left, a damaged journal,
// kill -9 and signals at many points of real runs and undos, and a run that
// waits for another process's lock.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "catalogue/names_file.h"
#include "catalogue_fixture.h"
#include "platform/file_lock.h"
#include "platform/json_format.h"
#include "platform/path_text.h"

// spawn_cli hands this to posix_spawn, so a child sees the environment as the test process has it
// at that moment. POSIX leaves the declaration to the program.
extern char** environ;

namespace elvarin {
namespace {

using namespace testing;

// Read afresh on each call, so a test sees what the last run or undo left. Parsing throws when
// there is no valid JSON to read, which is why indexed_files looks for the file first.
ojson personal_index() { return ojson::parse(read_file(user_icons_root() / "user_icons_index.json")); }

// The library's icon files, and the files its index entries name: always the same set.
std::set<std::string> icon_files() {
    // Names carry their folder, as in "fixed/classic_custom_museum.png", so equal names in the two
    // folders stay apart and the set compares directly with that of indexed_files.
    std::set<std::string> out;
    for (const char* dir : {"fixed", "animated"}) {
        // With the error code, a folder that does not exist gives no names instead of an
        // exception: a library nothing was written to counts as empty.
        std::error_code ec;
        // Whatever lies in the folder is taken, not only pictures, so a stray file left there also
        // makes the set differ from the index.
        for (auto it = fs::directory_iterator(user_icons_root() / dir, ec); !ec && it != fs::directory_iterator(); ++it)
            out.insert(std::string(dir) + "/" + it->path().filename().string());
    }
    return out;
}
std::set<std::string> indexed_files() {
    std::set<std::string> out;
    // No index means no entries, which lets a fresh library compare equal to an empty icon_files.
    if (!fs::exists(user_icons_root() / "user_icons_index.json")) return out;
    // Both arrays have to be in the index: reading a key through a const JSON object does not
    // create it.
    const ojson j = personal_index();
    for (const auto& e : j["fixed"]) out.insert("fixed/" + e["file"].get<std::string>());
    for (const auto& e : j["animated"]) out.insert("animated/" + e["file"].get<std::string>());
    return out;
}

// Each name goes through both modes with its own application data and its own official root, so no
// case sees the icons or journals of another.
TEST(JournalRecovery, NamesThatAreNotUtf8GiveOneValidNameEverywhereAndUndo) {
    struct Case {
        const char* raw;     // the picture's name as bytes
        const char* wanted;  // the id's concept part
    };
    // A byte that is not part of valid UTF-8 is expected to come out as its Windows-1252
    // character: E9 gives é, FF gives ÿ, 80 gives €. The third name mixes both kinds: its C3 A9 is
    // already a valid é and has to stay one character, while the E9 further on is converted.
    const Case cases[] = {{"caf\xE9", "café"}, {"\xFF", "ÿ"}, {"r\xC3\xA9sum\xE9 \x80", "résumé €"}};
    for (const IntegrationMode mode : {IntegrationMode::user, IntegrationMode::admin})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode_name(mode)) + " " + c.wanted);
            ScopedAppData appdata;
            TempDir dir;
            const fs::path root = dir / "01-Castrelle";
            fs::create_directories(root / "icons");
            // The official index is one flat array, unlike the personal one with its "fixed" and
            // "animated" lists, so the two modes read their entry differently below.
            write_file(root / "icons" / "index.json", "[]");
            Sources src;
            // The record as an export makes it: the concept is the picture's stem, path text and all.
            const fs::path picture = src.dir() / (std::string(c.raw) + ".png");
            write_file(picture, icon_file("latin"));
            IconRecord rec;
            // The record holds only this text, so the run has to get from it back to the raw bytes
            // on disk to find the picture. A conversion that lost them would leave nothing
            // integrated.
            rec.path = path_to_utf8(picture);
            rec.concept_name = path_to_utf8(picture.stem());
            rec.frame_variant = "sans_cadre";
            const IntegrationResult r = integrate_records({rec}, mode, "P", "t", root);
            ASSERT_EQ(r.integrated, 1) << (r.errors.empty() ? "" : r.errors[0]);
            ASSERT_FALSE(r.run_id.empty()) << "the run has its journal";

            const std::string id = std::string("classic_t_") + c.wanted;
            const ojson index = mode == IntegrationMode::user ? personal_index()["fixed"]
                                                              : ojson::parse(read_file(root / "icons" / "index.json"));
            // Fatal on purpose: the lines below read index[0].
            ASSERT_EQ(index.size(), 1u);
            EXPECT_EQ(index[0]["id"], id);
            const std::string file = index[0]["file"].get<std::string>();
            const fs::path library = mode == IntegrationMode::user ? user_icons_root() / "fixed" : root / "icons";
            // Byte for byte the name on disk.
            EXPECT_TRUE(fs::is_regular_file(library / fs::path(file))) << file;
            // Cleaning that changes nothing shows the name in the index is already valid UTF-8.
            EXPECT_EQ(sanitize_utf8(file), file);
            const JournalPlace place = mode == IntegrationMode::user ? personal_journal_place() : official_journal_place(root);
            // The undo has to find the file again from the name the journal kept, so this also
            // checks the way back.
            EXPECT_EQ(undo_integration(place).run_id, r.run_id);
            EXPECT_FALSE(fs::exists(library / fs::path(file)));
        }
}

TEST(JournalRecovery, ARunWhoseJournalCannotBeWrittenChangesNothing) {
    ScopedAppData appdata;
    Sources src;
    fs::create_directories(user_icons_root());
    // A plain file where the journal's folder belongs stops the folder from being created,
    // whatever rights the test runs with.
    write_file(user_icons_root() / JOURNAL_FOLDER, "not a folder");
    try {
        integrate_records({src.fixed("museum")}, IntegrationMode::user, "", "");
        // Reached only if the run did not throw. The checks after the catch still run, since this
        // failure does not end the test.
        ADD_FAILURE() << "integrated without a journal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Journal d'annulation impossible à écrire, rien n'a été modifié"),
                  std::string::npos)
            << e.what();
    }
    // Neither icon nor index may exist: the journal has to be in place before the first change to
    // the library.
    EXPECT_TRUE(icon_files().empty());
    EXPECT_FALSE(fs::exists(user_icons_root() / "user_icons_index.json"));
}

TEST(JournalRecovery, AJournalThatFailsMidRunTakesTheRunBack) {
    ScopedAppData appdata;
    Sources src;
    const IntegrationResult first = integrate_records({src.fixed("old")}, IntegrationMode::user, "", "");
    ASSERT_EQ(first.integrated, 1);
    const std::string index = read_file(user_icons_root() / "user_icons_index.json");
    const std::set<std::string> icons = icon_files();
    // Outside the try so that the denial starts in the middle of the run, from the log callback,
    // and still holds while the run takes itself back.
    std::optional<ScopedWriteDenial> full_disk;
    try {
        // The journal's disk fills up once the first icon is in.
        integrate_records({src.fixed("a"), src.fixed("b"), src.fixed("c")}, IntegrationMode::user, "", "", std::nullopt,
                          nullptr, [&](const std::string& line) {
                              // The callback runs inside integrate_records, so the folder is
                              // closed between the first icon and what follows. Testing full_disk
                              // keeps later lines from setting the denial up again.
                              if (line.find("Intégré") != std::string::npos && !full_disk)
                                  full_disk.emplace(personal_journal_place().folder());
                          });
        ADD_FAILURE() << "went on without its journal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Journal d'annulation impossible à écrire"), std::string::npos) << e.what();
        // The message has to tell both things: that the journal failed and that the library is
        // back as it was.
        EXPECT_NE(std::string(e.what()).find("rien n'a été modifié"), std::string::npos) << e.what();
    }
    // Lifted before the checks, because the undo at the end works in this same folder.
    full_disk.reset();
    EXPECT_EQ(icon_files(), icons);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole indexes.
    EXPECT_TRUE(read_file(user_icons_root() / "user_icons_index.json") == index);
    // The failed run leaves no journal behind. Otherwise the undo below would meet that run before
    // the first one.
    ASSERT_EQ(load_journals(personal_journal_place()).size(), 1u);
    EXPECT_EQ(undo_integration(personal_journal_place()).run_id, first.run_id);
}

TEST(JournalRecovery, AFileNoEntryNamesIsReplacedIndexedAndGivenBackByUndo) {
    ScopedAppData appdata;
    Sources src;
    fs::create_directories(user_icons_root() / "fixed");
    // The very name the "museum" record will get, put there while no index exists, so that no
    // entry can claim it.
    write_file(user_icons_root() / "fixed" / "classic_custom_museum.png", "left by a killed run");
    std::vector<std::string> said;
    const IntegrationResult r = integrate_records({src.fixed("museum")}, IntegrationMode::user, "", "", std::nullopt,
                                                  nullptr, [&](const std::string& l) { said.push_back(l); });
    EXPECT_EQ(r.integrated, 1);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(indexed_files(), icon_files());
    // Replaced, not merely adopted: an entry pointing at the old bytes would pass the comparison
    // of names above.
    EXPECT_NE(read_file(user_icons_root() / "fixed" / "classic_custom_museum.png"), "left by a killed run");
    EXPECT_NE(std::find(said.begin(), said.end(), "  ↻ Fichier d'une intégration inachevée remplacé : classic_custom_museum.png"),
              said.end());
    // Undoing puts the earlier content back instead of deleting the file, even though that content
    // never belonged to an entry.
    undo_integration(personal_journal_place());
    EXPECT_EQ(read_file(user_icons_root() / "fixed" / "classic_custom_museum.png"), "left by a killed run");

    // A file an entry names is somebody's icon: asked about, as ever.
    const IntegrationResult again = integrate_records({src.fixed("tower")}, IntegrationMode::user, "", "");
    ASSERT_EQ(again.integrated, 1);
    // The same record a second time: the first run gave the file its entry, so now it is skipped
    // and reported by file name.
    const IntegrationResult twice = integrate_records({src.fixed("tower")}, IntegrationMode::user, "", "");
    EXPECT_EQ(twice.skipped, std::vector<std::string>{"classic_custom_tower.png"});
}

TEST(JournalRecovery, AJournalHoldsWhatTheRunChangedNotACopyOfTheIndex) {
    ScopedAppData appdata;
    Sources src;
    ojson fixed = ojson::array();
    // Entries alone, with no pictures behind them, make the index large while each run below adds
    // a single icon.
    for (int i = 0; i < 3000; ++i)
        fixed.push_back({{"id", "classic_c_old" + std::to_string(i)}, {"file", "classic_c_old" + std::to_string(i) + ".png"}});
    fs::create_directories(user_icons_root());
    const std::string first_index = dump_json_crlf(ojson{{"fixed", fixed}, {"animated", ojson::array()}});
    write_file(user_icons_root() / "user_icons_index.json", first_index);
    // The backup exists before the first run too, so that run has an earlier one to replace.
    write_file(user_icons_root() / "user_icons_index.json.bak", first_index);
    const auto index_size = fs::file_size(user_icons_root() / "user_icons_index.json");
    std::vector<std::string> ids;
    // Kept oldest first: ids[0] is the first run and ids[3] the one an undo has to take first.
    for (int i = 0; i < 4; ++i) ids.push_back(integrate_records({src.fixed("n" + std::to_string(i))}, IntegrationMode::user, "", "").run_id);
    std::uintmax_t journal_bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(personal_journal_place().folder()))
        if (e.is_regular_file()) journal_bytes += e.file_size();
    // A journal with even one full copy of the index would exceed this limit about ten times over.
    EXPECT_LT(journal_bytes, index_size / 10) << "four runs' journals against one index of " << index_size;
    // And still every run is undone, newest first, the later ones with their backups to the byte.
    for (int i = 3; i >= 1; --i) {
        const UndoResult u = undo_integration(personal_journal_place());
        EXPECT_EQ(u.run_id, ids[i]);
        EXPECT_TRUE(u.backups_left.empty()) << i;
    }
    // Three undos lead back to the state just after the first run, whose backup holds the index
    // from before it, which is first_index.
    EXPECT_TRUE(read_file(user_icons_root() / "user_icons_index.json.bak") == first_index) << "as the first run left it";
    const UndoResult last = undo_integration(personal_journal_place());
    EXPECT_EQ(last.run_id, ids[0]);
    // The first run's own icon is gone from the index and the 3000 earlier entries remain.
    EXPECT_EQ(personal_index()["fixed"].size(), 3000u);
    // The first run's backup was too large to keep: it holds the index as that run found it.
    EXPECT_EQ(last.backups_left, std::vector<std::string>{"user_icons_index.json.bak"});
}

// Runs are undone newest first, so a damaged journal in the middle splits them: newer ones can
// still be undone, while it and the older ones cannot.
TEST(JournalRecovery, ADamagedJournalBlocksOnlyTheRunsItDescribes) {
    ScopedAppData appdata;
    Sources src;
    const JournalPlace place = personal_journal_place();
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(integrate_records({src.fixed("c" + std::to_string(i))}, IntegrationMode::user, "", "").run_id);
    // The middle run's journal cut short, as a full disk or a bad copy leaves it.
    const fs::path middle = place.folder() / (ids[1] + ".jsonl");
    const std::string text = read_file(middle);
    write_file(middle, text.substr(0, text.size() / 2));

    std::vector<std::string> said;
    const IntegrationResult later = integrate_records({src.fixed("c3")}, IntegrationMode::user, "", "", std::nullopt,
                                                      nullptr, [&](const std::string& l) { said.push_back(l); });
    EXPECT_EQ(later.integrated, 1) << "integration goes on";
    ASSERT_FALSE(said.empty());
    // The warning comes before any other line of the run and names the damaged run.
    EXPECT_NE(said.front().find(ids[1]), std::string::npos) << said.front();
    // Two undos pass, c3 and then c2. The third meets c1 and has to refuse, even though the
    // journal of c0 below it is whole.
    EXPECT_EQ(undo_integration(place).run_id, later.run_id);
    EXPECT_EQ(undo_integration(place).run_id, ids[2]);
    try {
        undo_integration(place);
        ADD_FAILURE() << "a damaged journal undone";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(ids[1]), std::string::npos) << what;
        EXPECT_NE(what.find("ne peut pas être annulée, ni les plus anciennes"), std::string::npos) << what;
    }
    EXPECT_TRUE(fs::exists(user_icons_root() / "fixed" / "classic_custom_c1.png")) << "nothing of it touched";
}

// ---- real processes ---------------------------------------------------------

pid_t spawn_cli(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the files itself, as descriptors 1 and 2. They are emptied at each start, so
    // they hold the output of the last command only.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{ELVARIN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which therefore has to be complete before this
    // loop and outlive the spawn. The null pointer ends the list, as exec requires.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number directly, and the id is not to be relied on after a
    // failure, so it is set back to -1.
    if (posix_spawn(&pid, ELVARIN_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Gives the raw wait status, not the exit code. Zero means a normal exit with code 0; anything
// else has to be read with WIFEXITED and WEXITSTATUS.
int wait_status(pid_t pid) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    return st;
}

// A library of its own for runs of the real program, with the records of a given number of icons
// ready in a file. The order of the members matters: records is built from io, so io has to come
// first.
struct CliLibrary {
    ScopedAppData appdata;
    Sources src;
    TempDir io;
    fs::path records = io / "records.jsonl";
    explicit CliLibrary(int icons) {
        std::string lines;
        // One JSON object per line, with distinct concepts k0, k1 and so on, so that no record of
        // a batch collides with another.
        for (int i = 0; i < icons; ++i) lines += record_to_json(src.fixed("k" + std::to_string(i))).dump() + "\n";
        write_file(records, lines);
    }
    // Waits for the end and returns the raw wait status. Out and err are overwritten each time, so
    // read them before the next run.
    int run(const std::vector<std::string>& args) { return wait_status(spawn_cli(args, io / "out", io / "err")); }
    std::vector<std::string> integrate_args() const { return {"integrate", "--records", records.string(), "--mode", "user"}; }
    std::string err() const { return read_file(io / "err"); }
    // Consistent: the index names exactly the icon files, and every journal is whole and finished.
    void expect_consistent() const {
        // Equality catches both directions: a file without an entry and an entry without its file.
        EXPECT_EQ(indexed_files(), icon_files());
        for (const JournalRun& r : load_journals(personal_journal_place())) {
            EXPECT_TRUE(r.damaged.empty()) << r.damaged;
            // An undo that began and did not finish counts as inconsistent too, not only an
            // unfinished integration.
            EXPECT_TRUE(r.done && !r.undo_started) << r.run_id;
        }
    }
};

// Measures one whole run of the program, process start included, in a library thrown away
// afterwards. The records are written before the clock starts.
std::chrono::microseconds time_of_run(int icons) {
    CliLibrary lib(icons);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lib.run(lib.integrate_args()), 0) << lib.err();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

TEST(JournalRecovery, KilledRunsAreRolledBackByTheNextRunWhichIntegratesEverything) {
    constexpr int ICONS = 120;
    // Measured on the machine at hand, so that the signals spread over a run however fast it is.
    const auto whole = time_of_run(ICONS);
    for (const int sig : {SIGKILL, SIGTERM})
        for (int point = 0; point <= 8; ++point) {
            SCOPED_TRACE("signal " + std::to_string(sig) + " at " + std::to_string(point) + "/8 of a run");
            CliLibrary lib(ICONS);
            const pid_t pid = spawn_cli(lib.integrate_args(), lib.io / "out", lib.io / "err");
            // If a run takes 800 ms, point 3 waits 300 ms. Point 0 strikes right after the start
            // and point 8 at about the end. A child that has already ended keeps its id until
            // wait_status collects it, so the signal cannot reach an unrelated process.
            std::this_thread::sleep_for(whole * point / 8);
            ::kill(pid, sig);
            const int st = wait_status(pid);
            // A run that ended before the signal exits with 0, and one that the signal itself
            // ended has no exit code. What remains is a run that caught SIGTERM, which reports 128
            // + 15 = 143.
            if (sig == SIGTERM && WIFEXITED(st) && WEXITSTATUS(st) != 0) {
                EXPECT_EQ(WEXITSTATUS(st), 143) << lib.err();
            }
            ASSERT_EQ(lib.run(lib.integrate_args()), 0) << lib.err();
            const ojson out = ojson::parse(read_file(lib.io / "out"));
            // Nothing lost, nothing counted twice: what the first run finished is
            // skipped, and a killed run is taken back whole, never left half in.
            EXPECT_EQ(out["integrated"].get<std::size_t>() + out["skipped"].size(), static_cast<std::size_t>(ICONS)) << out.dump();
            // After SIGKILL the second run may skip none or all 120, nothing between. After
            // SIGTERM a part is allowed, say 50 skipped and 70 integrated, as long as the sum
            // holds.
            if (sig == SIGKILL && !out["skipped"].empty()) {
                EXPECT_EQ(out["skipped"].size(), static_cast<std::size_t>(ICONS)) << out.dump();
            }
            // Checked before undoing, while the icons of the one or two runs are still in the
            // library. The ASSERT inside the loop below ends the test if an undo fails, so the
            // loop cannot spin on the same journal.
            lib.expect_consistent();
            // Every run left can be undone, down to the empty library.
            while (!load_journals(personal_journal_place()).empty())
                ASSERT_EQ(lib.run({"integrate", "--undo", "--mode", "user"}), 0) << lib.err();
            EXPECT_TRUE(icon_files().empty());
        }
}

TEST(JournalRecovery, ASignalDuringAnUndoLetsItFinishAndAKillIsFinishedNext) {
    constexpr int ICONS = 120;
    CliLibrary timing(ICONS);
    ASSERT_EQ(timing.run(timing.integrate_args()), 0);
    // The integration came before the clock, so only the undo is timed.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(timing.run({"integrate", "--undo", "--mode", "user"}), 0) << timing.err();
    const auto whole = std::chrono::steady_clock::now() - start;
    for (const int sig : {SIGTERM, SIGINT, SIGKILL})
        for (int point = 1; point <= 4; ++point) {
            SCOPED_TRACE("signal " + std::to_string(sig) + " at " + std::to_string(point) + "/4 of an undo");
            CliLibrary lib(ICONS);
            ASSERT_EQ(lib.run(lib.integrate_args()), 0) << lib.err();
            const pid_t pid = spawn_cli({"integrate", "--undo", "--mode", "user"}, lib.io / "out", lib.io / "err");
            std::this_thread::sleep_for(whole * point / 4);
            ::kill(pid, sig);
            const int st = wait_status(pid);
            if (WIFEXITED(st) && WEXITSTATUS(st) != 0) {
                // The codes are 128 plus the signal: 143 for SIGTERM, 130 for SIGINT. Even with
                // such a code the undo must have completed, because this path runs no other
                // command before the library is expected to be empty.
                EXPECT_EQ(WEXITSTATUS(st), sig == SIGTERM ? 143 : 130) << lib.err();
            }
            if (!WIFEXITED(st)) {
                // Killed: the next run finishes the undo before its own work.
                write_file(lib.io / "none.jsonl", "");
                // A run with no records has nothing to integrate, so whatever it changes is the
                // recovery of the interrupted undo.
                ASSERT_EQ(lib.run({"integrate", "--records", (lib.io / "none.jsonl").string(), "--mode", "user"}), 0) << lib.err();
                // Only conditional, because the kill may also have struck before the undo began or
                // after it was complete, and then there is nothing to finish.
                if (lib.err().find("Annulation interrompue") != std::string::npos) {
                    EXPECT_NE(lib.err().find("terminée"), std::string::npos) << lib.err();
                }
                // A kill before the undo began leaves the integration standing. It is undone here,
                // so that every case ends with the same empty library.
                while (!load_journals(personal_journal_place()).empty())
                    ASSERT_EQ(lib.run({"integrate", "--undo", "--mode", "user"}), 0) << lib.err();
            }
            // No temporary file anywhere in the library.
            for (const auto& e : fs::recursive_directory_iterator(user_icons_root()))
                EXPECT_FALSE(is_own_temporary_name(e.path().filename().string())) << e.path();
            lib.expect_consistent();
            EXPECT_TRUE(icon_files().empty());
        }
}

// Holds the library's lock from another process for a while; its process id.
pid_t hold_lock_elsewhere(const fs::path& lock_file, int milliseconds) {
    // The pipe tells the parent when the lock is really held. Without it the test could take the
    // lock first and never have to wait.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
        ::flock(fd, LOCK_EX);
        // Written only after flock has returned, so the byte means that the lock is held.
        if (::write(ready[1], "x", 1) != 1) _exit(1);
        ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
        // _exit skips the exit handlers and buffered output copied from the test process by fork.
        // Ending the process closes the descriptor, which releases the lock.
        _exit(0);
    }
    char c;
    // Blocks until the child has the lock.
    if (::read(ready[0], &c, 1) != 1) return -1;
    ::close(ready[0]);
    ::close(ready[1]);
    // Returned while the lock is still held. The caller has to collect the child with wait_status.
    return holder;
}

TEST(JournalRecovery, ARunWaitingForAnotherProcesssLockSaysSoOnceAndWho) {
    ScopedAppData appdata;
    Sources src;
    // The lock file is opened with O_CREAT, which creates the file but not its folder.
    fs::create_directories(user_icons_root());
    const fs::path lock_file = library_lock_file(user_icons_root());
    pid_t holder = hold_lock_elsewhere(lock_file, 400);
    ASSERT_GT(holder, 0);
    std::vector<std::string> said;
    // Called while the other process still holds the lock: the run has to wait up to 400 ms and
    // then go on by itself.
    const IntegrationResult r = integrate_records({src.fixed("museum")}, IntegrationMode::user, "", "", std::nullopt,
                                                  nullptr, [&](const std::string& l) { said.push_back(l); });
    wait_status(holder);
    EXPECT_EQ(r.integrated, 1);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.front().find("En attente du verrou de la bibliothèque"), std::string::npos) << said.front();
    EXPECT_NE(said.front().find("processus " + std::to_string(holder)), std::string::npos) << said.front();
    // However long the wait lasts, it is announced once, not at each new try.
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& l) { return l.find("En attente") != std::string::npos; }), 1);

    // The command line's undo, quiet or not, says it on standard error.
    TempDir io;
    // A second holder with a new process id; the undo has the museum icon from above to take back.
    holder = hold_lock_elsewhere(lock_file, 400);
    const int st = wait_status(spawn_cli({"integrate", "--undo", "--mode", "user", "--quiet"}, io / "out", io / "err"));
    wait_status(holder);
    const std::string err = read_file(io / "err");
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err;
    // Here the message is in English and names the library's folder as well as the holder, and
    // --quiet does not silence it.
    EXPECT_NE(err.find("waiting for the library lock of " + path_to_utf8(user_icons_root()) + ", held by process " +
                       std::to_string(holder)),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace elvarin
