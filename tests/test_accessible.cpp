// Screen readers' view of the list, read the way they read it: through
// AccessibleObjectFromWindow and the window's events.
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "access/Accessible.h"
#include "DemoContent.h"
#include "Fixture.h"

namespace {

// Checks what a message list tells screen readers by asking its IAccessible objects and comparing
// the answers with the control's own layout, text and selection. A test usually fills the control,
// fetches the list object from the window, goes from it to a message's object and from there to
// link ids; small helpers turn the BSTR and VARIANT answers into plain values. Callbacks are plain
// functions, so links, events and notifications are recorded in globals that must be cleared
// before each thing measured. Window events, and calls from the helper process, arrive only while
// this thread handles its messages. Later tests make host callbacks throw and compare what is left
// of the list.
std::wstring Wide(const std::string& ansi) {
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted or written, and an empty string gives n = 0 and skips the second call.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (n) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], n);
    return out;
}

// The counterpart of Wide for bytes known to be UTF-8, whatever the system's ANSI code page is.
// The Unicode test needs both: its literals go through here, the time stamp through Wide.
std::wstring Utf8(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (n) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// For failure messages.
std::string Narrow(const std::wstring& wide) {
    // Measured and then filled, with explicit lengths. Tests narrow both sides of a comparison so
    // that a mismatch is printed as readable text instead of as a row of wide character codes.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Takes over the string: it is copied and then freed, so the caller must not touch it afterwards.
// SysStringLen is used rather than a search for a terminator, so embedded nulls survive. A null
// BSTR gives an empty string, and SysFreeString accepts null.
std::wstring Take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// Accepts any success code, so an object without a name (S_FALSE) yields an empty string here. A
// test that must tell S_OK from S_FALSE calls get_accName itself.
std::wstring NameOf(IAccessible* object, long child = CHILDID_SELF) {
    BSTR name = nullptr;
    HRESULT hr = object->get_accName(Child(child), &name);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return Take(name);
}

// VariantInit comes first so that, if the call writes nothing, the type check sees VT_EMPTY and
// fails instead of reading whatever was on the stack. With the default child the object answers
// for itself; otherwise for the element with that id.
long RoleOf(IAccessible* object, long child = CHILDID_SELF) {
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(object->get_accRole(Child(child), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    return role.lVal;
}

// The result is a mask of STATE_SYSTEM bits. Callers test single bits with &, so other bits may be
// set without upsetting them.
long StateOf(IAccessible* object, long child = CHILDID_SELF) {
    VARIANT state;
    VariantInit(&state);
    EXPECT_EQ(object->get_accState(Child(child), &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    return state.lVal;
}

long ChildCount(IAccessible* object) {
    // Starts at a value no count can have, so a call that wrote nothing is not mistaken for an
    // object with no children.
    long count = -1;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    return count;
}

// The object a VARIANT names (VT_DISPATCH), or none.
Com<IAccessible> ObjectIn(VARIANT& v) {
    Com<IAccessible> out;
    // The order matters: QueryInterface takes a reference of its own before VariantClear gives up
    // the VARIANT's. The other way round, the object could be gone before it was asked. Clearing
    // also leaves the VARIANT empty and ready for reuse. A VARIANT of another type, such as a
    // VT_I4 child id, gives a null result.
    if (v.vt == VT_DISPATCH && v.pdispVal) v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(out.Out()));
    VariantClear(&v);
    return out;
}

// The spoken time: the stamp without its brackets.
std::string SpokenTime(const cMsg& msg) {
    std::string time = msg.time;
    // "[12:34]" has 7 characters, so substr(1, 5) leaves "12:34". The size is tested first because
    // front() and back() need a character to look at; a stamp without both brackets is returned as
    // it is.
    if (time.size() >= 2 && time.front() == '[' && time.back() == ']') time = time.substr(1, time.size() - 2);
    return time;
}

// What the link callbacks saw last, and how often they ran. The count shows a callback that ran
// twice for one action, which the target alone would hide.
std::string linkClicked;
int linkClicks = 0;
void OnLink(void*, cListMsgs*, const std::string& target) {
    linkClicked = target;
    ++linkClicks;
}

// Adds to the control fixture one style, one emoticon and the helpers that lead from the window to
// the list object and on to a message's object. Message indexes count from 0 and accessible ids
// from 1, so message m is child m + 1 throughout.
class Accessibility : public ControlTest {
protected:
    void SetUp() override {
        // The base goes first because the next lines already use the control.
        ControlTest::SetUp();
        style = AddStyle();
        // With this name registered, <smile> in a body is an emoticon and is spoken as "smile",
        // while an unregistered name such as <nieznany> stays text with its brackets.
        control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 16, 16);
        linkClicked.clear();
        linkClicks = 0;
    }

    // Asks the window for its client object, as a screen reader does, so the window procedure's
    // answer to WM_GETOBJECT is exercised too. A failure is recorded without stopping the test, so
    // callers assert that the result is not null before using it.
    Com<IAccessible> List() {
        Com<IAccessible> list;
        HRESULT hr = AccessibleObjectFromWindow(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                reinterpret_cast<void**>(list.Out()));
        EXPECT_EQ(hr, S_OK);
        return list;
    }

    // Expects S_OK, so it is meant for ids that exist; refused ids are tried with get_accChild
    // directly. The child comes back as IDispatch and is asked for IAccessible. The result is null
    // if either step gives nothing.
    Com<IAccessible> MessageObject(IAccessible* list, long id) {
        Com<IDispatch> child;
        EXPECT_EQ(list->get_accChild(Child(id), child.Out()), S_OK);
        Com<IAccessible> out;
        if (child) child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(out.Out()));
        return out;
    }

    // Where the object of `child` stands, in the control's client coordinates.
    RECT Location(IAccessible* object, long child = CHILDID_SELF) {
        long x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(object->accLocation(&x, &y, &w, &h, Child(child)), S_OK);
        POINT origin = {0, 0};
        ClientToScreen(control->hwnd, &origin);
        // accLocation answers with a screen position and a size, while the tests compare client
        // rectangles with edges. With the client origin at (100, 200), an answer of 110, 230, 50,
        // 20 becomes {10, 30, 60, 50}.
        return {x - origin.x, y - origin.y, x - origin.x + w, y - origin.y + h};
    }

    // The rectangle a message should have: the full client width, with its place in the content
    // moved up by the scroll position. A top of 120 and a height of 40, scrolled by 37, give 83 to
    // 123. Parts out of view are not clipped, so top may be negative and bottom may pass the
    // client height.
    RECT Box(int m) {
        const cMsg& msg = Msg(m);
        return {0, msg.top - ScrollPos(), ClientWidth(), msg.top - ScrollPos() + msg.height};
    }

    // Each body holds 0, 1 or 2 line breaks in turn, so the messages do not all have the same
    // number of lines and a position cannot be right by mere multiplication. The running number
    // makes each name different, which lets the tests recognise a message by comparing names.
    void AddMany(int count) {
        for (int i = 0; i < count; ++i) {
            std::string body = "wiadomość numer " + std::to_string(i) + std::string(i % 3, '\n') + " koniec";
            control->AddMessage("Ola:", body.c_str(), style);
        }
    }

    // The id AddStyle gave for the current control. A test that destroys and creates the control
    // must fetch a new one before adding messages with it.
    int style = 0;
};

// Each row pins one rule of the spoken form: title without its colon, time and body, joined by a
// comma and a space. An empty title or body goes together with its separator, so "Ola:" with no
// body is "Ola, {time}" and a message without a title begins with the time.
TEST_F(Accessibility, TheListReadsAsAListOfMessagesSpokenAsAPersonWouldSayThem) {
    struct Case {
        const char* title;
        std::string body;
        std::string spoken;
    } cases[] = {
        {"Ola:", "<b>Ala</b> ma <i>kota</i>", "Ola, {time}, Ala ma kota"},
        {"Jędrek:", "dwie\nlinie\n\ni   spacje", "Jędrek, {time}, dwie linie i spacje"},
        {"Ola:", "jest <smile> dobrze<smile>", "Ola, {time}, jest smile dobrze smile"},
        {"Ola:", "<col ff0000>czerwony</col> i <u>podkreślony</u> <nieznany>", "Ola, {time}, czerwony i podkreślony <nieznany>"},
        {"Ola:", "<a http://example.com/>strona www</a> tutaj", "Ola, {time}, strona www tutaj"},
        {"Ola:", "", "Ola, {time}"},
        {"", "bez tytułu", "{time}, bez tytułu"},
        // Cut into pieces at the window's width: said once, whole.
        {"Ola:", "x " + std::string(120, 'm') + " y", "Ola, {time}, x " + std::string(120, 'm') + " y"},
    };
    // Added in table order, so that cases[k] is message k and child k + 1.
    for (const Case& c : cases) control->AddMessage(c.title, c.body.c_str(), style);

    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    EXPECT_EQ(RoleOf(list.get()), ROLE_SYSTEM_LIST);
    ASSERT_EQ(ChildCount(list.get()), static_cast<long>(std::size(cases)));
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].body);
        std::string spoken = cases[k].spoken;
        // The stamp is known only once the message has been added, so it is put in here; 6 is the
        // length of "{time}". A row needs the placeholder, because replace throws when find has
        // returned npos.
        spoken.replace(spoken.find("{time}"), 6, SpokenTime(Msg(static_cast<int>(k))));
        const long id = static_cast<long>(k + 1);
        EXPECT_EQ(Narrow(NameOf(list.get(), id)), Narrow(Wide(spoken)));
        EXPECT_EQ(RoleOf(list.get(), id), ROLE_SYSTEM_LISTITEM);
        // The message's own object says the same.
        Com<IAccessible> item = MessageObject(list.get(), id);
        ASSERT_TRUE(item);
        // Two routes to one message must agree: the list asked about the child id, and the child's
        // own object asked about itself.
        EXPECT_EQ(NameOf(item.get()), NameOf(list.get(), id));
        EXPECT_EQ(RoleOf(item.get()), ROLE_SYSTEM_LISTITEM);
    }
    // Ids outside the list are refused.
    for (long id : {-1L, 0L + static_cast<long>(std::size(cases)) + 1}) {
        // With eight messages the ids tried are -1 and 9, one beyond each end of what is valid. Id
        // 0 is not among them because it is CHILDID_SELF and names the list.
        BSTR name = nullptr;
        EXPECT_EQ(list->get_accName(Child(id), &name), E_INVALIDARG) << id;
        Com<IDispatch> none;
        EXPECT_EQ(list->get_accChild(Child(id), none.Out()), E_INVALIDARG) << id;
    }
}

TEST_F(Accessibility, TheListIsNamedByItsWindowTextOrByTheHost) {
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    BSTR none = nullptr;
    // With neither a window text nor a name from the host, the answer is S_FALSE. NameOf would
    // pass that over as an empty string, so the call is made directly.
    EXPECT_EQ(list->get_accName(Child(CHILDID_SELF), &none), S_FALSE);
    SetWindowTextA(control->hwnd, "Rozmowa z Jędrkiem");
    EXPECT_EQ(NameOf(list.get()), Wide("Rozmowa z Jędrkiem"));
    // The window text is still set at this point, so the check below shows that the host's name
    // goes before it.
    control->accessibleName = "Historia wiadomości";
    EXPECT_EQ(NameOf(list.get()), Wide("Historia wiadomości"));
}

TEST_F(Accessibility, UnicodeMessagesAreSpokenInTheirOwnScripts) {
    // The encoding is chosen before the message is added, so the title and body bytes are handed
    // over as UTF-8.
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    const std::string title = u8"Οδυσσέας:";
    // The emoji lies outside the basic plane and takes two UTF-16 units, so it would show a
    // conversion that handles one unit at a time. The line break before the Hebrew word must come
    // out as a space, as it does for other text.
    const std::string body = u8"Καλημέρα \U0001F600 <b>Київ</b>\nשלום";
    control->AddMessage(title.c_str(), body.c_str(), style);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    const std::wstring expected =
        Utf8(u8"Οδυσσέας") + L", " + Wide(SpokenTime(Msg(0))) + L", " + Utf8(u8"Καλημέρα \U0001F600 Київ שלום");
    EXPECT_EQ(Narrow(NameOf(list.get(), 1)), Narrow(expected));
}

TEST_F(Accessibility, LinksAreChildrenOfTheirMessageAndOpenAsAClickDoes) {
    control->linkCallbackEx = OnLink;
    // A message without links comes first, so its count of 0 shows that the next message's links
    // are not credited to the wrong one.
    control->AddMessage("Ola:", "bez linków", style);
    control->AddMessage("Ola:",
                        "idź <a http://a.pl/>pierwszy link</a> albo <a http://b.pl/>drugi</a> <a http://b.pl/>trzeci</a>",
                        style);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    Com<IAccessible> plain = MessageObject(list.get(), 1);
    ASSERT_TRUE(plain);
    EXPECT_EQ(ChildCount(plain.get()), 0);

    Com<IAccessible> item = MessageObject(list.get(), 2);
    ASSERT_TRUE(item);
    // The last two links share a target but not a name. Joining links by target would give two
    // children instead of three.
    struct Want {
        const char* name;
        const char* target;
    } links[] = {{"pierwszy link", "http://a.pl/"}, {"drugi", "http://b.pl/"}, {"trzeci", "http://b.pl/"}};
    ASSERT_EQ(ChildCount(item.get()), 3);
    for (long id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const Want& want = links[id - 1];
        EXPECT_EQ(RoleOf(item.get(), id), ROLE_SYSTEM_LINK);
        EXPECT_EQ(NameOf(item.get(), id), Wide(want.name));
        BSTR value = nullptr;
        ASSERT_EQ(item->get_accValue(Child(id), &value), S_OK);
        EXPECT_EQ(Take(value), Wide(want.target));
        BSTR action = nullptr;
        ASSERT_EQ(item->get_accDefaultAction(Child(id), &action), S_OK);
        EXPECT_FALSE(Take(action).empty());
        EXPECT_TRUE(StateOf(item.get(), id) & STATE_SYSTEM_LINKED);
        // Simple elements: no object of their own.
        Com<IDispatch> none;
        EXPECT_EQ(item->get_accChild(Child(id), none.Out()), S_FALSE);

        // The default action and a click reach the host the same way.
        linkClicks = 0;
        linkClicked.clear();
        ASSERT_EQ(item->accDoDefaultAction(Child(id)), S_OK);
        EXPECT_EQ(linkClicks, 1);
        EXPECT_EQ(linkClicked, want.target);
        // The target is kept and linkClicked cleared before the mouse is used. Otherwise the value
        // left by the default action would satisfy the last check even if the click did nothing.
        const std::string byAction = linkClicked;
        linkClicked.clear();
        // Items are looked up by single words, so the name is cut at its first space: "pierwszy
        // link" gives "pierwszy". For "drugi" find returns npos and substr keeps the whole name.
        POINT at = At(1, FindItem(Msg(1), std::string(want.name).substr(0, std::string(want.name).find(' '))));
        Send(WM_LBUTTONDOWN, at);
        Send(WM_LBUTTONUP, at);
        EXPECT_EQ(linkClicked, byAction);
    }
    // The message itself has no default action and no value.
    BSTR nothing = nullptr;
    EXPECT_EQ(item->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(item->get_accValue(Child(CHILDID_SELF), &nothing), DISP_E_MEMBERNOTFOUND);
    // One past the three links.
    EXPECT_EQ(item->get_accName(Child(4), &nothing), E_INVALIDARG);
}

TEST_F(Accessibility, LocationsAreThePaintedBoxesWhereverTheListIsScrolled) {
    // The link has three words, so its rectangle has to span several laid-out items, with plain
    // text on both sides that must stay out of it.
    control->AddMessage("Ola:", "na górze <a http://x.pl/>link w środku</a> tekstu", style);
    AddMany(20);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    RECT client = {0, 0, ClientWidth(), ClientHeight()};
    RECT whole = Location(list.get());
    // The list itself covers the whole client area, however long its content is.
    EXPECT_TRUE(EqualRect(&client, &whole) != FALSE);
    for (int p : {0, 37, control->totalHeight - ClientHeight()}) {
        control->ScrollTo(p);
        // The boxes expected below are worked out from the scroll position, so it is first
        // confirmed that the list stopped where it was told to, the furthest position included.
        ASSERT_EQ(ScrollPos(), p);
        for (int m = 0; m < static_cast<int>(control->messages.size()); ++m) {
            SCOPED_TRACE("message " + std::to_string(m) + " at " + std::to_string(p));
            RECT got = Location(list.get(), m + 1);
            RECT box = Box(m);
            // An assertion rather than an expectation: one wrong offset would otherwise be
            // reported again for each remaining message.
            ASSERT_TRUE(EqualRect(&got, &box) != FALSE)
                << got.left << "," << got.top << " " << got.right << "," << got.bottom;
            // The painted frame runs along the top and the bottom of the box.
            if (box.top >= 0 && box.bottom <= ClientHeight()) {
                // Ties the reported box to what was painted. The bottom edge of a RECT is
                // exclusive, so the last painted row is bottom - 1, and white at top + 1 shows
                // that the frame is one pixel thick. Messages partly out of view are skipped
                // because an edge of theirs has no pixel to read.
                EXPECT_EQ(BackPixel(box.left + 5, box.top), 0x000000u);
                EXPECT_EQ(BackPixel(box.left + 5, box.bottom - 1), 0x000000u);
                EXPECT_EQ(BackPixel(box.left + 5, box.top + 1), 0xFFFFFFu);
            }
        }
        // The link's rectangle is the run of its words, and it is where the
        // link is hit.
        Com<IAccessible> first = MessageObject(list.get(), 1);
        ASSERT_TRUE(first);
        RECT link = Location(first.get(), 1);
        const cMsg& msg = Msg(0);
        int a = FindItem(msg, "link"), b = FindItem(msg, "środku");
        // Coordinates nest: an item within the body rectangle, that within the message, the
        // message within the content, less the scroll position p. The rectangle runs from the left
        // of the first word to the right of the last, which holds while both stand on one line. At
        // the largest p the link is scrolled out above the view and must still be located there.
        RECT expected = {msg.bodyRect.left + msg.items[a].x, msg.top - p + msg.bodyRect.top + msg.items[a].y,
                         msg.bodyRect.left + msg.items[b].x + msg.items[b].cx,
                         msg.top - p + msg.bodyRect.top + msg.items[b].y + msg.items[b].cy};
        EXPECT_TRUE(EqualRect(&link, &expected) != FALSE);
    }
}

TEST_F(Accessibility, StatesFollowTheViewTheSelectionAndTheFocus) {
    AddMany(30);
    // Shows the window without activating it, so the focus stays where the test puts it with
    // SetFocus further down.
    ShowWindow(parent, SW_SHOWNA);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    const int n = static_cast<int>(control->messages.size());
    auto expectOffscreen = [&] {
        for (int m = 0; m < n; ++m) {
            RECT box = Box(m);
            // One visible row is enough to count as seen, and the edges are exclusive. A message
            // at top -20 with height 20 has bottom 0 and is off screen; with height 21 it has
            // bottom 1 and is not. A box without height is never seen.
            bool seen = box.bottom > 0 && box.top < ClientHeight() && box.bottom > box.top;
            EXPECT_EQ((StateOf(list.get(), m + 1) & STATE_SYSTEM_OFFSCREEN) != 0, !seen)
                << "message " << m << " at " << ScrollPos();
        }
    };
    for (int p : {0, 250, control->totalHeight - ClientHeight()}) {
        control->ScrollTo(p);
        expectOffscreen();
    }
    // Gathered from the reported states and not from the control's fields, so the tests compare
    // what a reader would be told. Returning the list of indexes also shows a message that is
    // selected when it should not be.
    auto selected = [&] {
        std::vector<int> out;
        for (int m = 0; m < n; ++m)
            if (StateOf(list.get(), m + 1) & STATE_SYSTEM_SELECTED) out.push_back(m);
        return out;
    };
    EXPECT_TRUE(selected().empty());
    control->SelectAll();
    EXPECT_EQ(static_cast<int>(selected().size()), n);
    VARIANT all;
    VariantInit(&all);
    ASSERT_EQ(list->get_accSelection(&all), S_OK);
    // Several selected messages come as an enumerator in a VT_UNKNOWN, not as a single object.
    ASSERT_EQ(all.vt, VT_UNKNOWN);
    {
        Com<IEnumVARIANT> items;
        ASSERT_EQ(all.punkVal->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(items.Out())), S_OK);
        // Released only after items holds its own reference, which keeps the enumerator alive for
        // the loop below.
        VariantClear(&all);
        // One slot more than there are messages. Asking for n + 1 must give S_FALSE with n
        // fetched, which shows that the enumerator ends exactly there; asking for n would succeed
        // even if more followed.
        std::vector<VARIANT> got(static_cast<size_t>(n) + 1);
        ULONG fetched = 0;
        EXPECT_EQ(items->Next(static_cast<ULONG>(got.size()), got.data(), &fetched), S_FALSE);
        EXPECT_EQ(fetched, static_cast<ULONG>(n));
        for (ULONG k = 0; k < fetched; ++k) {
            // ObjectIn also clears the slot, so the reference handed out by Next is released even
            // when the comparison fails.
            Com<IAccessible> object = ObjectIn(got[k]);
            ASSERT_TRUE(object);
            EXPECT_EQ(NameOf(object.get()), NameOf(list.get(), static_cast<long>(k + 1)));
        }
    }
    control->ClearSelection();
    EXPECT_TRUE(selected().empty());
    VARIANT none;
    EXPECT_EQ(list->get_accSelection(&none), S_FALSE);
    control->ScrollTo(0);
    // A selection inside one message is enough: the message counts as selected although the whole
    // of it is not.
    DoubleClick(At(2, FindItem(Msg(2), "numer")));
    EXPECT_EQ(selected(), std::vector<int>{2});

    // The focus: on the first message wholly in view once the list has it,
    // then following the view as the keys scroll.
    auto focused = [&] {
        // Returns a list so that no focused message, or two at once, shows up as a mismatch too.
        std::vector<int> out;
        for (int m = 0; m < n; ++m)
            if (StateOf(list.get(), m + 1) & STATE_SYSTEM_FOCUSED) out.push_back(m);
        return out;
    };
    SetFocus(control->hwnd);
    // The checks below depend on the keyboard focus having really arrived, so the test stops here
    // if it has not.
    ASSERT_EQ(GetFocus(), control->hwnd);
    EXPECT_TRUE(StateOf(list.get()) & STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(focused(), std::vector<int>{0});
    // The expected focus is worked out from the boxes, independently of the control's own choice.
    // If no message fits wholly, -1 is returned, and no list of focused messages can equal {-1}.
    auto firstWhollyInView = [&] {
        for (int m = 0; m < n; ++m)
            if (Box(m).top >= 0 && Box(m).bottom <= ClientHeight()) return m;
        return -1;
    };
    // Paging and stepping in both directions. The expectation does not depend on the key, only on
    // where the view stands after it.
    for (WPARAM key : {VK_NEXT, VK_DOWN, VK_NEXT, VK_UP}) {
        control->OnKeyDown(key, 0);
        EXPECT_EQ(focused(), std::vector<int>{firstWhollyInView()}) << "key " << key << " at " << ScrollPos();
        VARIANT focus;
        ASSERT_EQ(list->get_accFocus(&focus), S_OK);
        Com<IAccessible> object = ObjectIn(focus);
        ASSERT_TRUE(object);
        // FocusedMessage is an index, so 1 is added to reach the id. The object returned for the
        // focus must be the same message whose state carries the focused bit.
        EXPECT_EQ(NameOf(object.get()), NameOf(list.get(), control->FocusedMessage() + 1));
    }
    // At the end the view stands still and the focus steps on, to the last.
    control->OnKeyDown(VK_END, 0);
    const int endFocus = control->FocusedMessage();
    EXPECT_EQ(endFocus, firstWhollyInView());
    // From here on the rule of the first message wholly in view no longer applies: each key moves
    // the focus by one. With 30 messages it ends at index 29.
    for (int k = endFocus + 1; k < n; ++k) {
        control->OnKeyDown(VK_DOWN, 0);
        EXPECT_EQ(control->FocusedMessage(), k);
    }
    // One key more than there are messages left must neither wrap round nor run past the end.
    control->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(focused(), std::vector<int>{n - 1});
    // With the focus on another window no message reports it, and the question about the focus is
    // answered with S_FALSE instead of with the last message that had it.
    SetFocus(parent);
    EXPECT_TRUE(focused().empty());
    VARIANT away;
    EXPECT_EQ(list->get_accFocus(&away), S_FALSE);
}

TEST_F(Accessibility, HitTestsNavigationAndSelectingFromTheScreenReader) {
    // The message with the link takes index 0, so "numer i" from AddMany is at index i + 1 and has
    // the id i + 2.
    control->AddMessage("Ola:", "zobacz <a http://x.pl/>ten link</a> teraz", style);
    AddMany(30);
    ShowWindow(parent, SW_SHOWNA);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    control->ScrollTo(0);
    POINT origin = {0, 0};
    // accHitTest takes screen coordinates, while Box and At give client ones; origin is the
    // difference between them.
    ClientToScreen(control->hwnd, &origin);
    // Hits: each message in view at its middle, the link at its middle.
    for (int m = 0; m < 4; ++m) {
        RECT box = Box(m);
        VARIANT hit;
        ASSERT_EQ(list->accHitTest(origin.x + 20, origin.y + (box.top + box.bottom) / 2, &hit), S_OK);
        Com<IAccessible> object = ObjectIn(hit);
        ASSERT_TRUE(object) << m;
        EXPECT_EQ(NameOf(object.get()), NameOf(list.get(), m + 1));
    }
    Com<IAccessible> first = MessageObject(list.get(), 1);
    ASSERT_TRUE(first);
    POINT link = At(0, FindItem(Msg(0), "link"));
    VARIANT hit;
    ASSERT_EQ(first->accHitTest(origin.x + link.x, origin.y + link.y, &hit), S_OK);
    // A link is answered with its id in a VT_I4 because it has no object of its own, while a
    // message hit through the list above came as an object.
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 1);
    POINT word = At(0, FindItem(Msg(0), "teraz"));
    ASSERT_EQ(first->accHitTest(origin.x + word.x, origin.y + word.y, &hit), S_OK);
    // A word beside the link belongs to the message itself.
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    // Five pixels to the left of the client area. A miss is a success code with an empty VARIANT,
    // so a caller must look at the type before using it.
    EXPECT_EQ(list->accHitTest(origin.x - 5, origin.y + 5, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);

    // Navigation: first, last, next, previous.
    const long n = static_cast<long>(control->messages.size());
    // 0 can stand for no result because message ids start at 1. In from, the same value is
    // CHILDID_SELF, the starting point for finding the first and last child. NAVDIR_DOWN behaves
    // as NAVDIR_NEXT, since the messages are stacked.
    struct Step {
        long direction;
        long from;
        long to;  // 0: none
    } steps[] = {{NAVDIR_FIRSTCHILD, CHILDID_SELF, 1}, {NAVDIR_LASTCHILD, CHILDID_SELF, n}, {NAVDIR_NEXT, 1, 2},
                 {NAVDIR_DOWN, 5, 6},   {NAVDIR_PREVIOUS, 5, 4}, {NAVDIR_PREVIOUS, 1, 0},
                 {NAVDIR_NEXT, n, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.direction) + " from " + std::to_string(s.from));
        VARIANT end;
        HRESULT hr = list->accNavigate(s.direction, Child(s.from), &end);
        // Moving before the first message or after the last yields nothing; navigation does not
        // wrap round.
        if (s.to == 0) {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(end.vt, VT_EMPTY);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        Com<IAccessible> object = ObjectIn(end);
        ASSERT_TRUE(object);
        EXPECT_EQ(NameOf(object.get()), NameOf(list.get(), s.to));
    }
    VARIANT end;
    ASSERT_EQ(first->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &end), S_OK);
    EXPECT_EQ(end.vt, VT_I4);
    EXPECT_EQ(end.lVal, 1);
    // The message has one link, so there is no next element inside it, and the move does not spill
    // over into the following message.
    EXPECT_EQ(first->accNavigate(NAVDIR_NEXT, Child(1), &end), S_FALSE);

    // Taking the focus brings a message out of view into it.
    const long distant = n - 10;
    // There are 31 messages, so this is id 21, index 20. It must be out of view beforehand, or its
    // being in view afterwards would prove nothing.
    ASSERT_TRUE(StateOf(list.get(), distant) & STATE_SYSTEM_OFFSCREEN);
    ASSERT_EQ(list->accSelect(SELFLAG_TAKEFOCUS, Child(distant)), S_OK);
    EXPECT_EQ(control->FocusedMessage(), distant - 1);
    RECT box = Box(distant - 1);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, ClientHeight());
    EXPECT_FALSE(StateOf(list.get(), distant) & STATE_SYSTEM_OFFSCREEN);
    // Selecting: one message, then extending to another.
    ASSERT_EQ(list->accSelect(SELFLAG_TAKESELECTION, Child(3)), S_OK);
    // Checked over the whole list, so that a selection reaching a neighbour fails as well as one
    // that misses id 3.
    for (long id = 1; id <= n; ++id) EXPECT_EQ((StateOf(list.get(), id) & STATE_SYSTEM_SELECTED) != 0, id == 3) << id;
    // Extends from the message selected just before, with both ends included: 3 to 6.
    ASSERT_EQ(list->accSelect(SELFLAG_EXTENDSELECTION, Child(6)), S_OK);
    for (long id = 1; id <= n; ++id)
        EXPECT_EQ((StateOf(list.get(), id) & STATE_SYSTEM_SELECTED) != 0, id >= 3 && id <= 6) << id;
    std::string copied;
    ASSERT_EQ(control->GetSelectedText(copied), 0);
    // Ids 3 to 6 are indexes 2 to 5, which hold the numbers 1 to 4. Finding number 4 shows that
    // the far end of the extension is copied too.
    EXPECT_NE(copied.find("wiadomość numer 4"), std::string::npos);
    ASSERT_EQ(list->accSelect(SELFLAG_REMOVESELECTION, Child(4)), S_OK);
    // Removing one message from within the selection drops the selection as a whole; -1 means that
    // none is left.
    EXPECT_EQ(control->selFirstMsg, -1);
    // Flags that contradict each other are refused, and so is focusing the list itself through
    // this call: it takes the id of a message.
    EXPECT_EQ(list->accSelect(SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION, Child(4)), E_INVALIDARG);
    EXPECT_EQ(list->accSelect(SELFLAG_TAKEFOCUS, Child(CHILDID_SELF)), E_INVALIDARG);
}

struct WinEvent {
    DWORD event;
    LONG object;
    LONG child;
};
std::vector<WinEvent> winEvents;
// The hook hears the events of the whole process, so the callback keeps those of this window only.
HWND watched = nullptr;
// Called on the thread that set the hook, while that thread handles its messages. That is why
// winEvents needs no lock.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window == watched) winEvents.push_back({event, object, child});
}

// Keeps copies of what was passed. Of the source just its presence is noted, so no pointer is held
// after the call that lent it.
struct Notification {
    bool hasSource;
    int kind;
    int processing;
    std::wstring text;
};
std::vector<Notification> notifications;
// Stands in for the system's function that raises UI Automation notifications, so a test can see
// what would be spoken. The last string is not recorded.
HRESULT WINAPI RecordNotification(IRawElementProviderSimple* source, int kind, int processing, BSTR text, BSTR) {
    notifications.push_back({source != nullptr, kind, processing, text ? std::wstring(text) : std::wstring()});
    return S_OK;
}

// Adds the recording of window events. The tests call Events() to discard what their setup caused,
// then act, then call it again.
class AccessibilityEvents : public Accessibility {
protected:
    void SetUp() override {
        Accessibility::SetUp();
        // Must be set before the hook starts, and after the base has made the window, for the
        // callback to recognise it.
        watched = control->hwnd;
        winEvents.clear();
        notifications.clear();
        // Out-of-context events are queued and reach the callback only when this thread retrieves
        // messages, so a check made without pumping first would find nothing. They are limited to
        // this process but cover its threads.
        hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, RecordEvent, GetCurrentProcessId(), 0,
                               WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
    }
    void TearDown() override {
        // Unhooked before the base takes the window down, so the events of its destruction are not
        // recorded. The raiser is put back because it outlives the fixture and would otherwise
        // keep receiving the notifications of later tests.
        UnhookWinEvent(hook);
        accessible::SetNotificationRaiser(nullptr);
        Accessibility::TearDown();
    }
    // Returns what has happened since the last call and empties the store, so one call serves one
    // question. To check several things about the same action, keep the result. Location, value
    // and state changes and the events of other objects are left out, as the tests do not ask
    // about them.
    std::vector<WinEvent> Events() {
        PumpMessages();
        std::vector<WinEvent> out;
        for (const WinEvent& e : winEvents)
            if (e.event != EVENT_OBJECT_LOCATIONCHANGE && e.event != EVENT_OBJECT_VALUECHANGE &&
                e.event != EVENT_OBJECT_STATECHANGE && e.object == OBJID_CLIENT)
                out.push_back(e);
        winEvents.clear();
        return out;
    }
    HWINEVENTHOOK hook = nullptr;
};

// For failure messages: event number and child id, in decimal. EVENT_OBJECT_CREATE for child 2
// reads "32768:2".
std::string Describe(const std::vector<WinEvent>& events) {
    std::string out;
    for (const WinEvent& e : events) out += std::to_string(e.event) + ":" + std::to_string(e.child) + " ";
    return out;
}

// Tells whether such an event occurred at least once; the number and the order of events are not
// checked.
bool Has(const std::vector<WinEvent>& events, DWORD event, LONG child) {
    return std::any_of(events.begin(), events.end(),
                       [&](const WinEvent& e) { return e.event == event && e.child == child; });
}

TEST_F(AccessibilityEvents, ANewMessageIsAnnouncedAndReadFromItsEvent) {
    accessible::SetNotificationRaiser(RecordNotification);
    control->AddMessage("Ola:", "pierwsza", style);
    // Drops what the first message caused, so the events and the single notification expected
    // below can come only from the second.
    Events();
    notifications.clear();
    control->AddMessage("Jędrek:", "<b>dzień</b> dobry <smile>", style);
    std::vector<WinEvent> events = Events();
    EXPECT_TRUE(Has(events, EVENT_OBJECT_CREATE, 2)) << Describe(events);
    EXPECT_TRUE(Has(events, EVENT_OBJECT_REORDER, CHILDID_SELF)) << Describe(events);
    // What a screen reader does with the event: the object it names.
    Com<IAccessible> fromEvent;
    VARIANT child;
    VariantInit(&child);
    ASSERT_EQ(AccessibleObjectFromEvent(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), 2, fromEvent.Out(), &child),
              S_OK);
    ASSERT_TRUE(fromEvent);
    BSTR name = nullptr;
    // The child handed back is passed on as it is. This works whether the event led to the
    // message's own object or to the list together with an id.
    ASSERT_EQ(fromEvent->get_accName(child, &name), S_OK);
    EXPECT_EQ(Take(name), Wide("Jędrek, " + SpokenTime(Msg(1)) + ", dzień dobry smile"));
    VariantClear(&child);

    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_TRUE(notifications[0].hasSource);
    EXPECT_EQ(notifications[0].kind, accessible::notificationItemAdded);
    EXPECT_EQ(notifications[0].processing, accessible::notificationMostRecent);
    // The announcement differs from the name: it keeps the title's colon and leaves the time out.
    EXPECT_EQ(notifications[0].text, Wide("Jędrek: dzień dobry smile"));

    // A history is not read out: the list only tells that it changed.
    notifications.clear();
    ListMsgsMessage batch[] = {{"Ola:", "raz", style}, {"Ola:", "dwa", style}};
    ASSERT_EQ(control->AddMessages(batch, 2), 2);
    events = Events();
    EXPECT_TRUE(Has(events, EVENT_OBJECT_REORDER, CHILDID_SELF)) << Describe(events);
    // The two messages would be ids 3 and 4. No creation event for the first of them shows that a
    // batch is told as one reordering.
    EXPECT_FALSE(Has(events, EVENT_OBJECT_CREATE, 3)) << Describe(events);
    EXPECT_TRUE(notifications.empty());
}

TEST_F(AccessibilityEvents, SelectionAndFocusChangesAreTold) {
    AddMany(30);
    ShowWindow(parent, SW_SHOWNA);
    Events();
    control->SelectAll();
    // Events() empties the store, so each check here covers just the action right before it.
    EXPECT_TRUE(Has(Events(), EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF));
    control->ClearSelection();
    EXPECT_TRUE(Has(Events(), EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF));
    // Clearing nothing tells nothing.
    control->ClearSelection();
    EXPECT_FALSE(Has(Events(), EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF));
    Drag(At(1, FindItem(Msg(1), "numer")), At(3, FindItem(Msg(3), "numer")));
    EXPECT_TRUE(Has(Events(), EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF));

    control->ScrollTo(0);
    // The focus is moved away first, so that setting it on the list is a real change and raises an
    // event.
    SetFocus(parent);
    Events();
    SetFocus(control->hwnd);
    EXPECT_TRUE(Has(Events(), EVENT_OBJECT_FOCUS, control->FocusedMessage() + 1));
    control->OnKeyDown(VK_NEXT, 0);
    std::vector<WinEvent> events = Events();
    EXPECT_TRUE(Has(events, EVENT_OBJECT_FOCUS, control->FocusedMessage() + 1)) << Describe(events);
    // Shows that paging did move the focus; the event above could otherwise have been for the
    // message that already had it.
    EXPECT_GT(control->FocusedMessage(), 0);
}

TEST_F(Accessibility, ObjectsOutliveTheWindowDisconnected) {
    control->AddMessage("Ola:", "tekst <a http://x.pl/>link</a>", style);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    Com<IAccessible> item = MessageObject(list.get(), 1);
    ASSERT_TRUE(item);
    // The objects are still held here while the window and its control go, as happens when a
    // screen reader keeps what it was given.
    Destroy();
    // One call for each method tried, on the element itself or on child 1. The same table serves
    // the list and the message, so neither may look at its arguments before finding out that the
    // control is gone. Only the HRESULT is compared, so the outputs need no starting values.
    const std::vector<std::function<HRESULT(IAccessible*)>> calls = {
        [](IAccessible* a) { long n; return a->get_accChildCount(&n); },
        [](IAccessible* a) { BSTR s = nullptr; return a->get_accName(Child(CHILDID_SELF), &s); },
        [](IAccessible* a) { BSTR s = nullptr; return a->get_accName(Child(1), &s); },
        [](IAccessible* a) { BSTR s = nullptr; return a->get_accValue(Child(1), &s); },
        [](IAccessible* a) { VARIANT v; return a->get_accRole(Child(CHILDID_SELF), &v); },
        [](IAccessible* a) { VARIANT v; return a->get_accState(Child(1), &v); },
        [](IAccessible* a) { long x, y, w, h; return a->accLocation(&x, &y, &w, &h, Child(1)); },
        [](IAccessible* a) { VARIANT v; return a->accHitTest(10, 10, &v); },
        [](IAccessible* a) { VARIANT v; return a->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &v); },
        [](IAccessible* a) { return a->accDoDefaultAction(Child(1)); },
        [](IAccessible* a) { return a->accSelect(SELFLAG_TAKEFOCUS, Child(CHILDID_SELF)); },
        [](IAccessible* a) { IDispatch* d = nullptr; return a->get_accChild(Child(1), &d); },
        [](IAccessible* a) { IDispatch* d = nullptr; return a->get_accParent(&d); },
        [](IAccessible* a) { VARIANT v; return a->get_accFocus(&v); },
        [](IAccessible* a) { VARIANT v; return a->get_accSelection(&v); },
        [](IAccessible* a) { BSTR s = nullptr; return a->get_accDefaultAction(Child(1), &s); },
    };
    for (IAccessible* object : {list.get(), item.get()})
        for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k](object), CO_E_OBJNOTCONNECTED) << "call " << k;
}

// Starts the reader of the test's folder on the control's window and
// serves its calls (they come as window messages) until it ends; its
// findings, one a line.
std::vector<std::string> ReadFromAnotherProcess(HWND window, const std::string& extra = "") {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    // Keeps the path up to and including the last separator, so the helper program is looked for
    // beside this one.
    folder = folder.substr(0, folder.find_last_of("\\/") + 1);
    char outputPath[MAX_PATH];
    char tempFolder[MAX_PATH];
    GetTempPathA(MAX_PATH, tempFolder);
    // A unique number of 0 makes the system pick a name and create the file. It is deleted at the
    // end, once its lines have been read.
    GetTempFileNameA(tempFolder, "lma", 0, outputPath);
    // The window handle travels as a decimal number; handles are valid in other processes of the
    // session. Both paths are quoted because they may contain spaces, while extra is not, so it
    // can carry several arguments.
    std::string command = "\"" + folder + "listmsgs_accessible_reader.exe\" " +
                          std::to_string(reinterpret_cast<INT_PTR>(window)) + " \"" + outputPath + "\" " + extra;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessA wants a buffer it may write to, so the command is copied into one, with its
    // terminator.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "could not start " << command;
        return {};
    }
    const DWORD start = GetTickCount();
    for (;;) {
        // Waits for the process to end or for a message, whichever comes first. Waiting for the
        // process alone would lock both up: the reader waits for this thread to answer, and this
        // thread for the reader. The timeout of one second makes sure that the limit below is
        // looked at even when no message comes.
        DWORD waited = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 1000, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0) break;
        PumpMessages();
        // The unsigned difference stays right when the tick count wraps round. After a minute the
        // reader is ended, and the lines it had written by then are still returned.
        if (GetTickCount() - start > 60000) {
            TerminateProcess(process.hProcess, 1);
            ADD_FAILURE() << "the reader did not end";
            break;
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::vector<std::string> lines;
    // Read in binary, so line ends arrive as written and both characters are stripped below. A
    // line that does not fit the buffer would come out as several entries.
    if (FILE* file = std::fopen(outputPath, "rb")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file)) {
            std::string text(buffer);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            lines.push_back(text);
        }
        std::fclose(file);
    }
    DeleteFileA(outputPath);
    return lines;
}

// Comparing one joined string makes a failure print the whole dialogue, including lines missing or
// added in the middle.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(Accessibility, AnotherProcessReadsTheListAndOpensItsLink) {
    control->linkCallbackEx = OnLink;
    ShowWindow(parent, SW_SHOWNA);
    control->AddMessage("Ola:", "dzień dobry", style);
    control->AddMessage("Jędrek:", "patrz <a http://przyklad.pl/>tutaj</a>", style);
    const std::vector<std::string> lines =
        ReadFromAnotherProcess(control->hwnd, "--open-link 2 1");
    const std::string all = JoinLines(lines);
    POINT origin = {0, 0};
    ClientToScreen(control->hwnd, &origin);
    // Each answer is printed with its HRESULT in hexadecimal before the values, so a failed call
    // is a difference in the text as well.
    std::vector<std::string> expected = {"object 00000000", "role 00000000 " + std::to_string(ROLE_SYSTEM_LIST),
                                         "count 00000000 2"};
    for (int m = 0; m < 2; ++m) {
        RECT box = Box(m);
        // The name is asked for in this process through the same interface, so this compares the
        // two routes; the wording itself is settled by other tests.
        expected.push_back("name 00000000 " + Narrow(NameOf(List().get(), m + 1)));
        expected.push_back("location 00000000 " + std::to_string(origin.x + box.left) + " " +
                           std::to_string(origin.y + box.top) + " " + std::to_string(box.right - box.left) + " " +
                           std::to_string(box.bottom - box.top));
        // The number of links happens to equal the index: none in message 0, one in message 1.
        expected.push_back("links 00000000 " + std::to_string(m));
    }
    expected.push_back("link tutaj -> http://przyklad.pl/");
    expected.push_back("opened 00000000");
    EXPECT_EQ(all, JoinLines(expected));
    // The helper only asked for the action; the callback ran here, in the process that owns the
    // list, and once.
    EXPECT_EQ(linkClicked, "http://przyklad.pl/");
    EXPECT_EQ(linkClicks, 1);
}

// The host's link callback runs inside the reader's call: it may close the
// window, or throw, and the reader in the other process gets its answer
// either way (and the list's next answer).
void CloseTheList(void*, cListMsgs* list, const std::string& target) {
    // Recorded before the window goes; nothing of the list is touched after DestroyWindow.
    linkClicked = target;
    ++linkClicks;
    DestroyWindow(list->hwnd);
}
void ThrowFromTheLink(void*, cListMsgs*, const std::string& target) {
    linkClicked = target;
    ++linkClicks;
    throw std::runtime_error("the host's own failure");
}

TEST_F(Accessibility, AnotherProcessIsAnsweredWhenTheLinkClosesTheWindowOrThrows) {
    struct Case {
        const char* name;
        LinkClickExProc callback;
        // Closing the window does not make the action fail, since the link was opened. A throwing
        // callback is reported as E_FAIL.
        const char* opened;
        // 800401fd is CO_E_OBJNOTCONNECTED: the list is gone, and the object says so. After an
        // exception the list lives on and still counts its 2 messages.
        const char* then;  // the list's count right after
    } cases[] = {
        {"closes the window", CloseTheList, "opened 00000000", "then 800401fd"},
        {"throws", ThrowFromTheLink, "opened 80004005", "then 00000000 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case closes its window, so each case starts with a new one. The style and the
        // callback belonged to the old control and are set again.
        Destroy();
        Create(300, 400);
        style = AddStyle();
        linkClicks = 0;
        control->linkCallbackEx = c.callback;
        ShowWindow(parent, SW_SHOWNA);
        control->AddMessage("Ola:", "dzień dobry", style);
        control->AddMessage("Jędrek:", "patrz <a http://przyklad.pl/>tutaj</a>", style);
        const std::vector<std::string> lines = ReadFromAnotherProcess(control->hwnd, "--open-link 2 1 --then-count");
        // Just the answers to opening and to the question after it matter here, so the lines
        // before are skipped. rfind with position 0 tests for a prefix.
        auto opened = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("opened ", 0) == 0; });
        ASSERT_NE(opened, lines.end()) << JoinLines(lines);
        EXPECT_EQ(*opened, c.opened);
        ASSERT_NE(opened + 1, lines.end()) << JoinLines(lines);
        // Compares the start of the line only, so whatever may follow the error code does not
        // matter. The assertion above makes sure that there is a line to read.
        EXPECT_EQ(opened[1].substr(0, std::string(c.then).size()), c.then);
        EXPECT_EQ(linkClicks, 1);
        EXPECT_EQ(linkClicked, "http://przyklad.pl/");
    }
}

// The body as a reader hears it, worked out here from the markup's rules:
// formatting tags and links' tags go, a registered emoticon is its name,
// anything else in angle brackets stays text; line breaks and tabs are
// spaces, and runs of spaces are one.
std::string HeardBody(const cListMsgs& control, const std::string& body) {
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '<') {
            // A '<' that is never closed is plain text and falls through to the append below.
            size_t close = body.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = body.substr(i + 1, close - i - 1);
                const bool formatting = tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "u" ||
                                        tag == "/u" || tag == "/col" || tag == "/a" || tag.rfind("col ", 0) == 0 ||
                                        tag.rfind("a ", 0) == 0;
                if (formatting) {
                    // Stops on the '>', and the loop's own increment steps past it.
                    i = close;
                    continue;
                }
                if (control.emoticons.count(tag)) {
                    // The spaces keep the name apart from words that touch it: "dobrze<smile>"
                    // becomes "dobrze smile ". Those too many are removed in the second pass.
                    text += " " + tag + " ";
                    i = close;
                    continue;
                }
            }
        }
        text += body[i] == '\n' || body[i] == '\t' ? ' ' : body[i];
    }
    // A space is kept only after a character that is not one, which drops leading spaces and
    // shortens runs; a trailing one is taken off last. "a\n\n  b " becomes "a b".
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Written by a callback of another form than OnLink: it gets a pointer to the target and no
// control.
std::string demoLink;
void OnDemoLink(std::string* target) { demoLink = *target; }

TEST_F(Accessibility, TheDemosMessagesAreReadAsTheyShow) {
    Destroy();
    Create(325, 400);
    parvelle::SetUpLikeDemo(*control, RecordingPicture, OnDemoLink);
    demoLink.clear();
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    EXPECT_EQ(NameOf(list.get()), Wide("Wiadomości"));
    const long n = static_cast<long>(control->messages.size());
    ASSERT_EQ(ChildCount(list.get()), n);
    // Guards against passing with hardly anything to compare; the link count at the end does the
    // same for links.
    ASSERT_GT(n, 20);
    int links = 0;
    for (long id = 1; id <= n; ++id) {
        const cMsg& msg = Msg(static_cast<int>(id - 1));
        SCOPED_TRACE(msg.body);
        std::string title = msg.title;
        while (!title.empty() && title.back() == ':') title.pop_back();
        std::string heard = title + ", " + SpokenTime(msg);
        const std::string body = HeardBody(*control, msg.body);
        // An empty body leaves no separator behind. This also covers a body that consists of tags
        // alone.
        if (!body.empty()) heard += ", " + body;
        EXPECT_EQ(Narrow(NameOf(list.get(), id)), Narrow(Wide(heard)));
        Com<IAccessible> item = MessageObject(list.get(), id);
        ASSERT_TRUE(item);
        const long count = ChildCount(item.get());
        for (long k = 1; k <= count; ++k) {
            ++links;
            BSTR value = nullptr;
            ASSERT_EQ(item->get_accValue(Child(k), &value), S_OK);
            const std::wstring target = Take(value);
            ASSERT_EQ(item->accDoDefaultAction(Child(k)), S_OK);
            // The value a reader announces must be the very target the host receives when the link
            // is opened.
            EXPECT_EQ(Wide(demoLink), target);
        }
    }
    EXPECT_GT(links, 0);
}

// What a host's exception leaves of the list: compared between a call and
// the window procedure doing the same.
struct ListState {
    int selFirstMsg, selLastMsg, position, focused;
    // One pair for each message. It catches ranges left behind in messages when the ends of the
    // selection held by the control already say otherwise.
    std::vector<std::pair<int, int>> ranges;
    // The drawn picture counts as well: the fields may agree while the back buffer still shows an
    // old selection.
    std::vector<DWORD> pixels;
    bool operator==(const ListState& o) const {
        return selFirstMsg == o.selFirstMsg && selLastMsg == o.selLastMsg && position == o.position &&
               focused == o.focused && ranges == o.ranges && pixels == o.pixels;
    }
};

// What the link callback is to throw; while it is null the callback returns normally.
void (*raiseFromHost)() = nullptr;
void RaisingLink(void*, cListMsgs*, const std::string& target) {
    linkClicked = target;
    ++linkClicks;
    if (raiseFromHost) raiseFromHost();
}

// Switched on just around the call under test, so adding messages and the repaints between calls
// succeed.
bool pictureThrows = false;
int pictureThrew = 0;
void ThrowingPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    if (pictureThrows) {
        // Counted before throwing, so a test can tell that the picture was really asked for.
        ++pictureThrew;
        throw std::runtime_error("the host's picture failed");
    }
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

class AccessibilityAndHostFailures : public Accessibility {
protected:
    void TearDown() override {
        // Reset before the base tears the control down, so nothing drawn or called on the way out
        // can still throw.
        raiseFromHost = nullptr;
        pictureThrows = false;
        Accessibility::TearDown();
    }
    ListState State() {
        // The values follow the order of ListState's members. The ranges start empty and are
        // filled from the messages below.
        ListState state = {control->selFirstMsg, control->selLastMsg, ScrollPos(), control->FocusedMessage(), {},
                           BackBufferPixels(*control)};
        for (const cMsg& msg : control->messages) state.ranges.emplace_back(msg.selFirst, msg.selLast);
        return state;
    }
};

TEST_F(AccessibilityAndHostFailures, WhatTheLinkCallbackThrowsStaysInsideTheCall) {
    struct Thrown {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers. Throwing an int
        // shows that types not derived from std::exception are caught too, and running out of
        // memory has a result code of its own.
        void (*raise)();
        HRESULT expected;
    } thrown[] = {
        {"an exception", [] { throw std::runtime_error("host"); }, E_FAIL},
        {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
        {"anything", [] { throw 7; }, E_FAIL},
    };
    control->linkCallbackEx = RaisingLink;
    control->AddMessage("Ola:", "zobacz <a http://x.pl/>ten link</a> teraz", style);
    AddMany(5);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    Com<IAccessible> item = MessageObject(list.get(), 1);
    ASSERT_TRUE(item);
    for (const Thrown& t : thrown) {
        SCOPED_TRACE(t.name);
        raiseFromHost = t.raise;
        // The window procedure's way: a click on the link, with a selection.
        control->SelectAll();
        const POINT at = At(0, FindItem(Msg(0), "ten"));
        Send(WM_LBUTTONDOWN, at);
        Send(WM_LBUTTONUP, at);
        // The state a throwing click leaves is the yardstick for the call that follows. Send
        // returning at all means that the window procedure let nothing escape.
        const ListState byClick = State();
        linkClicks = 0;
        // Selects again so that both routes start from the same state; otherwise there would be
        // nothing for the call to clear.
        control->SelectAll();
        EXPECT_EQ(item->accDoDefaultAction(Child(1)), t.expected);
        EXPECT_EQ(linkClicks, 1);
        EXPECT_TRUE(State() == byClick) << "the call left the list otherwise than a click";
        EXPECT_EQ(StoreProblem(*control), "");
    }
    // After three failures the same object must open the link normally, so no failure may have
    // left it unusable.
    raiseFromHost = nullptr;
    linkClicked.clear();
    EXPECT_EQ(item->accDoDefaultAction(Child(1)), S_OK);
    EXPECT_EQ(linkClicked, "http://x.pl/");
}

TEST_F(AccessibilityAndHostFailures, APictureThatThrowsWhileACallRepaintsStaysInsideTheCall) {
    control->RegisterEmoticon("boom", ThrowingPicture, 2, 1, 16, 16);
    for (int i = 0; i < 30; ++i) {
        // The throwing picture is in each message, so a repaint of any message in view runs into
        // it.
        const std::string body = "wiadomość <boom> numer " + std::to_string(i) + " <a http://x.pl/>link</a>";
        control->AddMessage("Ola:", body.c_str(), style);
    }
    ShowWindow(parent, SW_SHOWNA);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    Com<IAccessible> first = MessageObject(list.get(), 1);
    ASSERT_TRUE(first);
    const int n = static_cast<int>(control->messages.size());
    // Read from the messages themselves, not through the accessible object whose calls are being
    // tested.
    auto selected = [&] {
        std::vector<int> out;
        for (int m = 0; m < n; ++m)
            if (Msg(m).selFirst >= 0) out.push_back(m);
        return out;
    };
    // The rows depend on their order. Taking id 2 selects index 1, extending to id 4 makes it 1 to
    // 3, and removing id 3 then clears the whole. With 30 messages the focus goes to id 27, which
    // is index 26, or n - 4.
    struct Call {
        const char* name;
        // Runs while pictures still draw normally, so a failure belongs to the call and not to its
        // preparation.
        std::function<void()> before;
        std::function<HRESULT()> call;
        std::function<bool()> done;  // what the call was to do, done before the picture threw
    } calls[] = {
        {"take the selection", [] {}, [&] { return list->accSelect(SELFLAG_TAKESELECTION, Child(2)); },
         [&] { return selected() == std::vector<int>{1}; }},
        {"extend it", [] {}, [&] { return list->accSelect(SELFLAG_EXTENDSELECTION, Child(4)); },
         [&] { return selected() == std::vector<int>{1, 2, 3}; }},
        {"remove it", [] {}, [&] { return list->accSelect(SELFLAG_REMOVESELECTION, Child(3)); },
         [&] { return selected().empty(); }},
        {"take the focus far away", [] {}, [&] { return list->accSelect(SELFLAG_TAKEFOCUS, Child(n - 3)); },
         [&] { return control->FocusedMessage() == n - 4; }},
        {"open a link over a selection", [&] { control->SelectMessages(0, 2); },
         [&] { return first->accDoDefaultAction(Child(1)); }, [&] { return selected().empty(); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // The messages asked about are in view: their pictures are drawn.
        control->ScrollTo(0);
        c.before();
        pictureThrew = 0;
        pictureThrows = true;
        const HRESULT hr = c.call();
        pictureThrows = false;
        EXPECT_EQ(hr, E_FAIL);
        // Without a picture drawn, the row would say nothing about exceptions during a repaint.
        EXPECT_GT(pictureThrew, 0) << "the call drew no picture";
        EXPECT_TRUE(c.done());
        EXPECT_EQ(StoreProblem(*control), "");
        // Nothing is left half done: the next repaint shows the list.
        control->RedrawBackBuffer();
        // The back buffer must equal one painted from scratch, so the interrupted repaint has left
        // no lasting trace.
        EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
    }
}

// A reader walking every link of a message asks about each in turn: the
// links are found once for a layout, not at every call.
TEST_F(Accessibility, WalkingTheLinksOfAMessageReadsItsElementsInProportionToThem) {
    // Adds one message with n links, asks the same questions about each link in turn, and returns
    // how many layout items were read for it. -1 means that the message gave no object, and fails
    // the check for more than zero.
    auto walk = [&](int n) -> long long {
        std::string body;
        for (int i = 0; i < n; ++i) body += "<a http://x.pl/" + std::to_string(i) + ">link " + std::to_string(i) + "</a> ";
        control->AddMessage("Ola:", body.c_str(), style);
        Com<IAccessible> list = List();
        Com<IAccessible> item = MessageObject(list.get(), static_cast<long>(control->messages.size()));
        if (!item) return -1;
        const long long before = accessible::ItemsRead();
        EXPECT_EQ(ChildCount(item.get()), n);
        for (long k = 1; k <= n; ++k) {
            EXPECT_EQ(NameOf(item.get(), k), Wide("link " + std::to_string(k - 1)));
            BSTR text = nullptr;
            EXPECT_EQ(item->get_accValue(Child(k), &text), S_OK);
            SysFreeString(text);
            // The results of this and the next call are of no interest; they are made because a
            // reader makes them and their reads count.
            StateOf(item.get(), k);
            Location(item.get(), k);
            text = nullptr;
            EXPECT_EQ(item->get_accDefaultAction(Child(k), &text), S_OK);
            SysFreeString(text);
            VARIANT next;
            item->accNavigate(NAVDIR_NEXT, Child(k), &next);
        }
        return accessible::ItemsRead() - before;
    };
    const long long single = walk(1000);
    const long long twice = walk(2000);
    EXPECT_GT(single, 0);
    // Twice the links should cost about twice the reads. If 1,000 links took 5,000 reads, up to
    // 11,000 would be allowed for 2,000. Searching the items anew for each link would come to
    // about four times as many.
    EXPECT_LE(twice, 2.2 * single) << "1,000 links: " << single << " elements read, 2,000: " << twice;
}

TEST_F(Accessibility, ALinkCutIntoPiecesStaysOneChildWithTheSameIdAtEveryWidth) {
    control->linkCallbackEx = OnLink;
    // A word without spaces, so a narrow window has to cut it up instead of wrapping it.
    const std::string word = "bardzo_długi_adres_strony_pocięty_na_kawałki";
    const std::string body = "<a http://a.pl/>" + word + "</a> i <a http://b.pl/>drugi</a>";
    control->AddMessage("Ola:", body.c_str(), style);
    Com<IAccessible> list = List();
    ASSERT_TRUE(list);
    bool cut = false;
    for (int width : {150, 300, 1000}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Resize(width, 400);
        // Fetched after the resize, because the items are those of the new layout.
        const cMsg& msg = Msg(0);
        // What draws the first link's word: its pieces, or the word itself.
        const long long start = static_cast<long long>(msg.body.find(word));
        // The word's range in the body text. Items are matched by where their text lies in it,
        // which leaves out the second link at any width.
        const long long end = start + static_cast<long long>(word.size());
        RECT drawn = {0, 0, 0, 0};
        RECT last = {0, 0, 0, 0};
        int pieces = 0;
        for (int i = 0; i < msg.ItemCount(); ++i) {
            const cMsgItem& it = msg.items[i];
            if (it.kind != ItemKind::Piece && it.kind != ItemKind::Link) continue;
            if (it.textStart < start || it.textStart + it.textLength > end) continue;
            pieces += it.kind == ItemKind::Piece;
            // Overwritten at each match, so after the loop it holds the last piece, while drawn
            // has grown to enclose them all.
            last = {msg.bodyRect.left + it.x, msg.top - ScrollPos() + msg.bodyRect.top + it.y,
                    msg.bodyRect.left + it.x + it.cx, msg.top - ScrollPos() + msg.bodyRect.top + it.y + it.cy};
            if (IsRectEmpty(&drawn))
                drawn = last;
            else
                UnionRect(&drawn, &drawn, &last);
        }
        // Remembers whether any of the widths led to a cut; if none did, the test would not have
        // tried what it is for, and the check at the end says so.
        cut = cut || pieces > 1;
        Com<IAccessible> item = MessageObject(list.get(), 1);
        ASSERT_TRUE(item);
        // Two links are two children, in however many pieces the first is drawn, and the ids keep
        // their order.
        ASSERT_EQ(ChildCount(item.get()), 2) << Describe(msg);
        const char* targets[] = {"http://a.pl/", "http://b.pl/"};
        const std::string names[] = {word, "drugi"};
        for (long id = 1; id <= 2; ++id) {
            EXPECT_EQ(Narrow(NameOf(item.get(), id)), Narrow(Wide(names[id - 1])));
            BSTR value = nullptr;
            ASSERT_EQ(item->get_accValue(Child(id), &value), S_OK);
            EXPECT_EQ(Take(value), Wide(targets[id - 1]));
            linkClicked.clear();
            ASSERT_EQ(item->accDoDefaultAction(Child(id)), S_OK);
            EXPECT_EQ(linkClicked, targets[id - 1]);
        }
        // A link in several pieces reports the rectangle around all of them.
        RECT link = Location(item.get(), 1);
        EXPECT_TRUE(EqualRect(&link, &drawn) != FALSE)
            << link.left << "," << link.top << " " << link.right << "," << link.bottom << " drawn " << drawn.left
            << "," << drawn.top << " " << drawn.right << "," << drawn.bottom;
        // Its last piece is where the link is hit.
        POINT origin = {0, 0};
        ClientToScreen(control->hwnd, &origin);
        VARIANT hit;
        // Aims at the middle of the last piece rather than of the whole rectangle, so a hit on a
        // continuation must still lead back to id 1.
        ASSERT_EQ(item->accHitTest(origin.x + (last.left + last.right) / 2, origin.y + (last.top + last.bottom) / 2,
                                   &hit),
                  S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, 1);
    }
    EXPECT_TRUE(cut) << "no width cut the link's word";
}

}  // namespace
