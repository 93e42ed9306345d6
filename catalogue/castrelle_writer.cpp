/*
 * Brings icon records into the personal or the official library, or only previews what that would
 * do. Both ways plan all the records against the loaded indexes; the preview stops there. A real
 * run takes the library lock, settles unfinished runs, reads the earlier journals and the indexes,
 * plans, then applies the icons, writes the indexes and, for the official library, the names file.
 * The journal ties these steps together: a commit closes the run, and an exception before that
 * rolls it back. The lock is held until the function leaves, rollback included.
 */
#include "catalogue/castrelle_writer.h"

#include <set>
#include <stdexcept>

#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "catalogue/library_index.h"
#include "catalogue/library_lock.h"
#include "catalogue/record_integration.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// What the names file needs from the run's records, failing ones included.
struct NamesSummary {
    std::set<std::string> colors;
    std::string effect;
    bool circled = false;
    // Colours gather without duplicates, the last record with an effect decides the effect, and
    // one circled record is enough to set the flag for the whole run.
    void note(const IconRecord& rec) {
        if (rec.color_fr && !rec.color_fr->empty()) colors.insert(*rec.color_fr);
        if (!rec.effect_slug.empty()) effect = name_text(rec.effect_slug);
        if (rec.frame_variant == "encercle") circled = true;
    }
};

LibraryLayout library_for(bool official, const std::optional<fs::path>& castrelle_root) {
    if (!official) return personal_library();
    std::error_code ec;
    // Checked before any folder is made or lock taken, so a wrong root leaves no trace.
    if (!castrelle_root || castrelle_root->empty() || !fs::is_directory(*castrelle_root, ec))
        throw std::runtime_error("Dossier racine Castrelle invalide");
    return official_library(*castrelle_root);
}

JournalPlace place_for(const LibraryLayout& library) {
    return library.official ? official_journal_place(library_tree_root(library)) : personal_journal_place();
}

// When cancelled_at is set, icons holds just the records before it: a cancel at index 2 of 5
// leaves plans for 0 and 1, and the callers report 2, 3 and 4 as not processed.
struct Planned {
    std::vector<PlannedIcon> icons;
    std::optional<std::size_t> cancelled_at;  // the record where the answer was "cancel"
};

Planned plan_records(const std::vector<IconRecord>& records, const LibraryLayout& library,
                     const LibraryIndexes& indexes, const ConfinedTree& tree, std::string_view category,
                     const ConflictCallback& on_conflict) {
    Planned out;
    RecordPlanner planner(library, indexes, tree, category, on_conflict);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The index goes along because a plan later finds its record through PlannedIcon::record,
        // so plans are valid only with this same vector.
        auto p = planner.plan(records[i], i);
        if (!p) {
            out.cancelled_at = i;
            break;
        }
        out.icons.push_back(std::move(*p));
    }
    return out;
}

// The latest earlier run that changed `path`.
const JournalFile* previous_change(const std::vector<JournalRun>& runs, const fs::path& path) {
    // Walks from the back, so `runs` must be in order from oldest to newest. Damaged runs are
    // passed over. The pointer returned points into `runs` and lasts only as long as that vector
    // is left unchanged.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (it->damaged.empty())
            if (const JournalFile* f = it->find(path)) return f;
    return nullptr;
}

// Notes `file`'s backup and the file itself, then backs up and writes it.
// The ".bak"'s earlier bytes need no copy when the previous run's change
// rebuilds them from the file's bytes now.
void write_noted_with_backup(IntegrationJournal& journal, const std::vector<JournalRun>& earlier, JournalFile noted,
                             const std::string& text) {
    const ConfinedTree& tree = journal.tree();
    const JournalPlace& place = journal.place();
    const fs::path file = place.base / noted.path;
    // The suffix is added to the whole name: "index.json" gives "index.json.bak". Both paths stay
    // relative to place.base, the form in which the journal is searched.
    fs::path bak_rel = noted.path;
    bak_rel += ".bak";
    FileState now, bak_now;
    try {
        now = file_state(tree, file, noted.role);
        // A file that does not exist yet gets no backup, so the state of its ".bak" is not needed.
        if (now.present) bak_now = file_state(tree, place.base / bak_rel, JournalRole::backup);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Sauvegarde impossible : ") + e.what());
    }
    noted.before = now;
    // Worked out from the text before it is written, so the journal can state the result in
    // advance.
    noted.after = bytes_state(text);
    if (now.present) {
        const JournalFile* prev = previous_change(earlier, noted.path);
        // Say the previous run turned A into B, leaving A in the ".bak". This run puts B there and
        // A would be lost, but A can be rebuilt from B if that run is rebuildable. Both states
        // must still match: if the file or its backup was changed in between, the rule does not
        // apply and a copy is wanted.
        const bool rebuilt = bak_now.present && prev && prev->rebuildable && prev->after.same_content(now) &&
                             prev->before.same_content(bak_now);
        JournalFile backup;
        backup.path = bak_rel;
        backup.role = JournalRole::backup;
        backup.after = now;
        // Noted before the backup is overwritten, while its old bytes are still there to copy.
        // Above JOURNAL_BACKUP_COPY_MAX no copy is asked for, even when the bytes cannot be
        // rebuilt.
        journal.before_write(std::move(backup), !rebuilt && bak_now.size <= JOURNAL_BACKUP_COPY_MAX, bak_now);
        backup_in_tree(tree, file);
    }
    // No copy is asked for here: the bytes about to be replaced have just gone into the ".bak".
    journal.before_write(std::move(noted), false, now);
    tree.write(file, text, FinalLink::inside_only);
}

}  // namespace

std::string_view planned_action_name(PlannedAction action) {
    switch (action) {
        case PlannedAction::add: return "add";
        case PlannedAction::replace: return "replace";
        case PlannedAction::replace_left_over: return "replace_left_over";
        case PlannedAction::skip: return "skip";
        // Leaves the switch for the shared return, which also answers for a value outside the
        // enumeration. With no default case, a compiler can warn about an action that was added
        // but not named here.
        case PlannedAction::fail: break;
    }
    return "fail";
}

IntegrationPreview plan_integration(const std::vector<IconRecord>& records, IntegrationMode mode,
                                    std::string_view category, const std::optional<fs::path>& castrelle_root,
                                    const ConflictCallback& on_conflict) {
    const LibraryLayout library = library_for(mode == IntegrationMode::admin, castrelle_root);
    std::error_code ec;
    IntegrationPreview out;
    // A personal library not made yet: nothing in it, and nothing is made for a plan.
    const bool exists = fs::is_directory(library.folder, ec);
    const ConfinedTree tree(exists || library.official ? library_tree_root(library) : fs::path("/"));
    std::optional<FileLock> lock;
    // The lock covers both the reading of the indexes and the planning, so the preview describes
    // one state of the library.
    if (exists) lock.emplace(library_lock_file(library.folder));
    const LibraryIndexes indexes = exists ? load_library_indexes(tree, library) : LibraryIndexes{};
    const Planned planned = plan_records(records, library, indexes, tree, category, on_conflict);
    for (const auto& p : planned.icons)
        out.records.push_back({record_label(records[p.record]), p.file_name, p.action, p.error});
    if (planned.cancelled_at) {
        out.cancelled = true;
        // Starts at the cancelling record itself, since that one was not planned either.
        for (std::size_t k = *planned.cancelled_at; k < records.size(); ++k) out.not_processed.push_back(records[k].path);
    }
    return out;
}

IntegrationResult integrate_records(const std::vector<IconRecord>& records, IntegrationMode mode,
                                    std::string_view pack_name_fr, std::string_view category,
                                    const std::optional<fs::path>& castrelle_root, const ConflictCallback& on_conflict,
                                    const LogCallback& log, const std::optional<ConceptNames>& concept_i18n,
                                    const LockWaitCallback& on_lock_wait) {
    const std::function<void(const std::string&)> say = [&](const std::string& line) {
        if (!log) return;
        try {
            log(line);
        } catch (...) {
            // A log that fails must not change what is written.
        }
    };

    // Names typed on a command line may carry any bytes: stored as the ids are.
    std::optional<ConceptNames> concept_names;
    if (concept_i18n) {
        concept_names.emplace();
        for (const auto& [lang, name] : *concept_i18n) (*concept_names)[lang] = name_text(name);
    }
    const LibraryLayout library = library_for(mode == IntegrationMode::admin, castrelle_root);
    make_library_folders(library);
    const JournalPlace place = place_for(library);
    const ConfinedTree tree(library_tree_root(library));
    const FileLock lock = lock_library(library.folder, [&](const std::optional<long>& holder) {
        say(lock_wait_text(library.folder, holder));
        if (on_lock_wait) on_lock_wait(holder);
    });
    // Done under the lock, so a run that another process is still making is not taken for an
    // abandoned one, and before the journals and indexes are read, so that both describe the
    // settled files.
    recover_unfinished_runs(tree, place, say);
    const std::vector<JournalRun> earlier = load_journals(place);
    LibraryIndexes indexes = load_library_indexes(tree, library);
    // Conflicts are all asked about here, before the first icon is written. The lock stays held
    // while the user answers.
    const Planned planned = plan_records(records, library, indexes, tree, category, on_conflict);

    // From here every change is noted first; a journal that cannot be
    // started stops the run before its first change.
    IntegrationJournal journal(tree, place, std::string(mode_name(mode)));
    EntryTexts text{mode, pack_name_fr, category, std::nullopt};
    if (concept_names)
        if (auto it = concept_names->find("fr"); it != concept_names->end()) text.concept_fr = it->second;

    IntegrationResult result;
    NamesSummary names;
    // Failures from here on are rolled back. Those above go straight to the caller, as no icon or
    // index entry of this run has been written yet.
    try {
        RecordIntegrator integrator(library, indexes, std::move(text), nullptr, say, result, &journal);
        std::size_t next = 0;
        for (; next < planned.icons.size(); ++next) {
            // Looked at between icons only, so one that has begun is finished. An interrupted run
            // still goes on to write its indexes and commit what it applied.
            if (interrupt_requested()) break;
            const PlannedIcon& p = planned.icons[next];
            names.note(records[p.record]);
            integrator.apply(records[p.record], p);
        }
        if (next < planned.icons.size()) {
            // Runs to the end of the records, so it also covers any after a cancel; that is why
            // the cancel is only an else branch. Stopping before the third of five reports indices
            // 2, 3 and 4.
            for (std::size_t k = planned.icons[next].record; k < records.size(); ++k)
                result.not_processed.push_back(records[k].path);
            say("Intégration interrompue : " + std::to_string(result.not_processed.size()) + " icône(s) non traitée(s).");
        } else if (planned.cancelled_at) {
            names.note(records[*planned.cancelled_at]);
            say("Intégration annulée par l'utilisateur (doublon).");
            result.cancelled = true;
            for (std::size_t k = *planned.cancelled_at; k < records.size(); ++k) result.not_processed.push_back(records[k].path);
        }

        // Written after the loop, so a run of many icons rewrites an index once and not once per
        // icon.
        for (IndexWrite& w : index_writes(library, indexes)) {
            JournalFile noted;
            noted.path = w.path.lexically_relative(place.base);
            noted.role = JournalRole::index;
            noted.lists = std::move(w.lists);
            // Kept for later runs: write_noted_with_backup reads it to decide whether the old
            // backup needs a copy.
            noted.rebuildable = w.was_rebuildable;
            write_noted_with_backup(journal, earlier, std::move(noted), w.text);
        }

        // castrelle_root has a value here, since library_for throws for an official library
        // without one.
        if (library.official && concept_names && result.integrated > 0) {
            try {
                const fs::path js = names_file_path(*castrelle_root);
                std::error_code ec;
                if (!fs::exists(js, ec)) throw std::runtime_error("icon-names-i18n.js introuvable : " + path_to_utf8(js));
                // The file has a lock of its own, taken before the read and kept through the
                // write, so no change made under that lock in between is overwritten.
                const FileLock names_lock(lock_file_for(js));
                NamesFileChange change = names_file_change(tree.read(js, FinalLink::inside_only), *concept_names,
                                                           names.colors, names.effect, names.circled ? "encercle" : "");
                // With nothing to add, the file is neither noted nor rewritten, and its ".bak"
                // keeps its earlier content.
                if (!change.lines.empty()) {
                    JournalFile noted;
                    noted.path = js.lexically_relative(place.base);
                    noted.role = JournalRole::names_file;
                    noted.names_lines = change.lines;
                    noted.rebuildable = change.was_rebuildable;
                    write_noted_with_backup(journal, earlier, std::move(noted), change.text);
                }
                say("  ✓ " + std::to_string(change.lines.size()) + " entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
            } catch (const JournalWriteError&) {
                // A journal failure has to reach the outer handler and undo the whole run. Other
                // errors with the names file are only reported, and the icons stay.
                throw;
            } catch (const std::exception& e) {
                result.errors.push_back(std::string("i18n : ") + e.what());
                say(std::string("  ✗ Erreur écriture i18n : ") + e.what());
            }
        }
        if (journal.commit(journal_runs_kept())) result.run_id = journal.run().run_id;
    } catch (const std::exception& e) {
        // What the run changed goes back; should that fail too, the journal
        // stays unfinished and the next run rolls it back.
        std::string back = "rien n'a été modifié";
        try {
            // Runs with the library lock still held, so no other run can start on half-restored
            // files.
            roll_back_run(tree, place, journal.run());
        } catch (const std::exception& again) {
            back = std::string("retour en arrière incomplet (") + again.what() + "), le prochain passage le termine";
        }
        // The first cause comes before the outcome of the rollback. The partial result is dropped,
        // so a caller gets either a result or this error.
        throw std::runtime_error(std::string(e.what()) + " ; " + back);
    }
    return result;
}

}  // namespace elvarin
