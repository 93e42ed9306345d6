/*
 * Checks how the interface language is chosen, stored and changed. Detection is tested with
 * made-up variables through lookup_in, without touching the process. The FirstStart tests go
 * through the real environment and a settings file in a temporary folder: the first request for
 * the language or a text settles it from the file or by detection, and later requests use the
 * settled value. That value is shared by the whole process, so a test must prepare its variables
 * and file before the first call.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "i18n/lang.h"
#include "i18n/lang_testing.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "i18n/lang_env.h"
#include "platform/locale.h"
#include "support/test_env.h"

namespace {

using Env = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so a temporary may be passed in. An unset variable
// reads as an empty string, the same as one set to nothing.
elvarin::EnvLookup lookup_in(const Env& env) {
    return [env](std::string_view name) {
        auto it = env.find(std::string(name));
        return it == env.end() ? std::string() : it->second;
    };
}

// A fresh settings folder and no settled language, as on a first start.
class FirstStart : public ::testing::Test {
protected:
    // Another test in this process may already have settled a language, which would keep the file
    // and the variables from being read.
    void SetUp() override { elvarin::reset_current_lang_for_tests(); }
    void TearDown() override { elvarin::reset_current_lang_for_tests(); }
    std::filesystem::path settings_file() const { return appdata_.path() / "Elvarin" / "integration_settings.json"; }
    elvarin::testing::ScopedAppData appdata_;
};

}  // namespace

// LANGUAGE, LC_ALL, LC_MESSAGES and LANG are asked in that order for the interface language, and
// LC_CTYPE counts only when they name none. A named but unsupported language ends the search with
// French: "pt_BR" with a German LC_CTYPE gives "fr", whereas LC_MESSAGES "C" names nothing and
// lets "it_IT" decide.
TEST(LangDetection, FromLocaleVariables) {
    struct Case { const char* what; Env env; const char* lang; } cases[] = {
        {"Swiss French interface", {{"LANG", "fr_CH.UTF-8"}}, "fr"},
        {"Portuguese interface, German regional settings", {{"LANGUAGE", "pt_BR"}, {"LC_CTYPE", "de_DE.UTF-8"}}, "fr"},
        {"Portuguese LANG, German regional settings", {{"LANG", "pt_BR.UTF-8"}, {"LC_CTYPE", "de_DE.UTF-8"}}, "fr"},
        {"no interface language, Italian regional settings", {{"LC_CTYPE", "it_IT.UTF-8"}}, "it"},
        {"untranslated messages, Italian regional settings", {{"LC_MESSAGES", "C"}, {"LC_CTYPE", "it_IT"}}, "it"},
        {"German with encoding", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"German with modifier", {{"LC_ALL", "de_AT@euro"}}, "de"},
        {"C locale", {{"LANG", "C"}}, "fr"},
        {"C.UTF-8 locale", {{"LC_ALL", "C.UTF-8"}}, "fr"},
        {"POSIX locale", {{"LANG", "POSIX"}}, "fr"},
        {"nothing set", {}, "fr"},
        {"empty values", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", ""}}, "fr"},
        {"LANGUAGE list, first entry wins", {{"LANGUAGE", "es_ES:en_US"}, {"LANG", "de_DE.UTF-8"}}, "es"},
        {"LANGUAGE list, empty first entry skipped", {{"LANGUAGE", ":it"}, {"LANG", "de_DE.UTF-8"}}, "it"},
        {"LANGUAGE unsupported first entry does not fall through", {{"LANGUAGE", "nl_NL:de_DE"}}, "fr"},
        {"LANGUAGE before LC_ALL", {{"LANGUAGE", "en_GB"}, {"LC_ALL", "de_DE.UTF-8"}}, "en"},
        {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "es_MX.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "es"},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {"bare language code", {{"LANGUAGE", "de"}}, "de"},
        {"upper-case name", {{"LANG", "EN_US.UTF-8"}}, "en"},
        {"English, US", {{"LANG", "en_US.UTF-8"}}, "en"},
        {"Spanish, Argentina", {{"LANG", "es_AR.UTF-8"}}, "es"},
        {"Italian, Switzerland", {{"LANG", "it_CH.UTF-8"}}, "it"},
    };
    for (const auto& c : cases) EXPECT_EQ(elvarin::detect_system_lang_from(lookup_in(c.env)), c.lang) << c.what;
}

// Encoding and modifier are cut off. "C" and "POSIX" give an empty name, with or without an
// encoding, which is what lets detection go on to the next variable.
TEST(LangDetection, LocaleNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de_DE"}, {"de_DE@euro", "de_DE"}, {"sr_RS.UTF-8@latin", "sr_RS"},
        {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"pt_BR", "pt_BR"},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(elvarin::locale_name_from_value(value), name) << value;
    // The two lookups differ: the first takes the head of the LANGUAGE list, the second prefers
    // LC_CTYPE to LANG.
    EXPECT_EQ(elvarin::ui_language_name(lookup_in({{"LANGUAGE", "pt_BR:de"}, {"LC_CTYPE", "de_DE"}})), "pt_BR");
    EXPECT_EQ(elvarin::default_locale_name(lookup_in({{"LC_CTYPE", "it_IT.UTF-8"}, {"LANG", "de_DE"}})), "it_IT");
}

TEST(LangDetection, ReadsTheProcessEnvironment) {
    // Unsets the other locale variables too; a LANG from the machine running the test would
    // otherwise win over LC_CTYPE.
    elvarin::testing::ScopedLocaleEnv env({{"LC_CTYPE", "it_IT.UTF-8"}});
    EXPECT_EQ(elvarin::detect_system_lang(), "it");
}

TEST_F(FirstStart, WritesAFileHoldingOnlyTheDetectedLanguage) {
    elvarin::testing::ScopedLocaleEnv env({{"LANGUAGE", "de_DE"}});
    ASSERT_FALSE(std::filesystem::exists(settings_file()));
    // Looking up a text is enough to settle the language and write the file, with no earlier call
    // needed.
    EXPECT_EQ(elvarin::t("preview_title"), "Vorschau");
    EXPECT_EQ(elvarin::testing::read_file(settings_file()), "{\r\n  \"lang\": \"de\"\r\n}");
    EXPECT_EQ(elvarin::get_current_lang(), "de");
}

TEST_F(FirstStart, IsSettledOnceAndNotReadAgain) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "en_US.UTF-8"}});
    EXPECT_EQ(elvarin::get_current_lang(), "en");
    // Changed behind the program's back after the first call, so reading "it" below would mean the
    // file was consulted again.
    elvarin::testing::write_file(settings_file(), R"({"lang": "it"})");
    EXPECT_EQ(elvarin::get_current_lang(), "en");
}

TEST_F(FirstStart, StoredLanguageWinsOverDetectionAndIsNotRewritten) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "de_DE.UTF-8"}});
    // Written on one line, unlike the program's own indented layout, so any rewrite would show in
    // the byte comparison even with equal values.
    const std::string content = "{\"castrelle_root\": \"/opt/c\", \"lang\": \"es\"}";
    elvarin::testing::write_file(settings_file(), content);
    EXPECT_EQ(elvarin::get_current_lang(), "es");
    EXPECT_EQ(elvarin::testing::read_file(settings_file()), content);
}

// The detected language takes the place of "pt" between its neighbours, and a key the program does
// not know survives with its value. The file does take on the program's layout, with CRLF line
// ends.
TEST_F(FirstStart, UnsupportedStoredLanguageIsReplacedInPlace) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "it_IT.UTF-8"}});
    elvarin::testing::write_file(settings_file(), R"({"last_mode": "user", "lang": "pt", "zz_unknown": [1, 2]})");
    EXPECT_EQ(elvarin::get_current_lang(), "it");
    EXPECT_EQ(elvarin::testing::read_file(settings_file()),
              "{\r\n  \"last_mode\": \"user\",\r\n  \"lang\": \"it\",\r\n  \"zz_unknown\": [\r\n    1,\r\n    2\r\n  ]\r\n}");
}

// A number under "lang" is treated like an unsupported code and not as a broken file, so the other
// settings stay.
TEST_F(FirstStart, NonTextLanguageIsReplacedAndOtherKeysKept) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "en_US.UTF-8"}});
    elvarin::testing::write_file(settings_file(), R"({"lang": 3, "show_batch_logs": true})");
    EXPECT_EQ(elvarin::get_current_lang(), "en");
    EXPECT_EQ(elvarin::load_settings().dump(), R"({"lang":"en","show_batch_logs":true})");
}

TEST_F(FirstStart, UnreadableFileIsKeptAsBackupAndReplaced) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "de_DE.UTF-8"}});
    // The comma before the closing brace makes this invalid JSON.
    const std::string broken = "{\"castrelle_root\": \"D:/Castrelle\", \"last_pack_name\": \"Mes icônes\",}";
    elvarin::testing::write_file(settings_file(), broken);
    EXPECT_EQ(elvarin::get_current_lang(), "de");
    EXPECT_EQ(elvarin::testing::read_file(settings_file()), "{\r\n  \"lang\": \"de\"\r\n}");
    auto backup = settings_file();
    // Appends to the full name, giving "integration_settings.json.bak"; replace_extension would
    // drop the ".json".
    backup += ".bak";
    EXPECT_EQ(elvarin::testing::read_file(backup), broken);
}

// Codes must match exactly: "EN" and "fr_FR" are refused here, although detection accepts such
// forms from the environment. A refused code changes neither the current language nor the file.
TEST_F(FirstStart, SetLangIgnoresUnsupportedCodes) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "en_US.UTF-8"}});
    elvarin::testing::write_file(settings_file(), R"({"lang": "es"})");
    EXPECT_EQ(elvarin::get_current_lang(), "es");
    for (const char* code : {"pt", "", "EN", "fr_FR"}) {
        elvarin::set_lang(code);
        EXPECT_EQ(elvarin::get_current_lang(), "es") << code;
    }
    EXPECT_EQ(elvarin::testing::read_file(settings_file()), R"({"lang": "es"})");
}

// Works without the language having been settled first. The compact dump compares key order and
// values and leaves the file's layout out of it.
TEST_F(FirstStart, SetLangKeepsEveryOtherKeyInItsPlace) {
    elvarin::testing::write_file(settings_file(),
                                 R"({"show_batch_logs": true, "lang": "fr", "castrelle_root": "C:\\Castrelle", "future_key": {"a": null}})");
    elvarin::set_lang("en");
    EXPECT_EQ(elvarin::get_current_lang(), "en");
    EXPECT_EQ(elvarin::t("preview_title"), "Preview");
    EXPECT_EQ(elvarin::load_settings().dump(),
              R"({"show_batch_logs":true,"lang":"en","castrelle_root":"C:\\Castrelle","future_key":{"a":null}})");
}

// With no "lang" to replace, the key goes to the end and the existing order stays.
TEST_F(FirstStart, SetLangAppendsTheKeyWhenAbsent) {
    elvarin::testing::write_file(settings_file(), R"({"last_category": "arrows"})");
    elvarin::set_lang("it");
    EXPECT_EQ(elvarin::load_settings().dump(), R"({"last_category":"arrows","lang":"it"})");
}

TEST_F(FirstStart, LanguageStaysSetWhenItCannotBeSaved) {
    elvarin::testing::ScopedLocaleEnv env({{"LANG", "de_DE.UTF-8"}});
    // The settings folder's place is taken by a file, so nothing can be written there.
    elvarin::testing::write_file(appdata_.path() / "Elvarin", "not a folder");
    // A failed save raises no error to the caller, neither after detection nor after set_lang; the
    // choice holds in memory for the running process.
    EXPECT_EQ(elvarin::get_current_lang(), "de");
    elvarin::set_lang("es");
    EXPECT_EQ(elvarin::get_current_lang(), "es");
    EXPECT_EQ(elvarin::t("preview_title"), "Vista previa");
}
