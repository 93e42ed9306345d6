#pragma once
// The fixed-icon options shared by the commands that draw framed icons:
// --frame NAME, --color #RRGGBB, --fp1/--fp2/--fp3 X, --tint #RRGGBB,
// --no-frame (declared in the option table).
#include <string>

#include "cli/args.h"
#include "fixed/fixed_params.h"

namespace elvarin::cli {

// The fixed parameter set from the options, every value checked against the
// controls' ranges. A --frame without --fp1/--fp2 takes that type's defaults,
// as the Fixed icons tab does when the type is picked. Frame names are
// matched as name_match.h says. Throws UsageError.
FixedParams fixed_params_from_args(const Args& args);

// The option lines for a usage text, with the accepted frame names.
std::string fixed_options_usage();

}  // namespace elvarin::cli
