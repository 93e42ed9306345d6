#pragma once
// What an export wrote, for either engine.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/icon_record.h"

namespace elvarin {

// What an export wrote, for the status line and the export summary.
struct ExportOutcome {
    std::filesystem::path folder;
    std::vector<std::string> file_names;  // without folder, in writing order
    std::vector<IconRecord> records;      // one per file written, same order
    std::string error;                    // empty on success; the text of the failure that stopped it
    std::string failed_output;            // the name of the output that failed, when one did
    bool refused_any = false;             // some output was refused (see ExportOutput::refusal)
    bool ok() const { return error.empty(); }
};

}  // namespace elvarin
