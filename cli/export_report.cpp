/*
 * Turns an export into output as it goes: each written file's record is printed at once, and the
 * ending then becomes a summary with the signal's status, an exception, or EXIT_OK.
 */
#include "cli/export_report.h"

#include <stdexcept>

#include "cli/command.h"

namespace elvarin::cli {

ExportEvents announce_records() {
    ExportEvents events;
    events.written = [](const ExportOutput&, const IconRecord& record) { print_json_line(record_to_json(record)); };
    return events;
}

int report_export(const ExportOutcome& outcome) {
    // Tested first, so a stopped run is reported as interrupted and not as an error.
    if (outcome.interrupted) {
        ojson summary;
        summary["interrupted"] = true;
        summary["files"] = outcome.file_names;
        summary["not_written"] = outcome.not_written;
        print_json_line(ojson{{"summary", summary}});
        return interrupted_status();
    }
    if (!outcome.ok()) throw std::runtime_error(outcome.error);
    return EXIT_OK;
}

}  // namespace elvarin::cli
