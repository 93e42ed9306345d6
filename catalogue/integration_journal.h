#pragma once
// The journal of an integration run, kept beside the library's index so the
// run can be taken back (catalogue/integration_undo.h).
//
// Before the run writes a file for the first time (an icon, a still picture,
// an index, the names file, a ".bak"), the journal notes whether the file was
// there and keeps a copy of it (a second link to it where the file system
// allows: the run replaces files, it never writes into them). When the run ends it writes, in
// "<library>/.elvarin-journal/<run id>.json", the run's id, time and mode and,
// for every file it changed, the state before (absent, or present with its
// size and SHA-256 and the name of the copy) and the state after. The copies
// live in the folder "<run id>" next to it. The ".bak" files alone would not
// do: the next run replaces them, and undo must reach back past later runs
// once those are undone.
//
// Every journal is written under the library's lock. Only the newest
// JOURNALS_KEPT runs are kept.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace elvarin {

// SHA-256 of the bytes, lower-case hexadecimal. Throws std::runtime_error when
// the library cannot compute it.
std::string sha256_hex(std::string_view bytes);

inline constexpr std::string_view JOURNAL_FOLDER = ".elvarin-journal";
inline constexpr std::size_t JOURNALS_KEPT = 10;

// Where a library's journal lives and what its paths are relative to: the
// catalogue root for the official library (its names file is outside the
// icons folder), the library itself for the personal one.
struct JournalPlace {
    std::filesystem::path library;  // holds the index, the lock file and the journal folder
    std::filesystem::path base;
    std::filesystem::path folder() const { return library / JOURNAL_FOLDER; }
};
JournalPlace official_journal_place(const std::filesystem::path& castrelle_root);
JournalPlace personal_journal_place();

enum class JournalRole { icon, still, index, names_file, backup };
std::string_view role_name(JournalRole role);

struct FileState {
    bool present = false;
    std::uintmax_t size = 0;
    std::string sha256;  // lower-case hexadecimal
    friend bool operator==(const FileState&, const FileState&) = default;
};
// The state of a file now; throws std::runtime_error when it cannot be read.
FileState file_state(const std::filesystem::path& file);

struct JournalFile {
    std::filesystem::path path;  // relative to the place's base
    JournalRole role = JournalRole::icon;
    FileState before, after;
    std::string copy;  // name of the copy of the file as it was, in the run's folder; empty when it was absent
};

struct JournalRun {
    int seq = 0;          // order of the runs of one library
    std::string run_id;   // "<seq, 6 digits>-<UTC time YYYYMMDDTHHMMSSZ>"
    std::string time;     // ISO 8601, UTC
    std::string mode;     // "admin" or "user"
    bool undo_started = false;  // an undo began and did not finish
    std::vector<JournalFile> files;  // in the order the run first wrote them
};

// The journals of a library, oldest first. A journal that does not read is
// an error: undo must never guess.
std::vector<JournalRun> load_journals(const JournalPlace& place);
std::filesystem::path journal_file(const JournalPlace& place, const std::string& run_id);
std::filesystem::path run_folder(const JournalPlace& place, const std::string& run_id);
// Where the run keeps its copy of the file as it was (the file must have been present).
std::filesystem::path kept_copy(const JournalPlace& place, const JournalRun& run, const JournalFile& file);
void write_journal(const JournalPlace& place, const JournalRun& run);

// Records one run while it goes. Created under the library's lock.
class IntegrationJournal {
public:
    IntegrationJournal(JournalPlace place, std::string mode);
    // A run that stopped on an error still leaves the journal of what it
    // changed, so that can be taken back too. Errors here are swallowed.
    ~IntegrationJournal();
    IntegrationJournal(const IntegrationJournal&) = delete;
    IntegrationJournal& operator=(const IntegrationJournal&) = delete;

    // Before the run writes `file`: the first time, notes its state and
    // keeps a copy when it exists. Throws when the copy cannot be made, so
    // nothing is changed that could not be put back.
    void before_write(const std::filesystem::path& file, JournalRole role);
    // Before the run copies `file` to "<file>.bak" and rewrites it: both.
    void before_rewrite(const std::filesystem::path& file, JournalRole role);
    // Writes the journal with every noted file's state now (files the run
    // left as they were are dropped) and the oldest runs beyond JOURNALS_KEPT
    // are removed. Nothing is written when the run changed no file; returns
    // whether a journal was written.
    bool commit();
    const std::string& run_id() const { return run_.run_id; }

private:
    JournalPlace place_;
    JournalRun run_;
    std::set<std::filesystem::path> noted_;
    bool committed_ = false;
};

}  // namespace elvarin
