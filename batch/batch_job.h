#pragma once
// What a batch run is asked to do, fixed when the user confirms: the pictures,
// where the outputs go, how they are named, the settings of the batch mode and
// what to do with outputs that already exist.
//
// Everything here is a plain record. The batch window fills one from its own
// copy of the settings; `elvarin-cli batch` fills one from its options. The
// run reads it and never changes it, so it can be shared by worker threads.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animated/anim_params.h"
#include "engine/overwrite_policy.h"
#include "animated/animation_files.h"
#include "fixed/fixed_params.h"
#include "fixed/frame_catalogue.h"
#include "imaging/picture_intake.h"

namespace elvarin {

// `anim` writes APNG animations with their static previews, `fixed` 128 px framed PNG icons.
enum class BatchMode { anim, fixed };

std::string_view mode_name(BatchMode m);             // "anim" / "fixed"
std::optional<BatchMode> parse_mode(std::string_view text);

// The batch parameter record (mode `anim`): the batch window's animation
// settings, the engine's parameter set (its delay being the batch's own speed,
// and fx_hex the batch effect colour) plus the three batch switches. Start
// values are those of a key the record does not carry.
struct BatchAnimParams : AnimParams {
    bool sync = false;         // effect colour follows the icon colour
    bool rotate = false;       // the eight directions
    bool variants = false;     // the three colour variants
    friend bool operator==(const BatchAnimParams&, const BatchAnimParams&) = default;
};

// The batch record from an animation parameter set and the three switches
// that are not part of it (what the batch window copies from the Animations tab).
BatchAnimParams batch_anim_from(const AnimParams& p, bool sync, bool rotate, bool variants);

// The run parameter set: the twelve animation keys of the record, with the
// effect colour resolved (the icon colour while sync is on).
AnimParams run_params(const BatchAnimParams& b);

// The fixed parameter record (mode `fixed`): the engine's parameter set. Its
// start values are the run's defaults for a key the record would not carry,
// which differ from the Fixed icons tab's in two keys (first frame type, fp2 2.0).
struct BatchFixedParams : FixedParams {
    BatchFixedParams() {
        frame_type = std::string(FRAME_DESIGNS.front().name);
        fp2 = 2.0;
    }
    explicit BatchFixedParams(const FixedParams& p) : FixedParams(p) {}
    friend bool operator==(const BatchFixedParams&, const BatchFixedParams&) = default;
};

// The batch record from the Fixed icons tab's parameter set (all keys present).
BatchFixedParams batch_fixed_from(const FixedParams& p);

struct BatchJob {
    std::vector<std::filesystem::path> pictures;  // in list order, as given
    std::filesystem::path output_folder;          // empty: each output beside its own picture
    std::string prefix;                           // UTF-8
    std::string suffix;                           // UTF-8
    BatchMode mode = BatchMode::anim;
    BatchAnimParams anim;    // always present, read only in mode `anim`
    BatchFixedParams fixed;  // read only in mode `fixed`
    OverwritePolicy policy = OverwritePolicy::overwrite;
    // The main window's Castrelle-size and keep-frames options, read by the
    // run (start line, APNG writing, static previews). The batch has no copy.
    ApngOptions apng;
    // Where picture intake writes its console line about cleaned white detail
    // (stdout as everywhere; a command whose stdout carries JSON points it
    // elsewhere; nullptr: nowhere).
    std::FILE* intake_console = stdout;
    // Whether intake clears the pictures' white interior detail.
    WhiteDetail white_detail = WhiteDetail::clean;
    // Also write the run's contact sheet beside its outputs (see contact_sheet.h).
    bool contact_sheet = false;

    bool rotate() const { return mode == BatchMode::fixed ? fixed.rotate : anim.rotate; }
    bool variants() const { return mode == BatchMode::fixed ? fixed.variants : anim.variants; }
};

}  // namespace elvarin
