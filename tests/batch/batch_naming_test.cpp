// Output names, suffixes, slugs, the refused prefixes and suffixes, the time
// estimate and the confirmation texts.
#include <gtest/gtest.h>

#include "batch/batch_engine.h"
#include "batch/batch_naming.h"
#include "batch/batch_precheck.h"

namespace elvarin {
namespace {

// The slug keeps case and the plus sign, turns spaces into underscores and drops non-ASCII
// characters instead of unaccenting them: "Étoile filante" loses its first letter and gives
// "toile_filante".
TEST(BatchNaming, SlugKeepsCaseTurnsSpacesAndDropsNonAscii) {
    const std::pair<const char*, const char*> cases[] = {
        {"Pulse Sonar", "Pulse_Sonar"},
        {"Masque circulaire + badge", "Masque_circulaire_+_badge"},
        {"Halo", "Halo"},
        {"Étoile filante", "toile_filante"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(batch_slug(in), out) << in;
}

// The switch wins over the stored name: with effect_on or frame_on false, the effect or frame
// still set in the record is ignored. The overload for a whole job picks the record by its mode.
TEST(BatchNaming, AutomaticSuffixFollowsEffectOrFrame) {
    BatchAnimParams a;
    a.effect = "Pulse Sonar";
    EXPECT_EQ(automatic_suffix_anim(a), "_Elvarin_Pulse_Sonar");
    a.effect_on = false;
    EXPECT_EQ(automatic_suffix_anim(a), "_Elvarin_anim");

    BatchFixedParams f;
    f.frame_type = "Carre arrondi + badge";
    EXPECT_EQ(automatic_suffix_fixed(f), "_Elvarin_Carre_arrondi_+_badge");
    f.frame_on = false;
    EXPECT_EQ(automatic_suffix_fixed(f), "_Elvarin_sans_encadrement");

    BatchJob job;
    job.mode = BatchMode::fixed;
    job.fixed = f;
    EXPECT_EQ(automatic_suffix(job), "_Elvarin_sans_encadrement");
}

// Unlike batch_slug, this one unaccents instead of dropping, so "Étoiles" gives "etoiles", and it
// keeps inner spaces. Text made of blanks alone ends up empty.
TEST(BatchNaming, RecordEffectSlugIsTrimmedUnaccentedLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"Halo", "halo"},
        {"Pulse Sonar", "pulse sonar"},
        {"  Etincelles \t", "etincelles"},
        {"Étoiles", "etoiles"},
        {"   ", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(batch_effect_slug(in), out) << in;
}

TEST(BatchNaming, FileNamesWithDirectionsAndVariants) {
    // The order is prefix, stem, suffix, direction, colour. Direction and colour get their
    // underscore from the function when they are not empty; the prefix and suffix must bring their
    // own.
    EXPECT_EQ(output_file_name(BatchMode::anim, "", "arrow", "_Elvarin_Halo", "N", "noir"),
              "arrow_Elvarin_Halo_N_noir.apng");
    EXPECT_EQ(output_file_name(BatchMode::anim, "pre_", "arrow", "_Elvarin_Halo"), "pre_arrow_Elvarin_Halo.apng");
    EXPECT_EQ(output_file_name(BatchMode::fixed, "", "logo", "", "NO", ""), "logo_NO.png");
    EXPECT_EQ(output_file_name(BatchMode::fixed, "x", "logo", "_s", "", "blanc"), "xlogo_s_blanc.png");
    // Just the last extension is cut, so a dot inside the name survives in the stem.
    EXPECT_EQ(picture_stem("/a/b/logo.tar.png"), "logo.tar");
    EXPECT_EQ(picture_file_name("/a/b/logo.tar.png"), "logo.tar.png");
    EXPECT_EQ(output_name_preview(BatchMode::anim, "pre_", "/x/arrow.png", "_Elvarin_Halo"),
              "  → pre_arrow_Elvarin_Halo.apng");
    // The extension comes from the mode, not from the source: an SVG picture in a fixed run
    // previews as PNG.
    EXPECT_EQ(output_name_preview(BatchMode::fixed, "", "/x/arrow.svg", "_v2"), "  → arrow_v2.png");
}

// Eight directions by three colours make 24 outputs, and an output sits at direction × 3 + colour.
// Index 3 is therefore NE in noir, and index 23 is NO in blanc.
TEST(BatchNaming, PlanWalksDirectionsOutsideVariantsInside) {
    BatchJob job;
    job.pictures = {"/in/arrow.png"};
    job.output_folder = "/out";
    job.suffix = "_Elvarin_Halo";
    job.anim.rotate = true;
    job.anim.variants = true;
    const BatchPlan plan = plan_batch(job);
    ASSERT_EQ(plan.pictures.size(), 1u);
    const auto& outs = plan.pictures[0].outputs;
    ASSERT_EQ(outs.size(), 24u);
    EXPECT_EQ(outs.front().file_name, "arrow_Elvarin_Halo_N_noir.apng");
    EXPECT_EQ(outs[1].file_name, "arrow_Elvarin_Halo_N_gris.apng");
    EXPECT_EQ(outs[3].file_name, "arrow_Elvarin_Halo_NE_noir.apng");
    EXPECT_EQ(outs.back().file_name, "arrow_Elvarin_Halo_NO_blanc.apng");
    EXPECT_EQ(outs.back().path, std::filesystem::path("/out/arrow_Elvarin_Halo_NO_blanc.apng"));
    EXPECT_EQ(outs.back().preview_path, std::filesystem::path("/out/arrow_Elvarin_Halo_NO_blanc_static_preview.png"));
    // Index 5 is 1 × 3 + 2: the second direction, at 45 degrees, and the third colour, white.
    EXPECT_EQ(outs[5].angle, 45.0);
    EXPECT_EQ(outs[5].colour_hex, "#ffffff");

    // With both switches off the plan still holds one output, whose empty direction and colour
    // leave no trailing underscore in the name.
    job.anim.rotate = false;
    job.anim.variants = false;
    const auto single = plan_batch(job).pictures[0].outputs;
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].file_name, "arrow_Elvarin_Halo.apng");
    EXPECT_TRUE(single[0].direction_code.empty());
    EXPECT_TRUE(single[0].colour_word.empty());
}

TEST(BatchNaming, AffixesThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        std::string prefix, suffix;
        bool refused;
    };
    // One dot passes, but two in a row, slashes, backslashes and colons are refused, as are
    // control characters and malformed UTF-8. The NUL row gives its length of 3 because a string
    // built from the bare literal would stop at "a" and pass.
    const Case cases[] = {
        {"", "", false},
        {"pre_", "_Elvarin_Halo", false},
        {"v1.2", "_v.2", false},
        {"../", "", true},
        {"", "/x", true},
        {"a\\b", "", true},
        {"", "..", true},
        {"C:", "", true},
        {"", std::string("a\0b", 3), true},
        {"é_", "_ü", false},
        {"tab\t", "", true},
        {"", "line\nend", true},
        {"\x7F", "", true},
        {"", "\xC2\x85", true},        // NEL, a C1 control
        {"bad\xFF", "", true},          // invalid UTF-8
        {"", "\xC3", true},             // cut short
        {"<a|b>", "_?*\"", false},      // made portable in the names instead
    };
    for (const auto& c : cases) {
        const auto fault = affix_fault(c.prefix, c.suffix);
        EXPECT_EQ(fault.has_value(), c.refused) << "prefix '" << c.prefix << "' suffix '" << c.suffix << "'";
    }
    // The message has to say which of the two affixes is at fault and why, since both are checked
    // in one call.
    EXPECT_NE(affix_fault("", "/x")->find("suffix"), std::string::npos);
    EXPECT_NE(affix_fault("../", "")->find("prefix"), std::string::npos);
    EXPECT_NE(affix_fault("", "\x01")->find("control character"), std::string::npos);
    EXPECT_NE(affix_fault("\xFF", "")->find("UTF-8"), std::string::npos);
}

// Names a library copied to Windows could not hold are made safe the same
// way on every system; ordinary names are left alone.
TEST(BatchNaming, OutputNamesArePortable) {
    // Forbidden characters become underscores one for one. A reserved device name gets an
    // underscore before its first dot, so "nul.tar" gives "nul_.tar". "aux_s" and "com10" stay as
    // they are because the whole name is not a reserved one.
    struct Case {
        std::string prefix, stem, suffix, want;
    } cases[] = {
        {"", "arrow", "_Elvarin_Halo", "arrow_Elvarin_Halo.png"},
        {"<a|b>", "x?y*z", "_\"q\"", "_a_b_x_y_z__q_.png"},
        {"", "con", "", "con_.png"},
        {"", "LPT1", "", "LPT1_.png"},
        {"", "aux", "_s", "aux_s.png"},
        {"", "com10", "", "com10.png"},
        {"", "nul.tar", "", "nul_.tar.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(output_file_name(BatchMode::fixed, c.prefix, c.stem, c.suffix), c.want) << c.stem;
}

// The arguments are the durations, the total and the number done. Without a duration, or with
// nothing done yet, there is no estimate.
TEST(BatchNaming, TimeEstimateAveragesTheLastFiveSucceeded) {
    EXPECT_FALSE(time_estimate_text({}, 10, 3));
    EXPECT_FALSE(time_estimate_text({5.0}, 10, 0));
    // Nine pictures are left at 2 s each, which makes 18 s.
    EXPECT_EQ(*time_estimate_text({2.0}, 10, 1), "~00:18 restant");
    // last five of six: (2+3+4+5+6)/5 = 4 s, four left.
    EXPECT_EQ(*time_estimate_text({100.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 10, 6), "~00:16 restant");
    // 61.9 s × 1 truncated to 61 s.
    EXPECT_EQ(*time_estimate_text({61.9}, 3, 2), "~01:01 restant");
    // 200 pictures at 30 s are 6000 s. Minutes run past 59 and are not turned into hours.
    EXPECT_EQ(*time_estimate_text({30.0}, 300, 100), "~100:00 restant");
}

// Seven names show five and count the other 7 − 5 = 2. A list that fits gets no closing line.
TEST(BatchNaming, ConflictSampleShowsFiveNamesAndTheRest) {
    std::vector<std::string> names;
    for (int i = 1; i <= 7; ++i) names.push_back("f" + std::to_string(i) + ".png");
    EXPECT_EQ(conflict_sample_text(names),
              "  • f1.png\n  • f2.png\n  • f3.png\n  • f4.png\n  • f5.png\n  … et 2 autre(s)");
    EXPECT_EQ(conflict_sample_text({"a.apng"}), "  • a.apng");
}

// With sync on, the effect takes the icon colour and its own fx_hex is ignored; with sync off,
// fx_hex passes through unchanged.
TEST(BatchNaming, RunParametersResolveTheEffectColour) {
    BatchAnimParams b;
    b.icon_hex = "#112233";
    b.fx_hex = "#aabbcc";
    b.delay = 120;
    b.effect_on = false;
    EXPECT_EQ(run_params(b).fx_hex, "#aabbcc");
    EXPECT_EQ(run_params(b).delay, 120);
    EXPECT_FALSE(run_params(b).effect_on);
    b.sync = true;
    EXPECT_EQ(run_params(b).fx_hex, "#112233");

    AnimParams p;
    p.icon_hex = "#010203";
    p.fx_hex = "#ffffff";
    // The first flag acts like sync: true replaces #ffffff with the icon's #010203 when the batch
    // record is made.
    EXPECT_EQ(batch_anim_from(p, true, false, false).fx_hex, "#010203");
    EXPECT_EQ(batch_anim_from(p, false, true, true).fx_hex, "#ffffff");
    EXPECT_TRUE(batch_anim_from(p, false, true, true).rotate);
}

}  // namespace
}  // namespace elvarin
