// Undo of an integration run: every file of the library (bytes and times)
// as before the run, for both libraries and over replaced icons; refused
// after a later run or a change from elsewhere; whole or not at all.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "catalogue/names_file.h"
#include "catalogue_fixture.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/json_format.h"
#include "platform/settings_file.h"

namespace elvarin {
namespace {

using namespace testing;

// Equality covers the modification time too, so two equal snapshots show that an undo gave back
// the old times and not just the old content.
struct FileSnapshot {
    std::string bytes;
    fs::file_time_type mtime;
    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};
using Snapshot = std::map<std::string, FileSnapshot>;

// Every regular file under `dir` but the lock file (which stays by design)
// and the journal itself.
Snapshot snapshot(const fs::path& dir) {
    // Keyed by path, so a file too many or too few makes two snapshots differ. Folders leave no
    // trace in it: an empty one left behind goes unnoticed.
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // A run adds to the journal and an undo takes from it, so with it no snapshot could match.
        // Switching off the recursion keeps the iterator from going into the folder at the next
        // step.
        if (it->path().filename() == JOURNAL_FOLDER) {
            it.disable_recursion_pending();
            continue;
        }
        // Lock files hold no data and stay by design (the library's, the names file's).
        if (!it->is_regular_file() || it->path().extension() == ".lock") continue;
        // generic_string gives forward slashes, the form in which the tests look up keys such as
        // "icons/navigation/...".
        out[fs::relative(it->path(), dir).generic_string()] = {read_file(it->path()), fs::last_write_time(it->path())};
    }
    return out;
}

// The closing line of a finished run's journal: what it did, in plain lists.
ojson journal_summary(const JournalPlace& place, const std::string& run_id) {
    // The text ends with a line end, which the search has to pass over: it starts at the character
    // before it. For "a\nb\n", four characters long, it starts at 2, finds the line end at 1, and
    // the last line begins at 2. If none is found, the text is a single line and is taken from its
    // start.
    const std::string text = read_file(place.folder() / (run_id + ".jsonl"));
    const std::size_t last = text.rfind('\n', text.size() - 2);
    return ojson::parse(text.substr(last == std::string::npos ? 0 : last + 1));
}

// Paths without contents, so that a failed comparison prints readable names instead of file bytes.
std::vector<std::string> names_of(const Snapshot& s) {
    std::vector<std::string> v;
    for (const auto& [k, _] : s) v.push_back(k);
    return v;
}

// An official catalogue with a past: an index, its backup, one icon and a names file exist, while
// the animated index and the names file's backup don't. A run over it therefore both changes files
// and creates some, and an undo has to restore the first and remove the second.
struct OfficialRoot {
    TempDir dir;
    fs::path root() const { return dir / "01-Castrelle"; }
    JournalPlace place() const { return official_journal_place(root()); }
    OfficialRoot() {
        fs::create_directories(root() / "icons" / "navigation");
        write_file(root() / "icons" / "index.json", R"([{"id": "classic_t_old", "file": "navigation/classic_t_old.png"}])");
        write_file(root() / "icons" / "index.json.bak", "[]");  // an earlier run's backup, replaced by the next run
        write_file(root() / "icons" / "navigation" / "classic_t_old.png", "old icon");
        fs::create_directories(root() / "js");
        write_file(names_file_path(root()), "// names\nconst ICON_NAME_I18N = {\n  \"Old\": { en: \"Old\" },\n};\n");
        // Comes after the last write, which would set a fresh time again. With times more than a
        // year back, a file that an undo rewrites without its old time stands out.
        for (const auto& e : fs::recursive_directory_iterator(root()))
            if (e.is_regular_file()) fs::last_write_time(e.path(), old_time());
    }
};

// The answer is parsed once and given for every duplicate, whatever its name. A word that
// parse_policy doesn't know makes value() throw, so a typing error in a test can't pass for a
// policy.
IntegrationResult integrate_official(const OfficialRoot& lib, const std::vector<IconRecord>& records,
                                     const char* answer = "overwrite") {
    const ConceptNames names{{"fr", "Musée"}, {"en", "Museum"}, {"es", "Museo"}, {"it", "Museo"}, {"de", "Museum"}};
    return integrate_records(records, IntegrationMode::admin, "Pack", "t", lib.root(),
                             [policy = parse_policy(answer).value()](const std::string&) { return policy; }, nullptr,
                             names);
}

// Undoes one run that touches every kind of file: icons, both indexes, the names file and the
// backups.
TEST(IntegrationUndo, OfficialRunUndoneToTheByteWithItsJournalSaying) {
    OfficialRoot lib;
    Sources src;
    const Snapshot before = snapshot(lib.root());
    const IntegrationResult r =
        integrate_official(lib, {src.fixed("museum", "noir", "encercle"), src.animated("museum", "gris", "halo")});
    ASSERT_EQ(r.integrated, 2);
    ASSERT_FALSE(r.run_id.empty());
    // The id is a six-digit sequence number followed by the time of the run, in the compact form
    // with a Z at its end.
    EXPECT_TRUE(std::regex_match(r.run_id, std::regex(R"(000001-\d{8}T\d{6}Z)"))) << r.run_id;
    // Makes sure the run changed something; otherwise the comparison after the undo would prove
    // nothing.
    EXPECT_NE(snapshot(lib.root()), before);

    // The journal says what the run did.
    const auto runs = load_journals(lib.place());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].run_id, r.run_id);
    EXPECT_TRUE(std::regex_match(runs[0].time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << runs[0].time;
    EXPECT_EQ(runs[0].mode, "admin");
    const ojson j = journal_summary(lib.place(), r.run_id);
    // Two records make three files: the animated icon also brings a still picture, which goes
    // among the fixed icons in navigation under the same id.
    EXPECT_EQ(j["icons_added"], ojson::array({"icons/navigation/classic_t_museum_black_encercle.png",
                                              "icons/animated/classic_t_museum_gray_halo_anim.apng",
                                              "icons/navigation/classic_t_museum_gray_halo_anim.png"}));
    EXPECT_EQ(j["icons_replaced"], ojson::array());
    // index_anim.json is listed as changed although the run created it.
    EXPECT_EQ(j["indexes_changed"], ojson::array({"icons/index.json", "icons/index_anim.json"}));
    EXPECT_EQ(j["names_file_changed"], ojson::array({"js/icon-names-i18n.js"}));
    // The new animated index has no earlier content, hence no backup. The index's backup existed
    // already and is replaced, so the undo restores it, while the one of the names file is new and
    // gets removed.
    EXPECT_EQ(j["backups_made"], ojson::array({"icons/index.json.bak", "js/icon-names-i18n.js.bak"}));

    const UndoResult u = undo_integration(lib.place());
    EXPECT_EQ(u.run_id, r.run_id);
    EXPECT_EQ(u.restored, 3);  // index.json, its .bak, the names file
    EXPECT_EQ(u.removed, 5);   // three icon files, index_anim.json, the names file's .bak
    EXPECT_EQ(snapshot(lib.root()), before);
    EXPECT_TRUE(load_journals(lib.place()).empty());
    // With its last run undone the journal folder goes too, and the library keeps no trace of it.
    EXPECT_FALSE(fs::exists(lib.place().folder()));
}

// Two runs are taken back one after the other, with the state between them checked, until the
// library has no files left.
TEST(IntegrationUndo, PersonalRunsUndoneNewestFirstDownToAnEmptyLibrary) {
    ScopedAppData appdata;
    Sources src;
    const JournalPlace place = personal_journal_place();
    const IntegrationResult first = integrate_records({src.fixed("museum")}, IntegrationMode::user, "", "");
    // The state that undoing the second run has to bring back, times included.
    const Snapshot after_first = snapshot(place.library);
    const IntegrationResult second =
        integrate_records({src.fixed("tower", "blanc"), src.animated("tower", std::nullopt, "scan")}, IntegrationMode::user, "", "");
    // Counts records, not files: the still picture of the animated icon adds nothing to the
    // number.
    ASSERT_EQ(second.integrated, 2);
    EXPECT_TRUE(second.run_id.starts_with("000002-")) << second.run_id;

    // Without a run id the newest run is meant. Once that is undone, the run before it is the
    // newest, so the same call works its way back through the journal.
    EXPECT_EQ(undo_integration(place).run_id, second.run_id);
    EXPECT_EQ(snapshot(place.library), after_first);
    EXPECT_EQ(undo_integration(place).run_id, first.run_id);
    EXPECT_EQ(names_of(snapshot(place.library)), std::vector<std::string>{}) << "nothing but the lock file and empty folders";
    try {
        undo_integration(place);
        ADD_FAILURE() << "nothing left to undo";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Aucune intégration à annuler"), std::string::npos) << e.what();
    }
}

// Both runs use the same concept, colour and frame, so the same file name, but different content:
// the second run has to replace the icon of the first.
TEST(IntegrationUndo, ReplacedIconsComeBack) {
    OfficialRoot lib;
    Sources src;
    integrate_official(lib, {src.fixed("museum", "noir", "encercle", "first version")});
    const Snapshot after_first = snapshot(lib.root());
    const IntegrationResult over =
        integrate_official(lib, {src.fixed("museum", "noir", "encercle", "second version")}, "overwrite");
    ASSERT_EQ(over.integrated, 1);
    const ojson j = journal_summary(lib.place(), over.run_id);
    EXPECT_EQ(j["icons_replaced"], ojson::array({"icons/navigation/classic_t_museum_black_encercle.png"}));
    const auto icon = lib.root() / "icons" / "navigation" / "classic_t_museum_black_encercle.png";
    // Shows that the second version really took the place of the first, without which the
    // comparison after the undo would be empty.
    EXPECT_NE(read_file(icon), after_first.at("icons/navigation/classic_t_museum_black_encercle.png").bytes);

    // Naming the run is allowed as long as it is the newest.
    const UndoResult u = undo_integration(lib.place(), over.run_id);
    EXPECT_GE(u.restored, 2);  // the icon and the index at least
    EXPECT_EQ(snapshot(lib.root()), after_first);
}

// Covers both reasons for a refusal. In either case the library must stay exactly as it was found,
// and the refused call must not have begun its work.
TEST(IntegrationUndo, RefusedAfterALaterRunOrAChangeFromElsewhere) {
    OfficialRoot lib;
    Sources src;
    // The two runs add different icons but write to the same index, so the first can't be taken
    // back from under the second.
    const IntegrationResult first = integrate_official(lib, {src.fixed("a", "noir")});
    const IntegrationResult later = integrate_official(lib, {src.fixed("b", "noir")});
    const Snapshot now = snapshot(lib.root());
    try {
        undo_integration(lib.place(), first.run_id);
        ADD_FAILURE() << "a later run came after";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The message has to name the run that stands in the way and say that it must be undone
        // first.
        EXPECT_NE(what.find(later.run_id), std::string::npos) << what;
        EXPECT_NE(what.find("annulez-la d'abord"), std::string::npos) << what;
    }
    EXPECT_EQ(snapshot(lib.root()), now);
    // A refused undo leaves the journal alone too: both runs can still be undone, newest first.
    EXPECT_EQ(load_journals(lib.place()).size(), 2u);

    // Castrelle (or a person) touched an index since: nothing is taken back.
    const fs::path index = lib.root() / "icons" / "index.json";
    // A space at the end leaves the JSON's meaning as it was. It still counts as a change, since
    // putting the old index back would lose what someone else wrote.
    write_file(index, read_file(index) + " ");
    const Snapshot edited = snapshot(lib.root());
    try {
        undo_integration(lib.place());
        ADD_FAILURE() << "the index changed since";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("icons/index.json a changé depuis"), std::string::npos) << e.what();
    }
    EXPECT_EQ(snapshot(lib.root()), edited);
}

// The probe passed to undo_integration throws at a chosen step, as a full disk would. What was put
// back until then must be reversed, so that the library is again as the run left it.
TEST(IntegrationUndo, AFailureMidUndoLeavesTheRunsStateAndTheUndoCanBeRetried) {
    OfficialRoot lib;
    Sources src;
    const Snapshot before = snapshot(lib.root());
    integrate_official(lib, {src.fixed("museum", "noir", "encercle"), src.animated("museum", "gris", "halo")});
    const Snapshot after_run = snapshot(lib.root());

    // These records touch eight files in the same catalogue, three to restore and five to remove
    // as in the first test, so the stops fall at the beginning, in the middle and late in the
    // work.
    for (int stop_at : {1, 4, 8}) {
        int step = 0;
        try {
            undo_integration(lib.place(), std::nullopt, [&](const fs::path&) {
                if (++step == stop_at) throw std::runtime_error("disque plein");
            });
            ADD_FAILURE() << "the probe stops it";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Annulation interrompue : disque plein"), std::string::npos) << what;
            EXPECT_NE(what.find("telle que l'intégration"), std::string::npos) << what;
        }
        // The count stands still after the throw: the undo doesn't go on to further files, and its
        // way back doesn't call the probe.
        EXPECT_EQ(step, stop_at);
        EXPECT_EQ(snapshot(lib.root()), after_run) << "stopped at step " << stop_at;
        ASSERT_EQ(load_journals(lib.place()).size(), 1u);
        // The started mark must be gone as well, or the next undo would take the run for one left
        // half undone.
        EXPECT_FALSE(load_journals(lib.place())[0].undo_started);
    }
    // Three interrupted attempts have used nothing up: the same run can still be undone in full.
    undo_integration(lib.place());
    EXPECT_EQ(snapshot(lib.root()), before);
}

TEST(IntegrationUndo, AnUndoThatDiedHalfWayIsFinishedByTheNextOne) {
    ScopedAppData appdata;
    Sources src;
    const JournalPlace place = personal_journal_place();
    // This first run is needed so that an index exists: the second run then keeps it as a .bak,
    // from which the half-done undo is staged below.
    integrate_records({src.fixed("museum")}, IntegrationMode::user, "", "");
    const Snapshot before = snapshot(place.library);
    integrate_records({src.fixed("tower")}, IntegrationMode::user, "", "");
    // As a killed undo leaves it: marked started, the index already put back, the icon still there.
    const JournalRun run = load_journals(place).back();
    // The mark that an undo writes to the journal when it starts, added by hand. It tells the next
    // undo that files already in their earlier state come from unfinished work.
    append_journal_line(ConfinedTree(place.base), place, run, ojson::parse(UNDO_STARTED_LINE), Durability::synced);
    // The backup made by the second run holds the index from before it. Copying it with its time
    // gives the very state an undo would have restored; the other files stay as the run left them.
    for (const auto& f : run.files)
        if (f.role == JournalRole::index) copy_file_with_mtime(place.base / (f.path.string() + ".bak"), place.base / f.path);
    const UndoResult u = undo_integration(place);
    // Files that are back already are accepted and not counted, so the result tells what this call
    // still had to do.
    EXPECT_EQ(u.restored, 0);  // the index was back already
    EXPECT_EQ(u.removed, 2);   // the icon and the index's first backup
    EXPECT_EQ(snapshot(place.library), before);
}

// Five runs with a limit of three: the journals of the first two are dropped, and their icons can
// no longer be taken back by an undo.
TEST(IntegrationUndo, OnlyTheNewestRunsKeepTheirJournalAndAnUndoPastThemSaysSo) {
    ScopedAppData appdata;
    EXPECT_EQ(journal_runs_kept(), JOURNAL_RUNS_KEPT_DEFAULT);
    // A small limit keeps the test short. The check after it makes sure that the setting is read,
    // since with the default nothing here would be dropped as expected.
    save_settings(ojson{{std::string(JOURNAL_RUNS_KEPT_KEY), 3}});
    ASSERT_EQ(journal_runs_kept(), 3);
    Sources src;
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(integrate_records({src.fixed("c" + std::to_string(i), std::nullopt, "sans_cadre", "v" + std::to_string(i))},
                                        IntegrationMode::user, "", "")
                          .run_id);
    const JournalPlace place = personal_journal_place();
    const auto runs = load_journals(place);
    // Runs 0 to 4 were made and three are kept, so the oldest left is ids[2] and the newest
    // ids[4].
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs.front().run_id, ids[2]);
    EXPECT_EQ(runs.back().run_id, ids.back());
    // The folder with the dropped run's files goes along with its journal.
    EXPECT_FALSE(fs::exists(run_folder(place, ids[0])));
    try {
        undo_integration(place, ids[1]);
        ADD_FAILURE() << "dropped by the bound";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("plus ancienne que les 3"), std::string::npos) << e.what();
    }
    // Newest first: ids[4], ids[3], ids[2].
    for (int i = 0; i < 3; ++i) EXPECT_EQ(undo_integration(place).run_id, ids[4 - i]);
    try {
        undo_integration(place);
        ADD_FAILURE() << "nothing left within the bound";
    } catch (const std::runtime_error& e) {
        // The message differs from the one for a library without any runs: there were older ones,
        // but they lie beyond the limit.
        EXPECT_NE(std::string(e.what()).find("plus anciennes que les 3"), std::string::npos) << e.what();
    }
    // The runs kept are taken back whole: the library is as after the second run.
    EXPECT_TRUE(fs::exists(place.library / "fixed" / "classic_custom_c1.png"));
    // c2 belongs to the oldest run still kept and is gone, while c1 came with a dropped run and
    // stays.
    EXPECT_FALSE(fs::exists(place.library / "fixed" / "classic_custom_c2.png"));
}

// Journals an earlier version wrote (one JSON document with a copy of every
// earlier file) are still undone.
TEST(IntegrationUndo, AnEarlierVersionsJournalIsStillUndone) {
    // The library and its journal are written by hand, in the state after a run that added one
    // icon and its index entry.
    ScopedAppData appdata;
    const JournalPlace place = personal_journal_place();
    const std::string before = R"({"fixed": [], "animated": []})";
    const std::string after = R"({"fixed": [{"id": "classic_custom_x"}], "animated": []})";
    fs::create_directories(place.library / "fixed");
    write_file(place.library / "user_icons_index.json", after);
    write_file(place.library / "fixed" / "classic_custom_x.png", "icon");
    const std::string id = "000003-20261221T101500Z";
    fs::create_directories(run_folder(place, id));
    write_file(run_folder(place, id) / "1-user_icons_index.json", before);
    // An old time on the copy makes it visible below that the restored index takes its time from
    // there.
    fs::last_write_time(run_folder(place, id) / "1-user_icons_index.json", old_time());
    // A file's state is its size and hash, enough to tell whether the library still holds what the
    // run left without keeping the content in the journal.
    auto state = [](const std::string& b) { return ojson{{"size", b.size()}, {"sha256", sha256_hex(b)}}; };
    // A null `before` says the file did not exist, so the undo removes the icon. The index has an
    // earlier state and a `copy` naming the file in the run's folder, from which it is restored.
    const ojson journal{{"run_id", id}, {"seq", 3}, {"time", "2026-12-21T10:15:00Z"}, {"mode", "user"},
                        {"files", ojson::array({ojson{{"path", "fixed/classic_custom_x.png"}, {"role", "icon"},
                                                      {"before", nullptr}, {"after", state("icon")}},
                                                ojson{{"path", "user_icons_index.json"}, {"role", "index"},
                                                      {"before", state(before)}, {"after", state(after)},
                                                      {"copy", "1-user_icons_index.json"}}})}};
    // The extension is .json for the single document, where the newer journals, written line by
    // line, use .jsonl.
    write_file(place.folder() / (id + ".json"), journal.dump(2));
    // Read back from the disk rather than kept from above, since a file system may store times
    // more coarsely than the clock gives them.
    const auto copy_time = fs::last_write_time(run_folder(place, id) / "1-user_icons_index.json");
    const UndoResult u = undo_integration(place);
    EXPECT_EQ(u.run_id, id);
    EXPECT_EQ(u.restored, 1);
    EXPECT_EQ(u.removed, 1);
    EXPECT_EQ(read_file(place.library / "user_icons_index.json"), before);
    EXPECT_EQ(fs::last_write_time(place.library / "user_icons_index.json"), copy_time);
    EXPECT_FALSE(fs::exists(place.library / "fixed" / "classic_custom_x.png"));
    // The old form is cleared away after its undo just as the new one is.
    EXPECT_TRUE(load_journals(place).empty());
}

}  // namespace
}  // namespace elvarin
