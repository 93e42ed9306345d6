/*
 * Checks the translations that an admin integration adds to js/icon-names-i18n.js, one line for
 * each colour of the concept. integrate_records handles the icons first and the names file last,
 * so a failure there ends up in the result's errors while the icons stay. Other tests call
 * write_icon_names_file and names_file_line directly to pin down the search for existing keys and
 * the quoting. The key of each line is the French catalogue name, which is how it ties in with the
 * name stored in index.json.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "catalogue/castrelle_writer.h"
#include "catalogue/names_file.h"
#include "catalogue_fixture.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

// The French name has an accent and an apostrophe: the key loses the first ("Musee d'art") and
// keeps the second.
const ConceptNames MUSEUM{{"fr", "Musée d'art"}, {"en", "Art museum"}, {"es", "Museo de arte"}, {"it", "Museo d'arte"}, {"de", "Kunstmuseum"}};

// The least root that an admin run accepts, plus a names file with the given text. The index is an
// empty list, so the first run meets no conflicts.
struct NamesCatalogue {
    TempDir dir;
    fs::path root() const { return dir / "01-Castrelle"; }
    fs::path js() const { return root() / "js" / "icon-names-i18n.js"; }
    explicit NamesCatalogue(const std::string& js_text) {
        fs::create_directories(root() / "icons");
        write_file(root() / "icons" / "index.json", "[]");
        fs::create_directories(root() / "js");
        write_file(js(), js_text);
    }
};

// Mixes LF and CRLF and has no newline at the end. The rewritten file uses CRLF throughout and
// still ends without one, while the backup keeps the mixture.
const char* const ORIGINAL_JS =
    "// Castrelle catalogue names\n"
    "const ICON_NAME_I18N = {\n"
    "  \"Gare\": { en: \"Station\", es: \"Estación\", it: \"Stazione\", de: \"Bahnhof\" },\n"
    "};\r\n"
    "export default ICON_NAME_I18N;";

TEST(NamesFile, ThreeColoursInOrderThenNothingOnASecondRun) {
    NamesCatalogue cat(ORIGINAL_JS);
    Sources src;
    // Given as noir, blanc, gris; the new lines come out as Blanc, Gris, Noir, so the records'
    // order does not decide. They go right below the opening line, above the entries already
    // there.
    const std::vector<IconRecord> records{src.fixed("museum", "noir", "encercle"), src.fixed("museum", "blanc", "encercle"),
                                          src.fixed("museum", "gris", "encercle")};
    std::vector<std::string> log;
    auto res = integrate_records(records, IntegrationMode::admin, "P", "tourism", cat.root(), nullptr,
                                             [&](const std::string& l) { log.push_back(l); }, MUSEUM);
    EXPECT_EQ(res.integrated, 3);
    EXPECT_TRUE(res.errors.empty());
    EXPECT_EQ(log.back(), "  ✓ 3 entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
    const std::string expected =
        "// Castrelle catalogue names\r\n"
        "const ICON_NAME_I18N = {\r\n"
        "  \"Musee d'art - Cercle (Blanc)\": { en: \"Art museum - Circle (White)\", es: \"Museo de arte - Círculo (Blanco)\", "
        "it: \"Museo d'arte - Cerchio (Bianco)\", de: \"Kunstmuseum - Kreis (Weiß)\" },\r\n"
        "  \"Musee d'art - Cercle (Gris)\": { en: \"Art museum - Circle (Gray)\", es: \"Museo de arte - Círculo (Gris)\", "
        "it: \"Museo d'arte - Cerchio (Grigio)\", de: \"Kunstmuseum - Kreis (Grau)\" },\r\n"
        "  \"Musee d'art - Cercle (Noir)\": { en: \"Art museum - Circle (Black)\", es: \"Museo de arte - Círculo (Negro)\", "
        "it: \"Museo d'arte - Cerchio (Nero)\", de: \"Kunstmuseum - Kreis (Schwarz)\" },\r\n"
        "  \"Gare\": { en: \"Station\", es: \"Estación\", it: \"Stazione\", de: \"Bahnhof\" },\r\n"
        "};\r\n"
        "export default ICON_NAME_I18N;";
    EXPECT_EQ(read_file(cat.js()), expected);
    // The backup is the file as it was, line ends included.
    EXPECT_EQ(read_file(fs::path(cat.js().string() + ".bak")), ORIGINAL_JS);
    // The catalogue names use the typed French name without accents.
    EXPECT_EQ(ojson::parse(read_file(cat.root() / "icons" / "index.json"))[0]["name"], "Musee d'art - Cercle (Noir)");

    // Dates both files in the past, so a rewrite with identical bytes would still be noticed.
    const auto stamp = old_time();
    fs::last_write_time(cat.js(), stamp);
    fs::last_write_time(cat.js().string() + ".bak", stamp);
    log.clear();
    // The icons now exist. Answering overwrite lets them be integrated again, without which the
    // names step would not run at all.
    res = integrate_records(records, IntegrationMode::admin, "P", "tourism", cat.root(),
                                        [](const std::string&) { return OverwritePolicy::overwrite; },
                                        [&](const std::string& l) { log.push_back(l); }, MUSEUM);
    EXPECT_EQ(res.integrated, 3);
    EXPECT_EQ(log.back(), "  ✓ 0 entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
    EXPECT_EQ(read_file(cat.js()), expected);
    // With nothing to add neither file is written. A new backup at this point would have replaced
    // the original text with the already extended one.
    EXPECT_EQ(read_file(cat.js().string() + ".bak"), ORIGINAL_JS);
    EXPECT_EQ(fs::last_write_time(cat.js()), stamp);
    EXPECT_EQ(fs::last_write_time(cat.js().string() + ".bak"), stamp);
}

TEST(NamesFile, KeyFoundAsAValueElsewhereSkipsThatColour) {
    NamesCatalogue cat("const ICON_NAME_I18N = {\n  \"Autre\": { en: \"Ancre - Cercle (Noir) - Halo\" },\n};\n");
    // Only French is given, with blanks and an accent. It is cleaned to "Ancre", which serves as
    // the key and also stands in for the four missing languages.
    const ConceptNames names{{"fr", "  Ancré "}};
    // noir: its key stands in the file as a value; rouge: not a colour of the table.
    EXPECT_EQ(write_icon_names_file(cat.root(), names, {"noir", "blanc", "rouge"}, "HALO", "encercle"), 1);
    EXPECT_EQ(read_file(cat.js()),
              "const ICON_NAME_I18N = {\r\n"
              "  \"Ancre - Cercle (Blanc) - Halo\": { en: \"Ancre - Circle (White) - Halo\", es: \"Ancre - Círculo (Blanco) - Halo\", "
              "it: \"Ancre - Cerchio (Bianco) - Halo\", de: \"Ancre - Kreis (Weiß) - Halo\" },\r\n"
              "  \"Autre\": { en: \"Ancre - Cercle (Noir) - Halo\" },\r\n"
              "};\r\n");
}

TEST(NamesFile, LineQuoting) {
    EXPECT_EQ(names_file_line("a\"b\\c\td é", "x\ny", "\x01", "ß", "Ω"),
              "  \"a\\\"b\\\\c\\td é\": { en: \"x\\ny\", es: \"\\u0001\", it: \"ß\", de: \"Ω\" },");
}

TEST(NamesFile, FailuresAreListedAndIconsStand) {
    struct Case {
        const char* js;  // nullptr: no names file
        ConceptNames names;
        const char* error;
    };
    // Each error is given by its beginning, as the first one goes on with a path. A French name
    // that is blank and one that is absent are reported alike.
    const Case cases[] = {
        {nullptr, {{"fr", "Ancre"}}, "i18n : icon-names-i18n.js introuvable : "},
        {"const NAMES = {\n};\n", {{"fr", "Ancre"}}, "i18n : Marqueur 'const ICON_NAME_I18N = {' introuvable dans icon-names-i18n.js"},
        {"const ICON_NAME_I18N = {\n};\n", {{"fr", " \t"}}, "i18n : Nom de concept FR manquant"},
        {"const ICON_NAME_I18N = {\n};\n", {{"en", "Anchor"}}, "i18n : Nom de concept FR manquant"},
        {"const ICON_NAME_I18N = {\n\xFF};\n", {{"fr", "Ancre"}}, "i18n : icon-names-i18n.js n'est pas un texte UTF-8 valide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        NamesCatalogue cat(c.js ? c.js : "");
        // The fixture always writes the file, so the row without one removes it again.
        if (!c.js) fs::remove(cat.js());
        Sources src;
        std::vector<std::string> log;
        const auto res = integrate_records({src.fixed("m", "noir")}, IntegrationMode::admin, "P", "t", cat.root(), nullptr,
                                                       [&](const std::string& l) { log.push_back(l); }, c.names);
        // The icon counts as integrated although the names step fails right after it.
        EXPECT_EQ(res.integrated, 1);
        ASSERT_EQ(res.errors.size(), 1u);
        // rfind from position 0 can only match at the start, so this means "begins with".
        EXPECT_EQ(res.errors[0].rfind(c.error, 0), 0u) << res.errors[0];
        EXPECT_EQ(log.back().rfind("  ✗ Erreur écriture i18n : ", 0), 0u) << log.back();
        EXPECT_EQ(ojson::parse(read_file(cat.root() / "icons" / "index.json")).size(), 1u);
        if (c.js) {
            // The text is checked in full before anything is written, so a failure leaves the file
            // as it was and, as checked below, makes no backup.
            EXPECT_EQ(read_file(cat.js()), c.js);
        }
        EXPECT_FALSE(fs::exists(cat.js().string() + ".bak"));
    }
}

TEST(NamesFile, WrittenOnlyInAdminModeWithAnIntegratedIcon) {
    const std::string js = "const ICON_NAME_I18N = {\n};\n";
    NamesCatalogue cat(js);
    Sources src;
    const ConceptNames names{{"fr", "Ancre"}};
    std::vector<std::string> log;
    auto logger = [&](const std::string& l) { log.push_back(l); };

    integrate_records({src.fixed("m")}, IntegrationMode::admin, "P", "t", cat.root(), nullptr, logger, names);
    // The step runs and reports zero, since the lines are made for each colour and this icon has
    // none.
    EXPECT_EQ(log.back(), "  ✓ 0 entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");  // no colour, no names

    IconRecord black = src.fixed("b", "noir");
    // Only prepares the conflict for the next run: with no concept names given it leaves the names
    // file alone.
    integrate_records({black}, IntegrationMode::admin, "P", "t", cat.root());  // no concept names given
    log.clear();
    // No conflict callback, so the existing icon is skipped. With nothing integrated the names
    // step is not run, and its line is missing from the log.
    auto res = integrate_records({black}, IntegrationMode::admin, "P", "t", cat.root(), nullptr, logger, names);
    EXPECT_EQ(res.integrated, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"  ⊘ Ignoré (déjà présent) : classic_t_b_black.png"}));

    // From here on a user run writes to the scoped personal library. The catalogue root is still
    // passed, to show that its names file stays as it is.
    ScopedAppData appdata;
    res = integrate_records({src.fixed("z", "noir")}, IntegrationMode::user, "P", "t", cat.root(), nullptr, nullptr, names);
    EXPECT_EQ(res.integrated, 1);
    // Holds for all the runs above: even the one that added zero lines did not turn the LF ends
    // into CRLF.
    EXPECT_EQ(read_file(cat.js()), js);
    EXPECT_FALSE(fs::exists(cat.js().string() + ".bak"));
}

}  // namespace
}  // namespace elvarin
