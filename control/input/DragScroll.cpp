// A selection drag held above or below the view scrolls the list toward the
// pointer, faster the farther the pointer is, and extends the selection as
// the list comes in, until the list's end, the release or the capture's loss.
#include <algorithm>
#include <climits>

#include "input/PointerInput.h"

int cPointerInput::DragScrollStep(int distance, int viewHeight, int dpi) {
    const long long full = std::max(1, MulDiv(kDragScrollFullSpeedDistance, std::max(dpi, 1), 96));
    const long long reach = std::min<long long>(std::max(distance, 0), full);
    const long long step = std::max(viewHeight, 0) * reach * kDragScrollPeriod / (full * 1000);
    return static_cast<int>(std::max(step, 1LL));
}

// The timer runs only while the pointer is outside: a drag inside the view
// costs nothing more than before.
void cPointerInput::KeepDragPointer(int x, int y) {
    dragPointerX_ = x;
    dragPointerY_ = y;
    const HWND hwnd = doors_.Window();
    if (!hwnd || !doors_.ScrollsWhileDragging() || (y >= 0 && y < doors_.ViewHeight())) {
        StopDragScroll();
        return;
    }
    if (!dragScrolling_ && SetTimer(hwnd, kDragScrollTimer, kDragScrollPeriod, nullptr)) dragScrolling_ = true;
}

void cPointerInput::StopDragScroll() {
    if (!dragScrolling_) return;
    dragScrolling_ = false;
    if (const HWND hwnd = doors_.Window()) KillTimer(hwnd, kDragScrollTimer);
}

bool cPointerInput::OnDragScrollTimer() {
    if (!dragScrolling_) return false;
    const HWND hwnd = doors_.Window();
    const int height = doors_.ViewHeight();
    const int y = dragPointerY_;
    if (!s_.selecting || !hwnd || GetCapture() != hwnd || !doors_.ScrollsWhileDragging() || (y >= 0 && y < height)) {
        StopDragScroll();
        return true;
    }
    const int distance = y < 0 ? -y : y - height + 1;
    const int step = DragScrollStep(distance, height, doors_.Dpi());
    const int before = doors_.ScrollPosition();
    doors_.ScrollViewTo(y < 0 ? before - step : before + step);
    // The repaint may have run host code: the drag is read again.
    if (doors_.ScrollPosition() == before) {
        StopDragScroll();
        return true;
    }
    if (!s_.selecting) return true;
    // A point beyond the list's ends reaches no message: the list's first
    // or last row stands for it, so that the selection takes in the end the
    // view came to. The held point stays what the next tick measures.
    const int position = doors_.ScrollPosition();
    const long long lastRow = std::max(doors_.ListHeight() - 1, 0);
    const long long contentY = std::min<long long>(std::max<long long>(position + static_cast<long long>(y), 0), lastRow);
    const int x = dragPointerX_;
    if (byCharacters_) {
        // By characters the held point itself is measured, against the row
        // found: beyond the list's top it is before the first title, beyond
        // its end after the last body's end.
        const int m = doors_.MessageAt(static_cast<int>(contentY));
        if (m >= 0) pointerMsg_ = m;
        const long long held = static_cast<long long>(position) + y;
        MoveByCharacters(x, static_cast<int>(std::max<long long>(std::min<long long>(held, INT_MAX), INT_MIN)));
        return true;
    }
    OnMouseMove(MAKELPARAM(x, static_cast<int>(contentY - position)));
    dragPointerX_ = x;
    dragPointerY_ = y;
    return true;
}
