// The writer's three steps, each alone: load the indexes, integrate one
// record into them, write them back.
#include <gtest/gtest.h>

#include "catalogue/castrelle_root.h"
#include "catalogue/library_index.h"
#include "catalogue/record_integration.h"
#include "catalogue_fixture.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

// Written exactly as the library writes it, with CRLF line ends and two-space indents, so a round
// trip can be compared byte for byte. The size has thirty digits, more than a 64-bit integer or a
// double can hold, so it only survives if its digits are kept as text. "owner" is a member the
// library does not use itself and must hand back.
const std::string personal_index_text = crlf({"{",
                                              "  \"fixed\": [",
                                              "    {",
                                              "      \"id\": \"classic_c_old\",",
                                              "      \"size\": 123456789012345678901234567890",
                                              "    }",
                                              "  ],",
                                              "  \"animated\": [],",
                                              "  \"owner\": \"team\"",
                                              "}"});

// A personal library holding personal_index_text, loaded.
struct LoadedLibrary {
    // Has to be the first member: personal_library() runs while the next one is initialised and
    // must already see the scoped folder.
    ScopedAppData appdata;
    LibraryLayout library = personal_library();
    LibraryIndexes indexes;
    LoadedLibrary() {
        make_library_folders(library);
        write_file(library.user_index, personal_index_text);
        indexes = load_library_indexes(library);
    }
};

TEST(LibrarySteps, LoadingThenWritingGivesTheSameBytesAndABackup) {
    LoadedLibrary loaded;
    const LibraryLayout& library = loaded.library;
    LibraryIndexes& indexes = loaded.indexes;
    EXPECT_TRUE(indexes.fixed.known("classic_c_old"));
    EXPECT_FALSE(indexes.animated.known("classic_c_old"));
    // Members other than the two lists are set aside at loading and put back at writing.
    EXPECT_EQ(indexes.other_members.dump(), R"({"owner":"team"})");
    write_library_indexes(library, indexes);
    EXPECT_EQ(read_file(library.user_index), personal_index_text);
    // The backup is made even though the content did not change.
    EXPECT_EQ(read_file(library.user_index.string() + ".bak"), personal_index_text);
}

TEST(LibrarySteps, OneRecordChangesTheLoadedIndexesNotTheFiles) {
    LoadedLibrary loaded;
    const LibraryLayout& library = loaded.library;
    LibraryIndexes& indexes = loaded.indexes;
    Sources src;
    IntegrationResult result;
    std::vector<std::string> said;
    const std::function<void(const std::string&)> say = [&](const std::string& l) { said.push_back(l); };
    std::vector<std::string> asked;
    // Records which files it was asked about, then refuses, so the test can tell an asked skip
    // from a silent one.
    const ConflictCallback ask = [&](const std::string& f) {
        asked.push_back(f);
        return OverwritePolicy::skip;
    };
    // Keeps working on the indexes and result passed in, which the checks below read afterwards.
    // Category "c" gives ids starting with "classic_c_", so the record "old" meets the id already
    // in the index.
    RecordIntegrator integrator(library, indexes, EntryTexts{IntegrationMode::user, "", "c", std::nullopt}, ask, say, result);

    EXPECT_TRUE(integrator.integrate(src.fixed("new")));
    // A skipped record returns true as well: the value does not say that an icon was added, result
    // does. No classic_c_old.png was ever created here, so the conflict is found through the index
    // alone.
    EXPECT_TRUE(integrator.integrate(src.fixed("old")));
    EXPECT_EQ(result.integrated, 1);
    EXPECT_EQ(result.skipped, std::vector<std::string>{"classic_c_old.png"});
    EXPECT_EQ(asked, std::vector<std::string>{"classic_c_old.png"});
    EXPECT_EQ(said, (std::vector<std::string>{"  ✓ Intégré : classic_c_new.png", "  ⊘ Ignoré (déjà présent) : classic_c_old.png"}));
    // The icon file is written at once, while its entry exists only in memory until the indexes
    // are written. Stopping between the two leaves an unlisted icon, never an entry without its
    // file.
    EXPECT_TRUE(fs::exists(library.fixed_dir / "classic_c_new.png"));
    EXPECT_TRUE(indexes.fixed.known("classic_c_new"));
    EXPECT_EQ(read_file(library.user_index), personal_index_text) << "the index is the writer's last step";
}

// A plan (what a dry run lists) says what the run would do with each record
// and changes nothing.
TEST(LibrarySteps, APlanSaysWhatARunWouldDoAndChangesNothing) {
    LoadedLibrary loaded;
    write_file(loaded.library.fixed_dir / "classic_c_left.png", "left by a killed run");
    const std::vector<std::string> before = tree(loaded.library.folder);
    Sources src;
    IconRecord nameless = src.fixed("x");
    nameless.concept_name.clear();
    std::vector<std::string> asked;
    const IntegrationPreview plan =
        plan_integration({src.fixed("new"), src.fixed("old"), src.fixed("left"), nameless}, IntegrationMode::user, "c",
                         std::nullopt, [&](const std::string& f) {
                             asked.push_back(f);
                             return OverwritePolicy::skip;
                         });
    ASSERT_EQ(plan.records.size(), 4u);
    const std::vector<std::pair<std::string, PlannedAction>> wanted = {{"classic_c_new.png", PlannedAction::add},
                                                                       {"classic_c_old.png", PlannedAction::skip},
                                                                       {"classic_c_left.png", PlannedAction::replace_left_over},
                                                                       {"", PlannedAction::fail}};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(plan.records[i].file_name, wanted[i].first) << i;
        EXPECT_EQ(planned_action_name(plan.records[i].action), planned_action_name(wanted[i].second)) << i;
    }
    EXPECT_EQ(plan.records[3].error, "concept manquant");
    EXPECT_EQ(asked, std::vector<std::string>{"classic_c_old.png"});
    EXPECT_FALSE(plan.cancelled);
    std::vector<std::string> after = tree(loaded.library.folder);
    std::erase(after, ".elvarin-library.lock");  // taken while the indexes are read; holds nothing
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_file(loaded.library.user_index), personal_index_text);
}

}  // namespace
}  // namespace elvarin
