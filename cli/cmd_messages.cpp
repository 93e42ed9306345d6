// elvarin-cli messages: the whole message catalogue as one JSON line.
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "i18n/lang.h"
#include "i18n/translations.h"

namespace elvarin::cli {

namespace {

// Entries are added in table order, the order the usage text promises. The key and text are copied
// into strings of their own, and a key met twice would end with its later text.
ojson language_object(const LanguageTable& table) {
    ojson texts = ojson::object();
    for (const auto& e : table.entries) texts[std::string(e.key)] = std::string(e.text);
    return texts;
}

int run_messages(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("messages"));
    if (!args.positional().empty()) throw UsageError("unexpected argument: " + args.positional().front());
    const auto only = args.get("lang");
    // Checked before the tables are walked, so an unknown code is a usage error and not an empty
    // object.
    if (only && !is_supported_lang(*only)) throw UsageError("unknown language: " + *only + " (fr, en, es, it, de)");
    ojson out = ojson::object();
    // With --lang the chosen texts are still nested under their language code, so a reader handles
    // one language and all of them in the same way.
    for (const auto& table : TRANSLATIONS())
        if (!only || table.lang == *only) out[std::string(table.lang)] = language_object(table);
    print_json_line(out);
    return EXIT_OK;
}

const CommandRegistrar registrar{{
    "messages",
    "print the message catalogue as JSON (language -> key -> text)",
    "Usage: elvarin-cli messages [--lang CODE]\n"
    "\n"
    "Prints the interface texts of every language as one JSON object on one\n"
    "line: language code -> message key -> text, in catalogue order.\n"
    "\n"
    "  --lang CODE   only this language (fr, en, es, it or de)",
    run_messages,
}};

}  // namespace

}  // namespace elvarin::cli
