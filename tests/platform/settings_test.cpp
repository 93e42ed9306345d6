/*
 * Checks how the settings file is found, read, saved and updated, using real files in a temporary
 * app data folder. A file that can't be read as a JSON object loads as an empty one, and the next
 * save or update moves it to the .bak file before writing the new content. Loading therefore comes
 * before saving in most cases, with the bytes of both files compared afterwards. Failed saves
 * don't throw: they leave a line in the debug log, which CapturedLog collects for the test to
 * inspect.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/settings_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using elvarin::ojson;
using elvarin::testing::read_file;
using elvarin::testing::write_file;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty app data folder. The
// Elvarin folder inside it does not exist until a test or the settings code creates it.
class Settings : public ::testing::Test {
protected:
    fs::path file() const { return appdata_.path() / "Elvarin" / "integration_settings.json"; }
    fs::path backup() const { return appdata_.path() / "Elvarin" / "integration_settings.json.bak"; }
    // The lock file beside the settings file holds no data and stays.
    std::size_t files_in_folder() const {
        std::size_t n = 0;
        // The comparison adds 1 for each entry that is not a lock file, so a result of 1 means the
        // settings file stands alone.
        for (const auto& e : fs::directory_iterator(file().parent_path())) n += e.path().extension() != ".lock";
        return n;
    }
    elvarin::testing::ScopedAppData appdata_;
};

// Collects the debug log while a test runs.
class CapturedLog {
public:
    CapturedLog() {
        elvarin::set_debug_mode(true);
        // The sink keeps a pointer to this object, so it must be taken out before the object goes.
        elvarin::set_debug_console_sink([this](const std::string& line, const std::string& level) {
            // Level first, so that a test can tell an error by the "ERR|" at the start of the
            // line.
            lines.push_back(level + "|" + line);
        });
    }
    ~CapturedLog() {
        elvarin::set_debug_console_sink(nullptr);
        elvarin::set_debug_mode(false);
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(Settings, PathIsInTheElvarinFolderWhichIsCreated) {
    const fs::path p = elvarin::settings_file_path();
    EXPECT_EQ(p, file());
    EXPECT_TRUE(fs::is_directory(p.parent_path()));
    EXPECT_FALSE(fs::exists(p));
    // remove() throws on a folder that is not empty, so this also shows that asking for the path
    // left nothing in it.
    fs::remove(p.parent_path());
    elvarin::load_settings();
    EXPECT_TRUE(fs::is_directory(p.parent_path())) << "created before every read";
}

TEST_F(Settings, AnythingButAnObjectLoadsAsEmpty) {
    struct Case { const char* what; std::string content; } cases[] = {
        {"empty file", ""},
        {"not JSON", "lang = fr"},
        {"truncated object", "{\"lang\": \"fr\""},
        {"array", "[\"lang\", \"fr\"]"},
        {"text", "\"fr\""},
        {"number", "3"},
        {"null", "null"},
        {"invalid UTF-8", "{\"lang\": \"f\xFFr\"}"},
    };
    // Runs before the first write, while there is no file yet.
    EXPECT_TRUE(elvarin::load_settings().empty()) << "missing file";
    for (const auto& c : cases) {
        write_file(file(), c.content);
        const ojson s = elvarin::load_settings();
        // Both halves are needed, because empty() is also true for a null value.
        EXPECT_TRUE(s.is_object() && s.empty()) << c.what;
    }
    fs::remove(file());
    fs::create_directory(file());
    EXPECT_TRUE(elvarin::load_settings().empty()) << "a folder in its place";
}

TEST_F(Settings, WrittenBytesAreExact) {
    ojson s = ojson::object();
    s["lang"] = "fr";
    s["show_batch_logs"] = false;
    s["last_pack_name"] = "Mes icônes — flèches";
    s["castrelle_root"] = "C:\\Program Files\\Castrelle";
    elvarin::save_settings(s);
    // Pins the layout: keys in the order they were set, two spaces of indent, CRLF between lines
    // and none after the last brace. Accented letters stay as UTF-8 and each backslash is doubled.
    EXPECT_EQ(read_file(file()),
              "{\r\n"
              "  \"lang\": \"fr\",\r\n"
              "  \"show_batch_logs\": false,\r\n"
              "  \"last_pack_name\": \"Mes icônes — flèches\",\r\n"
              "  \"castrelle_root\": \"C:\\\\Program Files\\\\Castrelle\"\r\n"
              "}");
    EXPECT_EQ(files_in_folder(), 1u) << "no temporary file left behind";
}

TEST_F(Settings, RoundTripKeepsOrderAndUnknownKeys) {
    // Already in the writer's own layout, so a load and a save must give back the same bytes,
    // nested and unknown keys included.
    const std::string content =
        "{\r\n  \"zeta\": 1,\r\n  \"lang\": \"de\",\r\n  \"unknown\": {\r\n    \"b\": [\r\n      true,\r\n      null\r\n    ],\r\n"
        "    \"a\": 2.5\r\n  },\r\n  \"alpha\": \"ü\"\r\n}";
    write_file(file(), content);
    ojson s = elvarin::load_settings();
    elvarin::save_settings(s);
    EXPECT_EQ(read_file(file()), content);

    s["last_category"] = "arrows";  // a new key goes at the end
    s["lang"] = "en";               // a known key stays where it is
    elvarin::save_settings(s);
    ojson back = elvarin::load_settings();
    std::vector<std::string> keys;
    for (const auto& [k, v] : back.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "lang", "unknown", "alpha", "last_category"}));
    EXPECT_EQ(back["lang"], "en");
    EXPECT_EQ(back["unknown"]["a"], 2.5);
}

TEST_F(Settings, ByteOrderMarkIsAccepted) {
    // The three bytes before the brace are the UTF-8 byte order mark, which is not part of JSON
    // itself.
    write_file(file(), "\xEF\xBB\xBF{\"lang\": \"it\"}");
    EXPECT_EQ(elvarin::load_settings().value("lang", ""), "it");
}

TEST_F(Settings, UnreadableFileIsKeptBesideItselfBeforeItIsReplaced) {
    struct Case { const char* what; std::string content; } cases[] = {
        {"broken JSON", "{\"castrelle_root\": \"D:/C\", \"last_category\": \"arrows\",,}"},
        {"array", "[1, 2, 3]"},
    };
    for (const auto& c : cases) {
        // Removes the backup of the case before, so the one read below can only come from this
        // case.
        fs::remove(backup());
        write_file(file(), c.content);
        // Comes back empty, so the saved file holds "lang" alone and the old content survives only
        // in the backup.
        ojson s = elvarin::load_settings();
        s["lang"] = "en";
        elvarin::save_settings(s);
        EXPECT_EQ(read_file(backup()), c.content) << c.what;
        EXPECT_EQ(read_file(file()), "{\r\n  \"lang\": \"en\"\r\n}") << c.what;
    }
    // A good file is replaced without touching the backup.
    const std::string kept = read_file(backup());
    elvarin::save_settings(ojson{{"lang", "it"}});
    // Still "[1, 2, 3]" from the last case; a backup taken at every save would have replaced it
    // with the good file.
    EXPECT_EQ(read_file(backup()), kept);
}

TEST_F(Settings, GoodOrEmptyFilesLeaveNoBackup) {
    elvarin::save_settings(ojson{{"lang", "fr"}});
    elvarin::save_settings(ojson{{"lang", "de"}});
    // An empty file holds nothing worth keeping, so it is replaced without a backup.
    write_file(file(), "");
    elvarin::save_settings(ojson{{"lang", "es"}});
    EXPECT_FALSE(fs::exists(backup()));
}

TEST_F(Settings, InvalidUtf8InAValueIsReplacedNotThrown) {
    ojson s = ojson::object();
    // The byte E9 opens a sequence that "/" can't continue, so it alone becomes U+FFFD, written EF
    // BF BD, and the text around it stays.
    s["castrelle_root"] = std::string("/home/u/caf\xE9/Castrelle");  // a Latin-1 folder name
    s["last_pack_name"] = std::string("\xC3");
    CapturedLog log;
    EXPECT_NO_THROW(elvarin::save_settings(s));
    // The replacement counts as a normal save, not as a failure to report.
    EXPECT_TRUE(log.lines.empty());
    const ojson back = elvarin::load_settings();
    EXPECT_EQ(back.value("castrelle_root", ""), "/home/u/caf\xEF\xBF\xBD/Castrelle");
    EXPECT_EQ(back.value("last_pack_name", ""), "\xEF\xBF\xBD");
}

TEST_F(Settings, SaveFailureGoesToTheDebugLog) {
    // A plain file with the folder's name makes it impossible to create the folder.
    write_file(appdata_.path() / "Elvarin", "a file where the folder should be");
    CapturedLog log;
    EXPECT_NO_THROW(elvarin::save_settings(ojson{{"lang", "fr"}}));
    // ASSERT stops the test here when no line came, as lines[0] is read next.
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(log.lines[0].rfind("ERR|", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find("[ERR  ] Erreur sauvegarde settings intégration : "), std::string::npos) << log.lines[0];
    EXPECT_EQ(read_file(appdata_.path() / "Elvarin"), "a file where the folder should be");
}

TEST_F(Settings, UnwritableFolderKeepsTheOldFile) {
    elvarin::save_settings(ojson{{"lang", "fr"}});
    const std::string before = read_file(file());
    CapturedLog log;
    {
        // The inner block ends the lock, and with it the restricted rights, before the checks
        // below.
        elvarin::testing::UnwritableFolder locked(file().parent_path());
        elvarin::save_settings(ojson{{"lang", "de"}});
    }
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(log.lines.size(), 1u);
}

// Files the settings reader cannot trust fall back to defaults and are kept
// aside whole, like any unreadable settings file.
TEST_F(Settings, HostileFilesFallBackAndAreKept) {
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"nested 100,000 deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"duplicate key", "{\"lang\": \"it\", \"lang\": \"de\"}"},
    };
    for (const auto& c : cases) {
        fs::remove(backup());
        write_file(file(), c.content);
        EXPECT_TRUE(elvarin::load_settings().empty()) << c.what;
        // The change is applied to the empty object the bad file reads as, so only "lang" is
        // written.
        elvarin::update_settings([](ojson& s) { s["lang"] = "en"; });
        EXPECT_EQ(read_file(backup()), c.content) << c.what;
        EXPECT_EQ(read_file(file()), "{\r\n  \"lang\": \"en\"\r\n}") << c.what;
    }
}

TEST_F(Settings, AFifoInPlaceOfTheFileNeitherBlocksNorStays) {
    // This save also creates the folder, which mkfifo needs.
    elvarin::save_settings(ojson{{"lang", "fr"}});
    fs::remove(file());
    // Opening a FIFO for reading normally waits for a writer, so a loader that opened it like a
    // plain file would hang the test.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_TRUE(elvarin::load_settings().empty());
    elvarin::update_settings([](ojson& s) { s["lang"] = "de"; });
    EXPECT_EQ(elvarin::load_settings().value("lang", ""), "de");
    // status() asks for the type without opening the FIFO, where read_file() would block.
    EXPECT_EQ(fs::status(backup()).type(), fs::file_type::fifo) << "moved aside, not read";
}

TEST_F(Settings, APrivateFileStaysPrivate) {
    elvarin::save_settings(ojson{{"lang", "fr"}});
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    elvarin::update_settings([](ojson& s) { s["last_category"] = "arrows"; });
    // A replacement file created with default rights would often be readable by others, so the
    // update must carry the old mode over.
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(elvarin::load_settings().value("lang", ""), "fr");
}

// Windows and processes that change different keys at once all keep theirs.
TEST_F(Settings, ConcurrentChangesAreAllKept) {
    // The 4 × 25 keys, k0_0 to k3_24, are all different. Had one thread saved over another's
    // change, fewer than 100 would be left at the end.
    constexpr int writers = 4, keys = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([w] {
            for (int k = 0; k < keys; ++k)
                elvarin::update_settings(
                    [&](ojson& s) { s["k" + std::to_string(w) + "_" + std::to_string(k)] = k; });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(elvarin::load_settings().size(), std::size_t(writers * keys));
}
