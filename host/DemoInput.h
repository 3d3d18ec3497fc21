// What Ctrl+Enter in the Parvelle demo's input box makes a message of.
#pragma once

#include <string>

namespace parvelle {

// True when `text` (the box's, in code page 1250) holds more than white space:
// spaces, tabs, the line breaks of Enter and the no-break space (0xA0) alone
// make no message.
inline bool HasWords(const std::string& text) {
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool space = (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0xA0;
        if (!space) return true;
    }
    return false;
}

} // namespace parvelle
