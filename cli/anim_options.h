#pragma once
// The animation options shared by the commands that make animated icons:
// --effect NAME, --effect-off, --preset NAME, --opacity N, --ep1 X, --ep2 X,
// --margin X, --fx-color #RRGGBB, --thickness X, --tint #RRGGBB, --delay MS.
// Every range and default comes from the effect catalogue, as for the tab.
#include <set>
#include <string>

#include "animated/anim_params.h"
#include "cli/args.h"

namespace elvarin::cli {

// Adds the option names to the sets handed to Args.
void add_anim_options(std::set<std::string>& value_options, std::set<std::string>& flags);

// The animation parameter set from the options (the tab's start values for
// what is not given), every number checked against the controls' range. An
// --effect without --ep1/--ep2 takes that effect's defaults, as the tab does
// when the effect is picked. Throws UsageError with the reason.
AnimParams anim_params_from_args(const Args& args);

// The option lines for a usage text.
extern const char* const ANIM_OPTIONS_USAGE;

}  // namespace elvarin::cli
