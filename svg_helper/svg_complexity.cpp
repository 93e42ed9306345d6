#include "svg_helper/svg_complexity.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "imaging/svg_limits.h"
#include "svg_helper/xml_resources.h"

namespace elvarin {

namespace {

struct Count {
    xmlParserCtxtPtr parser = nullptr;
    std::size_t elements = 0;
    std::size_t content_bytes = 0;
    bool over = false;
    bool includes_text = false;
};

constexpr std::string_view XINCLUDE_NAMESPACE = "http://www.w3.org/2001/XInclude";

std::string_view text_of(const xmlChar* text) { return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view(); }

Count& count_of(void* ctx) { return *static_cast<Count*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void add_content(Count& c, std::size_t bytes) {
    c.content_bytes += bytes;
    if (c.elements > MAX_SVG_ELEMENTS || c.content_bytes > MAX_SVG_CONTENT_BYTES) {
        c.over = true;
        xmlStopParser(c.parser);
    }
}

void on_element(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar* uri, int, const xmlChar**, int attribute_count,
                int, const xmlChar** attributes) {
    Count& c = count_of(ctx);
    ++c.elements;
    std::size_t bytes = 0;
    const bool include = text_of(uri) == XINCLUDE_NAMESPACE && text_of(name) == "include";
    // Five pointers per attribute: name, prefix, URI, value start, value end.
    for (int i = 0; i < attribute_count; ++i) {
        const auto* start = attributes[i * 5 + 3];
        const auto* end = attributes[i * 5 + 4];
        bytes += static_cast<std::size_t>(end - start);
        if (include && text_of(attributes[i * 5]) == "parse" &&
            std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start)) == "text") {
            c.includes_text = true;
            xmlStopParser(c.parser);
        }
    }
    add_content(c, bytes);
}

void on_text(void* ctx, const xmlChar*, int length) { add_content(count_of(ctx), static_cast<std::size_t>(length)); }
void on_comment(void* ctx, const xmlChar* text) { add_content(count_of(ctx), xmlStrlen(text)); }
void on_instruction(void* ctx, const xmlChar*, const xmlChar* data) { add_content(count_of(ctx), data ? xmlStrlen(data) : 0); }
void on_element_end(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void on_error(void*, xmlErrorPtr) {}

}  // namespace

SvgComplexity svg_complexity(std::string_view document) {
    refuse_external_xml_resources();
    if (document.size() > MAX_SVG_FILE_BYTES) return SvgComplexity::too_complex;

    // The library's own handlers keep the doctype and its entities (the
    // expansion needs them); every handler that would build a tree or keep
    // content is replaced by a counter.
    xmlSAXHandler sax;
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = on_element;
    sax.endElementNs = on_element_end;
    sax.characters = on_text;
    sax.cdataBlock = on_text;
    sax.ignorableWhitespace = on_text;
    sax.comment = on_comment;
    sax.processingInstruction = on_instruction;
    sax.serror = on_error;
    sax.warning = nullptr;
    sax.error = nullptr;

    xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(document.data(), static_cast<int>(document.size()));
    if (!parser) return SvgComplexity::acceptable;
    if (parser->sax != reinterpret_cast<xmlSAXHandler*>(&xmlDefaultSAXHandler)) xmlFree(parser->sax);
    parser->sax = &sax;
    Count count;
    count.parser = parser;
    parser->_private = &count;
    // Internal entities expanded as the renderer will; no external DTD asked
    // for (and the process's loader would refuse it and any external entity).
    xmlCtxtUseOptions(parser, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(parser);
    // The parser's own guard against entity amplification is a refusal too:
    // the renderer expands entities by itself and would not stop.
    const xmlError* last = xmlCtxtGetLastError(parser);
    const bool amplified = last && last->code == XML_ERR_ENTITY_LOOP;
    parser->sax = nullptr;
    if (parser->myDoc) xmlFreeDoc(parser->myDoc);
    xmlFreeParserCtxt(parser);
    if (count.includes_text) return SvgComplexity::includes_file_text;
    return count.over || amplified ? SvgComplexity::too_complex : SvgComplexity::acceptable;
}

}  // namespace elvarin
