/*
 * Adds translated icon names to the catalogue's JavaScript names file by plain text insertion. The
 * raw text is checked, brought to LF, searched for the marker and for each colour's French key,
 * and the missing lines go straight after the marker before the whole text returns to CR LF. That
 * computation touches no disk; the writing function wraps it in a lock, a backup and a confined
 * write. The inverse function cuts the same block out again, so both must agree on its exact
 * shape.
 */
#include "catalogue/names_file.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "catalogue/catalogue_text.h"
#include "catalogue/icon_id.h"
#include "platform/json_format.h"
#include "platform/file_lock.h"
#include "catalogue/library_index.h"
#include "platform/confined_tree.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

struct OtherLang {
    std::string_view code;
    std::string_view circle;
};
constexpr std::array<OtherLang, 4> OTHER_LANGS{{{"en", " - Circle"}, {"es", " - Círculo"}, {"it", " - Cerchio"}, {"de", " - Kreis"}}};

// Quotes and escapes the text as a JSON string, which also serves as a JavaScript literal;
// accented letters stay as they are, and invalid UTF-8 becomes the replacement character instead
// of throwing.
std::string json_string(std::string_view s) {
    return ojson(std::string(s)).dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// The script may come with any line-end convention; work on LF only.
std::string to_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // CR LF counts as one line end, so "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Expects LF-only text: a CR LF already there would come out as CR CR LF.
std::string to_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string names_file_line(std::string_view key, std::string_view en, std::string_view es, std::string_view it,
                        std::string_view de) {
    return "  " + json_string(key) + ": { en: " + json_string(en) + ", es: " + json_string(es) +
           ", it: " + json_string(it) + ", de: " + json_string(de) + " },";
}

fs::path names_file_path(const fs::path& castrelle_root) { return castrelle_root / "js" / "icon-names-i18n.js"; }

NamesFileChange names_file_change(std::string_view raw, const ConceptNames& concept_i18n,
                                  const std::set<std::string>& colors_fr, std::string_view effect_slug,
                                  std::string_view frame_variant) {
    // Rewriting a file that is not UTF-8 would corrupt names we do not own.
    if (sanitize_utf8(raw) != raw) throw std::runtime_error("icon-names-i18n.js n'est pas un texte UTF-8 valide");
    std::string text = to_lf(raw);

    const std::size_t marker = text.find(NAMES_FILE_MARKER);
    if (marker == std::string::npos)
        throw std::runtime_error("Marqueur 'const ICON_NAME_I18N = {' introuvable dans icon-names-i18n.js");
    const std::size_t insert_at = marker + NAMES_FILE_MARKER.size();

    auto fr_it = concept_i18n.find("fr");
    // A missing French name and one left empty by the clean-up both end in the same refusal,
    // because every key is built on it.
    const std::string fr_base = fr_it == concept_i18n.end() ? std::string() : trim_text(strip_accents(fr_it->second));
    if (fr_base.empty()) throw std::runtime_error("Nom de concept FR manquant");

    const bool circled = frame_variant == "encercle";
    const std::string effect_suffix = effect_slug.empty() ? std::string() : " - " + capitalize(effect_slug);

    NamesFileChange change;
    for (const auto& color : colors_fr) {  // std::set: alphabetical order of the French word
        const auto fr_label = color_label(color, "fr");
        if (!fr_label) continue;
        // With base "Chat", label "Rouge", a circled frame and no effect, the key is "Chat -
        // Cercle (Rouge)".
        const std::string key = fr_base + (circled ? " - Cercle" : "") + " (" + std::string(*fr_label) + ")" + effect_suffix;
        // The search includes the quotes, so "Chat (Rouge)" is not found inside "Gros Chat
        // (Rouge)".
        if (text.find(json_string(key)) != std::string::npos) continue;  // an existing name is never changed
        std::array<std::string, 4> names;
        for (std::size_t i = 0; i < OTHER_LANGS.size(); ++i) {
            const auto& lang = OTHER_LANGS[i];
            auto it = concept_i18n.find(std::string(lang.code));
            std::string base = (it == concept_i18n.end() || it->second.empty()) ? fr_base : it->second;
            names[i] = base + (circled ? std::string(lang.circle) : "") + " (" + std::string(*color_label(color, lang.code)) +
                       ")" + effect_suffix;
        }
        change.lines.push_back(names_file_line(key, names[0], names[1], names[2], names[3]));
    }
    if (change.lines.empty()) return change;

    std::string inserted;
    // Each line brings its own line end in front, since the insertion point is right after the
    // brace; what followed the marker then follows the last new line.
    for (const auto& line : change.lines) inserted += "\n" + line;
    text.insert(insert_at, inserted);
    change.text = to_crlf(text);
    // A raw text with a lone LF or a lone CR does not survive this round trip, so the flag is
    // false for it.
    change.was_rebuildable = to_crlf(to_lf(raw)) == raw;
    return change;
}

std::string names_text_before(std::string_view text_after, const std::vector<std::string>& lines) {
    std::string block;
    // The same block as the insertion built, in its final CR LF form; an empty list gives an empty
    // block, which removes nothing.
    for (const auto& line : lines) block += "\r\n" + line;
    std::string text(text_after);
    const std::size_t marker = text.find(NAMES_FILE_MARKER);
    if (marker == std::string::npos || text.compare(marker + NAMES_FILE_MARKER.size(), block.size(), block) != 0)
        throw std::runtime_error("les lignes ajoutées ne sont plus après le marqueur de icon-names-i18n.js");
    text.erase(marker + NAMES_FILE_MARKER.size(), block.size());
    return text;
}

int write_icon_names_file(const fs::path& castrelle_root, const ConceptNames& concept_i18n,
                           const std::set<std::string>& colors_fr, std::string_view effect_slug,
                           std::string_view frame_variant) {
    const fs::path js_path = names_file_path(castrelle_root);
    std::error_code ec;
    if (!fs::exists(js_path, ec)) throw std::runtime_error("icon-names-i18n.js introuvable : " + path_to_utf8(js_path));
    // Castrelle's own tools and other Elvarin runs edit the file too.
    const FileLock lock(lock_file_for(js_path));
    const ConfinedTree tree(castrelle_root);
    const NamesFileChange change = names_file_change(tree.read(js_path, FinalLink::inside_only, MAX_JSON_FILE_BYTES),
                                                     concept_i18n, colors_fr, effect_slug, frame_variant);
    // With no new line the change's text was never filled in, so going on would replace the file
    // with an empty one.
    if (change.lines.empty()) return 0;
    backup_in_tree(tree, js_path);
    tree.write(js_path, change.text, FinalLink::inside_only);
    return static_cast<int>(change.lines.size());
}

}  // namespace elvarin
