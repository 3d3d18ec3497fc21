// The control's text encoding and its wide-text entry points.
#include <new>

#include "ListMsgs.h"
#include "TextEncoding.h"
#include "Uniscribe.h"

// Holds the list to one encoding and converts UTF-16 at its edges. The encoding can change only
// while there are no messages, as stored texts are not converted; the wide calls convert by the
// same utf8 flag and leave the work to the narrow ones.
int cListMsgs::SetTextEncoding(UINT codePage) {
    if (!messages.empty()) return -1;
    if (codePage != CP_ACP && codePage != CP_UTF8) return -1;
    // Allocated before the flag changes, so running out of memory keeps the old encoding.
    if (codePage == CP_UTF8 && !internal.fallback) {
        internal.fallback = new (std::nothrow) uniscribe::FontFallback;
        if (!internal.fallback) return -1;
    }
    if (codePage == CP_ACP) {
        delete internal.fallback;
        internal.fallback = nullptr;
    }
    internal.utf8 = codePage == CP_UTF8;
    return 0;
}

int cListMsgs::AddMessageW(const wchar_t* title, const wchar_t* body, int styleNumber) {
    std::string narrowTitle, narrowBody;
    try {
        if (title) narrowTitle = text::FromUtf16(title, lstrlenW(title), internal.utf8);
        if (body) narrowBody = text::FromUtf16(body, lstrlenW(body), internal.utf8);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return AddMessage(narrowTitle.c_str(), narrowBody.c_str(), styleNumber);
}

int cListMsgs::GetSelectedTextW(std::wstring& out) {
    out.clear();
    std::string narrow;
    int result = GetSelectedText(narrow);
    // 1 means an empty list, -1 no memory; out is already empty.
    if (result != 0) return result;
    try {
        out = text::ToUtf16(narrow, internal.utf8);
    } catch (const std::bad_alloc&) {
        out.clear();
        return -1;
    }
    return 0;
}
