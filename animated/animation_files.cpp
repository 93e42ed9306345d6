#include "animated/animation_files.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <system_error>

#include "animated/apng_encoder.h"
#include "imaging/codec.h"
#include "platform/files.h"
#include "engine/normalize.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

int frame_delay_ms(double delay_ms) {
    if (!std::isfinite(delay_ms)) return 20;
    const double whole = std::trunc(delay_ms);
    return whole < 20 ? 20 : whole > 65535 ? 65535 : static_cast<int>(whole);
}

}  // namespace

void save_apng(const std::vector<Image>& frames, const fs::path& output, double delay_ms, const ApngOptions& options) {
    std::vector<Image> normalized;
    if (options.castrelle_size) normalized = normalize_for_catalogue(frames);
    const std::vector<Image>& out_frames = options.castrelle_size ? normalized : frames;
    const int delay = frame_delay_ms(delay_ms);

    if (options.keep_frames) {
        const fs::path dir = (output.has_parent_path() ? output.parent_path() : fs::path(".")) / "frames_temp";
        fs::create_directories(dir);
        for (std::size_t i = 0; i < out_frames.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%03zu.png", i);
            write_png_file(out_frames[i], dir / name);
        }
    }

    const auto bytes = encode_apng(out_frames, delay, ApngWriteOptions{options.optimize});
    // Whole or not at all: a half-written APNG never sits under the final name
    // (renamed into place, without a disk flush per icon, as for PNG icons).
    write_file_atomic(output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      Durability::fast);

    std::error_code ec;
    fs::last_write_time(output, fs::file_time_type::clock::now(), ec);  // a failure here changes nothing that matters
}

fs::path static_preview_path_for(const fs::path& apng_path) {
    std::string s = apng_path.native();
    // Only a final ".apng" is dropped: any other name keeps all its characters.
    if (name_ends_with_ci(apng_path, ".apng")) s.resize(s.size() - 5);
    return fs::path(s + "_static_preview.png");
}

std::optional<fs::path> write_static_preview(const std::vector<Image>& frames, const fs::path& apng_path,
                                                 const ApngOptions& options,
                                                 const std::function<void(const std::string&)>& log) {
    try {
        if (frames.empty()) throw std::runtime_error("no frames");
        // Only the middle frame is needed, through the crop the whole set gives.
        const Image& middle = frames[frames.size() / 2];
        const fs::path path = static_preview_path_for(apng_path);
        write_png_file(options.castrelle_size ? detail::castrelle_frame(middle, detail::castrelle_square(frames)) : middle,
                       path);
        return path;
    } catch (const std::exception& e) {
        if (log) {
            try {
                log(std::string("  ⚠ Frame statique non générée : ") + e.what());
            } catch (...) {
            }
        }
    } catch (...) {
        if (log) {
            try {
                log("  ⚠ Frame statique non générée : unknown error");
            } catch (...) {
            }
        }
    }
    return std::nullopt;
}

}  // namespace elvarin
