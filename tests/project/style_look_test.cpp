// The names a style file gives are read as the command line reads them: a
// canonical name, a slug, or the window's text in any of its languages.
#include <gtest/gtest.h>

#include "project/style_look.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

StyleLook look_of(const std::string& toml, BatchMode mode) {
    testing::TempDir dir;
    testing::write_file(dir / "look.elvarin-style.toml", toml);
    return look_of_style(read_style_file(dir / "look.elvarin-style.toml"), mode);
}

TEST(StyleLookNames, TranslatedNamesAndSlugsNameTheEntry) {
    struct Case {
        std::string toml;
        std::string effect, preset;
    };
    const Case anim[] = {
        {"effect = \"Stars\"\npreset = \"Soft\"\n", "Etoiles", "Doux"},
        {"effect = \"pulse_sonar\"\npreset = \"Néon\"\n", "Pulse Sonar", "Neon"},
        {"effect = \"Scintille\"\n", "Etincelles", "Intense"},
    };
    for (const auto& c : anim) {
        const StyleLook look = look_of(c.toml, BatchMode::anim);
        EXPECT_EQ(look.anim.effect, c.effect) << c.toml;
        EXPECT_EQ(look.anim.preset, c.preset) << c.toml;
    }
    EXPECT_EQ(look_of("frame = \"Double circle\"\n", BatchMode::fixed).fixed.frame_type, "Double cercle");
    EXPECT_THROW(look_of("effect = \"Sparkles and more\"\n", BatchMode::anim), ProjectFileError);
}

}  // namespace
}  // namespace elvarin
