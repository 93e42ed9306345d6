/*
 * Drives the command-line program as a separate process and judges it by exit status, the JSON on
 * standard output, the messages on standard error and the files it leaves. integrate() builds one
 * shell line from an environment prefix and an argument list, and returns the three outcomes as a
 * CliRun. CliFixture prepares the records file and an APPDATA setting that keeps the personal
 * library inside a temporary folder. Status 0 stands for a finished run, 1 for a failed, cancelled
 * or refused one, and 2 for arguments that make no valid command. The administrator tests pass
 * this machine's own id through the environment and are skipped where it has none.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "catalogue/castrelle_root.h"
#include "catalogue_fixture.h"
#include "platform/json_format.h"
#include "platform/machine_id.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

// The status stays -1 when the program could not be started or gave no exit code, so it can't be
// taken for one of the expected 0, 1 or 2.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps a word in single quotes for the shell. A quote inside the word closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `env` goes into the command unquoted, since it may hold several assignments or even a whole "env
// -u ..." call; its values must therefore come already quoted. The leading -u drops an
// administrator list inherited from the shell that runs the tests, while one given in `env` comes
// later and still counts.
CliRun integrate(const TempDir& tmp, const std::string& env, const std::vector<std::string>& args) {
    std::string cmd = "env -u ELVARIN_ADMIN_MACHINES " + env + " " + quote(ELVARIN_CLI_PATH) + " integrate";
    for (const auto& a : args) cmd += " " + quote(a);
    // popen gives a single pipe, which standard output takes, so standard error goes through a
    // file. Each run truncates it: `err` holds the messages of that run alone.
    cmd += " 2>" + quote((tmp / "stderr").string());
    CliRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the process to end, so the file with its messages is read after this and
    // not before.
    const int st = ::pclose(p);
    // pclose returns a wait status, not the exit code: the code has to be taken out of it, and
    // exists only after a normal exit.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = read_file(tmp / "stderr");
    return r;
}

// The members depend on their order: `records` and `appdata` are built from `tmp`, which must come
// first. The records point to icon files held by `src`, so the fixture has to outlive the runs
// that read them.
struct CliFixture {
    TempDir tmp;
    Sources src;
    fs::path records = tmp / "records.jsonl";
    // The folder is named but not made here; the first run that integrates something has to create
    // it.
    std::string appdata = "APPDATA=" + quote((tmp / "appdata").string());
    CliFixture() {
        // The file mixes what a reader has to cope with: an empty line, a line ended by CR LF, and
        // a closing summary that is no record. A run that reports two integrated icons and no
        // errors has passed over all three.
        std::string lines = record_to_json(src.fixed("museum", "noir", "encercle")).dump() + "\n\n" +
                            record_to_json(src.animated("museum", std::nullopt, "halo")).dump() + "\r\n" +
                            R"({"summary": {"ok": 2, "total": 2}})" + "\n";
        write_file(records, lines);
    }
};

// Four runs over the same library, so from the second on both icons are duplicates. They are
// skipped by default, left alone on cancel and replaced on overwrite.
TEST(CliIntegrate, UserModePrintsTheResult) {
    CliFixture f;
    auto r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"integrated\":2,\"skipped\":[],\"errors\":[]}\n");
    EXPECT_NE(r.err.find("  ✓ Intégré : classic_custom_museum_black_encercle.png"), std::string::npos) << r.err;
    const fs::path lib = f.tmp / "appdata" / "Castrelle" / "user_icons";
    EXPECT_TRUE(fs::exists(lib / "animated" / "classic_custom_museum_halo_anim.apng"));

    // Without --on-duplicate the icons already there are skipped, listed in record order, and the
    // status is still 0.
    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"integrated\":0,\"skipped\":[\"classic_custom_museum_black_encercle.png\",\"classic_custom_museum_halo_anim.apng\"],"
              "\"errors\":[]}\n");
    // Cancelled at the first record: nothing processed, and the run says so.
    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user", "--on-duplicate", "cancel", "--quiet"});
    EXPECT_EQ(r.status, 1);
    const ojson cancelled = ojson::parse(r.out);
    // The default given to value() turns a missing key into a failed expectation rather than an
    // exception.
    EXPECT_EQ(cancelled.value("cancelled", false), true) << r.out;
    EXPECT_EQ(cancelled.at("not_processed").size(), 2u) << r.out;
    EXPECT_EQ(cancelled.at("integrated"), 0);
    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user", "--on-duplicate", "overwrite", "--quiet"});
    // Replaced icons count as integrated, just like new ones.
    EXPECT_EQ(r.out, "{\"integrated\":2,\"skipped\":[],\"errors\":[]}\n");
}

// Tells the two failure codes apart: 1 when the command is well formed but the work fails or is
// refused, 2 when an option has a value the program doesn't know.
TEST(CliIntegrate, FailuresAndRefusals) {
    CliFixture f;
    // A missing icon file is a listed error and exit 1.
    write_file(f.tmp / "bad.jsonl", R"({"path": "/nowhere/x.png", "concept": "x", "color_fr": null, "animated": false, "frame_variant": "sans_cadre"})");
    auto r = integrate(f.tmp, f.appdata, {"--records", (f.tmp / "bad.jsonl").string(), "--mode", "user", "--quiet"});
    EXPECT_EQ(r.status, 1);
    // The path shows twice because the entry begins with the failed record's path and the message
    // after it names the path again.
    EXPECT_EQ(r.out, "{\"integrated\":0,\"skipped\":[],\"errors\":[\"/nowhere/x.png : Fichier introuvable : /nowhere/x.png\"]}\n");

    // The environment lists no administrator machine, so the mode is refused although root and
    // category are given. No result is printed at all, not even an empty one.
    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "admin", "--root", f.tmp.path().string(), "--category", "t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("admin mode refused"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "both"});
    EXPECT_EQ(r.status, 2);
    r = integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user", "--on-duplicate", "maybe"});
    EXPECT_EQ(r.status, 2);
    // The JSON breaks off inside its first line. The arguments are fine, hence status 1 and not 2,
    // and the message has to say which line is at fault.
    write_file(f.tmp / "broken.jsonl", "{\"path\": \n");
    r = integrate(f.tmp, f.appdata, {"--records", (f.tmp / "broken.jsonl").string(), "--mode", "user"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}

// Goes from an empty library, where there is nothing to undo, through one run and its undo, then
// to the ways an undo can be asked for wrongly.
TEST(CliIntegrate, UndoTakesBackTheNewestRunOfTheNamedLibrary) {
    CliFixture f;
    const fs::path lib = f.tmp / "appdata" / "Castrelle" / "user_icons";
    auto r = integrate(f.tmp, f.appdata, {"--undo", "--mode", "user"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Aucune intégration à annuler"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    ASSERT_EQ(integrate(f.tmp, f.appdata, {"--records", f.records.string(), "--mode", "user", "--quiet"}).status, 0);
    r = integrate(f.tmp, f.appdata, {"--undo", "--mode", "user"});
    ASSERT_EQ(r.status, 0) << r.err;
    const ojson out = ojson::parse(r.out);
    // A run id begins with a six-digit sequence number, and this is the library's first run.
    EXPECT_TRUE(out["undone"].get<std::string>().starts_with("000001-")) << r.out;
    // The library was empty before the run, so there is no earlier file to put back: everything
    // the run made is removed.
    EXPECT_EQ(out["restored"], 0);
    EXPECT_EQ(out["removed"], 4);  // two icons, a still picture, the index
    EXPECT_NE(r.err.find("undone"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(lib / "user_icons_index.json"));
    EXPECT_FALSE(fs::exists(lib / "animated" / "classic_custom_museum_halo_anim.apng"));

    // An undo has to name exactly one library and takes no records. In turn: no library, two
    // libraries at once, a records file, and an unknown mode.
    struct Usage {
        std::vector<std::string> args;
    } bad[] = {{{"--undo"}}, {{"--undo", "--mode", "user", "--root", f.tmp.path().string()}},
               {{"--undo", "--mode", "user", "--records", f.records.string()}}, {{"--undo", "--mode", "both"}}};
    for (const auto& b : bad) EXPECT_EQ(integrate(f.tmp, f.appdata, b.args).status, 2) << b.args.size();
    // The official library of another machine is not this machine's to change.
    r = integrate(f.tmp, f.appdata, {"--undo", "--root", f.tmp.path().string()});
    // --root alone does name a library, so the command is valid and the refusal gives 1, not 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("admin mode refused"), std::string::npos) << r.err;
}

TEST(CliIntegrate, AdminModeOnAnAdministratorMachine) {
    const auto id = machine_id();
    if (!id) GTEST_SKIP() << "this machine has no machine id";
    CliFixture f;
    const std::string env = f.appdata + " ELVARIN_ADMIN_MACHINES=" + quote(*id);
    // Not created yet: the first run must fail for want of a catalogue, though the machine is
    // accepted as administrator.
    const fs::path root = f.tmp / "01-Castrelle";
    auto r = integrate(f.tmp, env, {"--records", f.records.string(), "--mode", "admin", "--root", root.string(), "--category", "t"});
    EXPECT_EQ(r.status, 1);
    // The dialog's own text (or its key while no catalogue text is known).
    EXPECT_TRUE(r.err.find("⚠") != std::string::npos || r.err.find("integ_err_root") != std::string::npos) << r.err;

    // The smallest catalogue the run accepts here: an index with an empty list and a names file
    // with an empty table. The undo at the end has to bring back exactly these bytes.
    fs::create_directories(root / "icons");
    write_file(root / "icons" / "index.json", "[]");
    fs::create_directories(root / "js");
    write_file(root / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    r = integrate(f.tmp, env, {"--records", f.records.string(), "--mode", "admin", "--root", root.string()});
    EXPECT_EQ(r.status, 1);  // admin mode needs a category
    r = integrate(f.tmp, env, {"--records", f.records.string(), "--mode", "admin", "--root", root.string(), "--category", "tourism",
                               "--pack", "Musées", "--concept-fr", "Musée", "--concept-en", "Museum", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"integrated\":2,\"skipped\":[],\"errors\":[]}\n");
    const ojson idx = ojson::parse(read_file(root / "icons" / "index.json"));
    EXPECT_EQ(idx[0]["pack"], "Musées");
    // The name joins concept, frame and colour. The accent of "Musée" is dropped here, while the
    // pack above keeps its own.
    EXPECT_EQ(idx[0]["name"], "Musee - Cercle (Noir)");
    EXPECT_NE(read_file(root / "js" / "icon-names-i18n.js").find("\"Musee - Cercle (Noir) - Halo\": { en: \"Museum - Circle (Black) - Halo\""),
              std::string::npos);

    // The root names the library to undo, with no mode or category. The administrator setting is
    // needed again, as an undo writes to the catalogue just as a run does.
    r = integrate(f.tmp, env, {"--undo", "--root", root.string(), "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(root / "icons" / "index.json"), "[]");
    EXPECT_EQ(read_file(root / "js" / "icon-names-i18n.js"), "const ICON_NAME_I18N = {\n};\n");
    // Nothing but the warning that a root under the temporary folder, which
    // every user may write to, is used only because it was given.
    EXPECT_EQ(r.err, "elvarin-cli integrate: ⚠ Racine Castrelle peu sûre, utilisée comme demandé : " + root.string() + " (" +
                         fs::temp_directory_path().string() + " est modifiable par d'autres utilisateurs)\n");

    r = integrate(f.tmp, env, {"--machine-id"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ojson::parse(r.out)["admin"], true);
}


// Where the personal library goes without APPDATA: the XDG data folder, or
// the config folder where earlier versions made it, while a library is there.
TEST(PersonalLibraryPlace, DataFolderByDefaultFormerPlaceKeptAppDataFirst) {
    struct Case {
        const char* what;
        bool appdata, xdg_data, former_exists;
        const char* expected;  // under the case's folder
    };
    const Case cases[] = {
        {"XDG data folder", false, true, false, "data/Castrelle/user_icons"},
        {"~/.local/share", false, false, false, "home/.local/share/Castrelle/user_icons"},
        {"former library kept", false, true, true, "config/Castrelle/user_icons"},
        {"APPDATA wins", true, true, true, "appdata/Castrelle/user_icons"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        // The former folder is empty, without an index: that it exists is enough for the library
        // to stay there.
        if (c.former_exists) fs::create_directories(tmp / "config/Castrelle/user_icons");
        // This lands behind the env that integrate() puts first, giving "env -u
        // ELVARIN_ADMIN_MACHINES env -u APPDATA ..."; the inner call sets what the program sees.
        // Both folder variables are unset first so that values from the tester's session don't
        // decide a case, and HOME and the config folder point into `tmp` in every case.
        const std::string env = std::string("env -u APPDATA -u XDG_DATA_HOME") +
                                " XDG_CONFIG_HOME=" + quote((tmp / "config").string()) +
                                " HOME=" + quote((tmp / "home").string()) +
                                (c.xdg_data ? " XDG_DATA_HOME=" + quote((tmp / "data").string()) : "") +
                                (c.appdata ? " APPDATA=" + quote((tmp / "appdata").string()) : "");
        // Serves for its records alone; its own APPDATA setting is not passed on, since the case
        // decides about that variable.
        CliFixture f;
        const auto r = integrate(tmp, env, {"--records", f.records.string(), "--mode", "user"});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_TRUE(fs::exists(tmp / c.expected / "user_icons_index.json")) << c.what;
        // rfind from position 0 tests for a prefix. The note is expected just where the library
        // lands in the config folder: with APPDATA set it must be missing, although a former
        // library exists there too.
        const bool former = std::string(c.expected).rfind("config/", 0) == 0;
        const std::size_t said = r.err.find("stays in its former folder");
        EXPECT_EQ(said != std::string::npos, former) << c.what << "\n" << r.err;
        if (former) {
            // Searching on from just behind the first hit finds a second one: the note may come
            // once per run.
            EXPECT_EQ(r.err.find("stays in its former folder", said + 1), std::string::npos) << r.err;
        }
        // Settings stay in the config folder, wherever the library is.
        EXPECT_FALSE(fs::exists(tmp / "data/Elvarin")) << c.what;
    }
}

// Any local user can make /tmp/01-Castrelle, which the search meets among
// the folders under "/": an administrator integrating without --root and
// without a saved root must not write there, and is told why.
TEST(CliIntegrate, ACatalogueUnderTheTemporaryFolderIsNeverTakenByTheSearch) {
    // The id gets the run past the administrator check. Without it the run would be refused for
    // that reason, and the test would say nothing about the search.
    const auto id = machine_id();
    if (!id) GTEST_SKIP() << "this machine has no machine id";
    const fs::path planted = "/tmp/01-Castrelle";
    // The folder is deleted at the end, so one that was there before must not be touched.
    if (fs::exists(planted)) GTEST_SKIP() << planted << " exists already (left by someone else)";
    // The destructor clears the folder however the test ends, be it a skip or a failed assertion.
    // It stands before the first folder is made so that a half-made tree goes too, and the error
    // code keeps remove_all from throwing out of a destructor.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } remove{planted};
    fs::create_directories(planted / "icons");
    fs::create_directories(planted / "js");
    write_file(planted / "icons" / "index.json", "[]");
    write_file(planted / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    // A real installation on this machine would be taken instead: not ours to write.
    if (const std::string found = resolve_castrelle_root(std::nullopt); !found.empty() && found != planted.string())
        GTEST_SKIP() << "this machine has a Castrelle installation: " << found;

    CliFixture f;
    const std::string env = f.appdata + " ELVARIN_ADMIN_MACHINES=" + quote(*id);
    const auto r = integrate(f.tmp, env, {"--records", f.records.string(), "--mode", "admin", "--category", "t"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("elvarin-cli integrate: Racine Castrelle écartée : /tmp/01-Castrelle (/tmp est modifiable par d'autres utilisateurs)\n"),
              std::string::npos)
        << r.err;
    // The planted files were complete enough to be used as a catalogue; unchanged bytes show that
    // the refusal came before any write to them.
    EXPECT_EQ(read_file(planted / "icons" / "index.json"), "[]");
    EXPECT_EQ(read_file(planted / "js" / "icon-names-i18n.js"), "const ICON_NAME_I18N = {\n};\n");
    EXPECT_FALSE(fs::exists(planted / "icons" / "fixed"));
}

}  // namespace
}  // namespace elvarin
