#pragma once
// libxml2 loads the external entities and DTDs a document names (any path:
// a FIFO, /dev/stdin, /dev/tty, a secret of the user) through one loader of
// the process. Documents are untrusted here, so that loader refuses every
// resource: an entity that names one stays unexpanded, a DTD unread.
namespace elvarin {

// Sets libxml2 up for untrusted documents, once per process; both the check
// and the renderer call it before they parse.
void refuse_external_xml_resources();

}  // namespace elvarin
