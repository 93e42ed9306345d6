#pragma once
// Integrating one icon record into a library whose indexes are loaded: its
// id and file names, the duplicate question, the checked copies of its files,
// and its index entry. The catalogue writer loads the indexes, runs this for
// each record and writes the indexes back; each step can be tried alone.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_mode.h"
#include "catalogue/library_index.h"
#include "engine/icon_record.h"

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

class RecordIntegrator {
public:
    // Everything is borrowed and must outlive the integrator; the answer to
    // the duplicate question is asked once and then kept for every record.
    RecordIntegrator(const LibraryLayout& library, LibraryIndexes& indexes, EntryTexts texts,
                     const ConflictCallback& on_conflict, const std::function<void(const std::string&)>& say,
                     IntegrationResult& result, IntegrationJournal* journal = nullptr);

    // Copies the record's files and adds its entry to the loaded indexes, or
    // skips it, or lists its failure in the result. False when the user
    // cancelled at this record: the caller stops there.
    bool integrate(const IconRecord& record);

private:

    // Where one record goes in the library.
    struct Placement {
        std::string icon_id;
        std::optional<std::string> color_en;
        std::string file_name;
        std::filesystem::path icon_file;
        std::optional<std::filesystem::path> still_source;  // animated: its static preview, when there is one
        std::filesystem::path still_file;  // where that goes: the fixed folder, under the icon's id
    };

    bool integrate_or_throw(const IconRecord& rec);
    Placement placement(const IconRecord& rec) const;
    static std::optional<std::string> conflict(const Placement& place, const EntryList& list);
    OverwritePolicy decide(const std::string& file_name);
    void copy_files(const IconRecord& rec, const Placement& place);

    const LibraryLayout& library_;
    LibraryIndexes& indexes_;
    EntryTexts texts_;
    const ConflictCallback& on_conflict_;
    const std::function<void(const std::string&)>& say_;
    IntegrationResult& result_;
    IntegrationJournal* journal_;  // what the run will let the undo take back; none in tests
    std::optional<OverwritePolicy> policy_;
};

}  // namespace elvarin
