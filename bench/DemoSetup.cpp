#include "DemoSetup.h"

#include "Workload.h"

namespace bench {
namespace {

unsigned long pictureCalls = 0;

struct StyleSetup {
    COLORREF background;
    int frameWidth;
    COLORREF frameColour;
    RECT margins;
    int gap;
    COLORREF titleColour;
    COLORREF textColour;
    COLORREF timeColour;
    int icon;  // picture number, or -1 for none
};

const StyleSetup demoStyles[] = {
    {0x008FC3FF, 6, 0x000000FF, {4, 0, 4, 3}, 4, 0x000000FF, 0x0000008C, 0x00505050, 100},
    {0x00FAFAFA, 0, 0x00000000, {6, 4, 6, 4}, 3, 0x00000000, 0x00000000, 0x00505050, 101},
    {0x00D5FFFF, 1, 0x00505050, {4, 2, 4, 4}, 3, 0x00000000, 0x00000000, 0x00505050, 102},
    {0x00E5FFFF, 0, 0x000093FF, {4, 3, 4, 3}, 3, 0x000069C7, 0x00003593, 0x00646464, -1},
    {0x00FFF3E3, 0, 0x00B55408, {4, 3, 4, 3}, 3, 0x00B55408, 0x00B55408, 0x00646464, -1},
};

struct EmoticonSetup {
    const char* name;
    int picture;
    int frames;
    int width;
    int height;
};

const EmoticonSetup demoEmoticons[] = {
    {"smile", 0, 7, 32, 32},     {"sad", 1, 1, 16, 16},   {"crazy", 2, 7, 16, 16},
    {"ohh", 3, 1, 16, 16},       {"hardsmile", 4, 7, 16, 16}, {"hihi", 4, 7, 32, 32},
    {"tooth", 5, 1, 48, 48},     {"wow", 6, 16, 32, 32},
};

HICON SystemIcon(unsigned picture, unsigned frame) {
    // Shared system icons: drawing them creates no GDI object of our own.
    static const HICON icons[] = {
        LoadIconA(nullptr, IDI_APPLICATION), LoadIconA(nullptr, IDI_HAND),
        LoadIconA(nullptr, IDI_QUESTION),    LoadIconA(nullptr, IDI_EXCLAMATION),
        LoadIconA(nullptr, IDI_ASTERISK),    LoadIconA(nullptr, IDI_WINLOGO),
    };
    if (picture == 100) return icons[1];
    if (picture == 101) return icons[4];
    if (picture == 102) return icons[3];
    return icons[(picture + frame) % (sizeof icons / sizeof icons[0])];
}

}  // namespace

void CheapPicture(HDC dc, RECT* rect, unsigned, unsigned frame) {
    ++pictureCalls;
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           frame % 2 ? BLACKNESS : WHITENESS);
}

void IconPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    ++pictureCalls;
    DrawIconEx(dc, rect->left, rect->top, SystemIcon(picture, frame), rect->right - rect->left,
               rect->bottom - rect->top, 0, nullptr, DI_NORMAL);
}

unsigned long PictureCalls() { return pictureCalls; }

void SetUpLikeDemo(cListMsgs& control, PictureDrawProc picture) {
    control.SetBackgroundColor(0x00B7F5FF);
    control.SetSeparator(1, 0x00000000);
    control.RedrawBackBuffer();
    for (const EmoticonSetup& e : demoEmoticons)
        control.RegisterEmoticon(e.name, picture, e.picture, e.frames, e.width, e.height);

    LOGFONTA title = TitleFont();
    LOGFONTA time = TimeFont();
    LOGFONTA body = BodyFont();
    for (const StyleSetup& s : demoStyles) {
        cMsgStyle* style = control.GetStyle(static_cast<unsigned>(control.AddStyle()));
        style->SetBackground(s.background);
        style->SetFrame(s.frameWidth, s.frameColour);
        style->SetMargins(s.margins.left, s.margins.top, s.margins.right, s.margins.bottom);
        style->SetGap(s.gap);
        style->SetTitleFont(&title, s.titleColour);
        style->SetTextFonts(&body, s.textColour);
        style->SetTimeFont(&time, s.timeColour);
        if (s.icon >= 0) style->SetIcon(picture, s.icon);
    }
    cMsgStyle* first = control.GetStyle(0);
    first->SetSelectionColors(0x00FFFFFF, 0x005050FF);
    first->SetLinkColor(0x000000FF);
}

}  // namespace bench
