/*
 * Turns a project into batch runs and keeps a record of what they made, so that the next build can
 * skip what still holds. build_project first expands the pictures and plans each one's output
 * names, then removes the outputs of pictures that left the project, sorts the rest into up to
 * date and to redo, and runs the latter in groups of equal settings. The build state is the thread
 * through all of it: it is read before anything is removed, changed as results come in, and
 * written near the end. The report and the contact sheet are filled from that updated state.
 */
#include "project/project_build.h"

#include <map>
#include <set>
#include <system_error>

#include "batch/batch_naming.h"
#include "batch/contact_sheet.h"
#include "batch/batch_precheck.h"
#include "platform/interrupt.h"
#include "platform/json_lossless.h"
#include "platform/path_text.h"
#include "project/build_state.h"
#include "project/picture_glob.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

// The newline after each argument keeps lists apart that would otherwise join to the same text,
// such as "ab", "c" and "a", "bc".
std::string style_key(const Style& style) {
    std::string key;
    for (const auto& a : style_arguments(style)) key += a + '\n';
    return key;
}

// Every file of a picture, animations with their static previews; the first
// one decides its shard. Names only: the batch run itself checks them against
// the file system.
std::vector<std::string> planned_names(const BatchJob& job, const fs::path& picture) {
    std::vector<std::string> names;
    for (const auto& out : picture_outputs(job, picture)) {
        names.push_back(out.file_name);
        if (!out.preview_path.empty()) names.push_back(path_to_utf8(out.preview_path.filename()));
    }
    return names;
}

// The state keeps bare file names, so its records do not depend on where the output folder lies;
// with_folder puts the folder back for the report.
IconRecord with_file_names(IconRecord r) {
    r.path = path_to_utf8(utf8_to_path(r.path).filename());
    if (r.static_preview_path) *r.static_preview_path = path_to_utf8(utf8_to_path(*r.static_preview_path).filename());
    return r;
}

IconRecord with_folder(IconRecord r, const fs::path& folder) {
    r.path = path_to_utf8(folder / utf8_to_path(r.path));
    if (r.static_preview_path) *r.static_preview_path = path_to_utf8(folder / utf8_to_path(*r.static_preview_path));
    return r;
}

// A missing file gives no value, which differs from any recorded output, so it counts as changed.
// A picture with no recorded outputs passes.
bool outputs_unchanged(const PictureState& state, const fs::path& folder) {
    for (const auto& o : state.outputs)
        if (output_file_now(folder, o.name) != o) return false;
    return true;
}

}  // namespace

std::vector<ProjectPicture> project_pictures(const Project& project) {
    // The map sorts the pictures by name and holds each once. When two patterns name the same
    // picture, emplace keeps the first entry, and with it the first pattern's line for error
    // messages.
    std::map<std::string, ProjectPicture> by_name;
    for (const auto& pattern : project.pictures) {
        const auto names = expand_glob(project.folder, pattern.text);
        if (names.empty())
            throw ProjectFileError(file_error_text(project.file, pattern.line, "pictures",
                                                   "the glob \"" + pattern.text + "\" matches no file"));
        for (const auto& name : names) {
            ProjectPicture p;
            p.name = name;
            const fs::path path = utf8_to_path(name);
            p.path = path.is_absolute() ? path : project.folder / path;
            p.line = pattern.line;
            p.style = project.style;
            by_name.emplace(name, std::move(p));
        }
    }
    for (const auto& rule : project.rules) {
        bool matched = false;
        for (auto& [name, p] : by_name) {
            // Rules apply in the order of the project file, each on top of the earlier ones:
            // styles are merged, while a later concept or category replaces an earlier one. The
            // match is against the name as listed, not the full path.
            if (!glob_matches(rule.match.text, name)) continue;
            matched = true;
            if (rule.style) p.style = merged_style(p.style, *rule.style);
            if (rule.concept_name) p.concept_name = rule.concept_name;
            if (rule.category) p.category = rule.category;
        }
        if (!matched)
            throw ProjectFileError(file_error_text(project.file, rule.match.line, "match",
                                                   "\"" + rule.match.text + "\" names none of the project's pictures"));
    }
    std::vector<ProjectPicture> out;
    for (auto& [name, p] : by_name) out.push_back(std::move(p));
    return out;
}

// build_project compares this text with the one in the state to decide whether a picture must be
// redone, and groups pictures by it. A setting that affects the outputs but is absent here would
// leave old files in place when it changes. Only the parameters of the job's own mode go in, so
// the other mode's values cause no rebuild.
std::string settings_fingerprint(const BatchJob& job) {
    ojson s = ojson::object();
    s["mode"] = std::string(mode_name(job.mode));
    if (job.mode == BatchMode::anim) {
        const BatchAnimParams& a = job.anim;
        s["effect"] = a.effect;
        s["effect_on"] = a.effect_on;
        s["preset"] = a.preset;
        s["opacity"] = a.opacity;
        s["ep1"] = a.ep1;
        s["ep2"] = a.ep2;
        s["margin"] = a.margin;
        s["fx_hex"] = a.fx_hex;
        s["thickness"] = a.thickness;
        s["tint_icon"] = a.tint_icon;
        s["icon_hex"] = a.icon_hex;
        s["delay"] = a.delay;
        s["sync"] = a.sync;
        s["optimize"] = job.apng.optimize;
        s["castrelle_size"] = job.apng.castrelle_size;
    } else {
        const BatchFixedParams& f = job.fixed;
        s["frame_type"] = f.frame_type;
        s["color_hex"] = f.color_hex;
        s["fp1"] = f.fp1;
        s["fp2"] = f.fp2;
        s["fp3"] = f.fp3;
        s["tint"] = f.tint;
        s["icon_hex"] = f.icon_hex;
        s["frame_on"] = f.frame_on;
    }
    s["directions"] = job.rotate();
    s["variants"] = job.variants();
    s["keep_white"] = job.white_detail == WhiteDetail::keep;
    s["prefix"] = job.prefix;
    s["suffix"] = job.suffix;
    return dump_json_lossless(s);
}

namespace {

struct SheetPicture {
    std::string file_name;  // the picture's name without folder
    BatchMode mode;
    const PictureState* state;  // nothing: no outputs
};

// The project's contact sheet: every output of the build, made now or before,
// in the order of the pictures' names, and the pictures that failed. Written
// again only when the build changed something or the page is missing.
void write_project_sheet(const Project& project, const std::vector<SheetPicture>& pictures, BuildReport& report,
                         const LogSink& log, bool shard, bool changed) {
    if (shard) {
        report.warnings.push_back("the contact sheet is made by a whole build, not by a shard");
        return;
    }
    const fs::path page = project.output / CONTACT_SHEET_PAGE;
    // A build with failures writes the page even when the state did not change, because the
    // failures are listed on it and come from this report, not from the state.
    if (!changed && report.failures.empty() && fs::exists(page)) return;
    ContactSheet sheet;
    sheet.folder = project.output;
    sheet.mode = pictures.empty() ? BatchMode::anim : pictures.front().mode;
    sheet.pictures = pictures.size();
    std::set<fs::path> untouchable;
    for (const auto& p : pictures) {
        // A picture without state adds no outputs, but it is still in the count taken above.
        if (!p.state) continue;
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& o : p.state->outputs) {
            sizes[o.name] = o.size;
            // Every recorded output goes into this set, which is handed to the sheet writer along
            // with the sheet.
            untouchable.insert(project.output / utf8_to_path(o.name));
        }
        for (const auto& rec : p.state->records) {
            SheetOutput out;
            out.picture_name = p.file_name;
            out.file_name = rec.path;
            out.size_bytes = sizes[rec.path];
            out.animated = rec.animated;
            if (rec.static_preview_path) {
                out.still_name = *rec.static_preview_path;
                out.still_bytes = sizes[*rec.static_preview_path];
            }
            sheet.outputs.push_back(std::move(out));
        }
    }
    for (const auto& f : report.failures) sheet.failures.push_back({picture_file_name(f.picture), f.error});
    const ContactSheetFiles files = write_contact_sheets({sheet}, untouchable);
    if (log)
        for (const auto& l : files.lines) log(l);
    report.contact_sheets = files.pages;
}

}  // namespace

BuildReport build_project(const Project& project, const StyleResolver& resolve, const BuildOptions& options,
                          const LogSink& log) {
    const std::vector<ProjectPicture> pictures = project_pictures(project);

    // One reading per distinct style: a project of thousands of pictures has a few.
    std::map<std::string, BatchJob> settings_of_style;
    struct Planned {
        // Both pointers reach into containers that outlive the plan: `pictures` is const, and a
        // std::map does not move its elements when others are added. A vector in place of
        // settings_of_style would break them.
        const ProjectPicture* picture;
        const BatchJob* settings;
        std::string fingerprint;
        std::vector<std::string> outputs;
    };
    std::map<std::string, std::string> fingerprints;
    std::vector<Planned> planned;
    std::map<std::string, std::string> writer_of;  // output name → picture
    for (const auto& p : pictures) {
        const std::string key = style_key(p.style);
        auto it = settings_of_style.find(key);
        if (it == settings_of_style.end()) {
            BatchJob job = resolve(p.style);
            job.output_folder = project.output;
            job.prefix = project.prefix;
            // A suffix the project sets to empty text stays empty; only an absent one becomes the
            // automatic suffix, which is worked out from the resolved job.
            job.suffix = project.suffix.value_or(automatic_suffix(job));
            // The comparison with the state decides what is redone, so a picture that does reach a
            // run has to replace its earlier files.
            job.policy = OverwritePolicy::overwrite;
            job.intake_console = options.intake_console;
            // Taken after prefix and suffix are set, because both are part of the fingerprint.
            fingerprints[key] = settings_fingerprint(job);
            it = settings_of_style.emplace(key, std::move(job)).first;
        }
        Planned entry{&p, &it->second, fingerprints[key], planned_names(it->second, p.path)};
        for (const auto& name : entry.outputs) {
            // Output names share one folder, so pictures from different folders can collide. The
            // first to claim a name keeps it and the second stops the build here, before any
            // folder is made or file removed. The check covers the whole project, even when only
            // one shard is built.
            const auto [claim, fresh] = writer_of.emplace(name, p.name);
            if (!fresh)
                throw ProjectFileError(file_error_text(project.file, p.line, "pictures",
                                                       "\"" + claim->second + "\" and \"" + p.name +
                                                           "\" would both write " + name));
        }
        planned.push_back(std::move(entry));
    }

    const fs::path state_file = build_state_path(project.output, options.shard);
    BuildState state = read_build_state(state_file);
    // The copy shows at the end which pictures really changed and whether the state has to be
    // written.
    const BuildState before = state;
    BuildReport report;

    std::error_code ec;
    fs::create_directories(project.output, ec);
    // Success is judged by the folder being there; ec only adds the reason to the message.
    if (!fs::is_directory(project.output))
        throw ProjectFileError("cannot create the output folder " + path_to_utf8(project.output) +
                               (ec ? ": " + ec.message() : std::string()));

    std::set<std::string> in_project;
    for (const auto& p : planned) in_project.insert(p.picture->name);

    // Removes a file the state says the build made, unless someone changed it since.
    const auto remove_output = [&](const OutputFile& o) {
        const auto now = output_file_now(project.output, o.name);
        if (!now) return;
        // A file that differs from its record is kept with a warning, since it may hold someone's
        // own work.
        if (*now != o) {
            report.warnings.push_back(o.name + " was changed since the build made it: left in place");
            return;
        }
        std::error_code remove_ec;
        if (fs::remove(project.output / utf8_to_path(o.name), remove_ec)) report.removed.push_back(o.name);
        else if (remove_ec) report.warnings.push_back("cannot remove " + o.name + ": " + remove_ec.message());
    };
    // Goes before the runs: a picture moved from "a/x.svg" to "b/x.svg" can plan the same output
    // names as before. Removing the old entry's files afterwards could delete the ones just made
    // for the new entry.
    for (auto it = state.pictures.begin(); it != state.pictures.end();) {
        if (in_project.count(it->first)) {
            ++it;
            continue;
        }
        for (const auto& o : it->second.outputs) remove_output(o);
        it = state.pictures.erase(it);
    }

    // What this shard must redo, grouped by settings so that each group is one batch run.
    std::map<std::string, std::vector<const Planned*>> to_build;
    std::map<std::string, std::string> hashes;
    std::map<std::string, SourceStamp> sources_now;  // the files the hashes above were taken from
    for (const auto& p : planned) {
        const std::string& name = p.picture->name;
        // The first planned name alone decides the shard, so all outputs of a picture are made in
        // the same one.
        if (options.shard && !in_shard(p.outputs.front(), *options.shard)) {
            // Another shard's picture: its state is that shard's, its files are not ours to remove.
            state.pictures.erase(name);
            continue;
        }
        ++report.total;
        const auto known = state.pictures.find(name);
        // Taken before the bytes are read: a change while they are read shows at the next build.
        const std::optional<SourceStamp> source = settled_source_stamp(p.picture->path);
        const auto stored_source = state.sources.find(name);
        // An equal stamp lets the stored hash stand without reading the file again. With no stamp
        // now or none stored, the file is read.
        const bool same_file = known != state.pictures.end() && source && stored_source != state.sources.end() &&
                               stored_source->second == *source;
        // A file that cannot be read gets an empty hash. That hash is never accepted as up to date
        // below, so the picture goes on to a run.
        const std::string hash =
            same_file ? known->second.content_hash : file_content_hash(p.picture->path).value_or("");
        hashes[name] = hash;
        if (source && !hash.empty()) sources_now[name] = *source;
        // All of these must hold for a picture to be skipped. The look at the output files comes
        // last, so it is made only when hash, settings and version already agree.
        if (known != state.pictures.end() && !hash.empty() && known->second.content_hash == hash &&
            known->second.settings == p.fingerprint && known->second.version == options.version &&
            outputs_unchanged(known->second, project.output)) {
            ++report.up_to_date;
            continue;
        }
        // Pointers into `planned` are stored, so that vector must not grow from here on. Styles
        // written differently that resolve to the same settings end up in one group.
        to_build[p.fingerprint].push_back(&p);
    }

    for (const auto& built_together : to_build) {
        // A named variable, not a structured binding: the lambda below captures it.
        const std::vector<const Planned*>& group = built_together.second;
        // Groups not yet started leave their pictures' state as it was, so the next build finds
        // the same work still to do.
        if (interrupt_requested()) break;
        // Equal fingerprints mean equal settings, so the first picture's job serves the whole
        // group.
        BatchJob job = *group.front()->settings;
        job.pictures.clear();
        // Same order as the group: the callback finds its picture by using r.index on `group`.
        for (const Planned* p : group) job.pictures.push_back(p->picture->path);
        const BatchEngine engine(std::move(job));
        if (log)
            for (const auto& l : engine.start_lines()) log(l);
        run_pictures(
            engine, options.jobs,
            [&](const PictureResult& r) {
                if (log)
                    for (const auto& l : r.log) log(l);
                const Planned& p = *group.at(r.index);
                const std::string& name = p.picture->name;
                if (!r.ok) {
                    // Its earlier outputs and state stay: nothing written before is lost, and the next build retries.
                    report.failures.push_back({name, p.picture->path, r.error});
                    if (r.interrupted) report.interrupted = true;
                    return;
                }
                PictureState fresh;
                fresh.content_hash = hashes[name];
                fresh.settings = p.fingerprint;
                fresh.version = options.version;
                // Records the files as they are on disk after the run; the next build compares
                // against exactly these entries.
                for (const auto& out : p.outputs)
                    if (auto file = output_file_now(project.output, out)) fresh.outputs.push_back(*file);
                const std::string stem = project.prefix + picture_stem(p.picture->path);
                for (IconRecord rec : r.records) {
                    // Only the leading stem is exchanged, and what follows it stays: with stem
                    // "my-a" and concept "folder", "my-a-left" becomes "folder-left". A name that
                    // does not begin with the stem is left alone.
                    if (p.picture->concept_name && rec.concept_name.rfind(stem, 0) == 0)
                        rec.concept_name = *p.picture->concept_name + rec.concept_name.substr(stem.size());
                    fresh.records.push_back(with_file_names(std::move(rec)));
                }
                // Outputs its earlier settings made and the new ones do not.
                if (auto old = state.pictures.find(name); old != state.pictures.end())
                    for (const auto& o : old->second.outputs)
                        if (std::find(p.outputs.begin(), p.outputs.end(), o.name) == p.outputs.end()) remove_output(o);
                // Replaces the old entry only after its surplus outputs were removed, since that
                // step reads the old list.
                state.pictures[name] = std::move(fresh);
                ++report.rebuilt;
            });
    }

    std::set<std::string> failed;
    for (const auto& f : report.failures) failed.insert(f.file_name);
    for (const auto& p : planned) {
        const std::string& name = p.picture->name;
        const auto known = state.pictures.find(name);
        // Leaves out pictures that have no outputs, failed now, or belong to another shard. One
        // whose group was never started is still listed, with the records of an earlier build.
        if (known == state.pictures.end() || failed.count(name) || !hashes.count(name)) continue;
        BuiltPicture built{name, p.picture->category, {}, false};
        for (const auto& rec : known->second.records) built.records.push_back(with_folder(rec, project.output));
        // Compares states rather than counting runs: a picture redone with an equal result is in
        // report.rebuilt, yet has false here.
        built.rebuilt = !before.pictures.count(name) || before.pictures.at(name) != known->second;
        report.pictures.push_back(std::move(built));
    }
    // A stamp is kept only beside the hash its own file gave: a picture that
    // failed keeps its earlier hash and must be read again next time.
    state.sources.clear();
    for (const auto& [name, source] : sources_now)
        if (const auto known = state.pictures.find(name); known != state.pictures.end() &&
                                                           known->second.content_hash == hashes[name])
            state.sources.emplace(name, source);
    // Stamps alone do not make the state be written again: a build that changed
    // nothing rewrites no file, and the stamps are brought up to date with the next change.
    const bool changed = state.pictures != before.pictures;
    if (changed || !fs::exists(state_file)) write_build_state(state_file, state);
    if (project.contact_sheet) {
        std::vector<SheetPicture> sheet_pictures;
        for (const auto& p : planned) {
            const auto known = state.pictures.find(p.picture->name);
            // The sheet gets pointers into state.pictures, so the state must not change until the
            // sheet is written. Failed pictures keep their earlier entry and still show those
            // outputs.
            sheet_pictures.push_back({picture_file_name(p.picture->path), p.settings->mode,
                                      known == state.pictures.end() ? nullptr : &known->second});
        }
        write_project_sheet(project, sheet_pictures, report, log, options.shard.has_value(), changed);
    }
    return report;
}

}  // namespace elvarin
