#pragma once
// Integrating icon records into a library whose indexes are loaded, in two
// steps: planning (each record's id and file names, the duplicate question,
// what it will do: add, replace, replace a left-over file, skip or fail),
// which changes nothing and is all a dry run needs; then applying the plan
// (the checked copies of its files, noted in the journal first, and its index
// entry). The catalogue writer loads the indexes, plans, applies and writes
// the indexes back; each step can be tried alone.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_mode.h"
#include "catalogue/library_index.h"
#include "engine/icon_record.h"
#include "platform/confined_tree.h"

namespace elvarin {

class IntegrationJournal;

// What every entry of a run carries besides the record itself.
struct EntryTexts {
    IntegrationMode mode;
    std::string_view pack_name_fr, category;
    std::optional<std::string> concept_fr;  // French concept name typed by the user
};

// The record's path as the result lists it ("?" when it has none).
std::string record_label(const IconRecord& record);

// Where one record goes in the library and what the run will do with it.
struct PlannedIcon {
    std::size_t record = 0;  // its place in the run's records
    PlannedAction action = PlannedAction::add;
    std::string icon_id;
    std::optional<std::string> color_en;
    std::string file_name;
    std::filesystem::path icon_file;
    std::optional<std::filesystem::path> still_source;  // animated: its static preview, when there is one
    std::filesystem::path still_file;  // where that goes: the fixed folder, under the icon's id
    std::string error;                 // fail: why
};

class RecordPlanner {
public:
    // Everything is borrowed and must outlive the planner; the duplicate
    // question is asked once and its answer kept for every record.
    RecordPlanner(const LibraryLayout& library, const LibraryIndexes& indexes, const ConfinedTree& tree,
                  std::string_view category, const ConflictCallback& on_conflict);
    // Nothing when the answer to the duplicate question was "cancel" at this record.
    std::optional<PlannedIcon> plan(const IconRecord& record, std::size_t index);

private:
    PlannedIcon placement(const IconRecord& rec) const;
    std::optional<std::string> conflict(const PlannedIcon& place, bool animated, bool& left_over) const;
    bool named(const std::filesystem::path& file) const;
    OverwritePolicy decide(const std::string& file_name);

    const LibraryLayout& library_;
    const LibraryIndexes& indexes_;
    const ConfinedTree& tree_;
    std::string_view category_;
    const ConflictCallback& on_conflict_;
    std::optional<OverwritePolicy> policy_;
    std::set<std::string> planned_ids_[2];  // fixed, animated: ids this run already takes
};

class RecordIntegrator {
public:
    // Everything is borrowed and must outlive the integrator. Without a
    // journal (tests) the files are written straight away.
    RecordIntegrator(const LibraryLayout& library, LibraryIndexes& indexes, EntryTexts texts,
                     const ConflictCallback& on_conflict, const std::function<void(const std::string&)>& say,
                     IntegrationResult& result, IntegrationJournal* journal = nullptr);

    // Plans and applies one record. False when the user cancelled at it:
    // the caller stops there.
    bool integrate(const IconRecord& record);
    // Carries out a planned record: copies its files and adds its entry to
    // the loaded indexes, or lists it as skipped or failed in the result.
    // Throws JournalWriteError when the journal cannot note a change (the
    // run must stop); every other failure is the record's.
    void apply(const IconRecord& record, const PlannedIcon& planned);

private:
    void copy_files(const IconRecord& rec, const PlannedIcon& place);
    void write_noted(const std::filesystem::path& file, JournalRole role, const std::string& bytes,
                     const std::optional<timespec>& mtime);

    const LibraryLayout& library_;
    LibraryIndexes& indexes_;
    EntryTexts texts_;
    const std::function<void(const std::string&)>& say_;
    IntegrationResult& result_;
    IntegrationJournal* journal_;  // what the run will let the undo take back; none in tests
    ConfinedTree tree_;
    RecordPlanner planner_;
};

}  // namespace elvarin
