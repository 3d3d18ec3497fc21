// The selection as UTF-16 text.
#include <new>

#include "ListMsgs.h"
#include "text/TextEncoding.h"

// Passes on any nonzero result of GetSelectedText and returns -1 when memory runs out converting;
// `out` is then empty.
int cListMsgs::GetSelectedTextW(std::wstring& out) {
    out.clear();
    std::string narrow;
    int result = GetSelectedText(narrow);
    if (result != 0) return result;
    try {
        out = text::ToUtf16(narrow, internal.utf8);
    } catch (const std::bad_alloc&) {
        out.clear();
        return -1;
    }
    return 0;
}
