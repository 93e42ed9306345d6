/*
 * Drives integrate_records end to end on throwaway folders and compares the resulting files,
 * indexes, log lines and counters with exact expectations. Admin runs work on an official library,
 * with one index for fixed icons and another for animated ones; user runs work on a personal
 * library whose single index holds both lists. A typical test seeds an index, builds icon records
 * through Sources, runs once, then reads the disk back. Conflict and log callbacks also serve as
 * hooks, counting questions or damaging the library while a run is under way. The later tests pin
 * what must stay untouched when a run, or one record of it, fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue_fixture.h"
#include "platform/json_format.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

struct LogCapture {
    std::vector<std::string> log;
    // The returned callback holds a pointer to this object, so the LogCapture must stay alive and
    // in place until the run has ended.
    LogCallback logger() {
        return [this](const std::string& l) { log.push_back(l); };
    }
};

// An official library: <root>/icons/index.json (and whatever the test adds).
struct Official {
    TempDir dir;
    fs::path root() const { return dir / "01-Castrelle"; }
    fs::path icons() const { return root() / "icons"; }
    // The text is written as given, with no check, so a test can seed a malformed index as easily
    // as a good one. Only icons/ is made here; navigation/ and animated/ are left to the run or to
    // the test.
    explicit Official(const std::string& index_json = "[]") {
        fs::create_directories(icons());
        write_file(icons() / "index.json", index_json);
    }
};

// Returns ids in file order, which lets callers check positions as well as presence. Leave member
// null for an official index, whose top level is a list, and pass "fixed" or "animated" for the
// personal one. An absent member or id throws and so fails the test.
std::vector<std::string> ids_of(const fs::path& index, const char* member = nullptr) {
    ojson j = ojson::parse(read_file(index));
    if (member) j = j.at(member);
    std::vector<std::string> ids;
    for (const auto& e : j) ids.push_back(e.at("id").get<std::string>());
    return ids;
}

TEST(CatalogueWriter, OfficialLibraryByteExact) {
    // The seed is compact, uses bare LF and carries members the writer does not produce itself,
    // "extra" and "tags". It shows that a rewrite changes the layout but keeps foreign members,
    // the number 1.5 and the unescaped é.
    const std::string original =
        "[\n  {\"id\": \"classic_tourism_old\", \"file\": \"navigation/classic_tourism_old.png\", \"name\": \"Old\", "
        "\"extra\": 1.5, \"tags\": [\"é\"]}\n]\n";
    Official lib(original);
    Sources src;
    // The French colour is translated for the id, noir giving black, while the display name keeps
    // "(Noir)". In the same way the frame stays "encercle" in the id and the index but is shown as
    // "Cercle".
    IconRecord fixed = src.fixed("museum_NE", "noir", "encercle");
    // For an animated record "halo" is an effect, not a frame: it appears in the id and the name,
    // but the index entry has a null frame. The order differs too, as the colour comes before the
    // effect here and after the frame in a fixed icon's name.
    IconRecord anim = src.animated("museum", "gris", "halo");
    LogCapture run;
    const auto res = integrate_records({fixed, anim}, IntegrationMode::admin, "Musées", "tourism", lib.root(), nullptr, run.logger());

    EXPECT_EQ(res.integrated, 2);
    EXPECT_TRUE(res.skipped.empty());
    EXPECT_TRUE(res.errors.empty());
    EXPECT_EQ(run.log, (std::vector<std::string>{"  ✓ Intégré : classic_tourism_museum_NE_black_encercle.png",
                                                 "  ✓ Intégré : classic_tourism_museum_gray_halo_anim.apng"}));
    // The old entry keeps its place and the new one is appended after it. Member order counts,
    // since the comparison is on bytes and not on parsed JSON.
    EXPECT_EQ(read_file(lib.icons() / "index.json"),
              crlf({"[",
                    "  {",
                    "    \"id\": \"classic_tourism_old\",",
                    "    \"file\": \"navigation/classic_tourism_old.png\",",
                    "    \"name\": \"Old\",",
                    "    \"extra\": 1.5,",
                    "    \"tags\": [",
                    "      \"é\"",
                    "    ]",
                    "  },",
                    "  {",
                    "    \"id\": \"classic_tourism_museum_NE_black_encercle\",",
                    "    \"file\": \"navigation/classic_tourism_museum_NE_black_encercle.png\",",
                    "    \"name\": \"Museum ne - Cercle (Noir)\",",
                    "    \"pack\": \"Musées\",",
                    "    \"category\": \"tourism\",",
                    "    \"color\": \"black\",",
                    "    \"frame\": \"encercle\",",
                    "    \"fill\": null",
                    "  }",
                    "]"}));
    // This index did not exist before the run, so it is created with the single new entry. Its
    // pack is the given name plus " animes", without an accent, unlike the personal library's "Mes
    // icônes animées".
    EXPECT_EQ(read_file(lib.icons() / "index_anim.json"),
              crlf({"[",
                    "  {",
                    "    \"id\": \"classic_tourism_museum_gray_halo_anim\",",
                    "    \"file\": \"animated/classic_tourism_museum_gray_halo_anim.apng\",",
                    "    \"name\": \"Museum (Gris) - Halo\",",
                    "    \"pack\": \"Musées animes\",",
                    "    \"category\": \"tourism\",",
                    "    \"color\": \"gray\",",
                    "    \"frame\": null,",
                    "    \"fill\": null",
                    "  }",
                    "]"}));
    // The backup holds the bytes from before the run, LF endings and compact layout included, not
    // a reformatted copy.
    EXPECT_EQ(read_file(lib.icons() / "index.json.bak"), original);
    EXPECT_FALSE(fs::exists(lib.icons() / "index_anim.json.bak"));  // there was nothing to back up

    const fs::path copied = lib.icons() / "navigation" / "classic_tourism_museum_NE_black_encercle.png";
    EXPECT_EQ(read_file(copied), icon_file("png:museum_NE"));
    // Copying has to carry over the source's modification time as well as its content.
    EXPECT_EQ(fs::last_write_time(copied), fs::last_write_time(fixed.path));
    EXPECT_EQ(read_file(lib.icons() / "animated" / "classic_tourism_museum_gray_halo_anim.apng"), icon_file("apng:museum", true));
    // An animated icon leaves two files under one id: the .apng in animated/ and its still preview
    // as a .png in navigation/. The preview gets no entry of its own in index.json.
    EXPECT_EQ(read_file(lib.icons() / "navigation" / "classic_tourism_museum_gray_halo_anim.png"), icon_file("still:museum"));
    // The full listing catches stray files as well as absent ones. The lock file is expected to
    // remain after the run.
    EXPECT_EQ(tree(lib.icons()),
              (std::vector<std::string>{".elvarin-library.lock", "animated/", "animated/classic_tourism_museum_gray_halo_anim.apng", "index.json",
                                        "index.json.bak", "index_anim.json", "navigation/",
                                        "navigation/classic_tourism_museum_NE_black_encercle.png",
                                        "navigation/classic_tourism_museum_gray_halo_anim.png"}));
}

TEST(CatalogueWriter, PersonalLibraryByteExactThenBackedUp) {
    // Must come before user_icons_root(), because the personal library is expected beneath this
    // scope's folder.
    ScopedAppData appdata;
    const fs::path lib = user_icons_root();
    EXPECT_EQ(lib, appdata.path() / "Castrelle" / "user_icons");
    Sources src;
    // In user mode the pack argument is not used: the entry says "Mes icônes" whatever is passed.
    // The category "custom" goes into the id, yet the entry's category is null.
    const auto first = integrate_records({src.fixed("museum")}, IntegrationMode::user, "ignored", "custom");
    EXPECT_EQ(first.integrated, 1);
    EXPECT_TRUE(fs::is_directory(lib / "fixed"));
    EXPECT_TRUE(fs::is_directory(lib / "animated"));
    // Unlike the official layout, the top level is an object with both lists, and "file" is a bare
    // name without a folder. The empty "animated" list is written out too.
    const std::string after_first = crlf({"{",
                                          "  \"fixed\": [",
                                          "    {",
                                          "      \"id\": \"classic_custom_museum\",",
                                          "      \"file\": \"classic_custom_museum.png\",",
                                          "      \"name\": \"Museum\",",
                                          "      \"pack\": \"Mes icônes\",",
                                          "      \"category\": null,",
                                          "      \"color\": null,",
                                          "      \"frame\": \"sans_cadre\",",
                                          "      \"fill\": null",
                                          "    }",
                                          "  ],",
                                          "  \"animated\": []",
                                          "}"});
    EXPECT_EQ(read_file(lib / "user_icons_index.json"), after_first);
    // A first run has no earlier index to save, so no backup may appear.
    EXPECT_FALSE(fs::exists(lib / "user_icons_index.json.bak"));

    // An empty category falls back to "custom" in the id, giving classic_custom_Élan_N_anim. With
    // neither colour nor effect, the name is just the concept followed by "(Animée)".
    const auto second = integrate_records({src.animated("Élan_N", std::nullopt, "", false)}, IntegrationMode::user, "", "");
    EXPECT_EQ(second.integrated, 1);
    // The backup is one run behind: it equals the index as the first run left it.
    EXPECT_EQ(read_file(lib / "user_icons_index.json.bak"), after_first);
    const ojson doc = ojson::parse(read_file(lib / "user_icons_index.json"));
    const std::string want =
        R"j({"id":"classic_custom_Élan_N_anim","file":"classic_custom_Élan_N_anim.apng","name":"Élan n (Animée)","pack":"Mes icônes animées","category":null,"color":null,"frame":null,"fill":null})j";
    // Dumped without indentation and without ASCII escaping, so that É and ô compare directly with
    // the UTF-8 text above.
    EXPECT_EQ(doc["animated"][0].dump(-1, ' ', false), want);
    // No static preview was written: none appears in the fixed folder.
    EXPECT_EQ(tree(lib / "fixed"), (std::vector<std::string>{"classic_custom_museum.png"}));
}

TEST(CatalogueWriter, UserObjectWithoutMembersAndUnknownMembers) {
    ScopedAppData appdata;
    const fs::path lib = user_icons_root();
    fs::create_directories(lib);
    // The "fixed" member is left out on purpose. An absent list counts as empty, whereas a null
    // one is refused, as MalformedPersonalIndexIsKept shows.
    write_file(lib / "user_icons_index.json", "{\"animated\": [{\"id\": \"a\", \"x\": 1}]}");
    Sources src;
    const auto res = integrate_records({src.fixed("m")}, IntegrationMode::user, "", "c");
    EXPECT_EQ(res.integrated, 1);
    const ojson doc = ojson::parse(read_file(lib / "user_icons_index.json"));
    // "fixed" is written before "animated" even though the seed held only the latter, and the
    // unknown member "x" survives the rewrite.
    EXPECT_EQ(doc.dump(), R"({"fixed":[{"id":"classic_c_m","file":"classic_c_m.png","name":"M","pack":"Mes icônes","category":null,"color":null,"frame":"sans_cadre","fill":null}],"animated":[{"id":"a","x":1}]})");
}

// Three existing icons among other entries, and one new one.
struct ConflictFixture {
    // classic_t_x matches none of the records. Sitting between a and b, it shows whether replaced
    // entries keep their place or move to the end.
    Official lib{R"([{"id":"classic_t_a","name":"old a"},{"id":"classic_t_x"},{"id":"classic_t_b","name":"old b"},{"id":"classic_t_c","name":"old c"}])"};
    Sources src;
    // The last argument becomes the source file's content, so a test can tell from the bytes
    // whether "old" was replaced. Record d has no counterpart in the library and so raises no
    // conflict.
    std::vector<IconRecord> records{src.fixed("a", {}, "sans_cadre", "new a"), src.fixed("b", {}, "sans_cadre", "new b"),
                                    src.fixed("c", {}, "sans_cadre", "new c"), src.fixed("d", {}, "sans_cadre", "new d")};
    std::vector<std::string> asked;
    ConflictFixture() {
        fs::create_directories(lib.icons() / "navigation");
        for (const char* n : {"a", "b", "c"}) write_file(lib.icons() / "navigation" / (std::string("classic_t_") + n + ".png"), "old");
    }
    // The word is parsed when the callback is built, not when it is called, so a misspelt policy
    // fails before the run starts. The callback records each question in asked and points to this
    // fixture, which must outlive it.
    ConflictCallback answer(const std::string& a) {
        return [this, policy = parse_policy(a).value()](const std::string& fname) {
            asked.push_back(fname);
            return policy;
        };
    }
    std::string icon(const char* n) const { return read_file(lib.icons() / "navigation" / (std::string("classic_t_") + n + ".png")); }
};

TEST(CatalogueWriter, OverwriteChosenOnceReplacesAllAndAppends) {
    ConflictFixture f;
    const std::string original = read_file(f.lib.icons() / "index.json");
    const auto res = integrate_records(f.records, IntegrationMode::admin, "P", "t", f.lib.root(), f.answer("overwrite"));
    // Only the first conflict asks. The answer given for a then covers b and c without further
    // questions.
    EXPECT_EQ(f.asked, (std::vector<std::string>{"classic_t_a.png"}));
    // Three replaced icons plus the new d: an overwrite counts as integrated.
    EXPECT_EQ(res.integrated, 4);
    EXPECT_TRUE(res.skipped.empty());
    // Replacing drops the old entry and appends the new one, so the order a, x, b, c becomes x, a,
    // b, c, d.
    EXPECT_EQ(ids_of(f.lib.icons() / "index.json"),
              (std::vector<std::string>{"classic_t_x", "classic_t_a", "classic_t_b", "classic_t_c", "classic_t_d"}));
    const ojson idx = ojson::parse(read_file(f.lib.icons() / "index.json"));
    // The entry is rebuilt, not patched: its name now derives from the concept "a" and no longer
    // reads "old a".
    EXPECT_EQ(idx[1]["name"], "A");
    EXPECT_EQ(f.icon("a"), icon_file("new a"));
    EXPECT_EQ(f.icon("c"), icon_file("new c"));
    EXPECT_EQ(read_file(f.lib.icons() / "index.json.bak"), original);
}

TEST(CatalogueWriter, SkipLeavesExistingIconsAndStillRewritesIndexes) {
    // Passing no callback must have the same outcome as answering "skip", so both variants share
    // one set of expectations. Only the number of questions differs, 1 against 0.
    for (bool with_callback : {true, false}) {
        SCOPED_TRACE(with_callback ? "skip answered" : "no callback");
        ConflictFixture f;
        const std::string original = read_file(f.lib.icons() / "index.json");
        LogCapture run;
        const auto res = integrate_records(f.records, IntegrationMode::admin, "P", "t", f.lib.root(),
                                                       with_callback ? f.answer("skip") : nullptr, run.logger());
        EXPECT_EQ(f.asked.size(), with_callback ? 1u : 0u);
        EXPECT_EQ(res.integrated, 1);
        EXPECT_EQ(res.skipped, (std::vector<std::string>{"classic_t_a.png", "classic_t_b.png", "classic_t_c.png"}));
        EXPECT_EQ(run.log, (std::vector<std::string>{"  ⊘ Ignoré (déjà présent) : classic_t_a.png",
                                                     "  ⊘ Ignoré (déjà présent) : classic_t_b.png",
                                                     "  ⊘ Ignoré (déjà présent) : classic_t_c.png",
                                                     "  ✓ Intégré : classic_t_d.png"}));
        EXPECT_EQ(f.icon("a"), "old");
        EXPECT_EQ(f.icon("b"), "old");
        // Skipped entries keep both position and content; only d is added, at the end.
        EXPECT_EQ(ids_of(f.lib.icons() / "index.json"),
                  (std::vector<std::string>{"classic_t_a", "classic_t_x", "classic_t_b", "classic_t_c", "classic_t_d"}));
        EXPECT_EQ(ojson::parse(read_file(f.lib.icons() / "index.json"))[0]["name"], "old a");
        EXPECT_EQ(read_file(f.lib.icons() / "index.json.bak"), original);
        // The run has no animated record, yet the animated index is still created, as an empty
        // list.
        EXPECT_EQ(read_file(f.lib.icons() / "index_anim.json"), "[]");
    }
}

TEST(CatalogueWriter, CancelAtSecondOfFive) {
    // The existing icon is known only to the index; no image file is seeded for it. An entry alone
    // is therefore enough to make the second record a conflict.
    Official lib(R"([{"id":"classic_t_a_gray"}])");
    fs::create_directories(lib.root() / "js");
    write_file(lib.root() / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    Sources src;
    const std::vector<IconRecord> records{src.fixed("n1", "noir"), src.fixed("a", "gris"), src.fixed("n3", "blanc"),
                                          src.fixed("n4", "blanc"), src.fixed("n5")};
    std::vector<std::string> asked;
    LogCapture run;
    // The records map to ids in order: n1 in noir gives classic_t_n1_black and goes through, then
    // a in gris gives classic_t_a_gray and triggers the question. Only a French concept name is
    // passed, so the other languages reuse "Ancre" and translate just the colour.
    const auto res = integrate_records(
        records, IntegrationMode::admin, "P", "t", lib.root(),
        [&](const std::string& f) {
            asked.push_back(f);
            return OverwritePolicy::cancel;
        },
        run.logger(), ConceptNames{{"fr", "Ancre"}});
    EXPECT_EQ(asked, (std::vector<std::string>{"classic_t_a_gray.png"}));
    EXPECT_EQ(res.integrated, 1);
    EXPECT_TRUE(res.skipped.empty());
    EXPECT_TRUE(res.errors.empty());
    EXPECT_TRUE(res.cancelled);
    // The record that raised the question counts as not processed, so the list starts at index 1,
    // not 2. It appears neither in skipped nor in errors.
    EXPECT_EQ(res.not_processed, (std::vector<std::string>{records[1].path, records[2].path, records[3].path, records[4].path}));
    EXPECT_EQ(run.log, (std::vector<std::string>{"  ✓ Intégré : classic_t_n1_black.png",
                                                 "Intégration annulée par l'utilisateur (doublon).",
                                                 "  ✓ 2 entrée(s) i18n ajoutée(s) dans icon-names-i18n.js"}));
    // Cancelling does not undo earlier work: n1 keeps its file and its index entry is still
    // written.
    EXPECT_EQ(ids_of(lib.icons() / "index.json"), (std::vector<std::string>{"classic_t_a_gray", "classic_t_n1_black"}));
    EXPECT_EQ(tree(lib.icons() / "navigation"), (std::vector<std::string>{"classic_t_n1_black.png"}));
    // Colours of the records the loop reached (the cancelled one included), not of those it never looked at.
    EXPECT_EQ(read_file(lib.root() / "js" / "icon-names-i18n.js"),
              "const ICON_NAME_I18N = {\r\n"
              "  \"Ancre (Gris)\": { en: \"Ancre (Gray)\", es: \"Ancre (Gris)\", it: \"Ancre (Grigio)\", de: \"Ancre (Grau)\" },\r\n"
              "  \"Ancre (Noir)\": { en: \"Ancre (Black)\", es: \"Ancre (Negro)\", it: \"Ancre (Nero)\", de: \"Ancre (Schwarz)\" },\r\n"
              "};\r\n");
}

TEST(CatalogueWriter, SameIdTwiceInOneRunFollowsThePolicy) {
    ScopedAppData appdata;
    const fs::path lib = user_icons_root();
    {
        Sources src;
        const auto res = integrate_records({src.fixed("m", {}, "sans_cadre", "first"), src.fixed("m", {}, "sans_cadre", "second")},
                                                       IntegrationMode::user, "", "c");
        // The library starts out empty, so the conflict comes from the run itself: the first
        // record claims the id and the second is skipped, there being no callback. The first one's
        // bytes stay.
        EXPECT_EQ(res.integrated, 1);
        EXPECT_EQ(res.skipped, (std::vector<std::string>{"classic_c_m.png"}));
        EXPECT_EQ(ids_of(lib / "user_icons_index.json", "fixed"), (std::vector<std::string>{"classic_c_m"}));
        EXPECT_EQ(read_file(lib / "fixed" / "classic_c_m.png"), icon_file("first"));
    }
    {
        Sources src;
        int asked = 0;
        // Same library as the block above, hence classic_c_m in the ids below. Here the second
        // record raises the question and the third follows the same answer unasked.
        const auto res = integrate_records(
            {src.fixed("n", {}, "sans_cadre", "first"), src.fixed("n", {}, "sans_cadre", "second"), src.fixed("n", {}, "sans_cadre", "third")},
            IntegrationMode::user, "", "c", std::nullopt, [&](const std::string&) {
                ++asked;
                return OverwritePolicy::overwrite;
            });
        EXPECT_EQ(asked, 1);
        // Counts records, not distinct icons: three were integrated, though they share one entry
        // and one file, which ends up with the third's content.
        EXPECT_EQ(res.integrated, 3);
        EXPECT_EQ(ids_of(lib / "user_icons_index.json", "fixed"), (std::vector<std::string>{"classic_c_m", "classic_c_n"}));
        EXPECT_EQ(read_file(lib / "fixed" / "classic_c_n.png"), icon_file("third"));
    }
}

TEST(CatalogueWriter, RunLevelFailuresTouchNothing) {
    Sources src;
    const std::vector<IconRecord> one{src.fixed("m")};
    // Turns the outcome into text, either the exception's message or "no failure". Only
    // std::runtime_error is caught, so another exception type escapes and fails the test.
    auto message = [&](auto&& fn) {
        try {
            fn();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    TempDir dir;
    write_file(dir / "plain", "x");
    // Four unusable roots: none given, an empty path, a folder that does not exist and a plain
    // file. They share one message, and the listing afterwards shows that the absent folder was
    // not created.
    for (const std::optional<fs::path>& root : {std::optional<fs::path>(), std::optional<fs::path>(""),
                                                std::optional<fs::path>(dir / "missing"), std::optional<fs::path>(dir / "plain")})
        EXPECT_EQ(message([&] { integrate_records(one, IntegrationMode::admin, "", "c", root); }), "Dossier racine Castrelle invalide");
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"plain"}));

    Official blocked;
    // A plain file occupies the name of a folder the run needs, so this run passes the root check
    // and fails at the next step, making the folders.
    write_file(blocked.icons() / "navigation", "a file where a folder should be");
    EXPECT_NE(message([&] { integrate_records(one, IntegrationMode::admin, "", "c", blocked.root()); }).find("Création du dossier impossible"),
              std::string::npos);
}

TEST(CatalogueWriter, MalformedOfficialIndexesFailBeforeAnyCopy) {
    struct Case {
        const char* fixed;
        const char* anim;  // nullptr: no file
        const char* expect;
    };
    // An empty file is invalid JSON, not an empty list. A list must also hold objects only, which
    // rules out [1, 2] and [[]]. The last three rows pair a good fixed index with a bad animated
    // one, to show that both are checked.
    const Case cases[] = {
        {"[{\"id\": ", nullptr, "Index JSON invalide"},
        {"", nullptr, "Index JSON invalide"},
        {"{\"id\": \"x\"}", nullptr, "doit être une liste d'objets"},
        {"[1, 2]", nullptr, "doit être une liste d'objets"},
        {"[]", "{}", "doit être une liste d'objets"},
        {"[]", "[[]]", "doit être une liste d'objets"},
        {"[]", "nope", "Index JSON invalide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixed) + " | " + (c.anim ? c.anim : "-"));
        Official lib(c.fixed);
        if (c.anim) write_file(lib.icons() / "index_anim.json", c.anim);
        // An older backup is planted so that a run which saved its backups too early would
        // overwrite it and be noticed.
        write_file(lib.icons() / "index.json.bak", "previous backup");
        Sources src;
        try {
            // One record of each kind, so that a premature copy would show up in navigation/ or in
            // animated/.
            integrate_records({src.fixed("m"), src.animated("m")}, IntegrationMode::admin, "", "c", lib.root());
            // Records the failure without leaving the test, so the checks on the files below still
            // run.
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        EXPECT_EQ(read_file(lib.icons() / "index.json"), c.fixed);
        if (c.anim) {
            EXPECT_EQ(read_file(lib.icons() / "index_anim.json"), c.anim);
        }
        EXPECT_EQ(read_file(lib.icons() / "index.json.bak"), "previous backup");
        EXPECT_TRUE(fs::is_empty(lib.icons() / "navigation"));  // folders are made, nothing copied
        EXPECT_TRUE(fs::is_empty(lib.icons() / "animated"));
    }
}

TEST(CatalogueWriter, MalformedPersonalIndexIsKept) {
    // Covers a wrong top-level type, lists of the wrong type or with a non-object inside,
    // truncated text and an empty file. "[]" is valid in an official index but refused here, where
    // an object is required.
    const char* cases[] = {"[]", "[{\"id\": \"mine\"}]", "\"text\"", "42", "{\"fixed\": {}}", "{\"fixed\": [], \"animated\": [3]}",
                           "{\"fixed\": null}", "{\"fixed\": [", ""};
    for (const char* bytes : cases) {
        SCOPED_TRACE(bytes);
        ScopedAppData appdata;
        const fs::path lib = user_icons_root();
        fs::create_directories(lib);
        write_file(lib / "user_icons_index.json", bytes);
        write_file(lib / "user_icons_index.json.bak", "older");
        Sources src;
        EXPECT_THROW(integrate_records({src.fixed("m")}, IntegrationMode::user, "", "c"), std::runtime_error);
        // A personal index that cannot be understood is left byte for byte, not replaced by a
        // fresh one, and the older backup stays as well.
        EXPECT_EQ(read_file(lib / "user_icons_index.json"), bytes);
        EXPECT_EQ(read_file(lib / "user_icons_index.json.bak"), "older");
        // Also proves that the folder was made, since is_empty throws on a path that does not
        // exist.
        EXPECT_TRUE(fs::is_empty(lib / "fixed"));
    }
}

TEST(CatalogueWriter, RecordFailuresAreListedAndTheRunGoesOn) {
    Official lib;
    Sources src;
    IconRecord missing = src.fixed("gone");
    // The fixture wrote the source file, so it is deleted here to leave a record whose path leads
    // nowhere.
    fs::remove(missing.path);
    IconRecord no_path = src.fixed("nopath");
    no_path.path.clear();
    IconRecord no_concept = src.fixed("x");
    no_concept.concept_name.clear();
    // From here to bad_effect, a separator is placed in each part that feeds the file name: the
    // concept, twice, then the colour and the effect.
    IconRecord escape = src.fixed("../../escape");
    IconRecord absolute = src.fixed("/tmp/abs");
    IconRecord bad_color = src.fixed("m", "../../c");
    IconRecord bad_effect = src.animated("m", std::nullopt, "x/../../y");
    IconRecord good = src.fixed("fine");
    LogCapture run;
    // The good record comes last, so it is integrated only if the loop survives the seven failures
    // before it.
    const auto res = integrate_records({missing, no_path, no_concept, escape, absolute, bad_color, bad_effect, good},
                                                   IntegrationMode::admin, "", "t", lib.root(), nullptr, run.logger());
    EXPECT_EQ(res.integrated, 1);
    ASSERT_EQ(res.errors.size(), 7u);
    EXPECT_EQ(res.errors[0], missing.path + " : Fichier introuvable : " + missing.path);
    // "?" takes the place of the path when the record has none.
    EXPECT_EQ(res.errors[1], "? : chemin du fichier manquant");
    EXPECT_EQ(res.errors[2], no_concept.path + " : concept manquant");
    EXPECT_EQ(res.errors[3], escape.path + " : Nom d'icône refusé : le concept \"../../escape\" contient un séparateur de chemin");
    for (std::size_t i = 4; i < 7; ++i) EXPECT_NE(res.errors[i].find("Nom d'icône refusé"), std::string::npos) << res.errors[i];
    // Each error is also a log line, without the record's path.
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(), [](const std::string& l) { return l.rfind("  ✗ Erreur : ", 0) == 0; }), 7);
    EXPECT_EQ(run.log[0], "  ✗ Erreur : Fichier introuvable : " + missing.path);
    EXPECT_EQ(ids_of(lib.icons() / "index.json"), (std::vector<std::string>{"classic_t_fine"}));
    // Listed from the temporary folder above the library root, so that a file written one or two
    // levels too high would appear as well.
    EXPECT_EQ(tree(lib.dir.path()), (std::vector<std::string>{"01-Castrelle/", "01-Castrelle/icons/", "01-Castrelle/icons/.elvarin-library.lock", "01-Castrelle/icons/animated/",
                                                             "01-Castrelle/icons/index.json", "01-Castrelle/icons/index.json.bak",
                                                             "01-Castrelle/icons/index_anim.json", "01-Castrelle/icons/navigation/",
                                                             "01-Castrelle/icons/navigation/classic_t_fine.png"}));
}

TEST(CatalogueWriter, StaticPreviewCopyFailureIsOnlyAWarning) {
    Official lib;
    Sources src;
    IconRecord anim = src.animated("m", std::nullopt, "halo");
    fs::remove(*anim.static_preview_path);
    fs::create_directories(*anim.static_preview_path);  // exists, but cannot be copied
    IconRecord gone = src.animated("n", std::nullopt, "halo");
    fs::remove(*gone.static_preview_path);  // never written: silently nothing
    LogCapture run;
    const auto res = integrate_records({anim, gone}, IntegrationMode::admin, "", "t", lib.root(), nullptr, run.logger());
    // The preview is optional: both animated icons count as integrated, and the failed copy goes
    // to warnings, not to errors.
    EXPECT_EQ(res.integrated, 2);
    EXPECT_TRUE(res.errors.empty());
    ASSERT_EQ(res.warnings.size(), 1u);
    // One warning and two success lines. The record whose preview is absent adds no line of its
    // own, unlike the one whose preview cannot be copied.
    ASSERT_EQ(run.log.size(), 3u);
    EXPECT_EQ(run.log[0].rfind("  ⚠ Copie frame statique échouée pour classic_t_m_halo_anim : ", 0), 0u) << run.log[0];
    EXPECT_EQ(run.log[1], "  ✓ Intégré : classic_t_m_halo_anim.apng");
    EXPECT_TRUE(fs::is_empty(lib.icons() / "navigation"));
}

TEST(CatalogueWriter, DestinationLostMidRunKeepsIndexesExact) {
    Official lib(R"([{"id":"classic_t_old"}])");
    write_file(lib.icons() / "index_anim.json", R"([{"id":"classic_t_old_anim"}])");
    Sources src;
    // Fixed and animated records alternate so that the folder is lost after f1. Then a1 and a2
    // fail while f2, bound for navigation/, still succeeds, which gives two integrated and two
    // errors.
    const std::vector<IconRecord> records{src.fixed("f1"), src.animated("a1"), src.fixed("f2"), src.animated("a2")};
    bool broken = false;
    const auto res = integrate_records(records, IntegrationMode::admin, "", "t", lib.root(), nullptr, [&](const std::string& line) {
        // The log callback is the way into the middle of the run: it acts on the first success
        // line only, and broken keeps f2's line from triggering it again.
        if (broken || line.rfind("  ✓ Intégré", 0) != 0) return;
        // Works as root too: the animated folder becomes a plain file.
        fs::remove_all(lib.icons() / "animated");
        write_file(lib.icons() / "animated", "not a folder");
        broken = true;
    });
    EXPECT_EQ(res.integrated, 2);
    EXPECT_EQ(res.errors.size(), 2u);
    EXPECT_EQ(ids_of(lib.icons() / "index.json"), (std::vector<std::string>{"classic_t_old", "classic_t_f1", "classic_t_f2"}));
    // Neither failed record may leave an entry behind, so the animated index names what it named
    // before the run.
    EXPECT_EQ(ids_of(lib.icons() / "index_anim.json"), (std::vector<std::string>{"classic_t_old_anim"}));
    EXPECT_EQ(read_file(lib.icons() / "index.json.bak"), R"([{"id":"classic_t_old"}])");
    EXPECT_EQ(read_file(lib.icons() / "index_anim.json.bak"), R"([{"id":"classic_t_old_anim"}])");
    // No temporary file is left beside the indexes.
    EXPECT_EQ(tree(lib.icons()), (std::vector<std::string>{".elvarin-library.lock", "animated", "index.json", "index.json.bak", "index_anim.json",
                                                           "index_anim.json.bak", "navigation/", "navigation/classic_t_f1.png",
                                                           "navigation/classic_t_f2.png"}));
}

TEST(CatalogueWriter, BackupThatCannotBeMadeStopsBeforeRewriting) {
    const std::string original = R"([{"id":"classic_t_old"}])";
    Official lib(original);
    // A non-empty folder sits where the backup should go, so a file cannot take its place.
    fs::create_directories(lib.icons() / "index.json.bak" / "occupied");
    Sources src;
    EXPECT_THROW(integrate_records({src.fixed("f1")}, IntegrationMode::admin, "", "t", lib.root()), std::runtime_error);
    EXPECT_EQ(read_file(lib.icons() / "index.json"), original);
    // The failure comes before either index is written, so the animated one, absent at the start,
    // must still be absent.
    EXPECT_FALSE(fs::exists(lib.icons() / "index_anim.json"));
    // The icon copied before is taken back with the run: no file the index does not name.
    EXPECT_FALSE(fs::exists(lib.icons() / "navigation" / "classic_t_f1.png"));
    // Once the copied icon has been taken back, no journal of the run may remain for this library.
    EXPECT_TRUE(load_journals(official_journal_place(lib.root())).empty());
}

TEST(CatalogueWriter, IndexReplacedMidRunKeepsEveryFileAndBackup) {
    const std::string original = R"([{"id":"classic_t_old"}])";
    Official lib(original);
    write_file(lib.icons() / "index_anim.json", "[]");
    write_file(lib.icons() / "index_anim.json.bak", "older");
    Sources src;
    try {
        // The animated index is valid when the run starts and becomes a non-empty folder when the
        // first line is logged. The failure therefore arises at the backup step, after the icon
        // was handled, and not in the initial reading of the indexes.
        integrate_records({src.fixed("f1")}, IntegrationMode::admin, "", "t", lib.root(), nullptr, [&](const std::string&) {
            fs::remove(lib.icons() / "index_anim.json");
            fs::create_directories(lib.icons() / "index_anim.json" / "x");
        });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Sauvegarde impossible"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(lib.icons() / "index.json"), original);
    // Every index is looked at before the first backup: none was made.
    EXPECT_FALSE(fs::exists(lib.icons() / "index.json.bak"));
    EXPECT_EQ(read_file(lib.icons() / "index_anim.json.bak"), "older");
}

}  // namespace
}  // namespace elvarin
