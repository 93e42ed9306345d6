#pragma once
// Small catalogues and icon records made in a temporary folder.
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <zlib.h>

#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "engine/icon_record.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin::testing {

namespace fs = std::filesystem;

// Lines joined by CR LF, no line end after the last: the index file form.
inline std::string crlf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

// A fixed time far from "now", so a copied modification time is recognisable.
inline fs::file_time_type old_time() { return fs::file_time_type::clock::now() - std::chrono::hours(24 * 400); }

inline std::string png_chunk(const char* type, const std::string& data) {
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::string body = std::string(type, 4) + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

// A real 2 x 2 PNG (a one-frame APNG when animated) carrying `tag` in a text
// chunk: the catalogue accepts it, and a copy shows whose file it is.
inline std::string icon_file(const std::string& tag, bool animated = false) {
    const auto png = encode_png(Image(2, 2, Rgba{200, 40, 40, 255}));
    const std::string bytes(png.begin(), png.end());
    constexpr std::size_t after_header = 8 + 25;  // signature, IHDR
    std::string extra = png_chunk("tEXt", std::string("Comment") + '\0' + tag);
    if (animated) {
        const std::string zero4(4, '\0');
        const std::string two = std::string(3, '\0') + char(2);
        extra = png_chunk("acTL", std::string(3, '\0') + char(1) + zero4) +
                png_chunk("fcTL", zero4 + two + two + zero4 + zero4 + std::string{0, 1, 0, 10, 0, 0}) + extra;
    }
    return bytes.substr(0, after_header) + extra + bytes.substr(after_header);
}

class Sources {
public:
    // A fixed icon source file whose content names it (see icon_file).
    IconRecord fixed(const std::string& concept_name, std::optional<std::string> color = std::nullopt,
                     const std::string& frame = "sans_cadre", const std::string& content = "") {
        IconRecord r;
        r.concept_name = concept_name;
        r.color_fr = std::move(color);
        r.frame_variant = frame;
        r.path = make(concept_name + "_" + r.color_fr.value_or("") + "_" + std::to_string(n_++) + ".png",
                      icon_file(content.empty() ? "png:" + concept_name : content));
        return r;
    }
    IconRecord animated(const std::string& concept_name, std::optional<std::string> color = std::nullopt,
                        const std::string& effect = "", bool with_still = true, const std::string& content = "") {
        IconRecord r;
        r.concept_name = concept_name;
        r.color_fr = std::move(color);
        r.animated = true;
        r.effect_slug = effect;
        const std::string stem = concept_name + "_" + r.color_fr.value_or("") + "_" + std::to_string(n_++);
        r.path = make(stem + ".apng", icon_file(content.empty() ? "apng:" + concept_name : content, true));
        if (with_still) r.static_preview_path = make(stem + "_static_preview.png", icon_file("still:" + concept_name));
        return r;
    }
    const fs::path& dir() const { return dir_.path(); }

private:
    std::string make(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        write_file(p, content);
        fs::last_write_time(p, old_time());
        return p.string();
    }
    TempDir dir_;
    int n_ = 0;
};

// Every file under a folder, relative, sorted.
// The integration journal is left out: its own tests look at it.
inline std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == JOURNAL_FOLDER) {
            it.disable_recursion_pending();
            continue;
        }
        out.push_back(fs::relative(it->path(), dir).string() + (it->is_directory() ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace elvarin::testing
