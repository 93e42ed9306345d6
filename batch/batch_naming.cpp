/*
 * Turns the affixes, a picture's path and the direction and colour parts into output names, and
 * picks the folder they go to. The plain name and the preview both pass through output_file_name,
 * so they keep the same pattern and the same portable clean-up as the planned outputs. The
 * builders do not call affix_fault themselves: a caller has to ask it before it uses a prefix or
 * suffix.
 */
#include "batch/batch_naming.h"

#include "engine/export_pipeline.h"
#include "i18n/strip_accents.h"
#include "platform/files.h"
#include "platform/path_text.h"
#include "platform/portable_name.h"

namespace elvarin {

std::string batch_slug(std::string_view name) { return file_slug(name); }

std::string automatic_suffix_anim(const BatchAnimParams& p) {
    return p.effect_on ? "_Elvarin_" + batch_slug(p.effect) : std::string("_Elvarin_anim");
}

std::string automatic_suffix_fixed(const BatchFixedParams& p) {
    return "_Elvarin_" + (p.frame_on ? batch_slug(p.frame_type) : std::string("sans_encadrement"));
}

std::string automatic_suffix(const BatchJob& job) {
    return job.mode == BatchMode::fixed ? automatic_suffix_fixed(job.fixed) : automatic_suffix_anim(job.anim);
}

std::string batch_effect_slug(std::string_view effect) {
    constexpr std::string_view space = " \t\n\r\f\v";
    // Trims by position: in " Pulse " the first non-blank is at 1 and the last at 5, so 5 - 1 + 1
    // = 5 characters stay. A blank or empty effect leaves early, as it has no position to cut
    // from.
    const auto first = effect.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    effect = effect.substr(first, effect.find_last_not_of(space) - first + 1);
    // Accents go first because the loop below lowers A to Z and nothing else.
    std::string out = strip_accents(effect);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only the last extension goes: "a.b.png" gives "a.b", while ".png", whose only dot leads the
// name, stays whole.
std::string picture_stem(const std::filesystem::path& picture) { return path_to_utf8(picture.filename().stem()); }

std::string picture_file_name(const std::filesystem::path& picture) { return path_to_utf8(picture.filename()); }

std::string_view output_extension(BatchMode mode) { return mode == BatchMode::fixed ? ".png" : ".apng"; }

std::string output_file_name(BatchMode mode, std::string_view prefix, std::string_view stem, std::string_view suffix,
                             std::string_view direction_code, std::string_view colour_word) {
    std::string name;
    name.append(prefix).append(stem).append(suffix);
    if (!direction_code.empty()) name.append("_").append(direction_code);
    if (!colour_word.empty()) name.append("_").append(colour_word);
    name.append(output_extension(mode));
    // Runs on the finished name, so what the picture's own stem brings in is covered as well as
    // the affixes.
    return portable_file_name(name);
}

std::filesystem::path output_folder_for(const BatchJob& job, const std::filesystem::path& picture) {
    if (!job.output_folder.empty()) return job.output_folder;
    // Empty for a bare file name; plan_batch then falls back to the current directory.
    return picture.parent_path();
}

std::string plain_output_name(const BatchJob& job, const std::filesystem::path& picture) {
    return output_file_name(job.mode, job.prefix, picture_stem(picture), job.suffix);
}

std::string output_name_preview(BatchMode mode, std::string_view prefix, const std::filesystem::path& first_picture,
                                std::string_view suffix) {
    return "  → " + output_file_name(mode, prefix, picture_stem(first_picture), suffix);
}

namespace {
// Returns the first fault found, so the order of the tests picks the message; NUL comes before the
// other control characters to keep its own wording.
std::optional<std::string> one_affix_fault(std::string_view field, std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return "the " + std::string(field) + " must not contain a NUL character";
    if (has_control_character(text)) return "the " + std::string(field) + " must not contain a control character";
    if (sanitize_utf8(text) != text) return "the " + std::string(field) + " must be valid UTF-8 text";
    if (text.find_first_of("/\\:") != std::string_view::npos)
        return "the " + std::string(field) + " must not contain a path separator ('/', '\\' or ':')";
    // Searched anywhere in the text, so "a..b" is refused too.
    if (text.find("..") != std::string_view::npos) return "the " + std::string(field) + " must not contain \"..\"";
    return std::nullopt;
}
}  // namespace

std::optional<std::string> affix_fault(std::string_view prefix, std::string_view suffix) {
    // With both at fault, only the prefix's reason is returned.
    if (auto f = one_affix_fault("prefix", prefix)) return f;
    return one_affix_fault("suffix", suffix);
}

}  // namespace elvarin
