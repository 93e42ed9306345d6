#include "svg_helper/xml_resources.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace elvarin {

namespace {

// Nothing is opened, whatever the address: the parser reports the entity as
// not loaded and goes on (or stops) as for any other fault of the document.
xmlParserInputPtr load_nothing(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

}  // namespace

void refuse_external_xml_resources() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(load_nothing);
    });
}

}  // namespace elvarin
