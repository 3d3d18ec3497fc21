#include "Measure.h"

#include <algorithm>
#include <new>

#include "TextEncoding.h"

namespace {
long long charactersMeasured = 0;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Text no longer than this is analysed whole when a cut is looked for;
// longer text in growing prefixes, so that cutting a long word costs time
// in proportion to it.
const int firstProbe = 256;

void Widen(const char* text, int length, std::wstring& out) {
    if (text::IsAscii(text, length)) {
        out.resize(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(text[i]);
    } else {
        text::Utf8ToUtf16(text, length, out);
    }
}

}  // namespace

void DrawTextRun(HDC dc, int x, int y, const char* text, int length, bool utf8,
                 uniscribe::FontFallback* fallback, const RECT* clip) {
    if (!utf8 || !fallback) {
        if (clip)
            ExtTextOutA(dc, x, y, ETO_CLIPPED, clip, text, static_cast<UINT>(length), nullptr);
        else
            TextOutA(dc, x, y, text, length);
        return;
    }
    // Painting runs on the window's thread; one buffer per thread serves it.
    // Without memory the run is left out: painting goes on.
    static thread_local std::wstring wide;
    try {
        Widen(text, length, wide);
        uniscribe::Draw(dc, x, y, wide.data(), static_cast<int>(wide.size()), clip, *fallback);
    } catch (const std::bad_alloc&) {
    }
}

// Painting calls it: without memory the size is nothing, and painting goes on.
SIZE MeasureTextRun(HDC dc, const char* text, int length, bool utf8, uniscribe::FontFallback* fallback) {
    try {
        return cMeasurer(dc, utf8, fallback).Measure(text, length);
    } catch (const std::bad_alloc&) {
        return SIZE{0, 0};
    }
}

long long cMeasurer::CharactersMeasured() { return charactersMeasured; }

cMeasurer::cMeasurer(HDC dc, bool utf8, uniscribe::FontFallback* fallback)
    : dc_(dc), ownsScreenDC_(dc == nullptr), utf8_(utf8 && fallback), fallback_(fallback) {
    if (ownsScreenDC_) dc_ = GetDC(nullptr);
}

cMeasurer::~cMeasurer() {
    if (original_) SelectObject(dc_, original_);
    if (ownsScreenDC_) ReleaseDC(nullptr, dc_);
}

void cMeasurer::Select(HFONT font) {
    if (font == current_ || !font) return;
    HGDIOBJ previous = SelectObject(dc_, font);
    if (!original_) original_ = previous;
    current_ = font;
}

SIZE cMeasurer::Measure(const char* text, int length) {
    SIZE size = {0, 0};
    charactersMeasured += length;
    if (!utf8_) {
        GetTextExtentPoint32A(dc_, text, length, &size);
        return size;
    }
    // Cutting measures the piece it settled on once more to place it.
    if (text == lastText_ && length == lastLength_ && current_ == lastFont_ && current_) return lastSize_;
    // Words and headers are short: they need no room from the heap.
    wchar_t local[256];
    if (length <= 256) {
        size = uniscribe::Measure(dc_, local, text::Utf8ToUtf16(text, length, local), *fallback_);
    } else {
        Widen(text, length, wide_);
        size = uniscribe::Measure(dc_, wide_.data(), static_cast<int>(wide_.size()), *fallback_);
    }
    lastText_ = text;
    lastLength_ = length;
    lastFont_ = current_;
    lastSize_ = size;
    return size;
}

int cMeasurer::Fit(const char* text, int length, int maxWidth) {
    if (utf8_) return CutUtf8(text, length, maxWidth, false);
    if (length <= 0 || maxWidth < 0) return 0;
    INT fit = 0;
    SIZE size;
    // Only a prefix can fit: measure growing prefixes rather than the whole
    // rest, so that cutting a long word costs time in proportion to it.
    for (int probe = length < 64 ? length : 64;; probe = probe > length / 2 ? length : 2 * probe) {
        charactersMeasured += probe;
        if (!GetTextExtentExPointA(dc_, text, probe, maxWidth, &fit, nullptr, &size)) fit = 0;
        if (fit < probe || probe == length) break;
    }
    // Widths only grow with the length, so the answer is where the measured
    // width first passes maxWidth; settle it with whole-run measurements.
    int n = fit < 0 ? 0 : (fit > length ? length : fit);
    while (n > 0 && Measure(text, n).cx > maxWidth) --n;
    while (n < length && Measure(text, n + 1).cx <= maxWidth) ++n;
    return n;
}

void cMeasurer::Decode(const char* text, int length) {
    text::Utf8ToUtf16(text, length, wide_, &offsets_);
    charactersMeasured += length;
    uniscribe::Analyse(dc_, wide_.data(), static_cast<int>(wide_.size()), breaks_, *fallback_);
}

int cMeasurer::FirstGrapheme(const char* text, int length) {
    if (length <= 0) return 0;
    for (int probe = length < 64 ? length : 64;; probe = probe > length / 2 ? length : 2 * probe) {
        while (probe < length && IsContinuation(text[probe])) ++probe;
        Decode(text, probe);
        const int n = static_cast<int>(wide_.size());
        for (int i = 1; i < n; ++i)
            if (breaks_.charStop[i]) return offsets_[i];
        if (probe == length) return length;
    }
}

int cMeasurer::FitAtWrap(const char* text, int length, int maxWidth) {
    return CutUtf8(text, length, maxWidth, true);
}

bool cMeasurer::MayWrapInside(const char* text, int length) {
    bool wide = false;
    int characters = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) ++characters;
        if (c >= 0xE1) wide = true;
    }
    return wide && characters > 1;
}

// The analysis's widths give a first answer (the end of the text counts as a
// place to end); whole-run measurements settle it, since shaping may make a
// piece narrower or wider than the sum of its characters.
int cMeasurer::CutUtf8(const char* text, int length, int maxWidth, bool atWraps) {
    if (length <= 0 || maxWidth < 0) return 0;
    int best = 0;
    int n = 0;
    bool whole = false;
    // Characters of no width (a font a pixel high) would let the probe grow
    // to the whole rest at every piece; past this a piece ends where the
    // probe does.
    const long long longestProbe = std::max<long long>(firstProbe, 16LL * (maxWidth + 1));
    for (int probe = length < firstProbe ? length : firstProbe;;
         probe = probe > length / 2 ? length : 2 * probe) {
        while (probe < length && IsContinuation(text[probe])) ++probe;
        whole = probe == length;
        const bool last = whole || probe >= longestProbe;
        Decode(text, probe);
        n = static_cast<int>(wide_.size());
        best = 0;
        long long sum = 0;
        bool overflow = false;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (atWraps ? breaks_.softBreak[i] : breaks_.charStop[i])) best = i;
            sum += breaks_.widths[i];
            if (sum > maxWidth) {
                overflow = true;
                break;
            }
        }
        if (!overflow && whole) best = n;
        if (overflow || last) break;
    }
    auto allowed = [&](int i) {
        if (i == n) return whole;
        return i > 0 && (atWraps ? breaks_.softBreak[i] != 0 : breaks_.charStop[i] != 0);
    };
    // Measure reuses wide_ only: the offsets and breaks stay the analysis's.
    auto fits = [&](int at) { return at == 0 || Measure(text, offsets_[at]).cx <= maxWidth; };
    // Without shaping across characters the widths' sums are the answer;
    // one measurement checks it (the piece is measured again from the
    // cache to be placed).
    if (breaks_.exact && fits(best)) return offsets_[best];
    // A few steps back settle what shaping changed; far off, halving the
    // stretch keeps the measurements few (widths grow with the length).
    auto previous = [&](int at) {
        do --at;
        while (at > 0 && !allowed(at));
        return at;
    };
    for (int step = 0; best > 0 && !fits(best); ++step) {
        if (step < 3) {
            best = previous(best);
            continue;
        }
        // Stops in (low, high]: low fits, high does not.
        int low = 0, high = best;
        while (high - low > 1) {
            int middle = low + (high - low) / 2;
            while (middle > low && !allowed(middle)) --middle;
            if (middle == low) break;
            if (fits(middle)) low = middle;
            else high = middle;
        }
        best = low;
        break;
    }
    for (int step = 0; step < 8; ++step) {
        int next = best + 1;
        while (next <= n && !allowed(next)) ++next;
        if (next > n || Measure(text, offsets_[next]).cx > maxWidth) break;
        best = next;
    }
    return offsets_[best];
}
