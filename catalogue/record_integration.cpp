/*
 * Brings icon records into a library one at a time: works out the id and target files, settles a
 * clash with what is there, copies the pictures, then adds the index entry in memory. Nothing here
 * writes the index files. The conflict answer is kept from one record to the next, so the order of
 * records can matter. A failing record is reported in the result and the following ones can still
 * go on, while a cancel tells the caller to stop.
 */
#include "catalogue/record_integration.h"

#include <stdexcept>

#include "catalogue/catalogue_entry.h"
#include "catalogue/icon_file_check.h"
#include "catalogue/icon_id.h"
#include "catalogue/integration_journal.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// Does not follow links: a broken link at a target path still counts as a file in the way, so it
// is asked about.
bool exists_on_disk(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

std::string record_label(const IconRecord& r) { return r.path.empty() ? std::string("?") : r.path; }

RecordIntegrator::RecordIntegrator(const LibraryLayout& library, LibraryIndexes& indexes, EntryTexts texts,
                                   const ConflictCallback& on_conflict,
                                   const std::function<void(const std::string&)>& say, IntegrationResult& result,
                                   IntegrationJournal* journal)
    : library_(library), indexes_(indexes), texts_(std::move(texts)), on_conflict_(on_conflict), say_(say),
      result_(result),
      journal_(journal) {}

// False means that the user cancelled. A record that failed or was skipped returns true, so the
// caller moves on to the next one.
bool RecordIntegrator::integrate(const IconRecord& rec) {
    try {
        return integrate_or_throw(rec);
    } catch (const std::exception& e) {
        result_.errors.push_back(record_label(rec) + " : " + e.what());
        say_(std::string("  ✗ Erreur : ") + e.what());
        return true;
    }
}

bool RecordIntegrator::integrate_or_throw(const IconRecord& rec) {
    if (rec.path.empty()) throw std::runtime_error("chemin du fichier manquant");
    if (rec.concept_name.empty()) throw std::runtime_error("concept manquant");
    // Can throw on parts unfit for an id, which happens before the user is asked anything or a
    // file is written.
    const Placement place = placement(rec);
    EntryList& list = indexes_.list_for(rec.animated);

    if (auto clash = conflict(place, list)) {
        switch (decide(*clash)) {
            case OverwritePolicy::cancel:
                say_("Intégration annulée par l'utilisateur (doublon).");
                return false;
            case OverwritePolicy::skip:
                result_.skipped.push_back(place.file_name);
                say_("  ⊘ Ignoré (déjà présent) : " + place.file_name);
                return true;
            case OverwritePolicy::overwrite:
                break;
        }
    }
    // Files come before the index entry. If the copy throws, the lists are unchanged and no new
    // entry names a picture that was not copied.
    copy_files(rec, place);
    const std::string name = catalogue_name(rec, texts_.concept_fr);
    ojson entry = make_catalogue_entry(rec, texts_.mode, place.icon_id, place.file_name, name, texts_.pack_name_fr,
                                       texts_.category, place.color_en);
    // Runs for every record once the answer is overwrite, even one without a clash; for an unknown
    // id it does nothing. Without it, a replaced icon would have two entries.
    if (policy_ == OverwritePolicy::overwrite) list.remove_id(place.icon_id);
    list.append(std::move(entry));
    ++result_.integrated;
    say_("  ✓ Intégré : " + place.file_name);
    return true;
}

RecordIntegrator::Placement RecordIntegrator::placement(const IconRecord& rec) const {
    Placement p;
    // An empty frame variant is passed as no variant at all. The English colour found here is
    // reused for the part check and for the catalogue entry.
    std::tie(p.icon_id, p.color_en) =
        compute_icon_id(texts_.category, rec.concept_name, rec.color_fr, rec.effect_slug,
                        rec.frame_variant.empty() ? std::nullopt : std::optional<std::string>(rec.frame_variant),
                        rec.animated);
    check_icon_id_parts(texts_.category, rec.concept_name, p.color_en, rec.effect_slug);
    p.file_name = icon_file_name(p.icon_id, rec.animated);
    p.icon_file = (rec.animated ? library_.anim_dir : library_.fixed_dir) / p.file_name;
    // A still picture is planned only for an animated icon whose preview is on disk. Otherwise
    // still_source stays empty, and both the clash test and the copy leave the still out.
    if (rec.animated && rec.static_preview_path && !rec.static_preview_path->empty() &&
        exists_on_disk(utf8_to_path(*rec.static_preview_path))) {
        p.still_source = utf8_to_path(*rec.static_preview_path);
        // The still uses the animated icon's id but the fixed naming and folder, which is how it
        // can meet the file of a fixed icon.
        p.still_file = library_.fixed_dir / icon_file_name(p.icon_id, false);
    }
    return p;
}

// The file name to ask about, or nothing when the record replaces nothing.
// Ids integrated earlier in this run count as existing: one file, one entry.
// A file already there under the name is somebody else's icon (a fixed
// icon whose concept ends in "_anim" has the name of an animated icon's
// still picture) or one the index lost: never replaced without asking.
std::optional<std::string> RecordIntegrator::conflict(const Placement& place, const EntryList& list) {
    // The main icon is tested first, so when both files clash the user is asked about that one.
    if (list.known(place.icon_id) || exists_on_disk(place.icon_file)) return place.file_name;
    if (place.still_source && exists_on_disk(place.still_file)) return place.still_file.filename().string();
    return std::nullopt;
}

OverwritePolicy RecordIntegrator::decide(const std::string& file_name) {
    // Asks at most once per integrator: if the first clash is answered with overwrite, later ones
    // are overwritten without a question. With no callback, clashes are skipped and policy_ stays
    // unset.
    if (!policy_ && on_conflict_) policy_ = on_conflict_(file_name);
    return policy_.value_or(OverwritePolicy::skip);
}

void RecordIntegrator::copy_files(const IconRecord& rec, const Placement& place) {
    const fs::path src = utf8_to_path(rec.path);
    if (!exists_on_disk(src)) throw std::runtime_error("Fichier introuvable : " + rec.path);
    // The journal has to hear of the file before it is written, since an undo depends on the state
    // from before the run.
    if (journal_) journal_->before_write(place.icon_file, JournalRole::icon);
    copy_file_with_mtime(src, place.icon_file, MAX_PICTURE_FILE_BYTES, [&](std::string_view bytes) {
        try {
            check_icon_file(bytes, rec.animated);
        } catch (const std::exception& e) {
            // Adds the source path, because the check sees only bytes and cannot say which file it
            // refused.
            throw std::runtime_error("Fichier refusé : " + rec.path + " : " + e.what());
        }
    });
    if (!place.still_source) return;
    // From here a failure is only a warning: the animated icon is already in place and still gets
    // its entry. That includes a failure of the journal call for the still, whereas the one for
    // the main icon fails the record.
    try {
        if (journal_) journal_->before_write(place.still_file, JournalRole::still);
        copy_file_with_mtime(*place.still_source, place.still_file, MAX_PICTURE_FILE_BYTES,
                             [](std::string_view bytes) { check_icon_file(bytes, false); });
    } catch (const std::exception& e) {
        result_.warnings.push_back(place.icon_id + " : " + e.what());
        say_("  ⚠ Copie frame statique échouée pour " + place.icon_id + " : " + e.what());
    }
}

}  // namespace elvarin
