#pragma once
// The outputs a batch run will write, worked out before anything is written,
// and the check the confirmation makes with them.
//
// The plan is a pure function of the job and the file system's names: every
// output of every picture, in writing order (directions outside, variants
// inside), with the outputs the run must refuse marked:
//  - an output that would replace one of the batch's own input pictures is
//    never written, whatever the policy;
//  - an output whose name an earlier picture of the list already produces is
//    not written for the later picture (the first one keeps it), whatever the
//    policy, so that one input never silently replaces another's icon.
// Both make the picture count as failed, with a log line naming the output.
// Because the refusals are decided from the names alone, a parallel run
// writes exactly the files a sequential one does.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_job.h"
#include "engine/export_pipeline.h"

namespace elvarin {

enum class OutputRefusal { none, replaces_input, duplicate };

// An output of the batch: mode anim gives each its static preview path; a
// refused output carries the log line's reason (ExportOutput::refusal).
struct PlannedOutput : ExportOutput {
    OutputRefusal refused = OutputRefusal::none;
    std::size_t claimed_by = 0;  // refusal duplicate: index of the picture that produces it
};

struct PicturePlan {
    std::filesystem::path picture;
    std::string file_name;  // the picture's name without folder
    std::string stem;
    std::vector<PlannedOutput> outputs;  // directions × variants, in writing order
};

struct BatchPlan {
    std::vector<PicturePlan> pictures;  // one per picture of the job, same order
};

BatchPlan plan_batch(const BatchJob& job);

// The outputs one picture of the job would have, named and placed but not
// checked against the other pictures (nothing refused): a look at the names
// alone, without a question to the file system.
std::vector<PlannedOutput> picture_outputs(const BatchJob& job, const std::filesystem::path& picture);

struct PlannedConflict {
    std::size_t picture = 0;       // index in the list
    std::string file_name;         // output name without folder
    std::filesystem::path path;
    std::size_t claimed_by = 0;    // for duplicates: the earlier picture
};

struct PrecheckResult {
    // Prefix or suffix refused (see affix_fault); nothing may run.
    std::optional<std::string> affix_error;
    // Outputs that exist as files and that the policy decides about, in list
    // order, each name once. These are the conflicts of the existing-files question.
    std::vector<PlannedConflict> existing;
    // Outputs that would replace an input picture: never written.
    std::vector<PlannedConflict> replaces_input;
    // Outputs already produced by an earlier picture of the list: not written again.
    std::vector<PlannedConflict> duplicates;

    std::vector<std::string> existing_names() const;
    bool needs_policy() const { return !existing.empty(); }
    bool has_refusals() const { return !replaces_input.empty() || !duplicates.empty(); }
};

PrecheckResult precheck(const BatchJob& job, const BatchPlan& plan);
inline PrecheckResult precheck(const BatchJob& job) { return precheck(job, plan_batch(job)); }

// The confirmation's debug lines (level BATCH), before the question:
// ">>> confirm: N fichiers, mode=M", "  Test: NAME → exists=True|False" for the
// first three pictures, "Conflits détectés: n/N".
std::vector<std::string> confirmation_debug_lines(const BatchJob& job, const PrecheckResult& result);
// "Policy choisie: POLICY" (after the question) and, mode fixed,
// "_run_batch fixed: N fichiers, policy=POLICY".
std::string policy_debug_line(OverwritePolicy policy);
std::string run_fixed_debug_line(const BatchJob& job);

// The existing-files question's sample: the first five names, each
// "  • NAME", then "  … et K autre(s)" when there are more.
std::string conflict_sample_text(const std::vector<std::string>& names);

}  // namespace elvarin
