// An SVG picture read while the helper program is missing or broken: the
// windows say so in the interface language, with where it was looked for.
#include <gtest/gtest.h>

#include "app/load_error_text.h"
#include "i18n/lang.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

TEST(LoadErrorText, AMissingOrBrokenSvgHelperIsSaidInTheInterfaceLanguage) {
    testing::ScopedAppData appdata;
    SvgSupport missing;
    missing.searched = {"/opt/a", "/opt/libexec/elvarin"};
    SvgSupport broken;
    broken.helper = "/opt/a/elvarin-svg-render";
    broken.failure = "statut 7";
    const struct {
        const char* lang;
        const SvgSupport& support;
        const char* shown;
    } cases[] = {
        {"en", missing,
         "Unable to read the picture logo.svg: SVG renderer elvarin-svg-render not found (looked in: /opt/a, "
         "/opt/libexec/elvarin). Use a PNG, JPG or WebP file."},
        {"de", broken,
         "Das Bild logo.svg kann nicht gelesen werden: der SVG-Renderer /opt/a/elvarin-svg-render funktioniert nicht "
         "(statut 7). Verwenden Sie eine PNG-, JPG- oder WebP-Datei."},
    };
    for (const auto& c : cases) {
        set_lang(c.lang);
        const SvgUnavailableError error(c.support, "logo.svg");
        EXPECT_EQ(load_error_text(error), c.shown);
        // The logs and the command line keep the French text, on one line.
        const std::string technical = error.what();
        EXPECT_EQ(technical.rfind("Format SVG non supporté : ", 0), 0u) << technical;
        EXPECT_EQ(technical.find('\n'), std::string::npos) << technical;
    }
    set_lang("fr");
}

}  // namespace
}  // namespace elvarin
