#include "text/Measure.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "text/TextEncoding.h"
#include "text/WidthCache.h"

namespace {
long long charactersMeasured = 0;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A probe's end moved past the continuation bytes of the sequence it would
// cut. A sequence has at most three of them: past three in a row no
// sequence goes on, and the rest of a word of lone ones stays unread.
int ProbeEnd(const char* text, int length, int probe) {
    for (int k = 0; k < 3 && probe < length && IsContinuation(text[probe]); ++k) ++probe;
    return probe;
}

// Text no longer than this is analysed whole when a cut is looked for;
// longer text in growing prefixes, so that cutting a long word costs time
// in proportion to it.
const int firstProbe = 256;
// A narrow line starts with a shorter probe, four bytes a pixel and no
// fewer than this: a word cut into a piece a line would otherwise have some
// eighty CJK characters analysed for every one it places.
const int narrowestProbe = 32;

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
                 uniscribe::FontFallback* fallback, const RECT* clip, bool rightToLeft) {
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
        if (rightToLeft)
            uniscribe::DrawRightToLeft(dc, x, y, wide.data(), static_cast<int>(wide.size()), clip, *fallback);
        else
            uniscribe::Draw(dc, x, y, wide.data(), static_cast<int>(wide.size()), clip, *fallback);
    } catch (const std::bad_alloc&) {
    }
}

// Painting calls it: without memory the size is nothing, and painting goes on.
SIZE MeasureTextRun(HDC dc, const char* text, int length, bool utf8, uniscribe::FontFallback* fallback,
                    bool rightToLeft) {
    try {
        if (rightToLeft && utf8 && fallback) {
            static thread_local std::wstring wide;
            Widen(text, length, wide);
            charactersMeasured += length;
            return uniscribe::MeasureRightToLeft(dc, wide.data(), static_cast<int>(wide.size()), *fallback);
        }
        return cMeasurer(dc, utf8, fallback).Measure(text, length);
    } catch (const std::bad_alloc&) {
        return SIZE{0, 0};
    }
}

long long cMeasurer::CharactersMeasured() { return charactersMeasured; }

cMeasurer::cMeasurer(HDC dc, bool utf8, uniscribe::FontFallback* fallback, cWidthCache* widths)
    : dc_(dc), ownsScreenDC_(dc == nullptr), utf8_(utf8 && fallback), fallback_(fallback), widths_(widths) {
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

void cMeasurer::Reselect(HFONT font) {
    HFONT chosen = font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // The last run measured may have been measured in another font than
    // the measurer believed.
    lastFont_ = nullptr;
    HGDIOBJ previous = SelectObject(dc_, chosen);
    if (!previous) {
        current_ = nullptr;
        return;
    }
    if (!original_) original_ = previous;
    current_ = chosen;
}

SIZE cMeasurer::Measure(const char* text, int length) {
    SIZE size = {0, 0};
    if (!utf8_) {
        // A word measured before in this font: nothing is measured again.
        if (widths_ && widths_->Find(current_, text, length, size)) return size;
        charactersMeasured += length;
        GetTextExtentPoint32A(dc_, text, length, &size);
        if (widths_) widths_->Store(current_, text, length, size);
        return size;
    }
    charactersMeasured += length;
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
        probe = ProbeEnd(text, length, probe);
        Decode(text, probe);
        const int n = static_cast<int>(wide_.size());
        for (int i = 1; i < n; ++i)
            if (breaks_.charStop[i]) return offsets_[i];
        if (probe == length) return length;
    }
}

void cMeasurer::CaretStops(const char* text, int length, std::vector<int>& offsets, std::vector<int>& xs) {
    Stops(text, length, offsets, xs, nullptr, nullptr);
}

void cMeasurer::GraphemeColumns(const char* text, int length, std::vector<int>& offsets, std::vector<int>& lefts,
                                std::vector<int>& rights) {
    Stops(text, length, offsets, columnXs_, &lefts, &rights);
}

void cMeasurer::Stops(const char* text, int length, std::vector<int>& offsets, std::vector<int>& xs,
                      std::vector<int>* lefts, std::vector<int>* rights) {
    offsets.assign(1, 0);
    xs.assign(1, 0);
    if (lefts) lefts->clear();
    if (rights) rights->clear();
    if (length <= 0) return;
    if (!utf8_) {
        charactersMeasured += length;
        extents_.assign(static_cast<size_t>(length), 0);
        SIZE size = {0, 0};
        if (!GetTextExtentExPointA(dc_, text, length, 0, nullptr, extents_.data(), &size)) {
            offsets.push_back(length);
            xs.push_back(Measure(text, length).cx);
        } else {
            for (int i = 0; i < length; ++i) {
                // The lead byte of a double-byte character is no place of its own.
                if (i + 1 < length && IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
                    ++i;
                    if (i >= length) break;
                }
                offsets.push_back(i + 1);
                xs.push_back(extents_[static_cast<size_t>(i)]);
            }
            // The run is drawn as wide as it measures.
            xs.back() = Measure(text, length).cx;
        }
        if (lefts && rights)
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                lefts->push_back(xs[k]);
                rights->push_back(xs[k + 1]);
            }
        return;
    }
    // Right-to-left text is drawn reversed: Uniscribe's own carets say
    // where each stop stands.
    breaks_.wantCarets = true;
    breaks_.carets.clear();
    breaks_.trailing.clear();
    Decode(text, length);
    breaks_.wantCarets = false;
    const int n = static_cast<int>(wide_.size());
    const bool placed = breaks_.carets.size() == static_cast<size_t>(n) + 1 &&
                        breaks_.trailing.size() == static_cast<size_t>(n);
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && breaks_.charStop[i]) {
            offsets.push_back(offsets_[i]);
            xs.push_back(static_cast<int>(placed ? breaks_.carets[static_cast<size_t>(i)] : sum));
        }
        if (lefts && rights && (breaks_.charStop[i] || lefts->empty())) {
            lefts->push_back(static_cast<int>(sum));
            rights->push_back(static_cast<int>(sum));
        }
        if (lefts && rights && placed) {
            // A grapheme's columns are all its units', wherever they stand.
            const int a = breaks_.carets[static_cast<size_t>(i)], b = breaks_.trailing[static_cast<size_t>(i)];
            int& left = lefts->back();
            int& right = rights->back();
            if (breaks_.charStop[i] || i == 0) left = right = a;
            left = std::min(left, std::min(a, b));
            right = std::max(right, std::max(a, b));
        }
        sum += breaks_.widths[i];
        if (lefts && rights && !placed) rights->back() = static_cast<int>(sum);
    }
    offsets.push_back(length);
    xs.push_back(static_cast<int>(placed ? breaks_.carets[static_cast<size_t>(n)] : sum));
    if (placed) xs[0] = breaks_.carets[0];
    const int width = Measure(text, length).cx;
    // Shaping may make the run narrower or wider than its characters' sum
    // (or than the carets' span): the carets are spread over the width it
    // is drawn in.
    long long span = sum;
    if (placed) {
        span = 0;
        for (const int x : breaks_.carets) span = std::max<long long>(span, x);
        for (const int x : breaks_.trailing) span = std::max<long long>(span, x);
    }
    auto fit = [&](std::vector<int>& values) {
        for (int& x : values) {
            if (span > 0 && span != width) x = static_cast<int>(x * static_cast<long long>(width) / span);
            // Past the run's edges no caret stands.
            x = std::max(0, std::min(x, width));
        }
    };
    fit(xs);
    if (lefts && rights) {
        fit(*lefts);
        fit(*rights);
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
    const long long longestProbe = std::max<long long>(firstProbe, 16LL * (static_cast<long long>(maxWidth) + 1));
    const int startProbe = static_cast<int>(
        std::min<long long>(firstProbe, std::max<long long>(narrowestProbe, 4LL * (static_cast<long long>(maxWidth) + 1))));
    for (int probe = length < startProbe ? length : startProbe;;
         probe = probe > length / 2 ? length : 2 * probe) {
        probe = ProbeEnd(text, length, probe);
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

namespace {
long long keptBytesRead = 0;

unsigned long long HashOf(const char* text, int length, int font) {
    unsigned long long hash = 1469598103934665603ULL ^ static_cast<unsigned long long>(font);
    for (int i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool SameLook(const cKeptWidths::Look& a, const cKeptWidths::Look& b) {
    for (int i = 0; i < 10; ++i)
        if (a.fonts[i] != b.fonts[i]) return false;
    return a.margins.left == b.margins.left && a.margins.top == b.margins.top &&
           a.margins.right == b.margins.right && a.margins.bottom == b.margins.bottom &&
           a.frameWidth == b.frameWidth && a.gap == b.gap;
}

// A style has ten fonts; more than this many seen means they were replaced.
const size_t mostFonts = 16;
}  // namespace

long long cKeptWidths::BytesRead() { return keptBytesRead; }

void cKeptWidths::UseFor(const Look& look) {
    if (SameLook(look, look_)) return;
    Clear();
    look_ = look;
}

// Gives all memory back, and allocates nothing.
void cKeptWidths::Clear() {
    std::vector<Font>().swap(fonts_);
    std::vector<Entry>().swap(entries_);
    std::vector<unsigned>().swap(slots_);
    std::string().swap(text_);
    std::vector<unsigned short>().swap(advances_);
    std::vector<INT>().swap(extents_);
    std::vector<INT>().swap(shifted_);
}

bool cKeptWidths::Find(cMeasurer& measurer, HFONT font, const char* text, int length, Word& word) {
    if (measurer.Utf8() || !font || length <= 0 || length > longestWord) return false;
    try {
        const int f = FontIndex(measurer, font);
        if (f < 0 || !fonts_[static_cast<size_t>(f)].additive) return false;
        const unsigned long long hash = HashOf(text, length, f);
        keptBytesRead += length;
        if (!slots_.empty()) {
            const size_t mask = slots_.size() - 1;
            for (size_t s = hash & mask; slots_[s] != 0; s = (s + 1) & mask) {
                const Entry& entry = entries_[slots_[s] - 1];
                if (entry.hash != hash || entry.length != length || entry.font != f) continue;
                keptBytesRead += length;
                if (std::memcmp(text_.data() + entry.at, text, static_cast<size_t>(length)) != 0) continue;
                word.advances = advances_.data() + entry.at;
                word.height = entry.height;
                return true;
            }
        }
        if (text_.size() + static_cast<size_t>(length) > mostBytes) return false;
        if (!Keep(measurer, text, length, f, hash)) return false;
        const Entry& kept = entries_.back();
        word.advances = advances_.data() + kept.at;
        word.height = kept.height;
        return true;
    } catch (const std::bad_alloc&) {
        // Half kept is not kept: start afresh, and the caller measures.
        Clear();
        return false;
    }
}

int cKeptWidths::FontIndex(cMeasurer& measurer, HFONT font) {
    LOGFONTA now;
    std::memset(&now, 0, sizeof now);
    if (GetObjectA(font, sizeof now, &now) != static_cast<int>(sizeof now)) return -1;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].handle != font) continue;
        if (std::memcmp(&fonts_[i].description, &now, sizeof now) == 0) return static_cast<int>(i);
        // The handle stands for another font now: any width may be old.
        Clear();
        break;
    }
    if (fonts_.size() >= mostFonts) Clear();
    // GDI reads ANSI text in the code page of the font's character set: in
    // one with characters of two bytes, bytes have no widths of their own.
    measurer.Reselect(font);
    const int charset = GetTextCharset(measurer.dc());
    CHARSETINFO info = {};
    CPINFO page = {};
    const bool singleBytes =
        charset == SYMBOL_CHARSET ||
        (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<DWORD_PTR>(charset)), &info, TCI_SRCCHARSET) &&
         GetCPInfo(info.ciACP, &page) && page.MaxCharSize == 1);
    fonts_.push_back({font, now, singleBytes});
    return static_cast<int>(fonts_.size() - 1);
}

// One measurement gives the widths of all the word's prefixes; a second, of
// the word without its first byte, shows that the width of a piece from
// anywhere is the difference of two of them (no overhang, no kerning), and
// that every piece is as tall. A font that fails is not asked again.
bool cKeptWidths::Keep(cMeasurer& measurer, const char* text, int length, int f, unsigned long long hash) {
    Font& font = fonts_[static_cast<size_t>(f)];
    measurer.Reselect(font.handle);
    HDC dc = measurer.dc();
    extents_.resize(static_cast<size_t>(length));
    INT fit = 0;
    SIZE size = {0, 0};
    charactersMeasured += length;
    if (!GetTextExtentExPointA(dc, text, length, INT_MAX, &fit, extents_.data(), &size) || fit != length)
        return false;
    bool adds = size.cx == extents_[length - 1];
    if (adds && length > 1) {
        shifted_.resize(static_cast<size_t>(length - 1));
        INT restFit = 0;
        SIZE rest = {0, 0};
        charactersMeasured += length - 1;
        if (!GetTextExtentExPointA(dc, text + 1, length - 1, INT_MAX, &restFit, shifted_.data(), &rest) ||
            restFit != length - 1)
            return false;
        adds = rest.cy == size.cy && rest.cx == shifted_[length - 2];
        for (int i = 0; adds && i < length - 1; ++i) adds = shifted_[i] == extents_[i + 1] - extents_[0];
    }
    for (int i = 0; adds && i < length; ++i) {
        const long long step = static_cast<long long>(extents_[i]) - (i > 0 ? extents_[i - 1] : 0);
        adds = step >= 0 && step <= 0xFFFF;
    }
    if (!adds) {
        font.additive = false;
        return false;
    }
    Entry entry = {hash, text_.size(), length, f, static_cast<int>(size.cy)};
    keptBytesRead += 2LL * length;
    text_.append(text, static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        advances_.push_back(static_cast<unsigned short>(extents_[i] - (i > 0 ? extents_[i - 1] : 0)));
    Insert(entry);
    return true;
}

void cKeptWidths::Insert(const Entry& entry) {
    entries_.push_back(entry);
    if (entries_.size() * 2 > slots_.size()) {
        std::vector<unsigned> grown(std::max<size_t>(64, slots_.size() * 2), 0);
        slots_.swap(grown);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const size_t mask = slots_.size() - 1;
            size_t s = entries_[i].hash & mask;
            while (slots_[s] != 0) s = (s + 1) & mask;
            slots_[s] = static_cast<unsigned>(i + 1);
        }
        return;
    }
    const size_t mask = slots_.size() - 1;
    size_t s = entry.hash & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<unsigned>(entries_.size());
}
