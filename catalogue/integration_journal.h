#pragma once
// The journal of an integration run, kept beside the library's index so the
// run can be taken back (catalogue/integration_undo.h) and a run or an undo
// that died half-way can be rolled back or finished by the next one.
//
// It is written ahead of the changes it describes: before the run changes a
// file, one line appended to "<library>/.elvarin-journal/<run id>.jsonl"
// says what the file holds now (absent, or its size, SHA-256 and time) and
// what the run will make of it. A line torn by a kill describes a change not
// yet made. The last line, "done", says the run is complete; a journal
// without it is a run that died, and the next run rolls it back.
//
// The journal holds only what the run changed, never a copy of an index:
// the index entries it added and removed (with their places), the names
// lines it added, and a copy of each icon it replaced (a second link to the
// old file where the file system allows, so it costs nothing until the file
// is gone). An index's earlier bytes are its ".bak", which the run itself
// wrote; the ".bak"'s own earlier bytes are rebuilt from the previous run's
// changes, and kept as a copy only when they cannot be and are small.
//
// Every journal is read and written under the library's lock; the number of
// runs kept is the settings key "journal_runs_kept" (oldest dropped first).
// Journals of earlier versions ("<run id>.json", a full copy of every file)
// are read and undone as before.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/confined_tree.h"
#include "platform/json_format.h"

namespace elvarin {

// SHA-256 of the bytes, lower-case hexadecimal. Throws std::runtime_error when
// the library cannot compute it.
std::string sha256_hex(std::string_view bytes);

inline constexpr std::string_view JOURNAL_FOLDER = ".elvarin-journal";
inline constexpr std::string_view JOURNAL_RUNS_KEPT_KEY = "journal_runs_kept";
inline constexpr int JOURNAL_RUNS_KEPT_DEFAULT = 20;
inline constexpr int JOURNAL_RUNS_KEPT_MIN = 1;
inline constexpr int JOURNAL_RUNS_KEPT_MAX = 1000;
// A ".bak" that the previous run's changes cannot rebuild is kept up to this size.
inline constexpr std::uintmax_t JOURNAL_BACKUP_COPY_MAX = 64 * 1024;

// The bound from the settings file, within its range.
int journal_runs_kept();

// Where a library's journal lives and what its paths are relative to: the
// catalogue root for the official library (its names file is outside the
// icons folder), the library itself for the personal one. Every file the
// journal names must really lie under `base`.
struct JournalPlace {
    std::filesystem::path library;  // holds the index, the lock file and the journal folder
    std::filesystem::path base;
    std::filesystem::path folder() const { return library / JOURNAL_FOLDER; }
};
JournalPlace official_journal_place(const std::filesystem::path& castrelle_root);
JournalPlace personal_journal_place();

enum class JournalRole { icon, still, index, names_file, backup };
std::string_view role_name(JournalRole role);
// How a role's file may be reached: indexes and the names file through a link inside the library.
FinalLink link_rule(JournalRole role);

struct FileState {
    bool present = false;
    std::uintmax_t size = 0;
    std::string sha256;         // lower-case hexadecimal
    std::int64_t mtime_ns = 0;  // noted for the state before, to give it back; not compared
    bool same_content(const FileState& o) const { return present == o.present && size == o.size && sha256 == o.sha256; }
};
FileState bytes_state(std::string_view bytes, std::int64_t mtime_ns = 0);
// The state of a file of the tree now (never through a link the role forbids);
// throws std::runtime_error when it cannot be read.
FileState file_state(const ConfinedTree& tree, const std::filesystem::path& file, JournalRole role);

// What a run changed in one list of an index file.
struct ListChange {
    std::string list;  // "fixed" or "animated"
    std::vector<std::pair<std::size_t, ojson>> removed;  // place in the list as loaded, entry
    std::vector<ojson> added;                            // appended at the end, in order
};

struct JournalFile {
    std::filesystem::path path;  // relative to the place's base
    JournalRole role = JournalRole::icon;
    FileState before, after;
    std::string copy;  // the copy of the file as it was, in the run's folder; empty when none is kept
    std::vector<ListChange> lists;          // index: what the run changed
    std::vector<std::string> names_lines;   // names file: the lines the run added
    bool rebuildable = false;  // index, names file: the change's inverse gives the earlier bytes back exactly
};

struct JournalRun {
    int seq = 0;          // order of the runs of one library
    std::string run_id;   // "<seq, 6 digits>-<UTC time YYYYMMDDTHHMMSSZ>"
    std::string time;     // ISO 8601, UTC
    std::string mode;     // "admin" or "user"
    bool legacy = false;  // an earlier version's journal: every earlier file has its copy
    bool done = false;    // the run finished
    bool undo_started = false;  // an undo began and did not finish
    std::string damaged;  // why the journal cannot be trusted; empty when it can
    bool damaged_by_place = false;  // unfinished, yet older than another run
    std::vector<JournalFile> files;  // in the order the run wrote them
    const JournalFile* find(const std::filesystem::path& path) const;
};

// The journals of a library, oldest first. A journal that does not read is
// listed with the reason in `damaged` (it blocks only its own undo and the
// older ones), never guessed at.
std::vector<JournalRun> load_journals(const JournalPlace& place);
// Keeps the reason a journal was found damaged beside it ("<run id>.damaged"),
// so it stays damaged once the runs after it are undone (an older journal
// without its end is damaged only by its place).
void note_damaged_journals(const ConfinedTree& tree, const JournalPlace& place, const std::vector<JournalRun>& runs);
// Reads one journal's text (the fuzz target's way in); `legacy` for "<id>.json".
JournalRun parse_journal(std::string_view text, bool legacy);
std::filesystem::path journal_file(const JournalPlace& place, const JournalRun& run);
std::filesystem::path run_folder(const JournalPlace& place, const std::string& run_id);
// Where the run keeps its copy of the file as it was.
std::filesystem::path kept_copy(const JournalPlace& place, const JournalRun& run, const JournalFile& file);
// Removes the run's journal and copies.
void remove_journal(const JournalPlace& place, const JournalRun& run);
// Appends one line to a run's journal, whole or not at all. A kill keeps
// what was appended either way; `synced` also survives a power cut.
void append_journal_line(const ConfinedTree& tree, const JournalPlace& place, const JournalRun& run, const ojson& line,
                         Durability durability);
// The oldest run ids beyond `keep` go; the last one dropped is noted so that
// an undo reaching past it can say so.
void drop_oldest_runs(const ConfinedTree& tree, const JournalPlace& place, int keep);
// The id of the newest run dropped by the bound, when there was one.
std::optional<std::string> last_dropped_run(const JournalPlace& place);

ojson file_line(const JournalFile& file);
inline constexpr std::string_view UNDO_STARTED_LINE = R"({"undo":"started"})";

// The journal could not be written: the run must stop before its next change.
class JournalWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view UNDO_ABANDONED_LINE = R"({"undo":"abandoned"})";

// Records one run while it goes, ahead of each change. Created under the
// library's lock; the constructor writes the journal's first line, so a run
// whose journal cannot be written fails before it changes anything.
class IntegrationJournal {
public:
    IntegrationJournal(const ConfinedTree& tree, JournalPlace place, std::string mode);
    IntegrationJournal(const IntegrationJournal&) = delete;
    IntegrationJournal& operator=(const IntegrationJournal&) = delete;

    // Before the run writes `file` with `after`: notes its state now, keeps a
    // copy when `keep_copy` and it exists, and appends the line. Throws when
    // any of that fails, so nothing is changed that could not be put back.
    // Returns the noted entry (its `before` tells what was there).
    // `known_before`: the file's state when the caller has just read it.
    const JournalFile& before_write(JournalFile file, bool keep_copy,
                                    const std::optional<FileState>& known_before = std::nullopt);
    // Appends the "done" line and drops the runs beyond the bound. Returns
    // whether the run changed a file; a run that changed none leaves no journal.
    bool commit(int keep);
    const JournalRun& run() const { return run_; }
    const JournalPlace& place() const { return place_; }
    const ConfinedTree& tree() const { return tree_; }

private:
    const ConfinedTree& tree_;
    JournalPlace place_;
    JournalRun run_;
};

}  // namespace elvarin
