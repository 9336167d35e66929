// xml_file.h - loading an XML file that comes from outside the program with
// TinyXML. Only a regular file is read, and it is opened without blocking, so
// a FIFO or a device in its place is refused instead of hanging the reader.
// TinyXML parses nested elements recursively, one stack frame per level, so a
// file that could nest deeper than the stack holds is refused before parsing.
#ifndef TVLO_XML_FILE_H
#define TVLO_XML_FILE_H

#include <cstddef>
#include <string>

#include <tinyxml.h>

// The most start tags ('<' not followed by '/': elements, comments,
// declarations) a file may hold. Every nesting level needs a start tag of its
// own, so whatever the markup, no file within this count nests deep enough to
// overflow the stack; real files hold a few dozen. TinyXML takes about 225
// bytes of stack a level (parsing, then freeing the tree), 2.2 MB at this
// count: both files are parsed on the GUI thread, the main thread, whose
// stack is the stack limit (8 MiB on a desktop).
constexpr size_t MAX_XML_START_TAGS = 10000;

// The largest file read, in bytes. A real configuration or a scenario of the
// simulated library is a few kilobytes (one line per kind of board, per
// simulated board or rule), so none comes near this; a file beyond it is
// refused from its size alone, before a byte of it is read, so a huge file
// costs neither memory nor time.
constexpr size_t MAX_XML_FILE_BYTES = 4 * 1024 * 1024;

enum class XmlFileResult {
    LOADED,
    CANNOT_OPEN,      // missing or not readable
    NOT_REGULAR_FILE, // a folder, a FIFO, a device...
    TOO_LARGE,        // more than MAX_XML_FILE_BYTES
    TOO_MANY_TAGS,    // more than MAX_XML_START_TAGS
    NOT_XML,          // TinyXML refused it: see the document's ErrorDesc and ErrorRow
};

// Loads the file at path into document, which TinyXML parses with the given
// encoding (TIXML_DEFAULT_ENCODING detects it as TinyXML's LoadFile does).
XmlFileResult LoadXmlFile(const std::string& path, TiXmlDocument& document,
                          TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// The number of start tags in text.
size_t CountXmlStartTags(const std::string& text);

#endif // TVLO_XML_FILE_H
