// Faults of files and of concurrent runs that the catalogue writer must
// survive without losing or exposing anything.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue_fixture.h"
#include "platform/json_format.h"

// POSIX leaves this declaration to the program; run_concurrently reads it to build the environment
// of its child processes.
extern char** environ;

namespace elvarin {
namespace {

using namespace elvarin::testing;

// Keeps the list order, which callers compare. An entry without a string id throws, so a malformed
// entry fails the test and is not passed over.
std::vector<std::string> ids_in(const ojson& list) {
    std::vector<std::string> ids;
    for (const auto& e : list) ids.push_back(e.at("id").get<std::string>());
    return ids;
}

// Reads the library of the current application data folder, so it is only meaningful while the
// test's ScopedAppData is alive.
ojson personal_index() { return ojson::parse(read_file(user_icons_root() / "user_icons_index.json")); }

// The policy is copied into the callback but asked is held by reference, so the vector must
// outlive the run.
ConflictCallback answering(const std::string& answer, std::vector<std::string>& asked) {
    return [policy = parse_policy(answer).value(), &asked](const std::string& f) {
        asked.push_back(f);
        return policy;
    };
}

// A fixed icon whose concept ends in "_anim" has the file name of an animated
// icon's still picture: whichever comes second is a conflict, never a silent
// replacement.
TEST(WriterFaults, AnotherIconsFileUnderTheSameNameFollowsThePolicy) {
    for (bool fixed_first : {true, false}) {
        for (const std::string answer : {"skip", "overwrite"}) {
            SCOPED_TRACE(std::string(fixed_first ? "fixed first, " : "animated first, ") + answer);
            ScopedAppData appdata;
            Sources src;
            // Concept "star_anim" gives classic_c_star_anim.png, and so does the still picture of
            // animated "star": the suffix _anim is added to its id. Both land in the fixed folder.
            const IconRecord fixed = src.fixed("star_anim", {}, "sans_cadre", "the fixed icon");
            const IconRecord anim = src.animated("star");
            const IconRecord& first = fixed_first ? fixed : anim;
            const IconRecord& second = fixed_first ? anim : fixed;
            // Nothing exists yet, so this run meets no conflict and needs no callback. It must
            // succeed, or the second run would have nothing to collide with.
            ASSERT_EQ(integrate_records({first}, IntegrationMode::user, "", "c").integrated, 1);
            const fs::path shared = user_icons_root() / "fixed" / "classic_c_star_anim.png";
            const std::string before = read_file(shared);

            std::vector<std::string> asked;
            const auto res = integrate_records({second}, IntegrationMode::user, "", "c", std::nullopt, answering(answer, asked));
            // When the animated icon comes second, its .apng is new and only the shared .png is in
            // question, so that is the name asked about.
            EXPECT_EQ(asked, std::vector<std::string>{"classic_c_star_anim.png"});
            if (answer == "skip") {
                EXPECT_EQ(read_file(shared), before);
                // Skipping covers the whole record: an animated icon whose still picture is
                // refused does not count as integrated either.
                EXPECT_EQ(res.integrated, 0);
                EXPECT_EQ(res.skipped.size(), 1u);
            } else {
                EXPECT_NE(read_file(shared), before);
                EXPECT_EQ(res.integrated, 1);
            }
        }
    }
}

// Only a PNG (an APNG for an animated record) that decodes reaches the library.
TEST(WriterFaults, RecordFilesMustBePicturesOfTheirKind) {
    ScopedAppData appdata;
    Sources src;
    const std::string png = icon_file("png");
    struct Case {
        const char* what;
        bool animated;
        std::string bytes;
        const char* error;  // empty: accepted
    } cases[] = {
        {"passwd", false, "root:x:0:0:root:/root:/bin/bash\n", "ce n'est pas une image PNG"},
        {"jpeg", false, "\xFF\xD8\xFF\xE0 not really", "ce n'est pas une image PNG"},
        {"truncated", false, png.substr(0, png.size() / 2), "illisible"},
        {"still_as_anim", true, png, "APNG"},
        {"good_fixed", false, png, ""},
        {"good_anim", true, icon_file("apng", true), ""},
    };
    std::vector<IconRecord> records;
    for (const auto& c : cases) {
        // The record is well formed and only its bytes are replaced, so a refusal can come from
        // nothing but the content. The last argument, false, leaves out the still picture, which
        // would otherwise add files to the fixed folder checked below.
        IconRecord r = c.animated ? src.animated(c.what, {}, "", false) : src.fixed(c.what);
        write_file(r.path, c.bytes);
        records.push_back(r);
    }
    const auto res = integrate_records(records, IntegrationMode::user, "", "c");
    EXPECT_EQ(res.integrated, 2);
    // Counts the refused cases and also indexes res.errors, since errors come in record order. For
    // example, "still_as_anim" is the fourth case and must be errors[3]. The accepted cases add no
    // error, so the final size check catches a surplus.
    std::size_t failed = 0;
    for (const auto& c : cases) {
        if (!*c.error) continue;
        // Stops the test before the indexing below could run past the end of the list.
        ASSERT_LT(failed, res.errors.size());
        EXPECT_NE(res.errors[failed].find(c.what), std::string::npos) << res.errors[failed];
        EXPECT_NE(res.errors[failed].find(c.error), std::string::npos) << res.errors[failed];
        ++failed;
    }
    EXPECT_EQ(res.errors.size(), failed);
    // The exact listings show that refused records left no partial or renamed file behind.
    EXPECT_EQ(tree(user_icons_root() / "fixed"), std::vector<std::string>{"classic_c_good_fixed.png"});
    EXPECT_EQ(tree(user_icons_root() / "animated"), std::vector<std::string>{"classic_c_good_anim_anim.apng"});
}

// Entries and members the program does not own are written back as they were.
TEST(WriterFaults, ForeignNumbersAndMembersSurviveARewrite) {
    ScopedAppData appdata;
    fs::create_directories(user_icons_root());
    // The 30-digit integer does not fit in 64 bits and would be rounded as a double, while 1E-7
    // and 2.50 are spellings that a number formatter would normally change.
    const std::string entry = "{\"id\": \"x\", \"size\": 123456789012345678901234567890, \"ratio\": 1E-7, \"n\": 3}";
    write_file(user_icons_root() / "user_icons_index.json",
               "{\"fixed\": [" + entry + "], \"animated\": [], \"version\": 2.50}");
    Sources src;
    // Adding one icon forces the index to be rewritten, which is when foreign values could be
    // altered.
    ASSERT_EQ(integrate_records({src.fixed("m")}, IntegrationMode::user, "", "c").integrated, 1);
    const std::string text = read_file(user_icons_root() / "user_icons_index.json");
    // Searches the raw text, since parsing would hide a changed spelling. The commas after the
    // first two values show that no digits were added; "version" is the last member and has none.
    for (const char* kept : {"\"size\": 123456789012345678901234567890,", "\"ratio\": 1E-7,", "\"version\": 2.50"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    EXPECT_EQ(ids_in(personal_index()["fixed"]), (std::vector<std::string>{"x", "classic_c_m"}));
}

// Indexes that cannot be read safely stop the run before any icon is copied,
// and stay as they are.
TEST(WriterFaults, HostileIndexesFailBeforeAnyCopy) {
    struct Case {
        const char* what;
        std::string content;  // empty: a FIFO
        const char* error;
    } cases[] = {
        {"nested 50,000 deep", std::string(50000, '[') + std::string(50000, ']'), "512"},
        {"duplicate id", "{\"fixed\": [{\"id\": \"a\", \"id\": \"b\"}], \"animated\": []}", "\"id\" en double"},
        {"duplicate list", "{\"fixed\": [], \"fixed\": [{\"id\": \"a\"}]}", "\"fixed\" en double"},
        {"FIFO", "", "ce n'est pas un fichier ordinaire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedAppData appdata;
        const fs::path index = user_icons_root() / "user_icons_index.json";
        fs::create_directories(user_icons_root());
        // A plain blocking open of a FIFO waits for a writer, so a run that read the index that
        // way would hang here and not fail.
        if (c.content.empty())
            ASSERT_EQ(::mkfifo(index.c_str(), 0600), 0);
        else
            write_file(index, c.content);
        Sources src;
        try {
            integrate_records({src.fixed("m")}, IntegrationMode::user, "", "c");
            // Reached only if the run did not throw. An exception of another type is not caught
            // below and also fails the test.
            ADD_FAILURE() << "integrated";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // is_empty throws on a missing path, so this also requires that the folder was created
        // before the index was refused.
        EXPECT_TRUE(fs::is_empty(user_icons_root() / "fixed"));
        // Reading the FIFO back would block, so only the ordinary files are compared.
        if (!c.content.empty()) {
            EXPECT_EQ(read_file(index), c.content);
        }
        EXPECT_FALSE(fs::exists(index.string() + ".bak"));
    }
}

// A shared catalogue keeps its group write bit, a private one stays private
// (its backup too), and a linked index keeps its link.
TEST(WriterFaults, IndexRewritesKeepModeAndLinks) {
    TempDir dir;
    const fs::path root = dir / "Castrelle";
    fs::create_directories(root / "icons");
    // The administrator's own link, to a place inside the catalogue root.
    fs::create_directories(root / "elsewhere");
    write_file(root / "elsewhere" / "index.json", "[]");
    ASSERT_EQ(::chmod((root / "elsewhere" / "index.json").c_str(), 0664), 0);
    fs::create_symlink(fs::path("..") / "elsewhere" / "index.json", root / "icons" / "index.json");
    write_file(root / "icons" / "index_anim.json", "[]");
    ASSERT_EQ(::chmod((root / "icons" / "index_anim.json").c_str(), 0600), 0);
    Sources src;
    const auto res = integrate_records({src.fixed("f"), src.animated("a")}, IntegrationMode::admin, "P", "t", root);
    ASSERT_EQ(res.integrated, 2) << (res.errors.empty() ? "" : res.errors[0]);
    auto mode = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_TRUE(fs::is_symlink(root / "icons" / "index.json"));
    EXPECT_EQ(ids_in(ojson::parse(read_file(root / "elsewhere" / "index.json"))), std::vector<std::string>{"classic_t_f"});
    EXPECT_EQ(mode(root / "elsewhere" / "index.json"), 0664u);
    EXPECT_EQ(mode(root / "icons" / "index_anim.json"), 0600u);
    EXPECT_EQ(mode(root / "icons" / "index_anim.json.bak"), 0600u);
}

// Characters Windows forbids become "_" in ids and file names, the same on
// every system; ordinary names are untouched.
TEST(WriterFaults, IdsArePortableFileNames) {
    ScopedAppData appdata;
    Sources src;
    IconRecord odd = src.fixed("a<b>c");
    // Changing the name afterwards leaves the source path alone, so only the id is affected. Each
    // of the seven forbidden characters becomes one "_", and the closing ">" accounts for the
    // underscore at the end.
    odd.concept_name = "a:b|c?d*e\"f<g>";
    const auto res = integrate_records({odd, src.fixed("plain_name")}, IntegrationMode::user, "", "c");
    ASSERT_EQ(res.integrated, 2);
    EXPECT_EQ(ids_in(personal_index()["fixed"]), (std::vector<std::string>{"classic_c_a_b_c_d_e_f_g_", "classic_c_plain_name"}));
    EXPECT_EQ(tree(user_icons_root() / "fixed"),
              (std::vector<std::string>{"classic_c_a_b_c_d_e_f_g_.png", "classic_c_plain_name.png"}));
}

// ---- concurrent runs --------------------------------------------------------

// Starts every run at once and waits for all; returns their exit statuses.
std::vector<int> run_concurrently(const std::vector<std::vector<std::string>>& argvs, const fs::path& appdata) {
    // Copies this process's environment without the two variables that would change the runs. The
    // inherited APPDATA has to go, or the child would see two values for it.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("APPDATA=") && !std::string_view(*e).starts_with("ELVARIN_ADMIN_MACHINES="))
            env_text.emplace_back(*e);
    env_text.push_back("APPDATA=" + appdata.string());
    // The pointers are taken only once env_text is complete, since a further push_back could move
    // its strings and leave them dangling. The null entry marks the end for posix_spawn.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<pid_t> pids;
    // Taken by value because the program path is inserted in front and posix_spawn wants writable
    // pointers. These point into args and need to last only until the call returns.
    for (auto args : argvs) {
        args.insert(args.begin(), ELVARIN_CLI_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, ELVARIN_CLI_PATH, nullptr, nullptr, argv.data(), envp.data()), 0);
        pids.push_back(pid);
    }
    std::vector<int> statuses;
    // A second loop, because waiting right after each start would run the processes one after
    // another and test no overlap.
    for (pid_t pid : pids) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        // A run ended by a signal has no exit status; -1 keeps it from passing for a success.
        statuses.push_back(WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    }
    return statuses;
}

// Runs that overlap on one library follow each other: no run's entries are
// lost, none appear twice.
TEST(WriterFaults, ConcurrentRunsKeepEveryEntryOnce) {
    for (int runs : {2, 4}) {
        SCOPED_TRACE(std::to_string(runs) + " runs");
        TempDir tmp;
        // The records name files made by src, so it has to live until all child processes have
        // ended.
        Sources src;
        constexpr int per_run = 60;
        std::vector<std::vector<std::string>> argvs;
        std::set<std::string> expected;
        for (int r = 0; r < runs; ++r) {
            std::string lines;
            for (int i = 0; i < per_run; ++i) {
                // The run number makes names unique across runs, so a conflict between runs cannot
                // explain a missing entry.
                const std::string concept_name = "r" + std::to_string(r) + "_" + std::to_string(i);
                lines += record_to_json(i % 3 ? src.fixed(concept_name) : src.animated(concept_name)).dump() + "\n";
                // Every third record, starting at 0, is animated: 20 of 60 per run. So r0_0
                // becomes classic_custom_r0_0_anim and r0_1 becomes classic_custom_r0_1; the
                // commands give no category, hence "custom".
                expected.insert("classic_custom_" + concept_name + (i % 3 ? "" : "_anim"));
            }
            const fs::path records = tmp / ("run" + std::to_string(r) + ".jsonl");
            write_file(records, lines);
            argvs.push_back({"integrate", "--records", records.string(), "--mode", "user", "--quiet"});
        }
        const fs::path appdata = tmp / "appdata";
        fs::create_directories(appdata);
        EXPECT_EQ(run_concurrently(argvs, appdata), std::vector<int>(runs, 0));

        // The path is spelled out because APPDATA was changed only for the child processes, not
        // for this one.
        const ojson index = ojson::parse(read_file(appdata / "Castrelle" / "user_icons" / "user_icons_index.json"));
        // A multiset keeps repeated ids, so the size check finds an entry written twice, and the
        // set comparison then finds lost or unexpected ones. With 4 runs both sizes must be 240.
        std::multiset<std::string> found;
        for (const char* list : {"fixed", "animated"})
            for (const auto& id : ids_in(index[list])) found.insert(id);
        EXPECT_EQ(found.size(), expected.size());
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
    }
}

}  // namespace
}  // namespace elvarin
