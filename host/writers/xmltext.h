// Text of a workbook part: UTF-8 escaped for XML 1.0. Characters that XML 1.0 does not
// allow are written in the _xHHHH_ form that workbook strings define, and a "_xHHHH_"
// of the text itself gets its underscore escaped (_x005F_), so that readers give it
// back as it is. CR is written as a character reference (&#13;), which, unlike a raw
// CR, an XML reader does not turn into LF.
#ifndef HOST_XMLTEXT_H
#define HOST_XMLTEXT_H

#include <string_view>

#include "host/output.h"

namespace host {

// The most bytes that one byte of text takes escaped (_xHHHH_).
constexpr size_t kMostXmlBytesPerByte = 7;

// For the content of a string element (<t>).
void WriteXmlString(std::string_view utf8, Output* out);
// The same put at at, which has room for kMostXmlBytesPerByte bytes a byte of utf8;
// returns the end.
char* PutXmlString(std::string_view utf8, char* at);
// For an attribute value in double quotes, of text without control characters.
void WriteXmlAttribute(std::string_view utf8, Output* out);
// True when a string element needs xml:space="preserve": its text begins or ends with
// white space, which readers would drop otherwise.
bool NeedsPreservedSpace(std::string_view utf8);

}  // namespace host

#endif
