#pragma once
// Small catalogues and icon records made in a temporary folder.
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "catalogue/castrelle_writer.h"
#include "engine/icon_record.h"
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

class Sources {
public:
    // A fixed icon source file whose content names it.
    IconRecord fixed(const std::string& concept_name, std::optional<std::string> color = std::nullopt,
                     const std::string& frame = "sans_cadre", const std::string& content = "") {
        IconRecord r;
        r.concept_name = concept_name;
        r.color_fr = std::move(color);
        r.frame_variant = frame;
        r.path = make(concept_name + "_" + r.color_fr.value_or("") + "_" + std::to_string(n_++) + ".png",
                      content.empty() ? "png:" + concept_name : content);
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
        r.path = make(stem + ".apng", content.empty() ? "apng:" + concept_name : content);
        if (with_still) r.static_preview_path = make(stem + "_static_preview.png", "still:" + concept_name);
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
inline std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        out.push_back(fs::relative(it->path(), dir).string() + (it->is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace elvarin::testing
