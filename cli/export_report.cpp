/*
 * Prints an export's progress and its ending: announce_records builds the callback that prints a
 * record as each output is written, and report_export turns the finished outcome into an
 * exception, an interrupted summary or a plain success status.
 */
#include "cli/export_report.h"

#include <iostream>
#include <stdexcept>

#include "cli/command.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"

namespace elvarin::cli {

ExportEvents announce_records(bool verbose) {
    ExportEvents events;
    // verbose is captured by value because the callback runs after this function has returned.
    events.written = [verbose](const ExportOutput& output, const IconRecord& record) {
        print_json_line(record_to_json(record));
        if (!verbose) return;
        if (!output.preview_path.empty()) std::cerr << "wrote " << path_to_utf8(output.preview_path) << '\n';
        std::cerr << "wrote " << path_to_utf8(output.path) << '\n';
    };
    return events;
}

int report_export(const ExportOutcome& outcome) {
    // A failure wins over a stop: with both, the error is thrown and no summary is printed.
    if (!outcome.ok()) throw std::runtime_error(outcome.error);
    if (interrupt_requested()) {
        // The picture was finished: every output of it is written.
        ojson summary;
        summary["interrupted"] = true;
        summary["files"] = outcome.file_names;
        summary["not_written"] = ojson::array();
        print_json_line(ojson{{"summary", summary}});
        return interrupted_status();
    }
    return EXIT_OK;
}

}  // namespace elvarin::cli
