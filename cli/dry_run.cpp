/*
 * Reports what a command would do as JSON lines, without doing it. DryRunReport prints a line per
 * file as it is told of it and keeps counts for the closing summary, so summary() comes last.
 * report_integration_plan() does both in one call from a finished preview. In item lines dry_run
 * holds the action's name; in the summary it is true.
 */
#include "cli/dry_run.h"

#include <system_error>

#include "cli/absolute_path.h"
#include "cli/command.h"

namespace elvarin::cli {

namespace {

// Supplies both the words of the file lines and the keys of the summary, so a new action needs a
// row here to appear in either.
constexpr std::pair<DryAction, const char*> DRY_ACTION_NAMES[] = {
    {DryAction::write, "write"},   {DryAction::replace, "replace"}, {DryAction::skip, "skip"},
    {DryAction::exists, "exists"}, {DryAction::refused, "refused"}};

const char* name_of(DryAction action) {
    for (const auto& [a, name] : DRY_ACTION_NAMES)
        if (a == action) return name;
    return "";
}

}  // namespace

void DryRunReport::file(DryAction action, const std::filesystem::path& path, const std::filesystem::path& picture) {
    ++counts_[action];
    print_json_line(
        ojson{{"dry_run", name_of(action)}, {"path", absolute_path_text(path)}, {"picture", absolute_path_text(picture)}});
}

void DryRunReport::file_replacing(const std::filesystem::path& path, const std::filesystem::path& picture) {
    // With the error_code form, a path that cannot be examined counts as not existing and is
    // reported as write instead of throwing.
    std::error_code ec;
    file(std::filesystem::exists(path, ec) ? DryAction::replace : DryAction::write, path, picture);
}

void DryRunReport::summary() const {
    ojson s = ojson::object();
    s["dry_run"] = true;
    for (const auto& [action, name] : DRY_ACTION_NAMES) {
        const auto it = counts_.find(action);
        // Actions that did not occur are written as 0, so the summary has the same keys in each
        // run.
        s[name] = it == counts_.end() ? 0 : it->second;
    }
    print_json_line(ojson{{"summary", s}});
}

void report_integration_plan(const IntegrationPreview& preview) {
    std::map<std::string, int> counts;
    // Seeds the usual actions with 0 for the same reason; another name would add its own key.
    for (const auto& name : {"add", "replace", "replace_left_over", "skip", "fail"}) counts[name] = 0;
    for (const PlannedRecord& r : preview.records) {
        const std::string action(planned_action_name(r.action));
        ++counts[action];
        ojson line{{"dry_run", action}, {"record", r.path}, {"file_name", r.file_name}};
        if (!r.error.empty()) line["error"] = r.error;
        print_json_line(line);
    }
    ojson s = ojson::object();
    s["dry_run"] = true;
    for (const auto& [name, n] : counts) s[name] = n;
    s["cancelled"] = preview.cancelled;
    s["not_processed"] = preview.not_processed;
    print_json_line(ojson{{"summary", s}});
}

}  // namespace elvarin::cli
