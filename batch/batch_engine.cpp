/*
 * Turns a planned batch into files and reports on it in French. BatchEngine holds the job and its
 * plan, and process_picture renders and exports one picture, collecting log, records and errors in
 * a PictureResult. run_pictures calls it for the whole list, on one thread or on several lanes,
 * and delivers the results in list order. BatchRun is the tally: it is fed each result through
 * add, gives the counter, percentage and time estimate along the way, and makes the closing report
 * in finish.
 */
#include "batch/batch_engine.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "animated/animation_files.h"
#include "animated/frame_generator.h"
#include "batch/batch_lanes.h"
#include "batch/batch_naming.h"
#include "fixed/fixed_save.h"
#include "imaging/directions.h"
#include "fixed/renderer.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "imaging/picture_intake.h"
#include "imaging/tint.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/parallel.h"

namespace elvarin {

namespace fs = std::filesystem;

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::step: return "step";
        case LogLevel::ok: return "ok";
        case LogLevel::err: return "err";
        case LogLevel::warn: return "warn";
        // Leaves the switch, so info and a value outside the enum both give "info".
        case LogLevel::info: break;
    }
    return "info";
}

std::string local_time_hms() {
    const std::tm tm = local_calendar_time(std::time(nullptr));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string format_log_line(const LogLine& line) { return "[" + line.time + "] " + line.text; }

namespace {

// The log is a fixed French text with "." decimals: printf would follow the
// process locale, which the desktop toolkit sets from the environment.
std::string one_decimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    // to_chars writes no terminating null, hence the string built from a range. A number with more
    // digits than the buffer holds gives "0.0".
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.0");
}

// The cast drops the fraction rather than rounding: 79.9 gives "79".
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

std::string type_name(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, so the owner must release it with std::free. When
    // demangling fails, the raw name is used instead.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(t.name());
}

// A C++ exception carries no stack trace: its trace lines are its type and
// text, then those of any exception nested inside it.
void trace_lines(const std::exception& e, std::vector<std::string>& out) {
    // typeid on a reference to a polymorphic type gives the thrown type, not std::exception. The
    // outermost exception comes first, and the recursion adds the nested ones after it.
    out.push_back(type_name(typeid(e)) + ": " + sanitize_utf8(e.what()));
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        trace_lines(inner, out);
    } catch (...) {
        out.push_back("(exception inconnue)");
    }
}

}  // namespace

Image render_batch_fixed_icon(const Image& icon, std::string_view frame_colour, const BatchFixedParams& p) {
    // Without a frame, the frame type, colour and fp1 to fp3 have no effect.
    if (!p.frame_on) return render_frameless_icon(icon, FIXED_SZ);
    return render_fixed_icon(icon, p.frame_type, frame_colour, p.fp1, p.fp2, p.fp3, FIXED_SZ);
}

// Multiplies the mean of up to five latest durations by the pictures left. Durations 2 and 4 with
// total 5 and index 2 give 3 s × 3 = 9 s, so "~00:09 restant". Minutes are not folded into hours:
// 3700 s reads "~61:40 restant". There is no text before the first picture is through or while no
// duration is known.
std::optional<std::string> time_estimate_text(const std::vector<double>& durations, std::size_t total,
                                              std::size_t index) {
    if (index == 0 || durations.empty()) return std::nullopt;
    const std::size_t n = std::min<std::size_t>(5, durations.size());
    double sum = 0.0;
    for (std::size_t k = durations.size() - n; k < durations.size(); ++k) sum += durations[k];
    const double left = index < total ? static_cast<double>(total - index) : 0.0;
    const long long secs = static_cast<long long>(sum / static_cast<double>(n) * left);
    char buf[64];
    std::snprintf(buf, sizeof buf, "~%02lld:%02lld restant", secs / 60, secs % 60);
    return std::string(buf);
}

// The later initialisers read job_, not the moved-from parameter, so job_ must be declared before
// those members in the class. An affix fault is only stored here; process_picture throws it for
// each picture.
BatchEngine::BatchEngine(BatchJob job)
    : job_(std::move(job)),
      plan_(plan_batch(job_)),
      run_params_(run_params(job_.anim)),
      affix_error_(affix_fault(job_.prefix, job_.suffix)) {}

std::vector<LogLine> BatchEngine::start_lines() const {
    std::vector<LogLine> lines;
    auto add = [&](LogLevel level, std::string text) { lines.push_back({local_time_hms(), level, std::move(text)}); };
    add(LogLevel::step, "Batch démarré — " + std::to_string(total()) + " fichier(s)  [" +
                            std::string(mode_name(job_.mode)) + "]");
    if (job_.mode == BatchMode::fixed) {
        add(LogLevel::info, "Encadrement : " + job_.fixed.frame_type + "  |  Couleur : " + job_.fixed.color_hex +
                                "  |  Variantes : " + (job_.fixed.variants ? "True" : "False"));
    } else {
        add(LogLevel::info, "Effet : " + job_.anim.effect + "  |  Taille Castrelle : " +
                                (job_.apng.castrelle_size ? "128×128" : "native"));
        add(LogLevel::info, "Opacité : " + whole(job_.anim.opacity) + "%  |  Épaisseur : " + whole(job_.anim.thickness) +
                                "px");
    }
    if (!job_.output_folder.empty()) add(LogLevel::info, "Sortie : " + path_to_utf8(job_.output_folder));
    return lines;
}

// Reads the engine's members without changing them, which lets several lanes call it at once.
// Errors in loading, rendering and saving come back in the result, but an exception from the sink
// can still leave this method, for instance from the first log line, which is written outside the
// try block.
PictureResult BatchEngine::process_picture(std::size_t index, const LogSink& sink, const WrittenSink& written) const {
    PictureResult r;
    r.index = index;
    if (index >= plan_.pictures.size()) {
        r.error = "index hors de la liste";
        return r;
    }
    const PicturePlan& pp = plan_.pictures[index];
    r.file_name = pp.file_name;
    r.picture = pp.picture;
    const auto started = std::chrono::steady_clock::now();
    auto log = [&](LogLevel level, std::string text) {
        LogLine line{local_time_hms(), level, std::move(text)};
        // The sink sees the line before it is moved into the result, which keeps the full log even
        // without a sink.
        if (sink) sink(line);
        r.log.push_back(std::move(line));
    };
    auto fail = [&](const std::string& message, const std::vector<std::string>& trace) {
        // The first message stays as the picture's error; later ones only reach the log. Several
        // outputs can be refused, and an exception may follow.
        if (r.error.empty()) r.error = message;
        log(LogLevel::err, "  ✗ ERREUR : " + message);
        for (const auto& t : trace) log(LogLevel::err, "    " + t);
    };

    if (interrupt_requested()) {
        r.interrupted = true;  // not started: nothing of it was written
        return r;
    }
    log(LogLevel::step, "[" + std::to_string(index + 1) + "/" + std::to_string(total()) + "] " + pp.file_name);
    bool refused = false;
    try {
        // Thrown inside the try block so that a bad prefix or suffix is reported like other
        // failures, before the picture is loaded.
        if (affix_error_) throw std::invalid_argument(*affix_error_);
        log(LogLevel::info, "  ↳ Chargement...");
        const Image source = prepare_source_image(pp.picture, SVG_RENDER_SIZE, job_.intake_console, job_.white_detail).image;
        log(LogLevel::info, "  ↳ Source : " + std::to_string(source.width()) + "×" + std::to_string(source.height()) +
                                "px → sortie : 128×128px");
        const bool anim = job_.mode == BatchMode::anim;
        if (anim) {
            // These counts only feed the log line; the outputs actually made come from the plan.
            // Rotation multiplies by the size of DIRECTIONS_8, variants by that of
            // COLOUR_VARIANTS.
            const std::size_t d = job_.rotate() ? DIRECTIONS_8.size() : 1;
            const std::size_t v = job_.variants() ? COLOUR_VARIANTS.size() : 1;
            log(LogLevel::info, "  ↳ " + std::to_string(d * v) + " APNG a generer (" + std::to_string(d) + " dir x " +
                                    std::to_string(v) + " var)");
        }

        const std::string concept_base = job_.prefix + pp.stem;
        // The steps tell run_export how to render, save and describe one output. Their lambdas
        // refer to locals of this call, so they must not outlive it. save_preview is set for
        // animations only.
        ExportSteps steps;
        if (anim) {
            steps.render = [&](const Image& turned, const ExportOutput& o) {
                return generate_frames(turned, in_variant_colour(run_params_, o.colour_hex));
            };
            steps.save_preview = [&](const std::vector<Image>& frames, const ExportOutput& o) {
                return write_static_preview(frames, o.path, job_.apng,
                                            [&](const std::string& text) { log(LogLevel::warn, text); });
            };
            steps.save = [&](const std::vector<Image>& frames, const ExportOutput& o) {
                save_apng(frames, o.path, run_params_.delay, job_.apng);
            };
        } else {
            steps.render = [&](const Image& turned, const ExportOutput& o) {
                const BatchFixedParams& fp = job_.fixed;
                // A variant colour goes to both picture and frame. Without one, the picture is
                // tinted with icon_hex only if tint is set, and the frame takes color_hex.
                if (!o.colour_hex.empty())
                    return std::vector<Image>{render_batch_fixed_icon(tint_picture(turned, true, o.colour_hex), o.colour_hex, fp)};
                return std::vector<Image>{
                    render_batch_fixed_icon(fp.tint ? tint_picture(turned, true, fp.icon_hex) : turned, fp.color_hex, fp)};
            };
            // front() relies on the fixed render step above returning exactly one image.
            steps.save = [](const std::vector<Image>& icon, const ExportOutput& o) { save_fixed_icon(icon.front(), o.path); };
        }
        // The concept name is prefix, stem and, for a turned picture, the direction code: "my_",
        // "wolf" and a code "n" would give "my_wolf_n". The job's suffix is not added here, and
        // the colour word goes into its own field.
        steps.record = [&](const ExportOutput& o) {
            IconRecord rec;
            rec.concept_name = concept_base;
            if (!o.direction_code.empty()) rec.concept_name += "_" + std::string(o.direction_code);
            if (!o.colour_word.empty()) rec.color_fr = std::string(o.colour_word);
            rec.animated = anim;
            if (anim) rec.effect_slug = run_params_.effect_on ? batch_effect_slug(run_params_.effect) : std::string();
            else rec.frame_variant = job_.fixed.frame_on ? "encercle" : "sans_cadre";
            return rec;
        };
        ExportEvents events;
        // A refusal is reported without a trace and without throwing; refused_any, read after the
        // export, then keeps the picture from being marked ok.
        events.refused = [&](const ExportOutput& o) { fail(o.refusal, {}); };
        events.skipped = [&](const ExportOutput& o) { log(LogLevel::info, "  ⊘ Ignoré : " + o.file_name); };
        events.nothing_drawn = [&](const ExportOutput& o) {
            log(LogLevel::err, "  ⚠ 0 frames pour " + std::string(o.direction_code) + "/" + std::string(o.colour_word));
        };
        events.writing = [&](const ExportOutput& o, bool replacing) {
            log(LogLevel::info, std::string("  → ") + (replacing ? "Écrasement" : "Export") + " → " + o.file_name);
        };
        // Set only when the caller gave a sink. It runs on the thread that exports the picture,
        // unlike the result callbacks of run_pictures.
        if (written) events.written = [&](const ExportOutput&, const IconRecord& record) { written(index, record); };
        ExportOutcome outcome;
        struct Handover {  // what was written reaches the result even when a later output throws
            ExportOutcome& from;
            PictureResult& to;
            ~Handover() {
                to.records = std::move(from.records);
                to.written = std::move(from.file_names);
            }
        };
        {
            // The block ends the guard's life before the success branch, and on a throw the guard
            // runs before the catch below. Either way the records are in the result first.
            // refused_any is not moved, so it can still be read afterwards.
            const Handover handover{outcome, r};
            run_export(source, std::vector<ExportOutput>(pp.outputs.begin(), pp.outputs.end()), steps,
                       job_.policy == OverwritePolicy::skip, outcome, events);
        }
        refused = outcome.refused_any;
        // One refused output is enough to deny the picture its ok, even if others were written;
        // their records stay in the result.
        if (!refused) {
            r.duration_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            r.ok = true;
            log(LogLevel::ok, "  ✓ OK en " + one_decimal(r.duration_s) + "s");
        }
    } catch (const std::exception& e) {
        std::vector<std::string> trace;
        trace_lines(e, trace);
        // This test must come before fail, which fills r.error. The fault and its file are thus
        // stored only when this exception also supplies the error message, not when a refusal came
        // first.
        if (r.error.empty()) {
            if (const auto* image = dynamic_cast<const ImageError*>(&e)) {
                r.fault = image->fault;
                r.fault_file = image->file;
            }
        }
        fail(sanitize_utf8(e.what()), trace);
        // Needed because ok is set before the last log line, whose sink may throw.
        r.ok = false;
    } catch (...) {
        fail("erreur inconnue", {"(exception inconnue)"});
        r.ok = false;
    }
    return r;
}

BatchRun::BatchRun(std::size_t total) : total_(total), start_(std::chrono::steady_clock::now()) {}

std::string BatchRun::counter_text() const {
    // Shows the picture in progress: with 5 in total and none through, "1 / 5". The min keeps it
    // at "5 / 5" after the last.
    return std::to_string(std::min(next_ + 1, total_)) + " / " + std::to_string(total_);
}

std::optional<std::string> BatchRun::time_estimate() const { return time_estimate_text(durations_, total_, next_); }

double BatchRun::progress_percent() const {
    // An empty batch counts as complete, which also avoids dividing zero by zero.
    if (total_ == 0) return 100.0;
    return static_cast<double>(next_) / static_cast<double>(total_) * 100.0;
}

// Expects one call per picture, in list order. Only successful pictures add a duration, so quick
// failures do not distort the estimate. Records and file names are kept in all three cases, since
// a picture that failed may still have written files.
void BatchRun::add(const PictureResult& result) {
    if (result.interrupted) {
        not_done_.push_back({result.file_name, result.picture,
                             result.records.empty()
                                 ? "non commencé"
                                 : "arrêté : " + std::to_string(result.records.size()) + " fichier(s) écrit(s)"});
    } else if (result.ok) {
        durations_.push_back(result.duration_s);
    } else {
        failed_.push_back(result.file_name);
        failures_.push_back({result.file_name, result.picture, result.error});
    }
    records_.insert(records_.end(), result.records.begin(), result.records.end());
    file_names_.insert(file_names_.end(), result.written.begin(), result.written.end());
    ++next_;
}

BatchEnd BatchRun::finish(const BatchJob& job) const {
    BatchEnd end;
    end.total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // What neither failed nor was left undone counts as ok, so every picture must have been added
    // before this. With 10 pictures, 2 failed and 1 not done, ok is 7 and the line reads "7/10 OK,
    // 2 erreur(s), 1 interrompu(s)".
    const std::size_t ok = total_ - failed_.size() - not_done_.size();
    end.errors = failed_.size();
    end.counter_text = std::to_string(ok) + " / " + std::to_string(total_);
    std::string closing = "─── Terminé en " + one_decimal(end.total_seconds) + "s (" + std::to_string(ok) + "/" +
                          std::to_string(total_) + " OK";
    if (!failed_.empty()) closing += ", " + std::to_string(failed_.size()) + " erreur(s)";
    if (!not_done_.empty()) closing += ", " + std::to_string(not_done_.size()) + " interrompu(s)";
    closing += ")";
    end.lines.push_back({local_time_hms(), LogLevel::step, closing});
    if (!failed_.empty()) {
        end.lines.push_back({local_time_hms(), LogLevel::err, "Erreurs :"});
        for (const auto& name : failed_) end.lines.push_back({local_time_hms(), LogLevel::err, "  • " + name});
    }
    end.status_line = "Lot terminé — " + std::to_string(ok) + "/" + std::to_string(total_) + " fichiers créés" +
                      (job.mode == BatchMode::fixed ? " PNG" : " APNG");
    BatchSummary& s = end.summary;
    s.ok = ok;
    s.total = total_;
    s.failed = failed_;
    s.failures = failures_;
    s.interrupted = !not_done_.empty();
    s.not_done = not_done_;
    if (!job.output_folder.empty()) s.folder = job.output_folder;
    else if (!records_.empty()) s.folder = utf8_to_path(records_.front().path).parent_path();
    s.file_names = file_names_;
    s.records = records_;
    return end;
}

bool runs_one_at_a_time(const BatchEngine& engine, unsigned jobs) {
    // Expects a resolved job count: 0 is not treated as one at a time here, so run_pictures
    // replaces it before asking.
    return jobs == 1 || engine.total() <= 1 || engine.job().apng.keep_frames;
}

void run_pictures(const BatchEngine& engine, unsigned jobs, const std::function<void(const PictureResult&)>& on_result,
                  const LogSink& live, const std::function<void(std::size_t done)>& on_done,
                  const WrittenSink& written) {
    const std::size_t n = engine.total();
    // 0 asks for the full worker count and larger requests are cut to it. With 8 workers, 0 and 20
    // both give 8, and 3 stays 3.
    jobs = jobs == 0 ? worker_count() : std::min(jobs, worker_count());
    if (runs_one_at_a_time(engine, jobs)) {
        for (std::size_t i = 0; i < n; ++i) {
            // Only this sequential path passes the live sink on. In the parallel path the lines
            // arrive with the result, in its log, so those of different pictures do not mix.
            PictureResult r = engine.process_picture(i, live, written);
            if (on_done) on_done(i + 1);
            on_result(r);
        }
        return;
    }

    // `jobs` lanes on the process pool take pictures in list order; the
    // calling thread runs one of them and, after each of its pictures, hands
    // on the results that are ready, so the callbacks stay on that thread.
    // No lane runs more than pictures_ahead_of_results(jobs) pictures past
    // the first result not yet handed on: a slow first picture holds back
    // neither memory nor the stop a failing callback asks for.
    const std::size_t ahead = pictures_ahead_of_results(jobs);
    // One slot per picture, filled by the lane that made it and emptied when its result is handed
    // on, so finished pictures do not pile up.
    std::vector<std::optional<PictureResult>> slots(n);
    std::mutex m;
    std::condition_variable changed;  // a slot filled, a result handed on, or a stop
    // next is the first picture not yet taken, done the number finished, emitted the number handed
    // on. These, the slots and stop are guarded by m. reported is the last count given to on_done
    // and needs no lock, as only the calling thread uses it.
    std::size_t next = 0, done = 0, emitted = 0, reported = 0;
    bool stop = false;  // a callback threw: no new pictures
    // One result at a time, and `emitted` moves past it only once on_result
    // took it, so a throw leaves the window where the failure happened.
    auto hand_on = [&] {
        while (true) {
            std::optional<PictureResult> ready;
            std::size_t done_now;
            {
                // The lock covers only the look at the slot. The callbacks below run without it,
                // so a slow one does not keep lanes from storing results.
                std::lock_guard lock(m);
                done_now = done;
                if (emitted < n && slots[emitted]) {
                    ready = std::move(slots[emitted]);
                    slots[emitted].reset();
                }
            }
            try {
                // Progress is told even when the next result in order is missing: with picture 0
                // still running and 1 and 2 done, on_done gets 2 and on_result is not called. The
                // count may also jump by more than one.
                if (on_done && done_now > reported) on_done(done_now);
                reported = done_now;
                if (!ready) return;
                on_result(*ready);
            } catch (...) {
                std::lock_guard lock(m);
                stop = true;
                // Wakes lanes waiting for room in the window; no further result will be handed on
                // to wake them.
                changed.notify_all();
                throw;
            }
            std::lock_guard lock(m);
            ++emitted;
            changed.notify_all();
        }
    };
    const auto caller = std::this_thread::get_id();
    parallel_for(jobs, [&](std::size_t) {
        const bool on_caller = std::this_thread::get_id() == caller;
        while (true) {
            std::size_t i;
            {
                std::unique_lock lock(m);
                // Waits while the next picture lies too far past the first result not handed on.
                // If ahead were 4 and emitted 0, picture 4 would wait until result 0 is delivered.
                while (!stop && next < n && next >= emitted + ahead) {
                    // The calling thread must deliver a ready result rather than sleep: no other
                    // thread does so, and all lanes could wait forever. The lock is released first
                    // because hand_on takes the same mutex, which is not recursive.
                    if (on_caller && slots[emitted]) {
                        lock.unlock();
                        hand_on();
                        lock.lock();
                    } else {
                        changed.wait(lock);
                    }
                }
                if (stop || next >= n) return;
                // Taken under the lock, so no two lanes get the same picture.
                i = next++;
            }
            std::optional<PictureResult> r;
            try {
                // Several lanes may call the written sink at the same time, so it must cope with
                // concurrent calls.
                r = engine.process_picture(i, {}, written);
            } catch (...) {  // its slot stays empty: nobody may wait for it
                std::lock_guard lock(m);
                stop = true;
                changed.notify_all();
                throw;
            }
            {
                std::lock_guard lock(m);
                slots[i] = std::move(r);
                ++done;
                // The calling thread may be asleep waiting for exactly this slot.
                changed.notify_all();
            }
            if (on_caller) hand_on();
        }
    });
    // Other lanes may have finished pictures after the calling thread's last hand-over. This
    // delivers what remains, once the lanes are through.
    hand_on();
}

}  // namespace elvarin
