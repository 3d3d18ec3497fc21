// Message records: one message and the positioned elements it is cut into.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Emoticon.h"

class cListMsgs;
class cMeasurer;

// Item kinds; the numbers are part of the control's interface.
struct ItemKind {
    enum : unsigned char {
        Text = 0,
        Title = 1,
        Time = 2,
        Emoticon = 3,
        LineBreak = 4,
        Hidden = 5,
        Piece = 6,
        Link = 7,
    };
};

class cMsgItem {
public:
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    unsigned char kind = ItemKind::Text;
    int textStart = 0;
    int textLength = 0;
    COLORREF color = 0;
    int colorDepth = 0;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    cEmoticon* emoticon = nullptr;
    std::string linkTarget;
    // The kind a Hidden item gets back at the next layout.
    unsigned char hiddenKind = ItemKind::Text;
    // Where the element's source stands in the body: its text run, or an
    // emoticon's tag, or a line break's character. Copying reads it for
    // elements that have no text span.
    int sourceStart = 0;
    int sourceLength = 0;

    bool IsHitTestable() const;
    bool HasTextSpan() const;
};

class cMsg {
public:
    int index = 0;
    int style = 0;
    std::string title;
    std::string body;
    std::string time;
    int width = 0;
    int height = 0;
    int top = 0;
    RECT bodyRect = {0, 0, 0, 0};
    int selFirst = -1;
    int selLast = -1;
    std::vector<cMsgItem> items;
    cListMsgs* owner = nullptr;
    // Height of `title` in the style's title font, measured once; -1 when it
    // must be measured again (the style's title font changed).
    int titleHeight = -1;
    unsigned titleFontGeneration = 0;

    cMsg(cListMsgs* owner, const char* title, const char* body, int style, int index, int width,
         int top);
    // Builds a message at a fixed time stamp (tests, and hosts replaying logs).
    cMsg(cListMsgs* owner, const char* title, const char* body, int style, int index, int width,
         int top, const std::string& timeStamp);

    int Format(int width);
    int Format(int width, cMeasurer& measurer);
    int Layout(int width, int top);
    int Layout(int width, int top, cMeasurer& measurer);

    // Appenders; positions and sizes relative to the body origin.
    void AddTitle(int x, int y, int cx, int cy);
    void AddTime(int x, int y, int cx, int cy);
    void AddText(int x, int y, int cx, int cy, int textStart, int textLength, COLORREF color,
                 int colorDepth, int bold, int italic, int underline);
    void AddLink(int x, int y, int cx, int cy, const std::string& linkTarget, int textStart,
                 int textLength, COLORREF color, int colorDepth, int bold, int italic,
                 int underline);
    void AddEmoticon(int x, int y, int cx, int cy, cEmoticon* emoticon);
    void AddLineBreak();
    void InsertPiece(int before, int x, int y, int cx, int cy, int textStart, int textLength,
                     COLORREF color, int colorDepth, int bold, int italic, int underline);

    // Painting.
    bool IntersectsBand(int bandTop, int bandHeight) const;
    int Paint(HDC dc, const RECT& client, int yOffset);
    // The same, drawing only what may reach the rows of `clip`.
    int Paint(HDC dc, const RECT& client, int yOffset, const RECT& clip);
    int AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset);
    // The same, widening `drawn` by the cells it drew.
    int AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset, RECT& drawn);

    // Hit tests; points in message coordinates.
    bool ContainsY(int y) const;
    int ItemAt(POINT p) const;
    int FirstItemFrom(POINT p) const;
    int LastItemUpTo(POINT p) const;
    int LinkAt(POINT p, std::string& target) const;
    // The same without copying the target.
    int LinkIndexAt(POINT p) const;

    // Copying.
    void GetSelectedText(std::string& out) const;

    bool IsSelected(int itemIndex) const;
    int ItemCount() const { return static_cast<int>(items.size()); }
    // Keeps the selection range inside the item list after a re-layout.
    void ClampSelection();

private:
    void Build(const char* title, const char* body, const std::string& timeStamp, int width);
};

// Replaces every tab by eight spaces and removes every carriage return.
std::string CleanBody(const char* body);
// "[hh:mm]" of the local time now.
std::string CurrentTimeStamp();
