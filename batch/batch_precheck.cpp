/*
 * Turns a batch job into a list of named outputs, decides which of them must not be written, and
 * words the result for the confirmation. plan_batch gets each picture's outputs from
 * picture_outputs and marks refusals by comparing identity keys. precheck then sorts the marked
 * outputs into lists and looks on disk only for those not refused. It takes the refusals from the
 * plan as they stand, so the plan must come from the same job. The remaining functions only build
 * text. No state is kept between calls.
 */
#include "batch/batch_precheck.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "animated/animation_files.h"
#include "batch/batch_naming.h"
#include "imaging/directions.h"
#include "platform/path_text.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

// An empty folder, as the parent of a bare "a.png" is, means the current directory. If the system
// call fails, the folder comes back unchanged instead of an exception being thrown.
fs::path absolute_folder(const fs::path& folder) {
    std::error_code ec;
    fs::path abs = folder.empty() ? fs::current_path(ec) : fs::absolute(folder, ec);
    if (ec) return folder;
    return abs.lexically_normal();
}

// One text per file, so that two spellings of the same file compare equal:
// symbolic links and "." / ".." resolved, and the case folded where the
// usual file systems ignore it.
std::string identity_key(const fs::path& p) {
    std::error_code ec;
    // An output usually does not exist yet, so the weak form is needed: it resolves the part of
    // the path that exists and normalises the rest. On an error the key falls back to the path's
    // spelling alone.
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) c = p.lexically_normal();
    std::string key = c.string();
#if defined(_WIN32) || defined(__APPLE__)
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
#endif
    return key;
}

// A path that cannot be queried counts as absent, since the error is dropped and the result is
// then false.
bool exists_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

std::vector<PlannedOutput> picture_outputs(const BatchJob& job, const fs::path& picture) {
    std::vector<PlannedOutput> outputs;
    const std::string stem = picture_stem(picture);
    const fs::path folder = absolute_folder(output_folder_for(job, picture));
    for (const auto& c : family_parts(job.rotate(), job.variants(), FamilyOrder::directions_outside)) {
        PlannedOutput o;
        o.direction_code = c.direction_code;
        o.angle = c.angle;
        o.colour_hex = c.colour_hex;
        o.colour_word = c.colour_word;
        o.file_name = output_file_name(job.mode, job.prefix, stem, job.suffix, c.direction_code, c.colour_word);
        o.path = folder / utf8_to_path(o.file_name);
        // Stays empty in mode fixed, which plan_batch tests before comparing previews with the
        // inputs.
        if (job.mode == BatchMode::anim) o.preview_path = static_preview_path_for(o.path);
        outputs.push_back(std::move(o));
    }
    return outputs;
}

BatchPlan plan_batch(const BatchJob& job) {
    BatchPlan plan;
    std::unordered_set<std::string> inputs;
    // Filled from the whole list before any output is examined, so that an output clashing with a
    // picture further down is caught too. The folder is made absolute as in picture_outputs, so
    // both sides yield comparable keys.
    for (const auto& pic : job.pictures) inputs.insert(identity_key(absolute_folder(pic.parent_path()) / pic.filename()));
    // Maps an output's key to the index of the first picture claiming it. An output refused for
    // replacing an input never reaches the emplace and so claims nothing.
    std::unordered_map<std::string, std::size_t> produced_by;

    plan.pictures.reserve(job.pictures.size());
    for (std::size_t i = 0; i < job.pictures.size(); ++i) {
        const fs::path& pic = job.pictures[i];
        PicturePlan pp;
        pp.picture = pic;
        pp.file_name = picture_file_name(pic);
        pp.stem = picture_stem(pic);
        pp.outputs = picture_outputs(job, pic);
        for (auto& o : pp.outputs) {
            const std::string key = identity_key(o.path);
            if (inputs.count(key) || (!o.preview_path.empty() && inputs.count(identity_key(o.preview_path)))) {
                o.refused = OutputRefusal::replaces_input;
                o.refusal = o.file_name + " remplacerait une image source du lot : non écrit";
            } else if (auto [it, fresh] = produced_by.emplace(key, i); !fresh) {
                // With a/x.png and b/x.jpg sent to one output folder, both give the same name:
                // index 0 keeps it, and the output of index 1 gets claimed_by 0, shown as "image
                // 1" because the text counts from one.
                o.refused = OutputRefusal::duplicate;
                o.claimed_by = it->second;
                o.refusal = o.file_name + " est déjà produit par " + picture_file_name(job.pictures[o.claimed_by]) +
                            " (image " + std::to_string(o.claimed_by + 1) + ") : non écrit";
            }
        }
        plan.pictures.push_back(std::move(pp));
    }
    return plan;
}

std::vector<std::string> PrecheckResult::existing_names() const {
    std::vector<std::string> names;
    names.reserve(existing.size());
    for (const auto& c : existing) names.push_back(c.file_name);
    return names;
}

PrecheckResult precheck(const BatchJob& job, const BatchPlan& plan) {
    PrecheckResult r;
    // A refused affix does not stop the loop below; the lists are filled all the same, and the
    // caller must look at affix_error itself.
    r.affix_error = affix_fault(job.prefix, job.suffix);
    for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
        for (const auto& o : plan.pictures[i].outputs) {
            PlannedConflict c{i, o.file_name, o.path, o.claimed_by};
            switch (o.refused) {
                case OutputRefusal::replaces_input: r.replaces_input.push_back(std::move(c)); break;
                case OutputRefusal::duplicate: r.duplicates.push_back(std::move(c)); break;
                case OutputRefusal::none:
                    // Refused outputs never get here, so a file already on disk under a refused
                    // name does not by itself raise the policy question.
                    if (exists_quietly(o.path)) r.existing.push_back(std::move(c));
                    break;
            }
        }
    }
    return r;
}

std::vector<std::string> confirmation_debug_lines(const BatchJob& job, const PrecheckResult& result) {
    std::vector<std::string> lines;
    lines.push_back(">>> confirm: " + std::to_string(job.pictures.size()) + " fichiers, mode=" +
                    std::string(mode_name(job.mode)));
    const std::size_t shown = std::min<std::size_t>(3, job.pictures.size());
    for (std::size_t i = 0; i < shown; ++i) {
        // This name has no direction or colour part, so with rotation or variants on, the line can
        // say False while result.existing is not empty.
        const std::string name = plain_output_name(job, job.pictures[i]);
        const bool exists = exists_quietly(output_folder_for(job, job.pictures[i]) / utf8_to_path(name));
        lines.push_back("  Test: " + name + " → exists=" + (exists ? "True" : "False"));
    }
    lines.push_back("Conflits détectés: " + std::to_string(result.existing.size()) + "/" +
                    std::to_string(job.pictures.size()));
    return lines;
}

std::string policy_debug_line(OverwritePolicy policy) { return "Policy choisie: " + std::string(policy_name(policy)); }

std::string run_fixed_debug_line(const BatchJob& job) {
    return "_run_batch fixed: " + std::to_string(job.pictures.size()) + " fichiers, policy=" +
           std::string(policy_name(job.policy));
}

// Seven names give five bullet lines and "… et 2 autre(s)"; exactly five give no closing line, and
// an empty list gives an empty text. Line breaks only stand between lines, never at the end.
std::string conflict_sample_text(const std::vector<std::string>& names) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(5, names.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) text += '\n';
        text += "  • " + names[i];
    }
    if (names.size() > 5) text += "\n  … et " + std::to_string(names.size() - 5) + " autre(s)";
    return text;
}

}  // namespace elvarin
