#pragma once
// --dry-run on animate, fixed, batch and integrate: what the command would
// write, as JSON lines, writing nothing.
//   {"dry_run": "write"|"replace"|"skip"|"exists"|"refused", "path": FILE, "picture": PICTURE}
//   ... then {"summary": {"dry_run": true, "write": N, "replace": N, "skip": N, "exists": N, "refused": N}}
// and for integrate, one line per record
//   {"dry_run": "add"|"replace"|"replace_left_over"|"skip"|"fail", "record": PATH, "file_name": NAME[, "error"]}
//   ... then {"summary": {"dry_run": true, "add": N, ..., "cancelled": BOOL, "not_processed": [...]}}.
#include <filesystem>
#include <map>
#include <string>

#include "catalogue/castrelle_writer.h"

namespace elvarin::cli {

// exists: the file is there and the run needs --existing to say what to do.
enum class DryAction { write, replace, skip, exists, refused };

class DryRunReport {
public:
    // One file: `replace` when it exists and would be replaced.
    void file(DryAction action, const std::filesystem::path& path, const std::filesystem::path& picture);
    // A file of an export that overwrites what exists (animate, fixed).
    void file_replacing(const std::filesystem::path& path, const std::filesystem::path& picture);
    void summary() const;

private:
    std::map<DryAction, int> counts_;
};

// The lines of integrate --dry-run.
void report_integration_plan(const IntegrationPreview& preview);

}  // namespace elvarin::cli
