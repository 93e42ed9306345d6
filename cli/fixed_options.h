#pragma once
// The fixed-icon options shared by the commands that draw framed icons:
// --frame NAME, --color #RRGGBB, --fp1/--fp2/--fp3 X, --tint #RRGGBB, --no-frame.
#include <set>
#include <string>

#include "cli/args.h"
#include "fixed/fixed_params.h"

namespace elvarin::cli {

// Adds the option names to the sets handed to Args.
void add_fixed_options(std::set<std::string>& value_options, std::set<std::string>& flags);

// The fixed parameter set from the options, every value checked against the
// controls' ranges. A --frame without --fp1/--fp2 takes that type's defaults,
// as the Fixed icons tab does when the type is picked. Throws UsageError.
FixedParams fixed_params_from_args(const Args& args);

// The option lines for a usage text.
extern const char* const FIXED_OPTIONS_USAGE;

}  // namespace elvarin::cli
