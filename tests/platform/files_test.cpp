/*
 * Checks the file helpers on real files in temporary folders: cleaning UTF-8, reading under a cap,
 * replacing a file atomically and copying with its time. The write tests look at the folder as
 * well as the content, since a leftover temporary file would show only there. Modes, groups and
 * links are set up through POSIX calls and read back after the write. Two small helpers, for the
 * mode and for the sorted names, serve the later tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using elvarin::testing::TempDir;

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
    // The invalid bytes here are replaced one for one: the three-byte surrogate gives three
    // replacement characters, not one. Valid multi-byte text comes through unchanged.
    struct Case { std::string in, out; } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xFFname", "bad\xEF\xBF\xBDname"},
        {"\xC3", "\xEF\xBF\xBD"},                    // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x93\x82", "\xF0\x9F\x93\x82"},    // 📂
    };
    for (const auto& c : cases) EXPECT_EQ(elvarin::sanitize_utf8(c.in), c.out) << c.in;
}

TEST(AtomicWrite, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir / "data.json";
    elvarin::write_file_atomic(target, "first");
    elvarin::write_file_atomic(target, "second");
    EXPECT_EQ(elvarin::read_file_bytes(target), "second");
    // One entry means that the target is alone in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, FailureKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "keep.txt";
    elvarin::write_file_atomic(target, "old");
    {
        // The block limits how long the folder is locked, so the checks below run after the guard
        // is gone.
        elvarin::testing::UnwritableFolder locked(dir.path());
        EXPECT_THROW(elvarin::write_file_atomic(target, "new"), std::runtime_error);
    }
    EXPECT_EQ(elvarin::read_file_bytes(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CopyWithMtime, KeepsModificationTime) {
    TempDir dir;
    elvarin::write_file_atomic(dir / "a.png", "png");
    // Two days back, so a copy that merely got the current time could not pass.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(dir / "a.png", when);
    elvarin::copy_file_with_mtime(dir / "a.png", dir / "b.png");
    EXPECT_EQ(elvarin::read_file_bytes(dir / "b.png"), "png");
    EXPECT_EQ(fs::last_write_time(dir / "b.png"), when);
}

TEST(ReadFile, AFolderIsAnErrorNotAnEmptyFile) {
    TempDir dir;
    EXPECT_THROW(elvarin::read_file_bytes(dir.path()), std::runtime_error);
}

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    return st.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Only regular files are read, each within its cap: nothing waits on a FIFO
// or reads an endless device until the memory runs out.
TEST(ReadFile, OnlyRegularFilesWithinTheirCap) {
    TempDir dir;
    // The FIFO has an ordinary file's name, so only its type can give it away. Nobody opens it for
    // writing, so a plain blocking open for reading would hang the test.
    const fs::path fifo = dir / "index.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::uintmax_t cap;
        elvarin::ReadFailure why;
        const char* text;
    } cases[] = {
        {fifo, 1024, elvarin::ReadFailure::not_regular, "ce n'est pas un fichier ordinaire"},
        {"/dev/zero", 1024, elvarin::ReadFailure::not_regular, "ce n'est pas un fichier ordinaire"},
        {dir.path(), 1024, elvarin::ReadFailure::folder, "c'est un dossier"},
        {dir / "absent.png", 1024, elvarin::ReadFailure::missing, "absent.png"},
    };
    for (const auto& c : cases) {
        try {
            elvarin::read_file_bytes(c.path, c.cap);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "read " << c.path;
        } catch (const elvarin::FileReadError& e) {
            EXPECT_EQ(e.why(), c.why) << c.path;
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    elvarin::testing::write_file(dir / "big.json", std::string(2000, ' '));
    // A file of exactly the cap is read whole; one byte less of cap refuses it, and the message
    // names that cap.
    EXPECT_EQ(elvarin::read_file_bytes(dir / "big.json", 2000).size(), 2000u);
    try {
        elvarin::read_file_bytes(dir / "big.json", 1999);
        ADD_FAILURE() << "read past the cap";
    } catch (const elvarin::FileReadError& e) {
        EXPECT_EQ(e.why(), elvarin::ReadFailure::too_large);
        EXPECT_NE(std::string(e.what()).find("1999"), std::string::npos) << e.what();
    }
}

TEST(AtomicWrite, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    for (mode_t mode : {mode_t(0600), mode_t(0664), mode_t(0640)}) {
        // The mode is printed in decimal, so 0600 gives "file384". The three names differ, and no
        // case meets the file of another.
        const fs::path target = dir / ("file" + std::to_string(mode));
        elvarin::testing::write_file(target, "old");
        // Set by chmod because the umask, which trims the mode of a newly created file, does not
        // apply to it.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        elvarin::write_file_atomic(target, "new");
        EXPECT_EQ(mode_of(target), mode);
        elvarin::backup_file(target);
        EXPECT_EQ(mode_of(dir / ("file" + std::to_string(mode) + ".bak")), mode) << "a backup is no more open than its file";
    }
}

// The group is what lets a team share a catalogue: kept whenever the writer
// may set it (root, or a member of that group).
TEST(AtomicWrite, KeepsTheGroupAndOwnerWhenAllowed) {
    TempDir dir;
    const fs::path target = dir / "index.json";
    elvarin::testing::write_file(target, "old");
    gid_t other_group = ::getegid();
    gid_t groups[64];
    // On an error, or with more than 64 groups, getgroups returns -1. The loop then does not run,
    // and unless root is running the test it is skipped.
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid()) other_group = groups[i];
    if (::geteuid() == 0) other_group = 12345;  // root may give any group and owner
    if (other_group == ::getegid()) GTEST_SKIP() << "no second group to give the file";
    // Only root may give a file away, so any other user keeps its own id as owner and just the
    // group is put to the test.
    const uid_t owner = ::geteuid() == 0 ? 23456 : ::geteuid();
    ASSERT_EQ(::chown(target.c_str(), owner, other_group), 0);
    elvarin::write_file_atomic(target, "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other_group);
    EXPECT_EQ(st.st_uid, owner);
}

TEST(AtomicWrite, WritesThroughASymbolicLinkInItsTargetsFolder) {
    TempDir dir;
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "library");
    const fs::path real = dir / "shared" / "index.json";
    elvarin::testing::write_file(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0660), 0);
    // A relative link is resolved from the folder it lies in, here library, hence the leading
    // "..".
    fs::create_symlink("../shared/index.json", dir / "library" / "index.json");
    elvarin::write_file_atomic(dir / "library" / "index.json", "new");
    // Renaming a new file over the link would replace the link itself and leave the shared file
    // old. The link must survive and the content must change behind it.
    EXPECT_TRUE(fs::is_symlink(dir / "library" / "index.json"));
    EXPECT_EQ(elvarin::read_file_bytes(real), "new");
    EXPECT_EQ(mode_of(real), 0660u);
    // Both folders are listed, so a temporary file left on either side of the link is noticed.
    EXPECT_EQ(names_in(dir / "library"), std::vector<std::string>{"index.json"});
    EXPECT_EQ(names_in(dir / "shared"), std::vector<std::string>{"index.json"});
}

// The temporary name does not grow with the final name.
TEST(AtomicWrite, TheLongestLegalNameCanBeWritten) {
    TempDir dir;
    const std::string name = std::string(251, 'n') + ".png";
    // 255 bytes is the longest name common Linux file systems take, so a temporary name made by
    // adding to this one would be refused.
    ASSERT_EQ(name.size(), 255u);
    elvarin::write_file_atomic(dir / name, "png", elvarin::Durability::fast);
    // The second write covers replacing an existing file, where the first one created it.
    elvarin::write_file_atomic(dir / name, "png2", elvarin::Durability::fast);
    EXPECT_EQ(elvarin::read_file_bytes(dir / name), "png2");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
}

// A killed run leaves its temporary file; the next run into that folder
// removes such leftovers, and nothing else.
TEST(AtomicWrite, RemovesStaleTemporariesOfItsOwnPatternOnly) {
    TempDir dir;
    // Stale and kept files get the same age, so only the name can decide between them.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(3);
    const std::vector<std::string> stale{".elvarin-0123456789abcdef.tmp", ".index.json.tmp3fa9c2",
                                         ".logo_Elvarin_Halo.apng.tmpa1b2c3d4e5f60718"};
    // Near misses of the names above: text after .tmp, nothing after it, no leading dot, four
    // digits where sixteen are used, or a short tail such as 2024 where the stale names have six
    // or sixteen hex digits.
    const std::vector<std::string> kept{".elvarin-0123456789abcdef.tmp.keep", ".notes.tmp", "index.json.tmp12",
                                        ".elvarin-0123.tmp", "photo.tmp", ".config.tmp2024", ".png.tmp1"};
    for (const auto& n : stale) {
        elvarin::testing::write_file(dir / n, "left by a killed run");
        fs::last_write_time(dir / n, long_ago);
    }
    for (const auto& n : kept) {
        elvarin::testing::write_file(dir / n, "somebody's");
        fs::last_write_time(dir / n, long_ago);
    }
    // Its name fits the pattern, so only its recent time protects it. Removing it would take the
    // file from under a writer still at work.
    elvarin::testing::write_file(dir / ".elvarin-fedcba9876543210.tmp", "a live writer's");  // new: kept
    for (const auto& n : stale) EXPECT_TRUE(elvarin::is_own_temporary_name(n)) << n;
    for (const auto& n : kept) EXPECT_FALSE(elvarin::is_own_temporary_name(n)) << n;

    // This write does the clearing. Of the 11 files present the 3 stale ones go and index.json
    // arrives, which leaves 9.
    elvarin::write_file_atomic(dir / "index.json", "new");
    std::vector<std::string> want = kept;
    want.push_back(".elvarin-fedcba9876543210.tmp");
    want.push_back("index.json");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names_in(dir.path()), want);
}

TEST(CopyWithMtime, ACheckThatRefusesLeavesTheDestinationAlone) {
    TempDir dir;
    elvarin::write_file_atomic(dir / "a.png", "not a picture");
    elvarin::write_file_atomic(dir / "b.png", "old");
    // The check throws whatever it is given. Its exception must reach the caller, and b.png must
    // not have been touched by then.
    EXPECT_THROW(elvarin::copy_file_with_mtime(dir / "a.png", dir / "b.png", 1024,
                                               [](std::string_view) { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_EQ(elvarin::read_file_bytes(dir / "b.png"), "old");
}
