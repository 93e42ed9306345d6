/*
 * Gathers what a batch run produced into one sheet per output folder and writes each as a PNG
 * montage and an HTML page. ContactSheetBuilder::add sorts picture results into sheets as they
 * come, and write_contact_sheets then turns the sheets into files. Paths are compared in a
 * normalised absolute form, which is how a sheet file is kept from landing on a picture or output
 * of the run. planned_contact_sheet_files works from the plan alone and writes nothing.
 */
#include "batch/contact_sheet.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "batch/batch_naming.h"
#include "imaging/codec.h"
#include "platform/path_text.h"
#include "platform/files.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

// A file whose size can't be read counts as 0 bytes instead of throwing, so the sheet still gets
// its entry.
std::uintmax_t size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// Compared as the file system would see them, so "out/./a.png" and "out/a.png" are one file.
fs::path comparable(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    // This works on the text of the path, so it also holds for files not written yet; with /work
    // as current folder, out/./a.png becomes /work/out/a.png.
    return (ec ? p : abs).lexically_normal();
}

// Files a sheet must never replace: the pictures read and every name the run writes.
std::set<fs::path> protected_files(const BatchEngine& engine) {
    std::set<fs::path> out;
    for (const auto& p : engine.job().pictures) out.insert(comparable(p));
    for (const auto& pp : engine.plan().pictures)
        for (const auto& o : pp.outputs) {
            out.insert(comparable(o.path));
            if (!o.preview_path.empty()) out.insert(comparable(o.preview_path));
        }
    return out;
}

LogLine sheet_line(LogLevel level, std::string text) { return {local_time_hms(), level, std::move(text)}; }

}  // namespace

// Only a stored false turns the sheet off; a missing key or a value of another type, such as "no",
// leaves it on. The type is tested first because get<bool> throws on a mismatch.
bool contact_sheet_wanted(const ojson& settings) {
    if (!settings.is_object()) return true;
    const auto it = settings.find(CONTACT_SHEET_SETTING);
    return it == settings.end() || !it->is_boolean() || it->get<bool>();
}

void set_contact_sheet_wanted(ojson& settings, bool wanted) {
    // Indexing a JSON array or number by key throws, so anything but an object is replaced, and
    // its content lost.
    if (!settings.is_object()) settings = ojson::object();
    settings[CONTACT_SHEET_SETTING] = wanted;
}

// Only a reference is kept, so the engine must outlive the builder.
ContactSheetBuilder::ContactSheetBuilder(const BatchEngine& engine) : engine_(engine) {}

// The returned reference holds until the next new sheet, since emplace_back may move the vector's
// elements.
ContactSheet& ContactSheetBuilder::sheet_for(const fs::path& folder) {
    const fs::path key = comparable(folder);
    for (auto& s : sheets_)
        if (comparable(s.folder) == key) return s;
    ContactSheet& s = sheets_.emplace_back();
    s.folder = folder;
    s.mode = engine_.job().mode;
    return s;
}

// A picture may leave both outputs and a failure. Of three pictures for one folder, one with 2
// outputs, one skipped and one failed without output, the sheet counts 2 pictures, 2 outputs and 1
// failure.
void ContactSheetBuilder::add(const PictureResult& result) {
    if (result.index >= engine_.plan().pictures.size()) return;
    const PicturePlan& pp = engine_.plan().pictures[result.index];
    const bool failed = !result.ok;
    if (result.records.empty() && !failed) return;  // everything skipped: nothing of this run to show

    ContactSheet& sheet = sheet_for(output_folder_for(engine_.job(), pp.picture));
    ++sheet.pictures;
    for (std::size_t k = 0; k < result.records.size(); ++k) {
        const IconRecord& rec = result.records[k];
        const fs::path path = utf8_to_path(rec.path);
        SheetOutput out;
        out.picture_name = pp.file_name;
        // written and records go by the same index; where written is shorter, the name comes from
        // the record's path.
        out.file_name = k < result.written.size() ? result.written[k] : path_to_utf8(path.filename());
        out.size_bytes = size_or_zero(path);
        out.animated = rec.animated;
        if (rec.static_preview_path) {
            const fs::path still = utf8_to_path(*rec.static_preview_path);
            out.still_name = path_to_utf8(still.filename());
            out.still_bytes = size_or_zero(still);
        }
        sheet.outputs.push_back(std::move(out));
    }
    if (failed) sheet.failures.push_back({pp.file_name, result.error});
}

ContactSheetFiles write_contact_sheets(const std::vector<ContactSheet>& sheets, const BatchEngine& engine) {
    return write_contact_sheets(sheets, protected_files(engine));
}

ContactSheetFiles write_contact_sheets(const std::vector<ContactSheet>& sheets, const std::set<fs::path>& protected_paths) {
    ContactSheetFiles files;
    if (sheets.empty()) return files;
    std::set<fs::path> untouchable;
    for (const auto& p : protected_paths) untouchable.insert(comparable(p));
    for (const ContactSheet& sheet : sheets) {
        const fs::path page = sheet.folder / CONTACT_SHEET_PAGE;
        const fs::path montage = sheet.folder / CONTACT_SHEET_MONTAGE;
        // True means the target belongs to the run: it is left untouched and a warning line says
        // so.
        auto refuse_if_protected = [&](const fs::path& target) {
            if (untouchable.count(comparable(target)) == 0) return false;
            files.lines.push_back(sheet_line(LogLevel::warn, "  ⚠ Planche contact non écrite : " + path_to_utf8(target) +
                                                                 " est un fichier du lot"));
            return true;
        };
        // The montage first: the page links it only once it is there.
        bool montage_written = false;
        try {
            // A sheet with failures only gets no montage, and testing that first avoids a warning
            // about one.
            if (!sheet.outputs.empty() && !refuse_if_protected(montage)) {
                write_png_file(contact_sheet_montage(sheet), montage);
                montage_written = true;
                files.lines.push_back(sheet_line(LogLevel::info, "Planche contact : " + path_to_utf8(montage)));
            }
        } catch (const std::exception& e) {
            files.lines.push_back(sheet_line(LogLevel::warn, std::string("  ⚠ Planche contact non écrite : ") +
                                                                 sanitize_utf8(e.what())));
        }
        // A separate try, so a failed montage doesn't cost the page.
        try {
            if (!refuse_if_protected(page)) {
                write_file_atomic(page, contact_sheet_html(sheet, montage_written), Durability::fast);
                files.pages.push_back(page);
                files.lines.push_back(sheet_line(LogLevel::info, "Planche contact : " + path_to_utf8(page)));
            }
        } catch (const std::exception& e) {
            files.lines.push_back(sheet_line(LogLevel::warn, std::string("  ⚠ Planche contact non écrite : ") +
                                                                 sanitize_utf8(e.what())));
        }
    }
    return files;
}

std::vector<PlannedSheetFile> planned_contact_sheet_files(const BatchEngine& engine) {
    const std::set<fs::path> untouchable = protected_files(engine);
    std::vector<fs::path> folders;
    for (const PicturePlan& pp : engine.plan().pictures) {
        const bool writes = std::any_of(pp.outputs.begin(), pp.outputs.end(),
                                        [](const PlannedOutput& o) { return o.refused == OutputRefusal::none; });
        // Folders are normalised here already, so folder / name below can be looked up in the set
        // directly.
        const fs::path folder = comparable(output_folder_for(engine.job(), pp.picture));
        // A folder whose outputs are all refused gets no entry; two folders that qualify give four
        // files.
        if (writes && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    std::vector<PlannedSheetFile> files;
    for (const fs::path& folder : folders)
        for (std::string_view name : {CONTACT_SHEET_MONTAGE, CONTACT_SHEET_PAGE}) {
            const fs::path path = folder / name;
            files.push_back({path, untouchable.count(path) > 0});
        }
    return files;
}

}  // namespace elvarin
