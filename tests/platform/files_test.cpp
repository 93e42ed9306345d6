#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using elvarin::testing::TempDir;

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, FailureKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "keep.txt";
    elvarin::write_file_atomic(target, "old");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    EXPECT_THROW(elvarin::write_file_atomic(target, "new"), std::runtime_error);
    EXPECT_EQ(elvarin::read_file_bytes(target), "old");
}

TEST(CopyWithMtime, KeepsModificationTime) {
    TempDir dir;
    elvarin::write_file_atomic(dir / "a.png", "png");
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
