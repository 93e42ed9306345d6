// Untrusted SVG: documents that ask too much are refused before librsvg sees
// them or stopped by the limits of the helper process; real icons come back
// exactly as librsvg renders them in this process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/load_error_text.h"
#include "i18n/lang.h"
#include "imaging/codec.h"
#include "imaging/svg_limits.h"
#include "platform/files.h"
#include "svg_helper/svg_complexity.h"
#include "svg_helper/svg_document_render.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;

constexpr int SIDE = 256;
constexpr const char* SVG_HEAD = "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' viewBox='0 0 48 48'>";

// A 65 KB file whose internal entity (200 small squares) is used 5,000
// times: a million elements once expanded.
std::string entity_bomb() {
    std::string entity = "<g>";
    for (int i = 0; i < 200; ++i)
        entity += "<rect x='" + std::to_string(i % 48) + "' y='" + std::to_string(i / 48) + "' width='1' height='1'/>";
    entity += "</g>";
    std::string doc = "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY e \"" + entity + "\">]>\n" + SVG_HEAD;
    for (int i = 0; i < 5000; ++i) doc += "&e;";
    doc += "</svg>";
    doc.append(65'000 - std::min<std::size_t>(doc.size(), 65'000), '\n');
    return doc;
}

// Plain elements, no entity: 150,000 of them.
std::string crowd_of_elements() {
    std::string doc = SVG_HEAD;
    for (int i = 0; i < 150'000; ++i) doc += "<circle r='1'/>";
    return doc + "</svg>";
}

// One text element whose content goes through entities of entities: 1 KB
// grows to 100 MB.
std::string nested_text_bomb() {
    std::string doc = "<!DOCTYPE svg [<!ENTITY a0 \"" + std::string(1000, 'x') + "\">";
    for (int i = 1; i <= 5; ++i) {
        doc += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) doc += "&a" + std::to_string(i - 1) + ";";
        doc += "\">";
    }
    return doc + "]>" + SVG_HEAD + "<text>&a5;</text></svg>";
}

// A legitimate use of an entity, as some drawing programs write them.
std::string icon_with_entity() {
    return "<!DOCTYPE svg [<!ENTITY teal \"#2ab8c8\">]>" + std::string(SVG_HEAD) +
           "<circle cx='24' cy='24' r='20' fill='&teal;'/><rect x='4' y='40' width='40' height='4'/></svg>";
}

// The error's text, marked "(too complex)" when it is that refusal.
std::string load_error(const fs::path& path) {
    try {
        rasterize_svg(path, SIDE, SIDE);
    } catch (const ImageError& e) {
        return std::string(e.what()) + (e.fault == ImageFault::too_complex ? " (too complex)" : "");
    }
    return "";
}

bool same_pixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + static_cast<std::size_t>(a.width()) * a.height() * 4, b.data());
}

TEST(Svg, DocumentsAskingTooMuchAreRefusedAtOnce) {
    testing::TempDir dir;
    struct Case {
        const char* name;
        std::string document;
    };
    const Case cases[] = {
        {"entity_bomb.svg", entity_bomb()},
        {"crowd.svg", crowd_of_elements()},
        {"nested_text.svg", nested_text_bomb()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(svg_complexity(c.document), SvgComplexity::too_complex) << c.name;
        testing::write_file(dir / c.name, c.document);
        const auto start = std::chrono::steady_clock::now();
        const std::string err = load_error(dir / c.name);
        EXPECT_NE(err.find(c.name), std::string::npos) << err;
        EXPECT_NE(err.find(" : image trop complexe (too complex)"), std::string::npos) << c.name << ": " << err;
        // Refused while counting, long before any rendering could start.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.name;
    }
}

TEST(Svg, OrdinaryDocumentsPassTheCheck) {
    EXPECT_EQ(svg_complexity(icon_with_entity()), SvgComplexity::acceptable);
    EXPECT_EQ(svg_complexity(read_file_bytes(ELVARIN_SOURCE_DIR "/tests/gui/sample_logo.svg")), SvgComplexity::acceptable);
    // Not XML at all: the renderer gives its own reason.
    EXPECT_EQ(svg_complexity("<svg><rect"), SvgComplexity::acceptable);
    testing::TempDir dir;
    testing::write_file(dir / "entity.svg", icon_with_entity());
    const Image img = rasterize_svg(dir / "entity.svg", SIDE, SIDE);
    EXPECT_EQ(img.pixel(128, 128), (Rgba{0x2a, 0xb8, 0xc8, 255}));
}

// Real icons no one here drew, through the helper process, against librsvg
// in this process: the same bytes, pixel for pixel.
TEST(Svg, RealIconsRenderExactlyAsInProcess) {
    std::vector<fs::path> icons{ELVARIN_SOURCE_DIR "/tests/gui/sample_logo.svg"};
    const fs::path papirus = "/usr/share/icons/Papirus/48x48/apps";
    ASSERT_TRUE(fs::is_directory(papirus)) << "papirus-icon-theme (scripts/install-deps.sh)";
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(papirus))
        if (e.path().extension() == ".svg" && fs::is_regular_file(e.path())) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    for (std::size_t i = 0; i < found.size() && icons.size() < 9; i += std::max<std::size_t>(1, found.size() / 8))
        icons.push_back(found[i]);
    ASSERT_GE(icons.size(), 5u);
    for (const fs::path& icon : icons) {
        const Image here = render_svg_document(read_file_bytes(icon), SIDE, SIDE, icon);
        const Image child = rasterize_svg(icon, SIDE, SIDE);
        EXPECT_TRUE(same_pixels(here, child)) << icon;
    }
}

// A document small enough to pass the check whose filter costs the renderer
// far more than a picture may: the helper is stopped at its limit and the
// error says why, within seconds.
TEST(Svg, RenderingPastTheLimitsIsStopped) {
    testing::TempDir dir;
    testing::write_file(dir / "slow.svg",
                        std::string(SVG_HEAD) +
                            "<filter id='f' x='0' y='0' width='1' height='1'>"
                            "<feTurbulence baseFrequency='0.05' numOctaves='100000000'/></filter>"
                            "<rect width='48' height='48' filter='url(#f)'/></svg>");
    const auto start = std::chrono::steady_clock::now();
    const std::string err = load_error(dir / "slow.svg");
    EXPECT_NE(err.find(" : image trop complexe (too complex)"), std::string::npos) << err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Svg, TooComplexIsSaidInTheInterfaceLanguage) {
    testing::ScopedAppData appdata;
    testing::TempDir dir;
    testing::write_file(dir / "bomb.svg", entity_bomb());
    const std::pair<const char*, const char*> cases[] = {
        {"en", "picture too complex"}, {"de", "Bild zu komplex"}, {"fr", "image trop complexe"}};
    for (const auto& [lang, text] : cases) {
        set_lang(lang);
        try {
            rasterize_svg(dir / "bomb.svg", SIDE, SIDE);
            ADD_FAILURE() << "rendered";
        } catch (const ImageError& e) {
            const std::string shown = load_error_text(e);
            EXPECT_NE(shown.find("bomb.svg"), std::string::npos) << shown;
            EXPECT_NE(shown.find(text), std::string::npos) << lang << ": " << shown;
        }
    }
}

// Every way a document can name an outside resource for the XML parser, each
// pointed at something that blocks when opened (a FIFO without writer, the
// helper's own request pipe, the terminal) and at a file whose content would
// paint the icon red: nothing is opened, so each ends at once, refused or
// drawn without the file's content.
TEST(Svg, ExternalEntitiesAndDtdsAreNeverOpened) {
    testing::TempDir dir;
    const std::string red = "<rect width='48' height='48' fill='#ff0000'/>";
    testing::write_file(dir / "red.ent", red);
    testing::write_file(dir / "red.dtd", "<!ENTITY r \"" + red + "\">");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Form {
        const char* name;
        std::string (*document)(const std::string& target, const std::string& dtd_target);
    };
    const Form forms[] = {
        {"entity", [](const std::string& t, const std::string&) {
             return "<!DOCTYPE svg [<!ENTITY x SYSTEM \"" + t + "\">]>" + SVG_HEAD + "&x;</svg>";
         }},
        {"entity_url", [](const std::string& t, const std::string&) {
             return "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" + t + "\">]>" + SVG_HEAD + "&x;</svg>";
         }},
        {"public_entity", [](const std::string& t, const std::string&) {
             return "<!DOCTYPE svg [<!ENTITY x PUBLIC \"-//Elvarin//x\" \"" + t + "\">]>" + SVG_HEAD + "&x;</svg>";
         }},
        {"inside_internal", [](const std::string& t, const std::string&) {
             return "<!DOCTYPE svg [<!ENTITY x SYSTEM \"" + t + "\"><!ENTITY y \"&x;\">]>" + SVG_HEAD + "&y;</svg>";
         }},
        {"parameter", [](const std::string&, const std::string& d) {
             return "<!DOCTYPE svg [<!ENTITY % p SYSTEM \"" + d + "\"> %p;]>" + SVG_HEAD + "&r;</svg>";
         }},
        {"dtd", [](const std::string&, const std::string& d) {
             return "<!DOCTYPE svg SYSTEM \"" + d + "\">" + SVG_HEAD + "&r;</svg>";
         }},
        {"public_dtd", [](const std::string&, const std::string& d) {
             return "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"" + d + "\">" + SVG_HEAD + "&r;</svg>";
         }},
    };
    struct Target {
        const char* name;
        std::string entity, dtd;
    };
    const Target targets[] = {
        {"file", (dir / "red.ent").string(), (dir / "red.dtd").string()},
        {"relative", "red.ent", "red.dtd"},
        {"fifo", (dir / "fifo").string(), (dir / "fifo").string()},
        {"stdin", "/dev/stdin", "/dev/stdin"},
        {"tty", "/dev/tty", "/dev/tty"},
    };
    for (const Form& form : forms) {
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(form.name) + " → " + target.name);
            const fs::path svg = dir / (std::string(form.name) + "_" + target.name + ".svg");
            testing::write_file(svg, form.document(target.entity, target.dtd));
            const auto start = std::chrono::steady_clock::now();
            try {
                const Image img = rasterize_svg(svg, SIDE, SIDE);
                EXPECT_NE(img.pixel(SIDE / 2, SIDE / 2), (Rgba{255, 0, 0, 255}));
            } catch (const ImageError& e) {
                // Refused for what the document is, not stopped at a limit.
                EXPECT_EQ(e.fault, ImageFault::damaged) << e.what();
                EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, SVG_RENDER_DEADLINE / 2);
        }
    }
}

// What a document may draw besides itself: pictures of its own folder and
// below (how an SVG drawn with sibling images renders), nothing outside, and
// never a file's content as text.
TEST(Svg, ReferencesReachItsOwnFolderAndBelowOnly) {
    testing::TempDir dir;
    const fs::path doc_dir = dir / "icons";
    fs::create_directories(doc_dir / "sub");
    fs::create_directories(dir / "outside");
    const std::vector<std::uint8_t> red = encode_png(Image(4, 4, {255, 0, 0, 255}));
    for (const fs::path& p : {doc_dir / "red.png", doc_dir / "sub" / "red.png", dir / "outside" / "red.png"}) testing::write_bytes(p, red);
    const std::string red_svg = std::string(SVG_HEAD) + "<rect id='r' width='48' height='48' fill='#ff0000'/></svg>";
    testing::write_file(doc_dir / "sub" / "red.svg", red_svg);
    testing::write_file(dir / "outside" / "red.svg", red_svg);
    testing::write_file(doc_dir / "words.txt", "WWWWWWWWWWWW");
    const std::string outside_abs = (dir / "outside" / "red.png").string();
    enum class Seen { drawn, not_drawn, refused };
    const struct {
        const char* name;
        std::string body;
        Seen seen;
    } cases[] = {
        {"sibling", "<image href='red.png' width='48' height='48'/>", Seen::drawn},
        {"below", "<image href='sub/red.png' width='48' height='48'/>", Seen::drawn},
        {"use_below", "<use href='sub/red.svg#r'/>", Seen::drawn},
        {"parent", "<image href='../outside/red.png' width='48' height='48'/>", Seen::not_drawn},
        {"absolute", "<image href='" + outside_abs + "' width='48' height='48'/>", Seen::not_drawn},
        {"file_url", "<image href='file://" + outside_abs + "' width='48' height='48'/>", Seen::not_drawn},
        {"use_outside", "<use href='../outside/red.svg#r'/>", Seen::not_drawn},
        {"text_include", "<text x='0' y='40' font-size='48' fill='#ff0000'><xi:include href='words.txt' parse='text'/></text>",
         Seen::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path svg = doc_dir / (std::string(c.name) + ".svg");
        testing::write_file(svg, "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude' width='48' "
                                 "height='48' viewBox='0 0 48 48'>" + c.body + "</svg>");
        try {
            const Image img = rasterize_svg(svg, SIDE, SIDE);
            EXPECT_NE(c.seen, Seen::refused);
            EXPECT_EQ(img.pixel(SIDE / 2, SIDE / 2) == (Rgba{255, 0, 0, 255}), c.seen == Seen::drawn);
        } catch (const ImageError& e) {
            EXPECT_EQ(c.seen, Seen::refused) << e.what();
            EXPECT_NE(std::string(e.what()).find("xi:include"), std::string::npos) << e.what();
        }
    }
}

// A document with the standard SVG doctype (an external DTD that is never
// read) and internal entities still renders.
TEST(Svg, StandardDoctypeStillRenders) {
    testing::TempDir dir;
    testing::write_file(dir / "doctype.svg",
                        "<?xml version='1.0'?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [<!ENTITY teal \"#2ab8c8\">]>" +
                            std::string(SVG_HEAD) + "<rect width='48' height='48' fill='&teal;'/></svg>");
    EXPECT_EQ(rasterize_svg(dir / "doctype.svg", SIDE, SIDE).pixel(SIDE / 2, SIDE / 2), (Rgba{0x2a, 0xb8, 0xc8, 255}));
}

TEST(Svg, HelperReasonsReachTheUser) {
    testing::TempDir dir;
    testing::write_file(dir / "bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    const std::string err = load_error(dir / "bad.svg");
    EXPECT_NE(err.find("bad.svg : SVG refusé ("), std::string::npos) << err;
    // libxml2 ends its messages with a line break; the reason is one line.
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_EQ(err.back(), ')') << err;
}

}  // namespace
}  // namespace elvarin
