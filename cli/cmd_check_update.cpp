// elvarin-cli check-update: reads the update feed once and prints the result.
#include "app/version.h"
#include "cli/args.h"
#include "cli/command.h"
#include "update/update_check.h"

namespace elvarin::cli {

namespace {

// An absent value becomes an explicit JSON null rather than a missing key, so the printed object
// has the same four keys whatever the outcome.
ojson optional_text(const std::optional<std::string>& value) {
    return value ? ojson(*value) : ojson(nullptr);
}

int run(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("check-update"));
    if (!args.positional().empty()) throw UsageError("unexpected argument: " + args.positional().front());
    double timeout = args.number("timeout").value_or(UPDATE_TIMEOUT_SECONDS);
    // Zero and negative values are refused before the feed is read, as a usage error and not as a
    // failed check.
    if (timeout <= 0) throw UsageError("--timeout needs a number of seconds above 0");
    UpdateResult result = check_for_update(APP_VERSION, args.get("url").value_or(""), timeout);
    ojson out = ojson::object();
    out["state"] = result.state;
    out["latest"] = optional_text(result.latest);
    out["url"] = optional_text(result.url);
    out["detail"] = result.detail;
    print_json_line(out);
    // The line is printed before the state is tested, so a failed read still leaves its detail on
    // stdout. Only STATE_ERROR gives exit code 1: finding a newer version counts as success, and a
    // script has to read "state" to tell it from being up to date.
    return result.state == STATE_ERROR ? EXIT_FAILED : EXIT_OK;
}

// The constructor registers the command during static initialisation, so main() needs no list of
// commands to keep up to date.
const CommandRegistrar registrar({
    "check-update",
    "read the update feed and compare it with this version",
    "Usage: elvarin-cli check-update [--url URL] [--timeout SECONDS]\n"
    "\n"
    "Reads the published update feed once and prints one JSON line:\n"
    "  {\"state\": \"uptodate\"|\"newer\"|\"error\", \"latest\": VERSION or null,\n"
    "   \"url\": DOWNLOAD ADDRESS or null, \"detail\": DIAGNOSTIC}\n"
    "\n"
    "  --url URL          feed address to read instead of the maker's (https, http or\n"
    "                     file:); ELVARIN_UPDATE_URL does the same when --url is absent\n"
    "  --timeout SECONDS  time-out of each network step (default 8)\n"
    "\n"
    "Exit code 0 when the feed was read (up to date or newer), 1 on any failure.",
    &run,
});

}  // namespace

}  // namespace elvarin::cli
