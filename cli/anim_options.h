#pragma once
// The animation options shared by the commands that make animated icons:
// --effect NAME, --effect-off, --preset NAME, --opacity N, --ep1 X, --ep2 X,
// --margin X, --fx-color #RRGGBB, --thickness X, --tint #RRGGBB, --delay MS
// (declared in the option table). Every range and default comes from the
// effect catalogue, as for the tab.
#include <string>

#include "animated/anim_params.h"
#include "cli/args.h"

namespace elvarin::cli {

// The animation parameter set from the options (the tab's start values for
// what is not given), every number checked against the controls' range. An
// --effect without --ep1/--ep2 takes that effect's defaults, as the tab does
// when the effect is picked. Effect and style names are matched as
// name_match.h says. Throws UsageError with the reason.
AnimParams anim_params_from_args(const Args& args);

// The option lines for a usage text, with the accepted effect and style names.
std::string anim_options_usage();

}  // namespace elvarin::cli
