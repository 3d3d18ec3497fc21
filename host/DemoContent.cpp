// The Parvelle demo's content: fonts, emoticons, styles and sample messages.
#include "DemoContent.h"

namespace parvelle {
namespace {

// Fixed tables of emoticons, styles and messages are fed row by row into a control through its own
// setters. SetUpLikeDemo runs the whole path: ConfigureControl sets the list's colours and link
// callback, registers the emoticons and adds the styles, then AddSamples adds the messages. The
// tables are tied by position and name: a message picks its style by row number in kStyles and its
// emoticons by the names in kEmoticons. DrawPicture also comes back here, through PictureSize, to
// learn how far the display is scaled.
struct Emoticon {
    // Written without the angle brackets the messages put round it. The sample about unknown tags
    // counts on there being no emoticon named "html".
    const char* name;
    int picture;
    // 1 for a still picture. DrawPicture's steps are written for these counts: picture 6 turns
    // 0.3925 radians a frame, so 16 frames make 6.28, one full circle, and another count would
    // make it jump.
    int frames;
    // In pixels at 96 DPI. PictureSize returns it and DrawPicture divides by it, so it must not be
    // 0.
    int width;
    int height;
};

// One size per picture: DrawPicture tells the display's scale from it.
const Emoticon kEmoticons[] = {
    {"smile", 0, 7, 32, 32},     {"sad", 1, 1, 16, 16},   {"crazy", 2, 7, 16, 16},
    {"ohh", 3, 1, 16, 16},       {"hardsmile", 4, 7, 16, 16},
    {"hihi", 7, 7, 32, 32},      {"tooth", 5, 1, 48, 48}, {"wow", 6, 16, 32, 32},
};

// The row's place in kStyles is its style number. DemoWindow.cpp also counts through these
// numbers, 0 to 3 for typed messages and 0 to 4 for the menu's, so removing or reordering rows
// changes what it shows.
struct Style {
    // A COLORREF holds blue, green, red from the high byte down: 0x008FC3FF is red 255, green 195,
    // blue 143.
    COLORREF background;
    int frameWidth;
    COLORREF frameColor;
    int marginLeft, marginTop, marginRight, marginBottom;
    int gap;
    COLORREF titleColor;
    COLORREF textColor;
    COLORREF timeColor;
    int icon; // -1: none
    bool redSelection; // also red selection and links
};

// 0 error, 1 information, 2 warning, 3 and 4 the two chatting people.
const Style kStyles[] = {
    {0x008FC3FF, 6, 0x000000FF, 4, 0, 4, 3, 4, 0x000000FF, 0x0000008C, 0x00505050, kPictureError,
     true},
    {0x00FAFAFA, 0, 0x00000000, 6, 4, 6, 4, 3, 0x00000000, 0x00000000, 0x00505050,
     kPictureInformation, false},
    {0x00D5FFFF, 1, 0x00505050, 4, 2, 4, 4, 3, 0x00000000, 0x00000000, 0x00505050,
     kPictureWarning, false},
    {0x00E5FFFF, 0, 0x000093FF, 4, 3, 4, 3, 3, 0x000069C7, 0x00003593, 0x00646464, -1, false},
    {0x00FFF3E3, 0, 0x00B55408, 4, 3, 4, 3, 3, 0x00B55408, 0x00B55408, 0x00646464, -1, false},
};

struct Sample {
    const char* title;
    const char* body;
    // A row of kStyles, 0 to 4; nothing here checks the range.
    int style;
};

// Each one shows off a feature of the markup.
const Sample kSamples[] = {
    {"Zosia:", "Cześć! Widzisz to jest okienko do wyświetlania komunikatów <smile>", 3},
    {"Michał:", "No wyświetlają się! <tooth>", 4},
    {"Michał", "I nawet działają ikonki <smile><sad> w wiadomościach <hardsmile>", 4},
    {"Zosia", "Hej a wiedziałeś, że można przewijać okno klawiaturą?", 3},
    {"Michał",
     "No tak <smile> Działa PageUp, PageDown, Home, End i strzałki w górę i w dół!!!! <smile>", 4},
    {"Uwaga!",
     "W oknie możliwe jest <crazy> zaznaczenie kilku pozycji (przeciągając myszą z naciśniętym "
     "klawiszem)",
     2},
    {"Informacja",
     "Zaznaczenie można skopiować do schowka przy pomocy menu pod prawym klawiszem myszy", 1},
    {"Uwaga!", "Działa też kombinacja klawiszy [Ctrl][C] <ohh>", 2},
    {"BŁĄD!", "Od tego miejsca znajdują się wiadomości testowe", 0},
    {"inny test",
     "To jest przykład wiadomości składającej sie z kilku wierszy\nBo to jest dość ważne żeby "
     "tekst był wypisywany prawidłowo gdy jest wielowierszowy <sad>\nI co z tego?",
     1},
    {"działa?", "To jest jakaś <sad> wiadomość", 2},
    {"UWAGA!", "Wystąpił błąd! <sad>\nWyświetl <a err43434>szczegóły</a> dotyczące błędu.", 0},
    {"długaśny", "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów", 1},
    {"jest ok!",
     "czy wszystkie znaczniki <html> są zamieniane na ikonki? Bo nie powinny <smile>", 2},
    {"długaśny z ikonkami?",
     "toJestJakaś<smile>StrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów", 2},
    {"długaśny z ikonkami?", "toJestJakaśStrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów",
     1},
    {"długaśny", "toJestJakaśStrasznieDługaWiadomośćDoTestowania PrzecinaniaWyrazów", 1},
    {"spacje",
     "Ciekawy     jestem  <crazy>   jak         sie  zachowuje                wiadomość     z   "
     "ogromną      ilością      spacji",
     2},
    {"tabulatory", "A czy\tto coś obsługuje <wow> tabulatory?", 1},
    {"Formatowanie",
     "zwykły | <b>pogrubiony</b> | <i>pochylony</i> | <u>podkreślony</u> | <b><i>pogrubiony i "
     "pochylony</i> | <u>pogrubiony i podkreślony | <i>pogrubiony, pochylony i podkreślony</b> | "
     "pochylony i podkreślony</i></u> | To Działa!!!",
     1},
    {"Kolorki?",
     "zaczynamy test <col ff0000> kolorowy <col 00c000> hihi.</col> I jest ok? <crazy></col> no "
     "widze <col 0000d0>że</col> działa",
     1},
    {"haha", "Wystarczy tych <hihi> testów", 2},
    {"DO GÓRY!", "ZAPRASZAM DO ZWIEDZANIA OD SAMEJ GÓRY", 0},
    {"Zaznaczanie",
     "To jest wiadomość służąca do testowania zaznaczania tekstu. W tej wersji po raz pierwszy "
     "wprowadzony został system precyzyjnego zaznaczania tekstu <smile>",
     1},
    {"Odnośnik",
     "No to zobaczmy czy działają odnośniki <a http://www.example.com/parvelle>tutaj</a>. Czy to "
     "działa?",
     1},
};

// The fields not set stay zero, which leaves those choices to the font mapper. A positive height
// is that of the whole character cell, not of the letters alone.
LOGFONTA MakeFont(int height, int weight) {
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return font;
}

} // namespace

LOGFONTA TitleFont() { return MakeFont(15, 700); }
LOGFONTA TimeFont() { return MakeFont(10, 400); }
LOGFONTA BodyFont() { return MakeFont(13, 400); }

// Searched by number because the table is not in picture order: 7 stands before 5. For picture 0
// at 150 % scaling the rectangle is 48 wide against the 32 returned here, so DrawPicture turns a
// length of 16 into 24.
int PictureSize(unsigned picture) {
    for (const Emoticon& e : kEmoticons)
        if (static_cast<unsigned>(e.picture) == picture) return e.width;
    // The style icons, 100 to 102, end up here, as does an unknown number.
    return 16;
}

void RegisterEmoticons(cListMsgs& list, PictureDrawProc picture) {
    for (const Emoticon& e : kEmoticons)
        list.RegisterEmoticon(e.name, picture, e.picture, e.frames, e.width, e.height);
}

void AddStyles(cListMsgs& list, PictureDrawProc picture) {
    const LOGFONTA headerFont = TitleFont();
    const LOGFONTA timeFont = TimeFont();
    const LOGFONTA bodyFont = BodyFont();
    for (const Style& s : kStyles) {
        cMsgStyle* style = list.GetStyle(list.AddStyle());
        // The background goes first: a frame of width 0 takes its colour.
        style->SetBackground(s.background);
        style->SetFrame(s.frameWidth, s.frameColor);
        style->SetMargins(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom);
        style->SetGap(s.gap);
        style->SetTitleFont(&headerFont, s.titleColor);
        style->SetTextFonts(&bodyFont, s.textColor);
        style->SetTimeFont(&timeFont, s.timeColor);
        // 0 counts as an icon, being a real picture number; hence -1 for none.
        if (s.icon >= 0) style->SetIcon(picture, s.icon);
        // Just style 0 sets this; for the others neither setter is called, and they keep the
        // colours the control gave them.
        if (s.redSelection) {
            style->SetSelectionColors(0x00FFFFFF, 0x005050FF);
            style->SetLinkColor(0x000000FF);
        }
    }
}

// Call it before adding messages, since they refer to the styles and emoticons made here.
void ConfigureControl(cListMsgs& list, PictureDrawProc picture, LinkClickProc link) {
    list.SetBackgroundColor(0x00B7F5FF);
    list.SetSeparator(1, 0x00000000);
    list.RedrawBackBuffer();
    list.linkCallback = link;
    // What a screen reader calls the list.
    list.accessibleName = "Wiadomości";
    RegisterEmoticons(list, picture);
    AddStyles(list, picture);
}

// Table order is the order of adding, and the texts rely on it: one announces that the test
// messages start from there.
void AddSamples(cListMsgs& list) {
    for (const Sample& m : kSamples) list.AddMessage(m.title, m.body, m.style);
}

void SetUpLikeDemo(cListMsgs& list, PictureDrawProc picture, LinkClickProc link) {
    ConfigureControl(list, picture, link);
    AddSamples(list);
}

} // namespace parvelle
