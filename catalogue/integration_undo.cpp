/*
 * Puts the files changed by a journalled run back to their earlier bytes and removes those it had
 * added. The entry points at the end load the journals, pick a run and hand it to TakeBack. That
 * class first compares every file with the journal and gathers the earlier bytes in memory, then
 * notes the undo, rewrites the files in rank order and deletes the journal last. When a write
 * fails, the steps applied so far are taken back in reverse. undo_integration takes the library's
 * lock itself; the other two expect their caller to hold it.
 */
#include "catalogue/integration_undo.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include "catalogue/library_index.h"
#include "catalogue/names_file.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/json_lossless.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The indexes first, so that no index names an icon while it goes away; a
// backup after its file, whose earlier bytes rebuild it.
int restore_rank(JournalRole role) {
    // A lower rank is put back earlier. An index, its backup and an added icon get 0, 2 and 4, so
    // the icon goes only after the index has been rewritten.
    switch (role) {
        case JournalRole::index: return 0;
        case JournalRole::names_file: return 1;
        case JournalRole::backup: return 2;
        case JournalRole::still: return 3;
        case JournalRole::icon: break;
    }
    return 4;
}

std::string run_label(const JournalRun& run) {
    return run.time.empty() ? run.run_id : run.run_id + " (" + run.time + ")";
}

std::string shown(const JournalFile& f) { return path_to_utf8(f.path.generic_string()); }

std::int64_t to_ns(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }
// Quotient and remainder split the count that to_ns makes: 2'000'000'005 gives 2 s and 5 ns.
timespec from_ns(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// A file as check() finds it. The bytes and time are kept so that put_back can write this version
// again; an absent file has neither.
struct Current {
    FileState state;
    std::optional<std::string> bytes;
    std::optional<timespec> mtime;
};

// Absence is a normal answer, since a run that died may not have written the file yet. Anything
// else that is not a regular file throws.
Current read_current(const ConfinedTree& tree, const fs::path& file, JournalRole role) {
    const TreeFileInfo info = tree.info(file, link_rule(role));
    if (!info.present) return {};
    if (!info.regular) throw std::runtime_error(path_to_utf8(file) + " n'est pas un fichier");
    std::string bytes = tree.read(file, link_rule(role), MAX_PICTURE_FILE_BYTES);
    Current c;
    c.state = bytes_state(bytes, to_ns(info.mtime));
    c.bytes = std::move(bytes);
    c.mtime = info.mtime;
    return c;
}

// One journalled file's part in the undo, filled by check() before run() writes anything. It
// points into the run's own list of files, which must outlive it.
struct Step {
    const JournalFile* file = nullptr;
    fs::path target;
    Current now;
    bool done = false;   // already as before the run
    bool leave = false;  // a backup whose earlier bytes are no longer kept
    std::optional<std::string> bytes_before;  // nothing: the file goes
    std::optional<timespec> time_before;
};

// The text promises that nothing was modified, so this may be thrown only while check() runs,
// before the journal is marked.
std::runtime_error refused_copy(const JournalFile& f, const JournalRun& run) {
    return std::runtime_error("La copie de " + shown(f) + " gardée par l'intégration " + run_label(run) +
                              " manque ou a changé : annulation refusée, rien n'a été modifié");
}

// The kept copy's bytes: a plain file of the journal with no other name (a
// hard link planted to a file elsewhere has two) and the noted content.
std::string kept_bytes(const ConfinedTree& tree, const JournalPlace& place, const JournalRun& run, const JournalFile& f,
                       std::optional<timespec>& time) {
    const fs::path copy = kept_copy(place, run, f);
    TreeFileInfo info;
    try {
        info = tree.info(copy, FinalLink::refuse);
    } catch (const std::exception&) {
        throw refused_copy(f, run);
    }
    if (!info.present || !info.regular || info.links != 1) throw refused_copy(f, run);
    std::string bytes = tree.read(copy, FinalLink::refuse, MAX_PICTURE_FILE_BYTES);
    // The content must still be the one noted before the run, or altered bytes would be written
    // into the library.
    if (!bytes_state(bytes).same_content(f.before)) throw refused_copy(f, run);
    // A noted time of 0 counts as none, and the copy's own modification time is used instead.
    time = f.before.mtime_ns != 0 ? std::optional(from_ns(f.before.mtime_ns)) : std::optional(info.mtime);
    return bytes;
}

// An index's or the names file's earlier bytes from its bytes after the run.
std::optional<std::string> rebuilt_before(const JournalFile& f, const std::string& after, bool personal) {
    // A change that does not fit the bytes makes the inverse throw. Here that only means no
    // result, because the caller decides whether to refuse or to leave the file.
    try {
        if (f.role == JournalRole::index && !f.lists.empty()) return index_text_before(after, f.lists, personal);
        if (f.role == JournalRole::names_file && !f.names_lines.empty()) return names_text_before(after, f.names_lines);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Appends to the whole name, so index.json gives index.json.bak. What is found is only a
// candidate, which fits() in earlier_bytes accepts or drops.
std::optional<std::string> bak_bytes(const ConfinedTree& tree, const fs::path& file) {
    fs::path bak = file;
    bak += ".bak";
    try {
        const TreeFileInfo info = tree.info(bak, FinalLink::refuse);
        if (info.present && info.regular) return tree.read(bak, FinalLink::refuse, MAX_JSON_FILE_BYTES);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Takes back one run, with a single call of run(). The tree, place and runs are held by reference
// and must outlive the object.
class TakeBack {
public:
    // `which` must be a valid place in `runs`, as it is not checked. A base equal to the library
    // folder marks a personal library, whose index rebuilt_before must read as one object.
    TakeBack(const ConfinedTree& tree, const JournalPlace& place, const std::vector<JournalRun>& runs, std::size_t which)
        : tree_(tree), place_(place), runs_(runs), run_(runs[which]), which_(which),
          personal_(place.base == place.library) {}

    // The order makes an interruption recoverable: check() may refuse with nothing touched, the
    // note comes before the first file changes, and the journal outlives the last change.
    UndoResult run(const UndoStepProbe& probe) {
        check();
        mark(true);
        UndoResult result{run_.run_id, run_.time, 0, 0, {}, {}};
        std::vector<std::size_t> applied;
        try {
            for (std::size_t k = 0; k < steps_.size(); ++k) {
                Step& s = steps_[k];
                if (s.done) continue;
                if (s.leave) {
                    result.backups_left.push_back(shown(*s.file));
                    continue;
                }
                if (probe) probe(s.target);
                // Recorded before the write, so a put that fails part-way is taken back as well. A
                // throw from the probe comes earlier and leaves this file out.
                applied.push_back(k);
                put(s.target, s.file->role, s.bytes_before, s.time_before);
                // Counting icons alone, a run that replaced one and added two gives 1 restored and
                // 2 removed.
                ++(s.bytes_before ? result.restored : result.removed);
            }
        } catch (const std::exception& e) {
            put_back(applied, e.what());
        }
        // run_ still holds what was loaded, so the note just written does not count: only a run
        // without an end or an undo begun earlier leads to this search.
        if (!run_.done || run_.undo_started) remove_temporaries();
        // The journal goes last: until then a new attempt can finish the undo.
        remove_journal(place_, run_);
        std::error_code ec;
        if (fs::is_empty(place_.folder(), ec)) fs::remove(place_.folder(), ec);
        return result;
    }

private:
    void check() {
        for (const JournalFile& f : run_.files) steps_.push_back(Step{&f, place_.base / f.path, {}, false, false, {}, {}});
        // A backup must follow its original here too, not just when writing: earlier_bytes starts
        // from the original's bytes_before, which has to be filled by then.
        std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
            return restore_rank(a.file->role) < restore_rank(b.file->role);
        });
        // Everything is read and checked before the first file is touched.
        for (Step& s : steps_) {
            const JournalFile& f = *s.file;
            try {
                s.now = read_current(tree_, s.target, f.role);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string(e.what()) + " : annulation refusée, rien n'a été modifié");
            }
            if (s.now.state.same_content(f.after)) {
                // to be put back
            } else if (s.now.state.same_content(f.before) && (run_.undo_started || !run_.done)) {
                s.done = true;  // an undo or a run that died left this one as before
            } else {
                // A finished run whose undo never began also lands here when the file is back at
                // its earlier content: something else must have put it there.
                throw std::runtime_error(shown(f) + " a changé depuis l'intégration " + run_label(run_) +
                                         " : annulation refusée, rien n'a été modifié");
            }
            if (!s.done) earlier_bytes(s);
        }
    }

    // Finds the bytes to write back, trying the kept copy first. A file that did not exist before
    // the run returns with bytes_before empty, which put() takes as removal.
    void earlier_bytes(Step& s) {
        const JournalFile& f = *s.file;
        if (!f.before.present) return;
        if (!f.copy.empty()) {
            s.bytes_before = kept_bytes(tree_, place_, run_, f, s.time_before);
            return;
        }
        s.time_before = from_ns(f.before.mtime_ns);
        // Each candidate must match the content noted before the run, so a backup overwritten
        // since is dropped rather than written.
        auto fits = [&](const std::optional<std::string>& bytes) { return bytes && bytes_state(*bytes).same_content(f.before); };
        if (f.role == JournalRole::index || f.role == JournalRole::names_file) {
            // The run's own backup holds them, or its change rebuilds them.
            auto bytes = bak_bytes(tree_, s.target);
            if (!fits(bytes)) bytes = rebuilt_before(f, *s.now.bytes, personal_);
            if (!fits(bytes))
                throw std::runtime_error("L'état de " + shown(f) + " avant l'intégration " + run_label(run_) +
                                         " ne peut plus être rétabli : annulation refusée, rien n'a été modifié");
            s.bytes_before = std::move(bytes);
            return;
        }
        if (f.role == JournalRole::backup) {
            // The backup held the file as it was before the previous run that changed it.
            std::optional<std::string> bytes;
            const fs::path original = f.path.parent_path() / f.path.stem();
            // Say an index went from v1 to v2 in the run before and to v3 in this one: its backup
            // now holds v2 and held v1. Undoing this run gives the index v2 again, and reversing
            // the earlier run's changes on v2 yields v1 for the backup.
            if (const std::string* original_before = earlier_bytes_of(original))
                if (const JournalFile* prev = previous_change(original, bytes_state(*original_before)))
                    bytes = rebuilt_before(*prev, *original_before, personal_);
            if (fits(bytes))
                s.bytes_before = std::move(bytes);
            else
                s.leave = true;
            return;
        }
        // Icons and stills get this far. With no copy there is nothing to rebuild an image from,
        // so the whole undo is refused.
        throw std::runtime_error("La copie de " + shown(f) + " manque dans le journal de l'intégration " + run_label(run_) +
                                 " : annulation refusée, rien n'a été modifié");
    }

    // The bytes the file at `path` (of this run) has once the undo is done.
    const std::string* earlier_bytes_of(const fs::path& path) const {
        // A step already done has its earlier bytes on disk, as read by check(); any other has
        // them in bytes_before. Null means an unlisted path or no earlier bytes.
        for (const Step& s : steps_)
            if (s.file->path == path) return s.done ? (s.now.bytes ? &*s.now.bytes : nullptr) : (s.bytes_before ? &*s.bytes_before : nullptr);
        return nullptr;
    }

    const JournalFile* previous_change(const fs::path& path, const FileState& after) const {
        // Counts down from the run just before this one: with which_ at 2 it looks at 1, then 0. A
        // damaged journal ends the search, as it might hide a change to this file. The first run
        // that lists the path settles the matter; a different end state gives null, because
        // something else changed the file in between.
        for (std::size_t i = which_; i-- > 0;) {
            if (!runs_[i].damaged.empty()) return nullptr;
            if (const JournalFile* f = runs_[i].find(path)) return f->after.same_content(after) ? f : nullptr;
        }
        return nullptr;
    }

    void put(const fs::path& target, JournalRole role, const std::optional<std::string>& bytes,
             const std::optional<timespec>& time) const {
        const bool icon = role == JournalRole::icon || role == JournalRole::still;
        if (bytes)
            tree_.write(target, *bytes, link_rule(role), icon ? Durability::fast : Durability::synced, time);
        else
            tree_.remove(target);
    }

    [[noreturn]] void put_back(const std::vector<std::size_t>& applied, const std::string& what) {
        const std::string failure = "Annulation interrompue : " + what;
        try {
            // In reverse order the indexes come back last, once the icons they name are there
            // again.
            for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
                const Step& s = steps_[*it];
                put(s.target, s.file->role, s.now.bytes, s.now.mtime);
            }
            mark(false);
        } catch (const std::exception& again) {
            // The journal still says an undo began: the next attempt finishes it.
            throw std::runtime_error(failure + " ; remise en état incomplète (" + again.what() +
                                     ") : relancez l'annulation");
        }
        throw std::runtime_error(failure + " ; la bibliothèque est restée telle que l'intégration " + run_label(run_) +
                                 " l'a laissée");
    }

    // Notes in the journal that an undo began (or was given up), before its first change.
    // A run that never finished needs no note: whoever finds it rolls it
    // back, and its journal may be the very thing that could not be written.
    void mark(bool started) const {
        if (!run_.done) return;
        if (!run_.legacy) {
            append_journal_line(tree_, place_, run_, parse_json_lossless(started ? UNDO_STARTED_LINE : UNDO_ABANDONED_LINE),
                                Durability::synced);
            return;
        }
        const fs::path file = journal_file(place_, run_);
        ojson j = parse_json_lossless(tree_.read(file, FinalLink::refuse));
        if (started)
            j["undo_started"] = true;
        else
            j.erase("undo_started");
        tree_.write(file, j.dump(2) + "\n", FinalLink::refuse);
    }

    // A run killed while it wrote a file left its temporary file: no one else
    // writes into these folders without the library's lock, which we hold.
    void remove_temporaries() const {
        // A set, so a folder with many of the run's files is searched once. Subfolders are not
        // entered.
        std::set<fs::path> folders{place_.folder()};
        for (const JournalFile& f : run_.files) folders.insert((place_.base / f.path).parent_path());
        for (const fs::path& folder : folders) {
            std::error_code ec;
            for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                if (is_own_temporary_name(it->path().filename().string())) {
                    try {
                        tree_.remove(it->path());
                    } catch (const std::exception&) {
                        // Removed by a later write into the folder, once it is old.
                    }
                }
        }
    }

    const ConfinedTree& tree_;
    const JournalPlace& place_;
    const std::vector<JournalRun>& runs_;
    const JournalRun& run_;
    std::size_t which_;
    bool personal_;
    std::vector<Step> steps_;
};

std::size_t chosen_run(const JournalPlace& place, const std::vector<JournalRun>& runs, const std::optional<std::string>& run_id) {
    const auto dropped = last_dropped_run(place);
    const std::string kept = std::to_string(journal_runs_kept());
    if (runs.empty()) {
        if (dropped)
            throw std::runtime_error("Aucune intégration à annuler dans " + path_to_utf8(place.library) +
                                     " : les intégrations jusqu'à " + *dropped + " sont plus anciennes que les " + kept +
                                     " que le journal garde (réglage " + std::string(JOURNAL_RUNS_KEPT_KEY) + ")");
        throw std::runtime_error("Aucune intégration à annuler dans " + path_to_utf8(place.library));
    }
    std::size_t at = runs.size() - 1;
    if (run_id) {
        const auto it = std::find_if(runs.begin(), runs.end(), [&](const JournalRun& r) { return r.run_id == *run_id; });
        if (it == runs.end()) {
            // The first six characters are compared as text: with a dropped id starting 000012, a
            // request for 000007 is called too old, while one for 000015 gets the message below.
            if (dropped && run_id->substr(0, 6) <= dropped->substr(0, 6))
                throw std::runtime_error("L'intégration " + *run_id + " est plus ancienne que les " + kept +
                                         " que le journal de " + path_to_utf8(place.library) +
                                         " garde : elle ne peut plus être annulée (réglage " +
                                         std::string(JOURNAL_RUNS_KEPT_KEY) + ")");
            throw std::runtime_error("L'intégration " + *run_id + " n'est plus dans le journal de " +
                                     path_to_utf8(place.library) + " (déjà annulée ?)");
        }
        if (&*it != &runs.back())
            throw std::runtime_error("Une intégration plus récente, " + run_label(runs.back()) +
                                     ", a modifié la bibliothèque depuis " + run_label(*it) + " : annulez-la d'abord");
        at = static_cast<std::size_t>(it - runs.begin());
    }
    if (!runs[at].damaged.empty())
        throw std::runtime_error("L'intégration " + runs[at].run_id + " ne peut pas être annulée, ni les plus anciennes : " +
                                 runs[at].damaged);
    return at;
}

bool unfinished(const JournalRun& run) { return run.damaged.empty() && (!run.done || run.undo_started); }

}  // namespace

UndoResult undo_integration(const JournalPlace& place, const std::optional<std::string>& run_id, const UndoStepProbe& probe,
                            const LockWaitCallback& on_lock_wait) {
    std::error_code ec;
    if (!fs::is_directory(place.library, ec))
        throw std::runtime_error("Aucune intégration à annuler dans " + path_to_utf8(place.library));
    const ConfinedTree tree(place.base);
    const FileLock lock = lock_library(place.library, on_lock_wait);
    // Loaded only once the lock is held, so another process that takes the same lock cannot change
    // the journals behind this list.
    const std::vector<JournalRun> runs = load_journals(place);
    note_damaged_journals(tree, place, runs);
    // An undo or a run that died comes before anything else.
    if (!runs.empty() && unfinished(runs.back())) {
        // The requested run_id is not looked up here; the caller sees from `kind` that another
        // call is needed for it.
        UndoResult r = TakeBack(tree, place, runs, runs.size() - 1).run(probe);
        // mark() writes no note for a run without an end, so undo_started points to a finished run
        // whose undo was cut short.
        r.kind = runs.back().undo_started ? UndoResult::Kind::finished_interrupted_undo
                                          : UndoResult::Kind::rolled_back_interrupted_run;
        return r;
    }
    return TakeBack(tree, place, runs, chosen_run(place, runs, run_id)).run(probe);
}

void recover_unfinished_runs(const ConfinedTree& tree, const JournalPlace& place,
                             const std::function<void(const std::string&)>& say) {
    const std::vector<JournalRun> runs = load_journals(place);
    note_damaged_journals(tree, place, runs);
    // Newest first, because an older run's files may match its journal again only after the later
    // run is taken back. The list need not be reloaded, as previous_change looks only at older
    // places.
    for (std::size_t i = runs.size(); i-- > 0;) {
        const JournalRun& run = runs[i];
        if (!run.damaged.empty()) {
            if (say) say("  ⚠ Intégration " + run.run_id + " : " + run.damaged + " ; elle et les plus anciennes ne peuvent plus être annulées");
            continue;
        }
        if (!unfinished(run)) continue;
        try {
            const UndoResult r = TakeBack(tree, place, runs, i).run(nullptr);
            const std::string counts = std::to_string(r.restored) + " fichier(s) remis, " + std::to_string(r.removed) + " retiré(s)";
            if (say)
                say(run.undo_started ? "Annulation interrompue de l'intégration " + run_label(run) + " terminée : " + counts
                                     : "Intégration " + run_label(run) + " interrompue avant sa fin : annulée (" + counts + ")");
        } catch (const std::exception& e) {
            // Told, not thrown: the loop goes on to the older runs and the caller is not stopped.
            if (say) say("  ⚠ Intégration " + run_label(run) + " interrompue, non reprise : " + e.what());
        }
    }
}

// The journals are loaded anew because TakeBack needs the run's place among the older ones to
// rebuild backups. An id that is not in the journal does nothing.
void roll_back_run(const ConfinedTree& tree, const JournalPlace& place, const JournalRun& run) {
    const std::vector<JournalRun> runs = load_journals(place);
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].run_id == run.run_id) {
            if (!runs[i].damaged.empty()) throw std::runtime_error(runs[i].damaged);
            TakeBack(tree, place, runs, i).run(nullptr);
            return;
        }
}

}  // namespace elvarin
