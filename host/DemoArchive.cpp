// The Parvelle demo's archive: five days of Zosia and Michał building the
// program the samples then show off, oldest page last.
#include "DemoArchive.h"

#include <windows.h>

#include <cstdio>

namespace parvelle {
namespace {

// Builds one past day of scripted chat as a batch of messages ready for the list control. The page
// number picks a row of a constant table and a starting hour, and the calendar date is worked out
// by going back that many days from a date the caller supplies. Titles, bodies and styles come
// straight from the table, while the heading and the time stamps are made at run time and kept in
// the page object. The batch holds bare pointers to both kinds of text, so it is usable only while
// its page lives.
constexpr int kInformation = 1;
constexpr int kWarning = 2;
constexpr int kZosia = 3;
constexpr int kMichal = 4;

// One scripted message without its time, which is worked out when a page is built. Both pointers
// refer to string literals, so they stay valid for the whole run and can go into a batch uncopied.
struct Line {
    const char* title;
    const char* body;
    // An index into the styles that AddStyles registers, so the numbers 1 to 4 above must keep
    // that order: 1 information, 2 warning, 3 and 4 the two speakers.
    int style;
};

// The generated heading takes one place of the page, which leaves 24 - 1 = 23 scripted lines. A
// day with more lines won't compile, but one with fewer does, and its missing entries get null
// titles and bodies; change the table and the page size together.
constexpr int kLinesPerDay = kArchivePageSize - 1;

// Page 1 first: yesterday's talk comes right before the samples.
const Line kDays[kArchivePages][kLinesPerDay] = {
    {
        {"Michał", "Przewijanie gotowe?", kMichal},
        {"Zosia", "Gotowe: kółko myszy, pasek i klawisze", kZosia},
        {"Michał", "PageUp, PageDown, Home, End?", kMichal},
        {"Zosia", "I strzałki <smile>", kZosia},
        {"Michał", "A jak czytam starsze wiadomości i ktoś coś napisze?", kMichal},
        {"Zosia", "Okno stoi w miejscu, a na dole pojawia się znaczek z liczbą nowych wiadomości",
         kZosia},
        {"Michał", "I jak go kliknę?", kMichal},
        {"Zosia", "Przeskakujesz do pierwszej nowej", kZosia},
        {"Michał", "A moja własna wiadomość?", kMichal},
        {"Zosia", "Twoją zawsze widać: po wysłaniu okno przewija się na koniec", kZosia},
        {"Michał", "A stare rozmowy?", kMichal},
        {"Zosia", "Dochodzą na górze, kiedy dojdziesz do początku, i nic nie skacze", kZosia},
        {"Michał", "Czyli właśnie tak czytam tę rozmowę <ohh>", kMichal},
        {"Zosia", "Właśnie tak <hihi>", kZosia},
        {"Informacja", "Archiwum sięga pięciu dni wstecz", kInformation},
        {"Michał", "A jak zaznaczam i wyjadę myszą poza okno?", kMichal},
        {"Zosia", "Lista sama się przewija, tym szybciej, im dalej jest wskaźnik", kZosia},
        {"Michał", "Nie wierzę, sprawdzę <crazy>", kMichal},
        {"Zosia", "Sprawdzaj", kZosia},
        {"Michał", "Działa! <wow>", kMichal},
        {"Zosia", "Jutro pokażę wszystko razem", kZosia},
        {"Michał", "To do jutra", kMichal},
        {"Zosia", "Do jutra <smile>", kZosia},
    },
    {
        {"Zosia", "Zaznaczanie działa!", kZosia},
        {"Michał", "Jak?", kMichal},
        {"Zosia", "Przeciągasz myszą z wciśniętym klawiszem i zaznaczają się całe wyrazy", kZosia},
        {"Michał", "A podwójne kliknięcie?", kMichal},
        {"Zosia", "Zaznacza jeden wyraz", kZosia},
        {"Michał", "A potem <b>Ctrl+C</b>?", kMichal},
        {"Zosia", "Tak, albo menu pod prawym klawiszem: Kopiuj", kZosia},
        {"Informacja", "Skopiowany tekst ma nagłówki, godziny i znaczniki wiadomości",
         kInformation},
        {"Michał", "Wkleiłem do edytora, wygląda dobrze <smile>", kMichal},
        {"Zosia",
         "A teraz kolory: <col ff0000>czerwony</col>, <col 00a000>zielony</col>, <col "
         "0000d0>niebieski</col>",
         kZosia},
        {"Michał", "Tęcza <wow>", kMichal},
        {"Zosia", "Kolory można zagnieżdżać, <col c00000>jak <col 008000>tutaj</col> widać</col>",
         kZosia},
        {"Michał", "A pochylenie?", kMichal},
        {"Zosia", "<i>Proszę bardzo</i>, i <u>podkreślenie</u> też", kZosia},
        {"Michał", "Wszystko naraz: <b><i><u>tak</u></i></b>", kMichal},
        {"Zosia", "Przesadzasz <hihi>", kZosia},
        {"Michał", "Odnośnik też zrobiłaś?", kMichal},
        {"Zosia", "Tak, o: <a http://www.example.com/parvelle/notatki>notatki</a>", kZosia},
        {"Michał", "Po najechaniu widać adres w dymku, dobre", kMichal},
        {"Uwaga!", "Kliknięcie w odnośnik pokazuje jego adres w okienku", kWarning},
        {"Zosia", "Jutro przewijanie", kZosia},
        {"Michał", "Klawiaturą też?", kMichal},
        {"Zosia", "Też <smile>", kZosia},
    },
    {
        {"Zosia", "No i gdzie te ikonki? <ohh>", kZosia},
        {"Michał", "Są! <smile>", kMichal},
        {"Zosia", "Rusza się!", kZosia},
        {"Michał", "Niektóre mają kilka klatek i są animowane, o tak: <wow>", kMichal},
        {"Zosia", "<hihi> <hihi> <hihi>", kZosia},
        {"Michał",
         "Jest ich osiem: uśmiech, smutek, wariat, zdziwienie, szeroki uśmiech, hihi, ząb i wow",
         kMichal},
        {"Zosia", "Ząb? <tooth>", kZosia},
        {"Michał", "Ząb <tooth> Największa ikonka ze wszystkich", kMichal},
        {"Zosia", "Ikonka może stać w środku wyrazu?", kZosia},
        {"Michał", "Może: pół<smile>wyrazu", kMichal},
        {"Zosia", "A jak napiszę znacznik, którego nie ma, na przykład <kot>?", kZosia},
        {"Michał", "Zostaje tekstem, tak jak napisałaś", kMichal},
        {"Zosia", "Sprytne <crazy>", kZosia},
        {"Uwaga!", "Ikonki trzeba zarejestrować, zanim przyjdzie pierwsza wiadomość", kWarning},
        {"Zosia", "A ikonki stylów?", kZosia},
        {"Michał", "Błąd, informacja i ostrzeżenie mają swoje obrazki 16 × 16", kMichal},
        {"Zosia", "A na dużym ekranie?", kZosia},
        {"Michał", "Przy 150 % rysuję je z większych obrazków, nie rozciągam", kMichal},
        {"Zosia", "<b>Brawo!</b>", kZosia},
        {"Michał", "Dziękuję, dziękuję <hardsmile>", kMichal},
        {"Zosia", "Jutro pokażę ci zaznaczanie", kZosia},
        {"Michał", "Czekam", kMichal},
        {"Zosia", "Pa <smile>", kZosia},
    },
    {
        {"Michał", "Zrobiłem pierwsze ramki", kMichal},
        {"Zosia", "Pokaż!", kZosia},
        {"Michał", "Ta wiadomość jest w moim stylu: niebieski tekst na jasnym tle", kMichal},
        {"Zosia", "A moja na żółtym <smile>", kZosia},
        {"Informacja", "Styl informacji: szare tło, czarny tekst, ikonka z literą i",
         kInformation},
        {"Uwaga!", "A to jest styl ostrzeżenia, z cienką ramką", kWarning},
        {"Zosia", "Ładne. A błędy?", kZosia},
        {"Michał", "Czerwona gruba ramka, tak żeby nikt nie przeoczył", kMichal},
        {"Zosia", "Zaokrąglone rogi?", kZosia},
        {"Michał", "Tak, przy grubej ramce widać je najlepiej", kMichal},
        {"Zosia", "Odstęp między nagłówkiem a treścią mógłby być większy", kZosia},
        {"Michał", "Każdy styl ma swoje marginesy i odstęp, da się ustawić", kMichal},
        {"Zosia", "A kreska między wiadomościami?", kZosia},
        {"Michał", "Czarna, jeden piksel <hardsmile>", kMichal},
        {"Zosia", "Minimalizm <hihi>", kZosia},
        {"Michał", "Godzina stoi w nagłówku, mniejszą czcionką", kMichal},
        {"Zosia", "Widzę, w nawiasach kwadratowych", kZosia},
        {"Michał", "Jak w starych dobrych komunikatorach", kMichal},
        {"Zosia", "Tło całego okna niech będzie jasnożółte", kZosia},
        {"Michał", "Już jest <smile>", kMichal},
        {"Zosia", "Super, jutro ikonki?", kZosia},
        {"Michał", "Jutro ikonki", kMichal},
        {"Zosia", "Trzymam za słowo!", kZosia},
    },
    {
        {"Zosia", "Cześć Michał! Mam pomysł na nowy program <smile>", kZosia},
        {"Michał", "Dawaj, słucham", kMichal},
        {"Zosia", "Okienko, w którym widać całą rozmowę, wiadomość pod wiadomością", kZosia},
        {"Michał", "Jak w każdym komunikatorze?", kMichal},
        {"Zosia", "Tak, ale <b>ładniej</b>: każda wiadomość w swojej ramce", kZosia},
        {"Michał", "A nazwa?", kMichal},
        {"Zosia", "Parvelle. Nie pytaj czemu <hihi>", kZosia},
        {"Michał", "Brzmi dobrze <hardsmile>", kMichal},
        {"Zosia", "Każdy rozmówca będzie miał swój kolor", kZosia},
        {"Michał", "Ty żółty, ja niebieski?", kMichal},
        {"Zosia", "Zgoda <smile>", kZosia},
        {"Uwaga!", "Zebranie w sprawie programu jutro o 10:00", kWarning},
        {"Michał", "Jutro nie mogę <sad>", kMichal},
        {"Zosia", "To pojutrze. Zrobię listę rzeczy do zrobienia", kZosia},
        {"Michał", "Pamiętaj o ikonkach, bez nich nie ma rozmowy", kMichal},
        {"Zosia", "Ikonki, pogrubienie, kolory, odnośniki...", kZosia},
        {"Michał", "I żeby długie wiadomości się zawijały", kMichal},
        {"Zosia", "Oczywiście, do szerokości okna", kZosia},
        {"Michał", "A jak ktoś napisze jedno bardzo długie słowo?", kMichal},
        {"Zosia", "To się je przetnie <crazy>", kZosia},
        {"Michał", "Brutalnie <ohh>", kMichal},
        {"Zosia", "Ale skutecznie. Dobranoc!", kZosia},
        {"Michał", "Dobranoc <smile>", kMichal},
    },
};

// Each evening's talk starts at its own hour; the gaps between messages
// repeat, in minutes.
const int kStartHour[kArchivePages] = {20, 18, 19, 17, 21};
// The constructor cycles through these six, 13 minutes a round. The last of 23 lines comes after
// 22 gaps: three rounds (39) and 1 + 2 + 1 + 3 make 46 minutes, so a talk begun at 21:00 ends at
// 21:46 and stays within its day.
const int kGaps[] = {1, 2, 1, 3, 2, 4};

// Takes the time as minutes since midnight: 1203 gives 1203 / 60 = 20 and 1203 % 60 = 3, hence
// "20:03". From 1440 on the hour wraps to 0 but the date doesn't advance, so callers must stay
// below that for a correct stamp.
std::string Stamp(Day day, int minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "[%.2d.%.2d %.2d:%.2d]", day.day, day.month,
                  minutes / 60 % 24, minutes % 60);
    return text;
}

} // namespace

// The clock is read anew on each call, so two calls around midnight can differ. Pages built from
// one saved result keep consecutive dates.
Day Today() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

// Goes through FILETIME, a plain count of 100-nanosecond ticks, so that Windows deals with month
// lengths and leap years: one day before 1 March 2024 comes out as 29 February. No time zone is
// applied, so clock changes can't shift the result.
Day DaysBefore(Day day, int days) {
    // The time of day stays zero, so the count starts from midnight and whole days lead to
    // midnight again. The weekday can stay unset too, as the conversion ignores it.
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(day.year);
    time.wMonth = static_cast<WORD>(day.month);
    time.wDay = static_cast<WORD>(day.day);
    FILETIME file = {};
    // A date that doesn't exist, such as 30 February, can't be converted and comes back unchanged.
    if (!SystemTimeToFileTime(&time, &file)) return day;
    // The halves are copied one by one because FILETIME is only aligned for 32-bit access; casting
    // its address to a 64-bit pointer could misalign.
    ULARGE_INTEGER ticks;
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    // 864,000,000,000 ticks, far beyond 32 bits; the ull suffix on the first factor makes the
    // whole product 64 bits wide.
    constexpr unsigned long long kTicksPerDay = 24ull * 60 * 60 * 10000000;
    ticks.QuadPart -= static_cast<unsigned long long>(days) * kTicksPerDay;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    // Going back past 1601, where the count begins, wraps it round to a huge value that this call
    // rejects, and the given day is returned.
    if (!FileTimeToSystemTime(&file, &time)) return day;
    return {time.wYear, time.wMonth, time.wDay};
}

// Fills texts_ and batch_ side by side: each string is stored first, then the message that points
// to it. The date is set before the page number is checked, so even an empty page has one.
ArchivePage::ArchivePage(int page, Day today) : date_(DaysBefore(today, page)) {
    // Keeps page - 1 inside both tables; outside 1 to 5 the batch stays empty.
    if (page < 1 || page > kArchivePages) return;
    const Line* lines = kDays[page - 1];
    int minutes = kStartHour[page - 1] * 60;
    char heading[64];
    std::snprintf(heading, sizeof heading, "Rozmowa z dnia <b>%.2d.%.2d.%d</b>", date_.day,
                  date_.month, date_.year);
    texts_.push_back(heading);
    // The heading bears the talk's starting time, and since minutes isn't advanced here, the first
    // scripted line gets the same stamp.
    texts_.push_back(Stamp(date_, minutes));
    batch_.reserve(kArchivePageSize);
    // Pointers into texts_ are taken while it still has 23 stamps to receive. A deque's push_back
    // leaves existing elements in place; a vector could move them, and short strings with their
    // characters inside would leave these pointers dangling.
    batch_.push_back({"Archiwum", texts_[0].c_str(), kInformation, texts_[1].c_str()});
    for (int i = 0; i < kLinesPerDay; ++i) {
        texts_.push_back(Stamp(date_, minutes));
        batch_.push_back({lines[i].title, lines[i].body, lines[i].style, texts_.back().c_str()});
        // Added after the stamp is made, so a gap separates a line from the next one. On page 1
        // the stamps run 20:00, 20:01, 20:03, 20:04, 20:07.
        minutes += kGaps[i % (sizeof kGaps / sizeof kGaps[0])];
    }
}

} // namespace parvelle
