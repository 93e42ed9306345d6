// elvarin-cli list: what it says is what the parser accepts, read from the
// same registries, and every name it lists in any language names its entry.
#include <gtest/gtest.h>

#include <set>

#include "animated/effect_catalogue.h"
#include "cli/cli_process.h"
#include "engine/name_match.h"
#include "fixed/frame_catalogue.h"

namespace elvarin {
namespace {

using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Keeps the lines in the order they were printed, which lets the caller compare entry i of the
// output with row i of a registry. A line without "kind" makes at() throw.
std::vector<ojson> lines_of_kind(const CliRun& run, const std::string& kind) {
    std::vector<ojson> out;
    for (const auto& line : run.json_lines())
        if (line.at("kind") == kind) out.push_back(line);
    return out;
}

TEST(CliList, EveryEntryWithItsRangesAndNamesAsTheRegistriesDeclareThem) {
    const CliRun all = run_cli({"list"});
    ASSERT_EQ(all.code, 0) << all.err;
    const auto effects = lines_of_kind(all, "effect");
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(effects.size(), EFFECTS.size());
    for (std::size_t i = 0; i < EFFECTS.size(); ++i) {
        const EffectRow& row = EFFECTS[i];
        const ojson& line = effects[i];
        EXPECT_EQ(line.at("name"), std::string(row.name));
        const ojson& p = line.at("parameters");
        // An effect has one or two parameters. Stopping here on a wrong count keeps the accesses
        // to p[0] and p[1] inside the array.
        ASSERT_EQ(p.size(), row.has_ep2() ? 2u : 1u) << row.name;
        EXPECT_EQ(p[0].at("min"), row.ep1.min);
        EXPECT_EQ(p[0].at("max"), row.ep1.max);
        EXPECT_EQ(p[0].at("default"), row.ep1.def);
        if (row.has_ep2()) {
            EXPECT_EQ(p[1].at("max"), row.ep2.max);
        }
        // Every listed name, in every language, is taken for this effect.
        for (const auto& [lang, text] : line.at("names").items())
            EXPECT_EQ(match_name_in_any_language(text.get<std::string>(), name_keys_of(EFFECTS)),
                      std::string(row.name))
                << lang << " " << text;
    }
    const auto frames = lines_of_kind(all, "frame");
    // As with the effects, the counts must match before FRAME_DESIGNS is indexed by the position
    // of a printed line.
    ASSERT_EQ(frames.size(), FRAME_DESIGNS.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Index 1 is the second parameter, so this pairs the listing with fp2 and would fail if
        // the parameters were printed in another order.
        EXPECT_EQ(frames[i].at("parameters")[1].at("default"), FRAME_DESIGNS[i].fp2.def);
        for (const auto& [lang, text] : frames[i].at("names").items())
            EXPECT_EQ(match_name_in_any_language(text.get<std::string>(), name_keys_of(FRAME_DESIGNS)),
                      std::string(FRAME_DESIGNS[i].name))
                << lang << " " << text;
    }
    // The entries of PRESETS are listed under the kind "style", although the short command for
    // them is `presets`.
    EXPECT_EQ(lines_of_kind(all, "style").size(), PRESETS.size());
    // Gathered in a set, so the printed order doesn't matter. The expected names are written out
    // by hand, and an option added to the listing has to be added here too.
    std::set<std::string> options;
    for (const auto& o : lines_of_kind(all, "option")) options.insert(o.at("option").get<std::string>());
    EXPECT_EQ(options, (std::set<std::string>{"--opacity", "--margin", "--thickness", "--delay", "--fp3"}));

    // The short forms list one kind each; an unknown kind is bad usage.
    EXPECT_EQ(run_cli({"effects"}).out, run_cli({"list", "effects"}).out);
    // Equal counts also mean that the listing has no further JSON line, such as a summary, after
    // its entries.
    EXPECT_EQ(run_cli({"presets"}).json_lines().size(), PRESETS.size());
    EXPECT_EQ(run_cli({"list", "frames"}).json_lines().size(), FRAME_DESIGNS.size());
    EXPECT_EQ(run_cli({"list", "colours"}).code, 2);
}

TEST(CliNames, EnglishSpanishItalianAndGermanNamesAsTheWindowShowsThem) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    // Pairs of options as typed and the slug expected in the record. The slug doesn't follow the
    // language of the input: "Stars" and "Sterne" both give "Etoiles".
    const std::vector<std::pair<std::vector<std::string>, std::string>> anim = {
        {{"--effect", "Stars"}, "Etoiles"},
        {{"--effect", "sonar pulse", "--preset", "Soft"}, "Pulse_Sonar"},
        {{"--effect", "Sterne", "--preset", "Morbido"}, "Etoiles"},
    };
    for (const auto& [options, slug] : anim) {
        std::vector<std::string> args{"animate", pic, "--out", (dir / "o").string()};
        // The preset and the effect may come from different languages in one command, as with the
        // German "Sterne" and the Italian "Morbido".
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = run_cli(args);
        ASSERT_EQ(r.code, 0) << ::testing::PrintToString(options) << "\n" << r.err;
        EXPECT_EQ(r.json_lines().at(0)["effect_slug"], slug);
    }
    // Letter case and language vary in the input, yet the record carries one canonical name: the
    // Spanish "Hexágono" must come back as "Hexagone".
    for (const auto& [given, canonical] : std::vector<std::pair<std::string, std::string>>{
             {"Double circle", "Double cercle"}, {"Hexágono", "Hexagone"}, {"rounded square + badge", "Carre arrondi + badge"}}) {
        // The output file is reused on each pass. The name is read from the record, not from the
        // picture, so a small size is enough.
        const CliRun r = run_cli({"render-fixed", pic, "--out", (dir / "r.png").string(), "--size", "32", "--frame", given});
        ASSERT_EQ(r.code, 0) << given << "\n" << r.err;
        EXPECT_EQ(r.json_lines().at(0)["frame_type"], canonical) << given;
    }
}

}  // namespace
}  // namespace elvarin
