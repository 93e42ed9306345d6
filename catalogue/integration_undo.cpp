/*
 * Takes one integration run back using the states its journal recorded. The library lock is held
 * from reading the journals to the return, so the choice of run and the file checks stay valid
 * while files are replaced. A first pass compares every file of the run with the journal and
 * changes nothing. The second pass saves the run's version of a file, then puts the earlier one
 * back or removes the file. If a step throws, the saved versions are used to go back. The journal
 * is removed after the last file, which is what makes an interrupted undo resumable.
 */
#include "catalogue/integration_undo.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The indexes first, so that no index names an icon while it goes away.
int restore_rank(JournalRole role) {
    // Lower ranks are put back first. Since a failed undo is rolled back in reverse, the icons
    // return before the indexes that name them.
    switch (role) {
        case JournalRole::index: return 0;
        case JournalRole::names_file: return 1;
        case JournalRole::backup: return 2;
        case JournalRole::still: return 3;
        case JournalRole::icon: break;
    }
    return 4;
}

std::string run_label(const JournalRun& run) { return run.run_id + " (" + run.time + ")"; }

std::string shown(const JournalFile& f) { return f.path.generic_string(); }

// Makes `target` hold the bytes of `source`, or removes it when there is none.
void put(const fs::path& target, const std::optional<fs::path>& source) {
    if (source) {
        copy_file_with_mtime(*source, target);
        return;
    }
    std::error_code ec;
    // fs::remove returns false without an error when the file is already gone, and that counts as
    // success. Only a real error code throws.
    if (!fs::remove(target, ec) && ec) throw std::runtime_error("Suppression impossible : " + path_to_utf8(target) + " : " + ec.message());
}

// Returns a reference into `runs`, so the vector must outlive it. The last element is taken as the
// newest run, and any other existing run is refused.
const JournalRun& chosen_run(const JournalPlace& place, const std::vector<JournalRun>& runs,
                             const std::optional<std::string>& run_id) {
    if (runs.empty()) throw std::runtime_error("Aucune intégration à annuler dans " + path_to_utf8(place.library));
    if (!run_id) return runs.back();
    const auto it = std::find_if(runs.begin(), runs.end(), [&](const JournalRun& r) { return r.run_id == *run_id; });
    if (it == runs.end())
        throw std::runtime_error("L'intégration " + *run_id + " n'est plus dans le journal de " + path_to_utf8(place.library) +
                                 " (déjà annulée ?)");
    // Compares addresses, not ids: the run found must be the very last element of the vector.
    if (&*it != &runs.back())
        throw std::runtime_error("Une intégration plus récente, " + run_label(runs.back()) +
                                 ", a modifié la bibliothèque depuis " + run_label(*it) + " : annulez-la d'abord");
    return *it;
}

}  // namespace

UndoResult undo_integration(const JournalPlace& place, const std::optional<std::string>& run_id,
                            const UndoStepProbe& probe) {
    std::error_code ec;
    // Tested before the lock is taken because the lock file belongs to the library folder. A
    // missing folder gives the same message as a library without runs.
    if (!fs::is_directory(place.library, ec))
        throw std::runtime_error("Aucune intégration à annuler dans " + path_to_utf8(place.library));
    const FileLock lock(library_lock_file(place.library));
    const std::vector<JournalRun> runs = load_journals(place);
    // A copy, because undo_started is changed below while the loaded runs are const.
    JournalRun run = chosen_run(place, runs, run_id);
    const fs::path copies = run_folder(place, run.run_id);

    // Everything is checked before the first file is touched.
    std::vector<JournalFile> order = run.files;
    // Stable, so files of the same role keep the order the journal lists them in.
    std::stable_sort(order.begin(), order.end(),
                     [](const JournalFile& a, const JournalFile& b) { return restore_rank(a.role) < restore_rank(b.role); });
    std::vector<bool> done(order.size(), false);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const JournalFile& f = order[k];
        const FileState now = file_state(place.base / f.path);
        // After an undo that died half-way, files already put back are as before the run.
        if (run.undo_started && now == f.before) {
            done[k] = true;
            continue;
        }
        // A file the run wrote and somebody deleted since differs from `after` too, so it also
        // stops the undo.
        if (now != f.after)
            throw std::runtime_error(shown(f) + " a changé depuis l'intégration " + run_label(run) +
                                     " : annulation refusée, rien n'a été modifié");
        // The kept copy is about to become the library's file, so its state must match the one
        // recorded before the run. A file that did not exist before the run needs no copy.
        if (f.before.present && file_state(kept_copy(place, run, f)) != f.before)
            throw std::runtime_error("La copie de " + shown(f) + " gardée par l'intégration " + run_label(run) +
                                     " manque ou a changé : annulation refusée, rien n'a été modifié");
    }

    // Written before any file changes. Without this mark, a later attempt would take files already
    // put back for files changed by somebody else and refuse.
    run.undo_started = true;
    write_journal(place, run);
    const fs::path keep = copies / "undo-keep";
    fs::create_directories(keep, ec);

    UndoResult result{run.run_id, run.time, 0, 0};
    std::vector<std::size_t> applied;
    // Saved versions are named by their position in `order`, so two files with the same name in
    // different folders do not collide.
    auto run_version = [&](std::size_t k) { return keep / std::to_string(k); };
    try {
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (done[k]) continue;
            const JournalFile& f = order[k];
            const fs::path target = place.base / f.path;
            if (probe) probe(target);
            // The run's version, to put back should a later step fail.
            if (f.after.present) copy_file_with_mtime(target, run_version(k));
            // Noted after the run's version is saved but before the file is touched, so a put that
            // fails half-way is rolled back as well.
            applied.push_back(k);
            if (f.before.present) {
                put(target, kept_copy(place, run, f));
                // Counts cover this attempt only; files found already done are not included. With
                // two changed indexes and one added icon, a full undo gives restored 2 and removed
                // 1.
                ++result.restored;
            } else {
                put(target, std::nullopt);
                ++result.removed;
            }
        }
    } catch (const std::exception& e) {
        std::string failure = "Annulation interrompue : " + std::string(e.what());
        try {
            for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
                const JournalFile& f = order[*it];
                // A file the run had left absent has no saved version, so going back means
                // removing it again.
                put(place.base / f.path, f.after.present ? std::optional<fs::path>(run_version(*it)) : std::nullopt);
            }
            run.undo_started = false;
            write_journal(place, run);
            fs::remove_all(keep, ec);
        } catch (const std::exception& again) {
            // The journal still says an undo began: the next attempt finishes it.
            throw std::runtime_error(failure + " ; remise en état incomplète (" + again.what() +
                                     ") : relancez l'annulation");
        }
        throw std::runtime_error(failure + " ; la bibliothèque est restée telle que l'intégration " + run_label(run) +
                                 " l'a laissée");
    }

    // The journal goes last: until then a new attempt can finish the undo.
    if (!fs::remove(journal_file(place, run.run_id), ec) && ec)
        throw std::runtime_error("Journal non retiré : " + path_to_utf8(journal_file(place, run.run_id)) + " : " + ec.message());
    // The copies go after the journal, because a retry needs them as long as the journal exists.
    // Errors are ignored from here on: the undo itself is complete.
    fs::remove_all(copies, ec);
    if (fs::is_empty(place.folder(), ec)) fs::remove(place.folder(), ec);
    return result;
}

}  // namespace elvarin
