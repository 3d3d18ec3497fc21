// Small owners for GDI objects and device contexts (internal to the control).
// Every object the control makes goes through these creators, so the live
// count stays exact.
#pragma once

#include <windows.h>

namespace gdi {

HFONT MakeFont(const LOGFONTA& font);
HFONT MakeFont(const LOGFONTW& font);
HBRUSH MakeBrush(COLORREF color);
HPEN MakePen(int style, int width, COLORREF color);
// A pen that draws as `pen` does, in `color`, so that a pen the host made
// stays as it is; null when `pen` cannot be read.
HPEN MakeRecolouredPen(HPEN pen, COLORREF color);
HBITMAP MakeBitmap(HDC compatible, int width, int height);
HDC MakeMemoryDC(HDC compatible);
// Deletes an object made above; null is ignored.
void Delete(HGDIOBJ object);
void DeleteMemoryDC(HDC dc);
long LiveCount();

// Owns one GDI object; copying would delete it twice.
template <typename Handle>
class Owned {
public:
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() { Delete(handle_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Handle get() const { return handle_; }
    operator Handle() const { return handle_; }

private:
    Handle handle_;
};

// Selects an object into a DC and puts the previous one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect() {
        if (old_) SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A DC's state (clip, selections) saved here and put back at the end, or
// before with Restore: a host's picture may throw out of the painting.
class SavedState {
public:
    explicit SavedState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedState() { Restore(); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
    void Restore() {
        if (saved_) RestoreDC(dc_, saved_);
        saved_ = 0;
    }

private:
    HDC dc_;
    int saved_;
};

// A window's DC (or the screen's, for a null window), released at the end.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A memory DC made here, deleted at the end.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatible) : dc_(MakeMemoryDC(compatible)) {}
    ~MemoryDC() { DeleteMemoryDC(dc_); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace gdi
