// XML documents: reading, the one-line and indented forms, copies and path lookups.
#include "FuzzSupport.h"
#include "foundation/XMLObject.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzsupport::quietBoxes(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        cXMLObject element(text);
        const std::string line = element.toText();
        std::ostringstream indented;
        element.write(indented, 0);
        cXMLObject copy(element);
        element.child("a/b<2>/c");
        element.child(text.substr(0, 64));
        element.attribute("name");
        cXMLObjectHolder holder;
        holder.parse(line);
        holder.child("/" + element.name() + "/item<1>/");
        holder.append(text.substr(0, 256));
    } catch (const cXMLError&) {
    }
    // The content's errors reach the caller; the element's own missing end tag does not.
    try {
        cXMLObject parsed;
        parsed.parseText(text.c_str());
    } catch (const cXMLError&) {
    }
    return 0;
}
