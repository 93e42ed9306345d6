#pragma once
// How animate and fixed report an export: each record on stdout as soon as
// its file is written (so that even a run ended at once by a second Ctrl-C
// has announced every whole file), then the ending.
#include "engine/export_pipeline.h"

namespace elvarin::cli {

// Prints each written output's record; with `verbose` also "wrote PATH" on stderr.
ExportEvents announce_records(bool verbose = false);

// The ending: after a failure, the error (std::runtime_error); after a stop
// (the picture is finished first), {"summary": {"interrupted": true, "files":
// [...], "not_written": []}} and the interrupted status; else EXIT_OK.
int report_export(const ExportOutcome& outcome);

}  // namespace elvarin::cli
