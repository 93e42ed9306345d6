/*
 * Runs the command line program as a child process and checks the output and exit status of its
 * "messages" command. Each test goes through run_cli; the printed JSON is parsed again and
 * compared with the tables linked into the test.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/json_format.h"
#include "i18n/lang.h"
#include "i18n/translations.h"

namespace {

struct CliRun {
    int status;
    std::string out;
};

// The arguments go to the shell unquoted, so it splits them into words. Error output is discarded,
// which means r.out holds standard output alone. Status is -1 when the pipe cannot be opened or
// the command did not exit normally.
CliRun run_cli(const std::string& args) {
    const std::string cmd = std::string("'") + ELVARIN_CLI_PATH + "' " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int rc = ::pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

}  // namespace

TEST(CliMessages, PrintsTheWholeCatalogueOnOneLine) {
    const CliRun r = run_cli("messages");
    ASSERT_EQ(r.status, 0);
    ASSERT_FALSE(r.out.empty());
    // The first line break must be the last character, which rules out both a second line and a
    // missing final break.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    const auto doc = elvarin::ojson::parse(r.out);
    std::vector<std::string> langs;
    for (const auto& [lang, texts] : doc.items()) langs.push_back(lang);
    EXPECT_EQ(langs, (std::vector<std::string>{"fr", "en", "es", "it", "de"}));
    for (const auto& table : elvarin::TRANSLATIONS()) {
        const auto& texts = doc.at(std::string(table.lang));
        ASSERT_EQ(texts.size(), table.entries.size());
        for (const auto& e : table.entries) EXPECT_EQ(texts.at(std::string(e.key)), std::string(e.text));
    }
    EXPECT_EQ(doc["fr"]["batch_close"], "  Fermer  ");
}

TEST(CliMessages, OneLanguage) {
    const CliRun r = run_cli("messages --lang it");
    ASSERT_EQ(r.status, 0);
    const auto doc = elvarin::ojson::parse(r.out);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc["it"]["batch_launch_btn"], "▶  Avvia lotto  ({n} file)");
}

// Wrong usage exits with 2, whether the language, an extra word or an option is at fault; asking
// for help is a success and prints to standard output.
TEST(CliMessages, BadUsage) {
    EXPECT_EQ(run_cli("messages --lang pt").status, 2);
    EXPECT_EQ(run_cli("messages extra").status, 2);
    EXPECT_EQ(run_cli("messages --colour red").status, 2);
    const CliRun help = run_cli("messages --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--lang"), std::string::npos);
}
