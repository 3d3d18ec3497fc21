// The list's text: its encoding and wide-text entry point, handed to the
// text engine.
#include <new>
#include <string>

#include "ListMsgs.h"
#include "Parts.h"
#include "text/TextEncoding.h"

// Hands text calls to the engine among the list's parts. Wide text is first narrowed to the
// encoding that engine holds, then takes the same path as any other added message.
cTextEngine& TextOf(const cListMsgs* owner) { return owner->Parts().text; }


int cListMsgs::SetTextEncoding(UINT codePage) {
    // Texts already stored would be read in the wrong encoding, so a filled list refuses.
    if (!messages.empty()) return -1;
    return Parts().text.SetEncoding(codePage);
}

UINT cListMsgs::TextEncoding() const { return Parts().text.Encoding(); }

void cListMsgs::ReleaseUnusedFallbackFonts() { Parts().text.ReleaseUnusedFallbackFonts(styles); }

int cListMsgs::AddMessageW(const wchar_t* title, const wchar_t* body, int styleNumber) {
    const bool utf8 = Parts().text.Utf8();
    std::string narrowTitle, narrowBody;
    try {
        if (title) narrowTitle = text::FromUtf16(title, lstrlenW(title), utf8);
        if (body) narrowBody = text::FromUtf16(body, lstrlenW(body), utf8);
    } catch (const std::bad_alloc&) {
        // Nothing has been added yet, so the list is unchanged.
        return -1;
    }
    return AddMessage(narrowTitle.c_str(), narrowBody.c_str(), styleNumber);
}
