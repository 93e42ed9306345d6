/*
 * Reads a project file from TOML into a Project and stops at the first thing it cannot accept.
 * read_project_file parses the document, refuses unknown keys, then takes the keys one after
 * another through Reader, which checks types and turns each fault into a ProjectFileError with
 * file, line and key. Patterns are only stored with their lines; project_pictures looks for the
 * files later. Paths are resolved against the project file's folder, not the current one.
 */
#include "project/project_file.h"

#include <set>

#include "batch/batch_naming.h"
#include "platform/path_text.h"
#include "project/toml_source_p.h"

namespace elvarin {

namespace {

// Thousands of picture lines still fit far below this.
constexpr std::uintmax_t MAX_PROJECT_FILE_BYTES = 16u << 20;

// Holds the file's path so that every message can name it. The checking methods either return a
// usable value or throw, so their callers need no error path.
class Reader {
public:
    explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}

    // [[noreturn]] matters: callers use a pointer right after the check that calls this, and a
    // version that returned would let them go on with null.
    [[noreturn]] void fail(const toml::node& node, std::string_view key, std::string_view reason) const {
        throw ProjectFileError(file_error_text(file_, detail::line_of(node), key, reason));
    }
    [[noreturn]] void fail_at(int line, std::string_view key, std::string_view reason) const {
        throw ProjectFileError(file_error_text(file_, line, key, reason));
    }

    // Refuses a misspelled key instead of ignoring it, and names the accepted ones in the message.
    // `known` is a sorted set, so they are listed alphabetically. A new key has to be added to the
    // set at the call as well as read.
    void only_keys(const toml::table& table, const std::set<std::string_view>& known, std::string_view where) const {
        for (const auto& [key, node] : table)
            if (!known.count(key.str())) {
                std::string list;
                for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                fail(node, key.str(), "unknown key" + std::string(where) + "; known keys: " + list);
            }
    }

    std::string text(const toml::node& node, std::string_view key) const {
        const auto* s = node.as_string();
        if (!s) fail(node, key, "must be a text");
        // An empty text is an error here, so a key that may be empty has to be read without this
        // method.
        if (s->get().empty()) fail(node, key, "must not be empty");
        return s->get();
    }

    std::optional<std::string> optional_text(const toml::table& table, std::string_view key) const {
        const toml::node* node = table.get(key);
        if (!node) return std::nullopt;
        return text(*node, key);
    }

    // A style file (relative to the project) or an inline table of style keys.
    Style style(const toml::node& node, std::string_view key, const std::filesystem::path& folder) const {
        // The keys of an inline table stand in the project file itself, so that file is passed on
        // for messages.
        if (const auto* table = node.as_table()) return detail::style_from_table(*table, file_);
        // Joining with an absolute path yields that path alone, so a style file may also lie
        // outside the project.
        const std::filesystem::path path = folder / utf8_to_path(text(node, key));
        try {
            return read_style_file(path);
        } catch (const ProjectFileError& e) {
            // Reports the fault at the project's line that names the style file, with the style
            // file's own message as the reason.
            fail(node, key, e.what());
        }
    }

    // Each pattern keeps the line of its own list entry, so a glob that matches nothing can later
    // be reported where it stands. A single text counts as a list of one.
    std::vector<PicturePattern> patterns(const toml::node& node, std::string_view key) const {
        std::vector<PicturePattern> out;
        if (node.is_string()) {
            out.push_back({text(node, key), detail::line_of(node)});
            return out;
        }
        const auto* array = node.as_array();
        if (!array) fail(node, key, "must be a path or glob, or a list of them");
        for (const auto& item : *array) out.push_back({text(item, key), detail::line_of(item)});
        if (out.empty()) fail(node, key, "lists no picture");
        return out;
    }

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// An absent "mode" or "on-duplicate" keeps the default of ProjectIntegration, while the other
// absent keys become empty text. An unknown word is refused, not replaced by a default.
ProjectIntegration integration_of(const Reader& r, const toml::table& table) {
    r.only_keys(table, {"mode", "root", "category", "pack", "on-duplicate"}, " in [integrate]");
    ProjectIntegration out;
    if (const toml::node* mode = table.get("mode")) {
        const auto parsed = parse_integration_mode(r.text(*mode, "mode"));
        if (!parsed) r.fail(*mode, "mode", "must be \"user\" or \"admin\"");
        out.mode = *parsed;
    }
    out.root = r.optional_text(table, "root").value_or("");
    out.category = r.optional_text(table, "category").value_or("");
    out.pack = r.optional_text(table, "pack").value_or("");
    if (const toml::node* policy = table.get("on-duplicate")) {
        out.on_duplicate = parse_policy(r.text(*policy, "on-duplicate"));
        if (!out.on_duplicate) r.fail(*policy, "on-duplicate", "must be \"overwrite\", \"skip\" or \"cancel\"");
    }
    return out;
}

}  // namespace

Project read_project_file(const std::filesystem::path& file) {
    const Reader r(file);
    const toml::table doc = detail::parse_toml_file(file, MAX_PROJECT_FILE_BYTES);
    // Comes before the single keys are read, so "picturs" is reported as unknown rather than
    // "pictures" as missing.
    r.only_keys(doc, {"pictures", "output", "style", "contact-sheet", "prefix", "suffix", "picture", "integrate"}, "");

    Project project;
    project.file = file;
    project.folder = std::filesystem::absolute(file).parent_path();

    const toml::node* pictures = doc.get("pictures");
    // A missing key has no node to take a line from, so 0 is passed.
    if (!pictures) r.fail_at(0, "pictures", "missing: the pictures to make icons of");
    project.pictures = r.patterns(*pictures, "pictures");

    const toml::node* output = doc.get("output");
    if (!output) r.fail_at(0, "output", "missing: the output folder");
    // Normalizing first brings hidden steps upward to light: in "/p", "out/../../x" becomes "/x",
    // which the check below refuses.
    project.output = (project.folder / utf8_to_path(r.text(*output, "output"))).lexically_normal();
    // The build removes the files it made there: it must stay inside what the project owns.
    const auto inside = project.output.lexically_relative(project.folder);
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        r.fail(*output, "output", "must be a folder inside the project's folder");

    if (const toml::node* style = doc.get("style")) project.style = r.style(*style, "style", project.folder);

    for (const char* key : {"prefix", "suffix"}) {
        const toml::node* node = doc.get(key);
        if (!node) continue;
        // Read without text() because an empty prefix or suffix is not a fault in itself. An empty
        // suffix is stored as set, which build_project treats differently from an absent one.
        const auto* text = node->as_string();
        if (!text) r.fail(*node, key, "must be a text");
        // The other affix is passed as empty, so each is judged alone and the message points at
        // the key at fault.
        if (auto fault = std::string_view(key) == "prefix" ? affix_fault(text->get(), "") : affix_fault("", text->get()))
            r.fail(*node, key, *fault);
        if (std::string_view(key) == "prefix") project.prefix = text->get();
        else project.suffix = text->get();
    }

    if (const toml::node* sheet = doc.get("contact-sheet")) {
        const auto* on = sheet->as_boolean();
        if (!on) r.fail(*sheet, "contact-sheet", "is a switch: true or false");
        project.contact_sheet = on->get();
    }

    if (const toml::node* rules = doc.get("picture")) {
        const auto* array = rules->as_array();
        // The loop below takes each entry as a table without looking, and this check is what
        // allows it.
        if (!array || !array->is_array_of_tables()) r.fail(*rules, "picture", "must be [[picture]] tables");
        for (const auto& item : *array) {
            const toml::table& table = *item.as_table();
            r.only_keys(table, {"match", "style", "concept", "category"}, " in [[picture]]");
            PictureRule rule;
            const toml::node* match = table.get("match");
            if (!match) r.fail(item, "match", "missing: the path or glob of the pictures this table is for");
            // Whether the pattern fits one of the pictures is checked in project_pictures, once
            // their names are known; its line is kept for that message.
            rule.match = {r.text(*match, "match"), detail::line_of(*match)};
            if (const toml::node* style = table.get("style")) rule.style = r.style(*style, "style", project.folder);
            rule.concept_name = r.optional_text(table, "concept");
            rule.category = r.optional_text(table, "category");
            // The order of the tables is kept, and it decides which rule wins when several match
            // one picture.
            project.rules.push_back(std::move(rule));
        }
    }
    if (const toml::node* integrate = doc.get("integrate")) {
        const auto* table = integrate->as_table();
        if (!table) r.fail(*integrate, "integrate", "must be a table [integrate]");
        project.integration = integration_of(r, *table);
    }
    return project;
}

}  // namespace elvarin
