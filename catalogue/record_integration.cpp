/*
 * Turns icon records into library files and index entries, with deciding kept apart from doing.
 * The planner works out a record's id and target paths, looks for clashes in the loaded entries,
 * the ids already planned and the disk, and picks an action without writing. The integrator
 * carries it out: it checks the source bytes, notes the write in the journal when there is one,
 * writes, then updates the entry list in memory. An ordinary failure is recorded against its
 * record, while a journal failure goes up to the caller.
 */
#include "catalogue/record_integration.h"

#include <stdexcept>
#include <sys/stat.h>

#include "catalogue/catalogue_entry.h"
#include "catalogue/icon_file_check.h"
#include "catalogue/icon_id.h"
#include "catalogue/integration_journal.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// Looks at the link itself, so a dangling link counts as present; an error while looking counts as
// absent.
bool exists_on_disk(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Follows links, so a linked source gives its target's time; no value when the file cannot be
// examined.
std::optional<timespec> modification_time(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim;
}

std::string read_source(const fs::path& src, const std::string& label) {
    try {
        return read_file_bytes(src, MAX_PICTURE_FILE_BYTES);
    } catch (const FileReadError& e) {
        if (e.why() == ReadFailure::missing) throw std::runtime_error("Fichier introuvable : " + label);
        throw;
    }
}

}  // namespace

std::string record_label(const IconRecord& r) { return r.path.empty() ? std::string("?") : r.path; }

// ---- planning ---------------------------------------------------------------

RecordPlanner::RecordPlanner(const LibraryLayout& library, const LibraryIndexes& indexes, const ConfinedTree& tree,
                             std::string_view category, const ConflictCallback& on_conflict)
    : library_(library), indexes_(indexes), tree_(tree), category_(category), on_conflict_(on_conflict) {}

std::optional<PlannedIcon> RecordPlanner::plan(const IconRecord& rec, std::size_t index) {
    PlannedIcon p;
    try {
        if (rec.path.empty()) throw std::runtime_error("chemin du fichier manquant");
        if (rec.concept_name.empty()) throw std::runtime_error("concept manquant");
        p = placement(rec);
    } catch (const std::exception& e) {
        // A bad record becomes a planned failure rather than an exception, so planning can go on
        // to the next record; apply() raises the stored text later.
        p.action = PlannedAction::fail;
        p.error = e.what();
        p.record = index;
        return p;
    }
    p.record = index;
    bool left_over = false;
    if (auto clash = conflict(p, rec.animated, left_over)) {
        switch (decide(*clash)) {
            case OverwritePolicy::cancel: return std::nullopt;
            case OverwritePolicy::skip: p.action = PlannedAction::skip; return p;
            case OverwritePolicy::overwrite: p.action = PlannedAction::replace; break;
        }
    } else if (left_over) {
        p.action = PlannedAction::replace_left_over;
    }
    // Only records that will write reach this line; skipped and failed ones reserve nothing. Of
    // two records giving the same new id, the first plans as an add and the second is a clash that
    // goes to the duplicate answer.
    planned_ids_[rec.animated ? 1 : 0].insert(p.icon_id);
    return p;
}

PlannedIcon RecordPlanner::placement(const IconRecord& rec) const {
    PlannedIcon p;
    std::tie(p.icon_id, p.color_en) =
        compute_icon_id(category_, rec.concept_name, rec.color_fr, rec.effect_slug,
                        rec.frame_variant.empty() ? std::nullopt : std::optional<std::string>(rec.frame_variant),
                        rec.animated);
    check_icon_id_parts(category_, rec.concept_name, p.color_en, rec.effect_slug);
    p.file_name = icon_file_name(p.icon_id, rec.animated);
    p.icon_file = (rec.animated ? library_.anim_dir : library_.fixed_dir) / utf8_to_path(p.file_name);
    // A link planted where the icon goes is never written through.
    tree_.real_location(p.icon_file, FinalLink::refuse);
    // The still picture is optional: when the preview is not given or not on disk, still_source
    // stays empty and the later steps neither check nor copy one.
    if (rec.animated && rec.static_preview_path && !rec.static_preview_path->empty() &&
        exists_on_disk(utf8_to_path(*rec.static_preview_path))) {
        p.still_source = utf8_to_path(*rec.static_preview_path);
        p.still_file = library_.fixed_dir / utf8_to_path(icon_file_name(p.icon_id, false));
    }
    return p;
}

// Builds the path in the form the loaded set uses, relative with forward slashes; any other form
// would miss, and a named file would pass for a left-over.
bool RecordPlanner::named(const fs::path& file) const {
    return indexes_.named_files.count(path_to_utf8(file.lexically_relative(library_.folder).generic_string())) > 0;
}

// The file name to ask about, or nothing when the record replaces nothing
// that is somebody's. Ids this run takes already count as existing: one
// file, one entry. A file under the name that an entry names is somebody
// else's icon (a fixed icon whose concept ends in "_anim" has the name of an
// animated icon's still picture): never replaced without asking. A file no
// entry names is what an unfinished run left (`left_over`): it is replaced.
std::optional<std::string> RecordPlanner::conflict(const PlannedIcon& place, bool animated, bool& left_over) const {
    const EntryList& list = animated ? indexes_.animated : indexes_.fixed;
    // Fixed and animated ids are kept apart, so the same id may be taken once in each list.
    if (list.known(place.icon_id) || planned_ids_[animated ? 1 : 0].count(place.icon_id)) return place.file_name;
    if (exists_on_disk(place.icon_file)) {
        if (named(place.icon_file)) return place.file_name;
        // No return yet: the still picture's place may hold a file that an entry names, and that
        // one must be asked about.
        left_over = true;
    }
    if (place.still_source && exists_on_disk(place.still_file)) {
        if (named(place.still_file)) return path_to_utf8(place.still_file.filename());
        left_over = true;
    }
    return std::nullopt;
}

// With no callback to ask, nothing is stored and every clash comes out as a skip.
OverwritePolicy RecordPlanner::decide(const std::string& file_name) {
    if (!policy_ && on_conflict_) policy_ = on_conflict_(file_name);
    return policy_.value_or(OverwritePolicy::skip);
}

// ---- applying ---------------------------------------------------------------

RecordIntegrator::RecordIntegrator(const LibraryLayout& library, LibraryIndexes& indexes, EntryTexts texts,
                                   const ConflictCallback& on_conflict,
                                   const std::function<void(const std::string&)>& say, IntegrationResult& result,
                                   IntegrationJournal* journal)
    : library_(library), indexes_(indexes), texts_(std::move(texts)), say_(say), result_(result), journal_(journal),
      tree_(library_tree_root(library)), planner_(library_, indexes_, tree_, texts_.category, on_conflict) {}

bool RecordIntegrator::integrate(const IconRecord& rec) {
    const auto planned = planner_.plan(rec, 0);
    if (!planned) {
        say_("Intégration annulée par l'utilisateur (doublon).");
        return false;
    }
    apply(rec, *planned);
    return true;
}

void RecordIntegrator::apply(const IconRecord& rec, const PlannedIcon& place) {
    try {
        switch (place.action) {
            // Thrown into the handler below, so a planned failure is reported the same way as one
            // met while copying.
            case PlannedAction::fail: throw std::runtime_error(place.error);
            case PlannedAction::skip:
                result_.skipped.push_back(place.file_name);
                say_("  ⊘ Ignoré (déjà présent) : " + place.file_name);
                return;
            case PlannedAction::add:
            case PlannedAction::replace:
            case PlannedAction::replace_left_over: break;
        }
        // Files go before the entry: when the icon's copy throws, the list is untouched and gains
        // no entry for an icon that was not stored.
        copy_files(rec, place);
        const std::string name = catalogue_name(rec, texts_.concept_fr);
        ojson entry = make_catalogue_entry(rec, texts_.mode, place.icon_id, place.file_name, name, texts_.pack_name_fr,
                                           texts_.category, place.color_en);
        EntryList& list = indexes_.list_for(rec.animated);
        // Removal goes by id, so it must come before the append or it would take the new entry
        // too. A left-over file has no entry under this id to remove.
        if (place.action == PlannedAction::replace) list.remove_id(place.icon_id);
        list.append(std::move(entry));
        ++result_.integrated;
        if (place.action == PlannedAction::replace_left_over)
            say_("  ↻ Fichier d'une intégration inachevée remplacé : " + place.file_name);
        say_("  ✓ Intégré : " + place.file_name);
    } catch (const JournalWriteError&) {
        throw;
    } catch (const std::exception& e) {
        result_.errors.push_back(record_label(rec) + " : " + e.what());
        say_(std::string("  ✗ Erreur : ") + e.what());
    }
}

void RecordIntegrator::write_noted(const fs::path& file, JournalRole role, const std::string& bytes,
                                   const std::optional<timespec>& mtime) {
    // The note comes before the write and carries the state of the new bytes; if noting throws,
    // the file is left untouched.
    if (journal_) {
        JournalFile noted;
        noted.path = file.lexically_relative(journal_->place().base);
        noted.role = role;
        noted.after = bytes_state(bytes);
        journal_->before_write(std::move(noted), true);
    }
    tree_.write(file, bytes, FinalLink::refuse, Durability::fast, mtime);
}

void RecordIntegrator::copy_files(const IconRecord& rec, const PlannedIcon& place) {
    const fs::path src = utf8_to_path(rec.path);
    const std::string bytes = read_source(src, rec.path);
    try {
        // The bytes checked here are the very ones written below, so a source that changes on disk
        // meanwhile does not alter what is stored.
        check_icon_file(bytes, rec.animated);
    } catch (const std::exception& e) {
        throw std::runtime_error("Fichier refusé : " + rec.path + " : " + e.what());
    }
    write_noted(place.icon_file, JournalRole::icon, bytes, modification_time(src));
    if (!place.still_source) return;
    // The icon is already written by now, so a bad still picture costs only a warning and the
    // entry is still added; a journal failure is passed on because it must stop the run.
    try {
        const std::string still = read_source(*place.still_source, path_to_utf8(*place.still_source));
        check_icon_file(still, false);
        write_noted(place.still_file, JournalRole::still, still, modification_time(*place.still_source));
    } catch (const JournalWriteError&) {
        throw;
    } catch (const std::exception& e) {
        result_.warnings.push_back(place.icon_id + " : " + e.what());
        say_("  ⚠ Copie frame statique échouée pour " + place.icon_id + " : " + e.what());
    }
}

}  // namespace elvarin
