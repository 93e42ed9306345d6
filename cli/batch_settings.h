#pragma once
// The settings part of a batch job read from options, shared by
// `elvarin-cli batch` and `elvarin-cli build` (whose styles become options).
#include "batch/batch_job.h"
#include "cli/args.h"

namespace elvarin::cli {

// Sets job.anim or job.fixed (as job.mode says), the directions, variants and
// sync switches, the APNG size and optimisation, and the white-detail choice.
// Throws UsageError as the option parsers do.
void apply_settings_options(BatchJob& job, const Args& args);

}  // namespace elvarin::cli
