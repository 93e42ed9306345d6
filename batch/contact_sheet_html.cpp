// The contact sheet page: plain HTML with its style inside, no script, and
// every picture addressed relative to the page's own folder.
#include <string>

#include "batch/contact_sheet.h"
#include "i18n/lang.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// Pictures past this many tiles load as they scroll into view, so a page of
// a thousand animations opens at once.
constexpr std::size_t EAGER_TILES = 60;

// Each character is replaced in a single pass, so the & of an inserted entity isn't escaped again:
// a<b & c gives a&lt;b &amp; c. Quotes are included because the result also goes into attributes.
// UTF-8 bytes above the ASCII range pass unchanged.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A file name as a relative address: every byte outside the unreserved set
// is percent-encoded, so "#", "?", "%", ":" and spaces stay part of the name.
std::string file_address(std::string_view name) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned matters: a byte such as 0xC3 would be negative as a signed char, and the shift
    // below would index before HEX.
    for (unsigned char c : name) {
        // Spelled-out ranges don't depend on the locale, as isalnum would.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // The high half of the byte comes first: a space, 0x20, gives %20, and é, two bytes in
            // UTF-8, gives %C3%A9. A slash is encoded too, so the name stays one path segment.
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// The window's palette: the page reads as part of the same product.
constexpr const char* PAGE_STYLE = R"css(
:root { color-scheme: dark; }
body { margin: 0; padding: 24px; background: #0d0d0f; color: #d0dde8;
  font: 14px "Segoe UI", "DejaVu Sans", "Noto Sans", sans-serif; }
header { margin-bottom: 20px; }
h1 { margin: 0 0 6px; font-size: 22px; color: #2ab8c8; }
.count { margin: 0; color: #8aa0b0; }
.count a { color: #2ab8c8; }
.failures { margin: 0 0 20px; padding: 12px 16px; background: #161b24; border: 1px solid #e8823a; border-radius: 6px; }
.failures h2 { margin: 0 0 8px; font-size: 15px; color: #e8823a; }
.failures ul { margin: 0; padding-left: 18px; }
.failures li { margin: 4px 0; color: #e8823a; }
.failures .picture { font-weight: bold; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(176px, 1fr)); gap: 12px; }
.tile { margin: 0; padding: 12px; background: #161b24; border: 1px solid #2a3545; border-radius: 6px;
  display: flex; flex-direction: column; align-items: center; }
.thumb { width: 128px; height: 128px; background-color: #1c2230;
  background-image: linear-gradient(45deg, #252d3d 25%, transparent 25%, transparent 75%, #252d3d 75%),
    linear-gradient(45deg, #252d3d 25%, transparent 25%, transparent 75%, #252d3d 75%);
  background-size: 16px 16px; background-position: 0 0, 8px 8px; }
.thumb img { display: block; width: 128px; height: 128px; object-fit: contain; }
figcaption { margin-top: 8px; width: 100%; font-size: 12px; line-height: 1.4; overflow-wrap: anywhere; text-align: center; }
.file { display: block; color: #d0dde8; font-weight: bold; }
.picture-name, .size, .still { display: block; color: #8aa0b0; }
.still a { color: #2ab8c8; }
)css";

// The name is needed in two forms: percent-encoded as an address and escaped as text. The address
// needs no HTML escaping, because it is made of letters, digits, -._~ and % alone.
void add_tile(std::string& html, const SheetOutput& o, std::size_t index) {
    html += "<figure class=\"tile\"><div class=\"thumb\"><img src=\"" + file_address(o.file_name) + "\" alt=\"" +
            escape_html(o.file_name) + "\" width=\"128\" height=\"128\"";
    // Index 59 is the last to load at once, and 60 the first lazy one.
    if (index >= EAGER_TILES) html += " loading=\"lazy\"";
    html += "></div><figcaption><span class=\"file\">" + escape_html(o.file_name) + "</span>";
    // Escaping comes after the name is filled in, so message and name are both covered once;
    // markup in a translation would show as plain text.
    html += "<span class=\"picture-name\">" + escape_html(t("sheet_picture", {{"name", o.picture_name}})) + "</span>";
    html += "<span class=\"size\">" + escape_html(t("sheet_size", {{"n", o.size_bytes}})) + "</span>";
    if (!o.still_name.empty()) {
        html += "<span class=\"still\"><a href=\"" + file_address(o.still_name) + "\" title=\"" +
                escape_html(o.still_name) + "\">" + escape_html(t("sheet_still", {{"n", o.still_bytes}})) + "</a></span>";
    }
    html += "</figcaption></figure>\n";
}

}  // namespace

// The caller must pass links_montage as true only when the montage exists, as nothing here looks
// at the disk.
std::string contact_sheet_html(const ContactSheet& sheet, bool links_montage) {
    const std::string title = t("sheet_title");
    std::string html;
    // A rough size that spares reallocations, 64096 bytes for 100 outputs; a longer page still
    // grows.
    html.reserve(4096 + sheet.outputs.size() * 600);
    html += "<!DOCTYPE html>\n<html lang=\"" + escape_html(get_current_lang()) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + escape_html(title) + "</title>\n";
    // The style goes in unescaped, because entities aren't decoded inside a style element and the
    // quotes around the font names would be lost.
    html += "<style>" + std::string(PAGE_STYLE) + "</style>\n</head>\n<body>\n<header>\n";
    html += "<h1>" + escape_html(title) + "</h1>\n";
    html += "<p class=\"count\">" +
            escape_html(t("sheet_count", {{"files", sheet.outputs.size()}, {"pictures", sheet.pictures}}));
    // The link joins the count line, whose paragraph stays open until the next append.
    if (links_montage)
        html += " · <a href=\"" + file_address(CONTACT_SHEET_MONTAGE) + "\">" + escape_html(t("sheet_montage")) + "</a>";
    html += "</p>\n</header>\n";

    // Placed above the grid, failures are seen before the tiles, however many there are.
    if (!sheet.failures.empty()) {
        html += "<section class=\"failures\">\n<h2>" + escape_html(t("sheet_failed", {{"n", sheet.failures.size()}})) +
                "</h2>\n<ul>\n";
        for (const auto& f : sheet.failures)
            html += "<li><span class=\"picture\">" + escape_html(f.picture_name) + "</span> — <span class=\"error\">" +
                    escape_html(f.error) + "</span></li>\n";
        html += "</ul>\n</section>\n";
    }

    html += "<main class=\"grid\">\n";
    // The position is passed on because it decides which tiles load lazily. Without outputs the
    // grid is simply empty and the page stays complete.
    for (std::size_t i = 0; i < sheet.outputs.size(); ++i) add_tile(html, sheet.outputs[i], i);
    html += "</main>\n</body>\n</html>\n";
    return html;
}

}  // namespace elvarin
