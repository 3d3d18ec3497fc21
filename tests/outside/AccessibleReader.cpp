// A screen reader's side in a process of its own: reads the list a window
// handle names through AccessibleObjectFromWindow and writes what it found,
// one fact a line (UTF-8), into a file.
//   listmsgs_accessible_reader HWND OUTPUT [--open-link MESSAGE LINK [--then-count]]
// With --then-count it asks the list for its count right after opening the
// link (whose callback may have closed the window).
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../AccessibleProbe.h"

namespace {

// Converts in two passes: the first call only returns the byte count, the second fills a string of
// that size. The explicit length means no terminator is counted, so one unit U+00E9 gives n = 2. A
// length of 0 makes the first call return 0, and the result is an empty string.
std::string Utf8(const wchar_t* text, int length) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
    return out;
}

// Takes ownership of the BSTR: the text is copied out before it is freed, so the caller must not
// use or free it again. Null gives an empty string, and SysFreeString accepts null.
std::string Take(BSTR text) {
    std::string out = text ? Utf8(text, static_cast<int>(SysStringLen(text))) : std::string();
    SysFreeString(text);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means missing arguments and 3 an output file that could not be opened. Failed
    // accessibility calls still end in 0, with their results written to the file.
    if (argc < 3) return 2;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 3;
    auto line = [&](const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); };
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* list = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&list));
    line("object " + Hex(hr));
    if (SUCCEEDED(hr) && list) {
        VARIANT role;
        VariantInit(&role);
        hr = list->get_accRole(Child(CHILDID_SELF), &role);
        line("role " + Hex(hr) + " " + std::to_string(role.vt == VT_I4 ? role.lVal : -1));
        // Stays at -1 if the call fails without writing it, so the loop below makes no round. Ids
        // run from 1 because 0 is CHILDID_SELF, the list itself.
        long count = -1;
        hr = list->get_accChildCount(&count);
        line("count " + Hex(hr) + " " + std::to_string(count));
        for (long id = 1; id <= count; ++id) {
            BSTR name = nullptr;
            hr = list->get_accName(Child(id), &name);
            line("name " + Hex(hr) + " " + Take(name));
            long x = 0, y = 0, w = 0, h = 0;
            hr = list->accLocation(&x, &y, &w, &h, Child(id));
            line("location " + Hex(hr) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                 " " + std::to_string(h));
            IDispatch* dispatch = nullptr;
            IAccessible* item = nullptr;
            hr = list->get_accChild(Child(id), &dispatch);
            // The query adds a reference of its own, so dispatch can be released at once. hr keeps
            // the result of get_accChild for the "links" line.
            if (dispatch) dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&item));
            if (dispatch) dispatch->Release();
            long links = -1;
            if (item) item->get_accChildCount(&links);
            line("links " + Hex(hr) + " " + std::to_string(links));
            for (long k = 1; item && k <= links; ++k) {
                BSTR linkName = nullptr, value = nullptr;
                item->get_accName(Child(k), &linkName);
                item->get_accValue(Child(k), &value);
                line("link " + Take(linkName) + " -> " + Take(value));
                // Both numbers count from 1: "--open-link 2 1" opens the first link of the second
                // message.
                if (argc >= 6 && std::string(argv[3]) == "--open-link" && std::atol(argv[4]) == id &&
                    std::atol(argv[5]) == k) {
                    line("opened " + Hex(item->accDoDefaultAction(Child(k))));
                    if (argc >= 7 && std::string(argv[6]) == "--then-count") {
                        long after = -1;
                        hr = list->get_accChildCount(&after);
                        line("then " + Hex(hr) + " " + std::to_string(after));
                    }
                }
            }
            if (item) item->Release();
        }
        // The proxy has to go before CoUninitialize closes the apartment it lives in.
        list->Release();
    }
    std::fclose(out);
    CoUninitialize();
    return 0;
}
