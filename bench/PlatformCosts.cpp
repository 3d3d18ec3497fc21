/*
 * Times four window-system operations on a plain child window with a scroll bar and stores their
 * medians in results.platform under the keys the report looks up. The window procedure and the
 * measuring function share one memory DC: it must hold its bitmap before painting is timed, and it
 * is cleared before the windows are destroyed. Each timed operation goes through the same
 * template, 100 runs apiece.
 */
#include "PlatformCosts.h"

#include <cstring>

#include "Clock.h"
#include "HostWindow.h"

namespace bench {
namespace {

const char* const plainClass = "ListMsgsBenchPlain";
HDC sourceDC = nullptr;

// Paints like our control does: one copy of a back buffer.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // Without a back buffer the paint only validates the window, through BeginPaint and
        // EndPaint.
        if (sourceDC) BitBlt(dc, 0, 0, client.right, client.bottom, sourceDC, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The watch is read before push_back can reallocate, so that cost stays out of the sample. The
// figure keeps stored at 0, as no messages are involved.
template <typename Call>
Figure Time(int runs, Call call) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        Stopwatch watch;
        call();
        samples.push_back(watch.Seconds());
    }
    Figure figure;
    figure.value = Median(samples);
    figure.samples = runs;
    return figure;
}

}  // namespace

void MeasurePlatformCosts(Results& results) {
    WNDCLASSEXA plain;
    std::memset(&plain, 0, sizeof plain);
    plain.cbSize = sizeof plain;
    plain.style = CS_HREDRAW | CS_VREDRAW;
    plain.lpfnWndProc = PlainProc;
    plain.hInstance = GetModuleHandleA(nullptr);
    plain.lpszClassName = plainClass;
    RegisterClassExA(&plain);

    HWND host = MakeHostWindow("ListMsgs bench: plain window", 300, 600);
    HWND child = CreateWindowExA(0, plainClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL,
                                 0, 0, 300, 600, host, nullptr, plain.hInstance, nullptr);
    RECT client;
    GetClientRect(child, &client);
    HDC windowDC = GetDC(child);
    sourceDC = CreateCompatibleDC(windowDC);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(sourceDC, bitmap);
    ReleaseDC(child, windowDC);
    SCROLLINFO range = {sizeof range, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9999999,
                        static_cast<UINT>(client.bottom), 0, 0};
    SetScrollInfo(child, SB_VERT, &range, TRUE);
    PumpMessages();

    const int runs = 100;
    int position = 0;
    results.platform["scrollbar"] = Time(runs, [&] {
        // Each run sets a new position; 100 steps of at most 600 pixels end by 60,000, well inside
        // the range.
        position += client.bottom;
        SetScrollPos(child, SB_VERT, position, TRUE);
    });
    results.platform["paint"] = Time(runs, [&] {
        // Only marks the area; UpdateWindow then sends WM_PAINT directly, so the painting falls
        // inside the timed call.
        InvalidateRect(child, nullptr, FALSE);
        UpdateWindow(child);
    });
    MSG waiting;
    results.platform["peek"] = Time(runs, [&] { PeekMessageA(&waiting, child, 0, 0, PM_NOREMOVE); });
    results.platform["backbuffer_fill"] = Time(runs, [&] {
        FillRect(sourceDC, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    });

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(sourceDC, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(sourceDC);
    sourceDC = nullptr;
    DestroyWindow(host);
    PumpMessages();
}

}  // namespace bench
