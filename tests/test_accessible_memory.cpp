// Running out of memory inside each IAccessible call in turn: the call
// answers E_OUTOFMEMORY, hands out nothing and leaves no object behind, and
// the list answers the next call as before. This program replaces the
// global operator new, so it is a program of its own.
#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "access/Accessible.h"
#include "FailingAllocator.h"
#include "Fixture.h"

namespace {

void FillPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}
void IgnoreLink(void*, cListMsgs*, const std::string&) {}

// What a call handed out: nothing at all when it failed.
struct Outcome {
    // An Outcome built from an HRESULT alone leaves handedOut false. The cases whose call fills
    // plain numbers, or gives back just the HRESULT, rely on that, since they have nothing to let
    // go.
    HRESULT hr = E_UNEXPECTED;
    bool handedOut = false;
};

// A call's answer and what it handed out, which is then let go.
template <class Call>
Outcome Text(Call call) {
    // Starts null, so a non-null pointer afterwards can only have come from the call.
    // SysFreeString accepts null, so the failed call needs no branch of its own.
    BSTR text = nullptr;
    const HRESULT hr = call(&text);
    SysFreeString(text);
    return {hr, text != nullptr};
}
template <class Call>
Outcome Value(Call call) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = call(&value);
    // Read before VariantClear, which sets the type back to VT_EMPTY and would make every call
    // look as if it had handed out nothing. A plain number in the VARIANT counts as handed out
    // too.
    const bool handedOut = value.vt != VT_EMPTY;
    VariantClear(&value);
    return {hr, handedOut};
}
// Object has to be named by the caller, as in Made<IDispatch>, because it can't be deduced from
// the lambda; Call is deduced. The reference is released here, so that the count of live objects
// taken after the call shows just what the call itself left behind.
template <class Object, class Call>
Outcome Made(Call call) {
    Object* object = nullptr;
    const HRESULT hr = call(&object);
    if (object) object->Release();
    return {hr, object != nullptr};
}

// The list and the item are borrowed from the test for its whole run. The selection is made afresh
// for each pass and released by the test once the call has returned.
struct Objects {
    IAccessible* list;
    IAccessible* item;        // message 2: two links, the second cut at this width
    IEnumVARIANT* selection;  // the selected messages, from the start
    POINT link;               // the middle of the second link, on screen
};

struct MethodCase {
    const char* name;
    std::function<Outcome(const Objects&)> call;
    // The answer when memory does not run out. It is accepted as well when an allocation failed
    // but the call could still give its usual answer.
    HRESULT expected;
    // Whether the call allocates at all (then some allocation of it fails).
    bool allocates = true;
};

// The outer lambdas copy the child ids they use, because those locals are gone by the time the
// test runs them. The inner ones may capture by reference, as they run before the outer one
// returns.
std::vector<MethodCase> Methods() {
    // Ids count from 1, and CHILDID_SELF means the object asked. What an id stands for depends on
    // that object: second is message 2 when the list is asked, and link 2 when the item is asked.
    const VARIANT self = Child(CHILDID_SELF), first = Child(1), second = Child(2);
    return {
        {"list's count",
         [](const Objects& o) {
             long n;
             return Outcome{o.list->get_accChildCount(&n)};
         },
         S_OK, false},
        {"message's count",
         [](const Objects& o) {
             long n;
             return Outcome{o.item->get_accChildCount(&n)};
         },
         S_OK},
        {"message's name", [=](const Objects& o) { return Text([&](BSTR* s) { return o.list->get_accName(second, s); }); },
         S_OK},
        {"link's name", [=](const Objects& o) { return Text([&](BSTR* s) { return o.item->get_accName(second, s); }); },
         S_OK},
        {"link's value", [=](const Objects& o) { return Text([&](BSTR* s) { return o.item->get_accValue(first, s); }); },
         S_OK},
        {"link's action",
         [=](const Objects& o) { return Text([&](BSTR* s) { return o.item->get_accDefaultAction(second, s); }); }, S_OK},
        {"link's description",
         [=](const Objects& o) { return Text([&](BSTR* s) { return o.item->get_accDescription(second, s); }); },
         DISP_E_MEMBERNOTFOUND},
        {"link's role", [=](const Objects& o) { return Value([&](VARIANT* v) { return o.item->get_accRole(first, v); }); },
         S_OK},
        {"link's state",
         [=](const Objects& o) { return Value([&](VARIANT* v) { return o.item->get_accState(second, v); }); }, S_OK},
        {"link's location",
         [=](const Objects& o) {
             long x, y, w, h;
             return Outcome{o.item->accLocation(&x, &y, &w, &h, second)};
         },
         S_OK},
        {"message object",
         [=](const Objects& o) { return Made<IDispatch>([&](IDispatch** d) { return o.list->get_accChild(second, d); }); },
         S_OK},
        {"parent", [](const Objects& o) { return Made<IDispatch>([&](IDispatch** d) { return o.item->get_accParent(d); }); },
         S_OK, false},
        {"next message",
         [=](const Objects& o) { return Value([&](VARIANT* v) { return o.list->accNavigate(NAVDIR_NEXT, first, v); }); },
         S_OK},
        {"last link",
         [=](const Objects& o) { return Value([&](VARIANT* v) { return o.item->accNavigate(NAVDIR_LASTCHILD, self, v); }); },
         S_OK},
        {"hit test",
         [](const Objects& o) { return Value([&](VARIANT* v) { return o.item->accHitTest(o.link.x, o.link.y, v); }); },
         S_OK},
        {"focus", [](const Objects& o) { return Value([&](VARIANT* v) { return o.list->get_accFocus(v); }); }, S_OK},
        {"selection", [](const Objects& o) { return Value([&](VARIANT* v) { return o.list->get_accSelection(v); }); },
         S_OK},
        {"the selection's items",
         [](const Objects& o) {
             VARIANT got[2];
             ULONG fetched = 0;
             // Braces evaluate their values from left to right, so fetched is read after Next has
             // set it. S_OK from Next means that both items asked for came, so the selection must
             // hold at least two messages.
             const Outcome next{o.selection->Next(2, got, &fetched), fetched != 0};
             for (ULONG k = 0; k < fetched; ++k) VariantClear(&got[k]);
             return next;
         },
         S_OK},
        {"a copy of the selection's items",
         [](const Objects& o) { return Made<IEnumVARIANT>([&](IEnumVARIANT** e) { return o.selection->Clone(e); }); },
         S_OK},
        {"select", [=](const Objects& o) { return Outcome{o.list->accSelect(SELFLAG_TAKESELECTION, Child(3))}; }, S_OK,
         false},
        {"open a link", [=](const Objects& o) { return Outcome{o.item->accDoDefaultAction(second)}; }, S_OK},
    };
}

class AccessibleOutOfMemory : public ControlTest {
protected:
    void SetUp() override {
        Create(150, 300);
        style = AddStyle();
        control->RegisterEmoticon("smile", FillPicture, 1, 1, 16, 16);
        control->linkCallbackEx = IgnoreLink;
        control->accessibleName = "Rozmowa";
        // The test depends on these bodies: there must be four for the count at its end, the
        // second must have two links, and a third must exist for the select case.
        for (const char* body : {"pierwsza <smile> wiadomość",
                                 "<a http://a.pl/>link</a> i <a http://b.pl/>bardzo_długi_link_do_pocięcia</a>",
                                 "trzecia wiadomość", "czwarta"})
            control->AddMessage("Ola:", body, style);
        ShowWindow(parent, SW_SHOWNA);
        SetFocus(control->hwnd);
    }
    int style = 0;
};

// Repeats each call with the failing allocation one further on, until a pass in which none fails.
// A call that makes three allocations fails at k = 0, 1 and 2 and goes through untouched at k = 3.
TEST_F(AccessibleOutOfMemory, EachCallAnswersThatMemoryRanOutAndHandsOutNothing) {
    IAccessible* list = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&list)),
              S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(list->get_accChild(Child(2), &dispatch), S_OK);
    IAccessible* item = nullptr;
    // QueryInterface adds a reference of its own, so the IDispatch can be released at once and the
    // item stays alive.
    dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&item));
    dispatch->Release();
    ASSERT_TRUE(item);
    IDispatch* other = nullptr;
    ASSERT_EQ(list->get_accChild(Child(1), &other), S_OK);
    IAccessible* otherItem = nullptr;
    other->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&otherItem));
    other->Release();
    for (const MethodCase& method : Methods()) {
        SCOPED_TRACE(method.name);
        int failures = 0;
        // The limit just keeps the loop finite; the usual way out is the break after a pass
        // without a failed allocation.
        for (long k = 0; k < 10000; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            // A selection of several messages, and the links of another
            // message asked about, so that the call finds its own anew.
            control->SelectMessages(0, 2);
            long x = 0, y = 0, w = 0, h = 0;
            item->accLocation(&x, &y, &w, &h, Child(2));
            long links = 0;
            // Has to come after the item's location is asked: in the other order the item's links
            // would be the last ones looked up, and the call under test might not need to build
            // them again.
            otherItem->get_accChildCount(&links);
            VARIANT selection;
            VariantInit(&selection);
            list->get_accSelection(&selection);
            // The link's middle is worked out from its screen rectangle: x = 40 and w = 60 give
            // 70. The selection starts null, so the assertion below catches an answer that is not
            // an enumerator.
            Objects objects = {list, item, nullptr, {x + w / 2, y + h / 2}};
            if (selection.vt == VT_UNKNOWN)
                selection.punkVal->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&objects.selection));
            // Drops the VARIANT's reference, leaving the one from QueryInterface as the test's
            // own. Releasing that one later must therefore destroy the enumerator.
            VariantClear(&selection);
            ASSERT_TRUE(objects.selection);
            // Counted while the enumerator is still alive, hence live - 1 after its release: with
            // 3 objects here, 2 must remain.
            const long live = accessible::LiveObjects();
            // Armed last, so that the allocations made by the trace text and the preparation above
            // are not counted as the call's.
            FailAfter(k);
            const Outcome outcome = method.call(objects);
            // Asked straight after the call, before the release and the checks below can allocate
            // anything themselves.
            const bool hit = Failed();
            objects.selection->Release();
            EXPECT_EQ(accessible::LiveObjects(), live - 1) << "an object was left behind";
            EXPECT_EQ(StoreProblem(*control), "");
            // A pass that lost an allocation yet gave the expected answer skips this branch. It is
            // not counted as a failure, and the loop goes on to the next k.
            if (hit && outcome.hr != method.expected) {
                ++failures;
                EXPECT_EQ(outcome.hr, E_OUTOFMEMORY);
                EXPECT_FALSE(outcome.handedOut);
                continue;
            }
            EXPECT_EQ(outcome.hr, method.expected);
            if (!hit) break;
        }
        // Everything else answers as before.
        long count = 0;
        EXPECT_EQ(list->get_accChildCount(&count), S_OK);
        EXPECT_EQ(count, 4);
        // Guards against a case that passes without having tested anything: a call said to
        // allocate must have failed at least once.
        if (method.allocates) {
            EXPECT_GT(failures, 0) << "no allocation of the call failed";
        }
    }
    otherItem->Release();
    item->Release();
    list->Release();
}

}  // namespace
