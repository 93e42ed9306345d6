#pragma once
// Taking an integration run back, from its journal (integration_journal.h):
// the indexes, the names file and their ".bak" files get back the bytes (and
// modification times) they had before the run, the icons it added go, the
// icons it replaced come back.
//
// Only the newest run of a library can be undone: a later run may rely on
// what this one wrote, so it has to be undone first. Every file the run
// changed must still be as the run left it; when something else changed it
// since (Castrelle, a person, another tool), nothing is touched.
//
// The whole undo holds the library's lock and happens whole or not at all:
// when a step fails, the files already put back get the run's version again
// and the journal stays, so the undo can be tried again. Should the process
// die in the middle, the journal says so and the next undo finishes the work.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/integration_journal.h"

namespace elvarin {

struct UndoResult {
    std::string run_id;
    std::string time;  // when the run was made
    int restored = 0;  // files given back their earlier bytes
    int removed = 0;   // files the run had added
};

// Called before each file is put back; a test makes it throw to stop the undo there.
using UndoStepProbe = std::function<void(const std::filesystem::path& file)>;

// Undoes `run_id`, or the newest run when none is given. Throws
// std::runtime_error with the reason for the user: no run to undo, a later
// run first, a file changed since, or a step that failed (everything then
// as it was before the undo).
UndoResult undo_integration(const JournalPlace& place, const std::optional<std::string>& run_id = std::nullopt,
                            const UndoStepProbe& probe = nullptr);

}  // namespace elvarin
