/*
 * Times how a UTF-8 control re-lays out messages that mix writing directions. The message index
 * picks both the kind of body and its words, the control is filled within a time budget, and its
 * width then goes back and forth between narrow and normal. The median is stored with the number
 * of messages really held, since the budget can end the filling early.
 */
#include "Bidi.h"

#include <string>
#include <vector>

#include "Clock.h"
#include "Format.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

const char* const hebrew[] = {u8"שלום!", u8"מה", u8"שלומך", u8"היום?", u8"יש", u8"לי", u8"25", u8"ספרים",
                              u8"על", u8"Linux,", u8"תודה", u8"רבה.", u8"(מחר)", u8"בערב", u8"ב-7:30"};
const char* const arabic[] = {u8"مرحبا", u8"بالعالم،", u8"كيف", u8"حالك", u8"اليوم؟", u8"شكرا", u8"جزيلا!",
                              u8"العدد", u8"١٢٣", u8"و", u8"456", u8"قهوة", u8"البحر."};
const char* const polish[] = {u8"Zosia", u8"powiedziała", u8"dziś", u8"wieczorem", u8"że", u8"przyjdzie,",
                              u8"i", u8"wyszła", u8"z", u8"domu."};
const char* const phrase[] = {u8"שלום עולם", u8"מה שלומך?", u8"תודה רבה", u8"مرحبا بالعالم"};

template <size_t n>
const char* Pick(const char* const (&words)[n], unsigned k) {
    return words[k % n];
}

std::string Sentence(unsigned index) {
    std::string body;
    const unsigned kind = index % 4;
    if (kind == 3) return MakeMixedScriptMessage(index).Markup();
    for (unsigned w = 0; w < 12; ++w) {
        // Index 0 at w = 4 gives k = 12, so hebrew[12] is the bold word. Steps of 3 meet 12
        // different Arabic words out of 13, but just 5 of the 15 Hebrew ones.
        const unsigned k = index * 7 + w * 3;
        if (!body.empty()) body += ' ';
        if (kind == 0) body += w == 4 ? std::string("<b>") + Pick(hebrew, k) + "</b>" : Pick(hebrew, k);
        else if (kind == 1) body += Pick(arabic, k);
        else body += w == 5 ? Pick(phrase, k) : Pick(polish, k);
    }
    return body;
}

}  // namespace

void RunBidiRelayout(const Plan& plan, Results& results) {
    const int count = plan.quick ? 5000 : 10000;
    Ours ours(CP_UTF8);
    // In another encoding the same bytes would stand for other characters, so there is a note and
    // no figure.
    if (ours.Control().TextEncoding() != CP_UTF8) {
        results.notes.push_back("right-to-left re-layout: UTF-8 mode is not available");
        return;
    }
    // Odd indexes are the Arabic and mixed-script bodies, so those get the Hebrew title and the
    // Hebrew and Polish ones the Latin title.
    ours.FillWith(count, plan.encodingFillBudget, [&](unsigned index) {
        const std::string body = Sentence(index);
        ours.Control().AddMessage(index % 2 ? u8"דוד:" : u8"Zosia:", body.c_str(), 0);
    });
    const int stored = ours.Stored();
    if (stored < count)
        results.notes.push_back(Format("right-to-left re-layout: filling stopped at %.0f messages", stored));
    std::vector<double> samples;
    // Each round adds two samples, one per direction, to the same median.
    for (int round = 0; round < plan.encodingResizeRuns; ++round) {
        Stopwatch narrow;
        ours.Resize(narrowWidth);
        samples.push_back(narrow.Seconds());
        Stopwatch wide;
        ours.Resize(controlWidth);
        samples.push_back(wide.Seconds());
    }
    results.ours["relayout.bidi_utf8"] = MedianOf(samples, stored);
    results.environment.push_back(
        {"right-to-left", "UTF-8 mode over Hebrew and Arabic sentences, Polish with a Hebrew phrase and the "
                          "mixed-script messages, " + std::to_string(stored) + " messages"});
}

}  // namespace bench
