/*
 * Fills the settings of a batch job from parsed options, following job.mode, which the caller has
 * to set beforehand.
 */
#include "cli/batch_settings.h"

#include "cli/anim_options.h"
#include "cli/fixed_options.h"
#include "cli/picture_input.h"

namespace elvarin::cli {

void apply_settings_options(BatchJob& job, const Args& args) {
    if (job.mode == BatchMode::fixed) {
        job.fixed = batch_fixed_from(fixed_params_from_args(args));
        // Set after the assignment above, which replaces the whole of job.fixed and would wipe
        // these two switches.
        job.fixed.rotate = args.flag("directions");
        job.fixed.variants = args.flag("variants");
    } else {
        job.anim = batch_anim_from(anim_params_from_args(args), args.flag("sync"), args.flag("directions"),
                                   args.flag("variants"));
        job.apng.optimize = args.flag("optimize");
    }
    job.apng.castrelle_size = !args.flag("no-castrelle-size");
    job.white_detail = white_detail_option(args);
}

}  // namespace elvarin::cli
