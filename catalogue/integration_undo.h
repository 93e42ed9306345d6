#pragma once
// Taking an integration run back, from its journal (integration_journal.h):
// the indexes, the names file and their ".bak" files get back the bytes (and
// modification times) they had before the run, the icons it added go, the
// icons it replaced come back.
//
// Only the newest run of a library can be undone: a later run may rely on
// what this one wrote, so it has to be undone first. Every file the run
// changed must still be as the run left it; when something else changed it
// since (Castrelle, a person, another tool), nothing is touched. A journal
// is never trusted for where it writes: every file it names must really lie
// inside the library, no link is followed (but an index's or the names
// file's own link inside the library), and a kept copy must be a plain file
// of the journal; a journal that names anything else is refused whole.
//
// The whole undo holds the library's lock and happens whole or not at all:
// when a step fails, the files already put back get the run's version again,
// so the undo can be tried again. The undo is noted in the journal before
// its first change: should the process die in the middle, the next run or
// undo finishes it before anything else.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/integration_journal.h"
#include "catalogue/library_lock.h"

namespace elvarin {

struct UndoResult {
    std::string run_id;
    std::string time;  // when the run was made
    int restored = 0;  // files given back their earlier bytes
    int removed = 0;   // files the run had added
    // What this call took back: the run asked for, or instead an undo that
    // had died half-way (finished) or a run that had died (rolled back).
    enum class Kind { undone, finished_interrupted_undo, rolled_back_interrupted_run } kind = Kind::undone;
    // Backups whose earlier bytes were no longer kept (the run before was
    // dropped from the journal): left holding the restored index's bytes.
    std::vector<std::string> backups_left;
};

// Called before each file is put back; a test makes it throw to stop the undo there.
using UndoStepProbe = std::function<void(const std::filesystem::path& file)>;

// Undoes `run_id`, or the newest run when none is given. Throws
// std::runtime_error with the reason for the user: no run to undo, a later
// run first, a run older than the journal keeps, a damaged journal, a file
// changed since, a path outside the library, or a step that failed
// (everything then as it was before the undo). When an earlier undo died
// half-way, this call finishes that one and says so instead.
// `on_lock_wait` is told when another process holds the library's lock.
UndoResult undo_integration(const JournalPlace& place, const std::optional<std::string>& run_id = std::nullopt,
                            const UndoStepProbe& probe = nullptr, const LockWaitCallback& on_lock_wait = nullptr);

// Under the library's lock, before a run: rolls back the runs that died
// before their end and finishes the undos that died half-way, newest first,
// and says on `say` which it did. A damaged journal is reported once and left
// alone: it blocks only the undo of its own run and of older ones.
void recover_unfinished_runs(const ConfinedTree& tree, const JournalPlace& place,
                             const std::function<void(const std::string&)>& say);

// Takes back a run that is still going (its journal has no end yet), after
// the run failed: every file it noted gets its earlier bytes, and the journal goes.
void roll_back_run(const ConfinedTree& tree, const JournalPlace& place, const JournalRun& run);

}  // namespace elvarin
