// Prints the text of a top-level window and of each of its child windows as
// "CLASS<tab>TEXT" lines in UTF-8, as a screen reader would read them: the
// end-to-end test reads message boxes and the input box with it. With
// --focus, the class of the window that has the keyboard focus in the
// window's thread instead; with --sizes, "CLASS<tab>WIDTHxHEIGHT" lines of
// the window's and its children's outer sizes in pixels; with --list, what
// a screen reader reads of the window's message list: "name NAME" and
// "value VALUE" of the list, then a line "ID in|out TOP BOTTOM NAME" for
// each message, in view or not, its box in the list's client coordinates;
// with --focus-id, the control identifier of the window that has the focus
// (0 for none); with --child ID, "shown|hidden LEFT TOP WIDTH HEIGHT TEXT"
// of the window's descendant of that identifier, its place in the window's
// client coordinates.
//   WindowText.exe [--focus | --focus-id | --sizes | --list | --child ID] TITLE
#include <windows.h>

#include <oleacc.h>

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(HWND window) {
    // GetWindowText would give another program's edit box its first text
    // only: WM_GETTEXT asks the window itself.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return std::string();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                        SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got < length ? static_cast<size_t>(got) : static_cast<size_t>(length));
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                        nullptr, nullptr);
    return out;
}

void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

// Line breaks inside a text are shown as "\n", so that one window is one line.
void WriteLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    Write(line + "\n");
}

void Print(HWND window) {
    char name[128] = "";
    GetClassNameA(window, name, sizeof name);
    WriteLine(std::string(name) + "\t" + Utf8(window));
}

void PrintSize(HWND window) {
    char name[128] = "";
    GetClassNameA(window, name, sizeof name);
    RECT r = {};
    GetWindowRect(window, &r);
    Write(std::string(name) + "\t" + std::to_string(r.right - r.left) + "x" +
          std::to_string(r.bottom - r.top) + "\n");
}

BOOL CALLBACK PrintChild(HWND child, LPARAM sizes) {
    if (sizes)
        PrintSize(child);
    else
        Print(child);
    return TRUE;
}

// Focus is per thread: another process asks the window's thread for it.
int PrintFocus(HWND window, bool id) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return 1;
    if (id) {
        Write(std::to_string(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0) + "\n");
        return 0;
    }
    char name[128] = "";
    if (info.hwndFocus) GetClassNameA(info.hwndFocus, name, sizeof name);
    Write(std::string(name) + "\n");
    return 0;
}

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK FindChild(HWND child, LPARAM search) {
    Search& s = *reinterpret_cast<Search*>(search);
    if (GetDlgCtrlID(child) != s.id) return TRUE;
    s.found = child;
    return FALSE;
}

int PrintChildOf(HWND window, int id) {
    Search search = {id, nullptr};
    EnumChildWindows(window, FindChild, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    RECT r = {};
    GetWindowRect(search.found, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    WriteLine(std::string(IsWindowVisible(search.found) ? "shown " : "hidden ") + std::to_string(r.left) + " " +
              std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
              std::to_string(r.bottom - r.top) + " " + Utf8(search.found));
    return 0;
}

std::string Utf8(BSTR text) {
    std::string out;
    const int length = text ? static_cast<int>(SysStringLen(text)) : 0;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    }
    SysFreeString(text);
    return out;
}

VARIANT Child(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

int PrintList(HWND window) {
    HWND list = FindWindowExA(window, nullptr, "ListMsgsV01", nullptr);
    if (!list) return 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return 1;
    BSTR text = nullptr;
    if (FAILED(object->get_accName(Child(CHILDID_SELF), &text))) text = nullptr;
    WriteLine("name " + Utf8(text));
    text = nullptr;
    if (FAILED(object->get_accValue(Child(CHILDID_SELF), &text))) text = nullptr;
    WriteLine("value " + Utf8(text));
    long count = 0;
    if (FAILED(object->get_accChildCount(&count))) count = 0;
    for (long id = 1; id <= count; ++id) {
        VARIANT state;
        VariantInit(&state);
        const bool offscreen = SUCCEEDED(object->get_accState(Child(id), &state)) &&
                               state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_OFFSCREEN);
        long x = 0, y = 0, w = 0, h = 0;
        object->accLocation(&x, &y, &w, &h, Child(id));
        POINT top = {x, y};
        ScreenToClient(list, &top);
        text = nullptr;
        if (FAILED(object->get_accName(Child(id), &text))) text = nullptr;
        WriteLine(std::to_string(id) + (offscreen ? " out " : " in ") + std::to_string(top.y) + " " +
                  std::to_string(top.y + h) + " " + Utf8(text));
    }
    object->Release();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool focus = argc == 3 && std::string(argv[1]) == "--focus";
    const bool focusId = argc == 3 && std::string(argv[1]) == "--focus-id";
    const bool sizes = argc == 3 && std::string(argv[1]) == "--sizes";
    const bool list = argc == 3 && std::string(argv[1]) == "--list";
    const bool child = argc == 4 && std::string(argv[1]) == "--child";
    if (argc != 2 && !focus && !focusId && !sizes && !list && !child) {
        Write("usage: WindowText [--focus | --focus-id | --sizes | --list | --child ID] TITLE\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[argc - 1]);
    if (!window) return 1;
    if (focus || focusId) return PrintFocus(window, focusId);
    if (list) return PrintList(window);
    // The sizes of a per-monitor-aware program's windows as they are, not
    // as an unaware one would be told them.
    typedef HANDLE(WINAPI * SetThreadContextProc)(HANDLE);
    HMODULE user = GetModuleHandleA("user32.dll");
    FARPROC found = user ? GetProcAddress(user, "SetThreadDpiAwarenessContext") : nullptr;
    if ((sizes || child) && found)
        reinterpret_cast<SetThreadContextProc>(reinterpret_cast<void (*)()>(found))(
            reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
    if (child) return PrintChildOf(window, std::atoi(argv[2]));
    if (sizes)
        PrintSize(window);
    else
        Print(window);
    EnumChildWindows(window, PrintChild, sizes);
    return 0;
}
