/*
 * Exercises the file lock from three sides: another process, another thread, and the same thread
 * locking again. The flock command stands for the other process, while threads in this process
 * compete through FileLock itself. Locks are released by leaving a scope, so the braces in these
 * tests decide what is held at each check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using elvarin::FileLock;
using elvarin::testing::TempDir;

namespace {

// Whether another process could take the lock right now (util-linux flock).
bool free_for_another_process(const fs::path& lock_file) {
    // With -n flock fails at once instead of waiting, so a held lock gives a non-zero status
    // rather than a hang. A lock it does get is dropped as soon as the command true returns.
    const std::string cmd = "flock -n '" + lock_file.string() + "' true";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST(FileLock, HeldAgainstOtherProcessesUntilReleased) {
    TempDir dir;
    const fs::path lock_file = elvarin::lock_file_for(dir / "index.json");
    EXPECT_EQ(lock_file.filename(), "index.json.lock");
    {
        FileLock lock(lock_file);
        EXPECT_TRUE(fs::exists(lock_file));
        EXPECT_FALSE(free_for_another_process(lock_file));
    }
    EXPECT_TRUE(free_for_another_process(lock_file));
    EXPECT_TRUE(fs::exists(lock_file)) << "a removed lock file would let two holders lock two files";
}

TEST(FileLock, ReentrantForItsThreadAndReleasedByTheLastHolder) {
    TempDir dir;
    const fs::path lock_file = elvarin::library_lock_file(dir.path());
    FileLock outer(lock_file);
    {
        FileLock inner(lock_file);  // a run calling code that locks the same library
        // The path has an extra "." component, so comparing the spelling alone would miss that it
        // is the same file.
        auto again = FileLock::try_lock(dir.path() / "." / lock_file.filename());
        EXPECT_TRUE(again.has_value()) << "the same file spelt another way is the same lock";
    }
    // Two of the three holders are gone here, but outer still keeps the lock.
    EXPECT_FALSE(free_for_another_process(lock_file));
    bool other_thread_got_it = true;
    std::thread([&] { other_thread_got_it = FileLock::try_lock(lock_file).has_value(); }).join();
    EXPECT_FALSE(other_thread_got_it);
}

TEST(FileLock, SerialisesThreadsReadModifyWriteCycles) {
    TempDir dir;
    const fs::path counter = dir / "counter.txt";
    elvarin::write_file_atomic(counter, "0", elvarin::Durability::fast);
    constexpr int threads = 4, rounds = 50;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                // Held across both the read and the write. Otherwise two threads could read the
                // same n and one increment would be lost, leaving less than 4 * 50 = 200.
                FileLock lock(elvarin::lock_file_for(counter));
                const int n = std::stoi(elvarin::read_file_bytes(counter));
                elvarin::write_file_atomic(counter, std::to_string(n + 1), elvarin::Durability::fast);
            }
        });
    for (auto& th : pool) th.join();
    EXPECT_EQ(elvarin::read_file_bytes(counter), std::to_string(threads * rounds));
}

TEST(FileLock, MissingFolderIsAClearError) {
    TempDir dir;
    try {
        FileLock lock(dir / "absent" / "x.lock");
        FAIL() << "locked in a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("x.lock"), std::string::npos) << e.what();
    }
}
