// elvarin-svg-render: checks and renders SVG documents for the programs of
// Elvarin, in a process of its own so that a hostile document can only
// exhaust the limits its caller set on it (imaging/svg_worker_protocol.h
// describes the requests and answers).
#include <charconv>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>

#include "imaging/svg_limits.h"
#include "imaging/svg_worker_protocol.h"
#include "platform/child_process.h"
#include "platform/message_text.h"
#include "platform/sanitizer.h"
#include "svg_helper/svg_complexity.h"
#include "svg_helper/svg_document_render.h"
#include "svg_helper/xml_resources.h"

namespace {

bool parse_side(std::string_view text, int& side) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), side);
    return ec == std::errc() && end == text.data() + text.size() && side > 0;
}

// The answer to one request: a status and its bytes.
std::pair<int, std::string> render(const std::vector<std::string>& request) {
    int width = 0, height = 0;
    if (request.size() != 4 || !parse_side(request[0], width) || !parse_side(request[1], height))
        return {elvarin::SVG_HELPER_USAGE, "requête de rendu SVG invalide"};
    const std::string& document = request[3];
    switch (elvarin::svg_complexity(document)) {
        case elvarin::SvgComplexity::too_complex: return {elvarin::SVG_HELPER_TOO_COMPLEX, {}};
        case elvarin::SvgComplexity::includes_file_text:
            return {elvarin::SVG_HELPER_REFUSED, "SVG refusé (inclusion d'un fichier comme texte, xi:include parse=\"text\")"};
        case elvarin::SvgComplexity::acceptable: break;
    }
    try {
        const elvarin::Image img = elvarin::render_svg_document(document, width, height, request[2]);
        return {0, std::string(reinterpret_cast<const char*>(img.data()), static_cast<std::size_t>(img.width()) * img.height() * 4)};
    } catch (const elvarin::SvgTooComplexError&) {
        return {elvarin::SVG_HELPER_TOO_COMPLEX, {}};
    } catch (const std::bad_alloc&) {
        return {elvarin::SVG_HELPER_TOO_COMPLEX, {}};
    } catch (const std::exception& e) {
        return {elvarin::SVG_HELPER_REFUSED, elvarin::one_line_text(e.what())};
    }
}

}  // namespace

#if ELVARIN_ADDRESS_SANITIZER
// librsvg leaves the text of internal entities to libxml2 and never frees it;
// the leak checker of sanitizer builds is told, so that it reports ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:xmlParseEntityValue\n"; }
#endif

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != elvarin::SVG_HELPER_WORKER_FLAG) {
        std::fprintf(stderr, "%s is started by Elvarin's programs, not by hand\n", argv[0]);
        return elvarin::SVG_HELPER_USAGE;
    }
    elvarin::refuse_external_xml_resources();
    // Ends when the program that started it closes its side.
    while (auto request = elvarin::read_worker_request(STDIN_FILENO, elvarin::MAX_SVG_FILE_BYTES + 64)) {
        const auto [status, payload] = render(*request);
        if (!elvarin::write_worker_answer(STDOUT_FILENO, status, payload)) return 1;
    }
    return 0;
}
