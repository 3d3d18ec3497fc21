// Screen readers on other threads of the host's process: readers in the
// multithreaded apartment (which get the list's own objects when the host
// never initialised COM, and proxies when its thread is in an apartment of
// its own) walk the list while the window's thread adds messages, changes
// the width and finally destroys the window; and a reader in an apartment
// of its own whose call is under way while the window goes. This program
// starts with no COM on any thread, so that each case makes the host's
// thread what it needs.
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "access/Accessible.h"
#include "Fixture.h"

namespace {

// A body with links, one of them a word that a narrow line cuts.
std::string Body(int i) {
    return "wiadomość " + std::to_string(i) + " <a http://a.pl/" + std::to_string(i) +
           ">bardzo_długi_link_do_pocięcia_na_kawałki</a> i <a http://b.pl/>drugi</a> <smile> koniec";
}

// What the host's thread and the readers share. The counters are written
// with interlocked calls.
struct Shared {
    int readers = 0;
    bool hostCom = false;
    HANDLE ready = nullptr;  // the window exists
    HWND window = nullptr;
    DWORD hostThread = 0;
    // Rounds the readers made over the list while it answered.
    volatile LONG rounds = 0;
    // The host's changes so far, and whether it made the last: a reader
    // makes one round per change, so that neither side starves the other.
    volatile LONG changes = 0;
    volatile LONG finished = 0;
    volatile LONG readersDone = 0;
    // Host code the readers' calls reached, and how much of it ran on
    // another thread than the window's.
    volatile LONG linkCalls = 0;
    volatile LONG offThread = 0;
    int steps = 0;
};

void CheckedLink(void* context, cListMsgs*, const std::string&) {
    auto* shared = static_cast<Shared*>(context);
    InterlockedIncrement(&shared->linkCalls);
    if (GetCurrentThreadId() != shared->hostThread) InterlockedIncrement(&shared->offThread);
}

Shared* pictureShared = nullptr;
void CheckedPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    if (pictureShared && GetCurrentThreadId() != pictureShared->hostThread)
        InterlockedIncrement(&pictureShared->offThread);
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

cListMsgs* MakeList(HWND parent, Shared& shared, int& style) {
    auto* control = new cListMsgs(parent, GetModuleHandleA(nullptr));
    control->postQuitOnDestroy = false;
    RECT area = {0, 0, 300, 400};
    control->Move(&area);
    style = control->AddStyle();
    cMsgStyle* s = control->GetStyle(style);
    LOGFONTA title = TitleLogFont(), time = TimeLogFont(), body = BodyLogFont();
    s->SetBackground(0xFFFFFF);
    s->SetFrame(1, 0x000000);
    s->SetMargins(3, 3, 3, 3);
    s->SetTitleFont(&title, 0x000000);
    s->SetTextFonts(&body, 0x000000);
    s->SetTimeFont(&time, 0x505050);
    control->RegisterEmoticon("smile", CheckedPicture, 1, 2, 16, 16);
    control->linkContext = &shared;
    control->linkCallbackEx = CheckedLink;
    return control;
}

// Serves the readers (their calls come as messages) until they are all done.
void ServeUntilReadersEnd(Shared& shared) {
    while (InterlockedCompareExchange(&shared.readersDone, 0, 0) < shared.readers) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
    }
}

// The host: its list, messages coming and the width changing while the
// readers read, until they have read enough; then the window goes.
DWORD WINAPI Host(void* parameter) {
    Shared& shared = *static_cast<Shared*>(parameter);
    shared.hostThread = GetCurrentThreadId();
    if (shared.hostCom) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND parent = MakeParentWindow(300, 400);
    int style = 0;
    cListMsgs* control = MakeList(parent, shared, style);
    for (int i = 0; i < 6; ++i) control->AddMessage("Ola:", Body(i).c_str(), style);
    shared.window = control->hwnd;
    SetEvent(shared.ready);
    const LONG wanted = 30L * shared.readers;
    int step = 0;
    for (; step < 3000 && InterlockedCompareExchange(&shared.rounds, 0, 0) < wanted; ++step) {
        control->AddMessage("Jędrek:", Body(step).c_str(), style);
        if (step % 4 == 0) {
            RECT area = {0, 0, step % 8 == 0 ? 150 : 300, 400};
            control->Move(&area);
        }
        InterlockedIncrement(&shared.changes);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        PumpMessages();
    }
    shared.steps = step;
    InterlockedExchange(&shared.finished, 1);
    delete control;
    DestroyWindow(parent);
    ServeUntilReadersEnd(shared);
    if (shared.hostCom) CoUninitialize();
    return 0;
}

struct ReaderResult {
    HRESULT object = E_FAIL;
    bool proxy = false;
    int rounds = 0;
    bool disconnected = false;
    // The first answer that no call should give, and the call.
    std::string unexpected;
};

struct ReaderArgs {
    Shared* shared;
    int number;
    ReaderResult result;
};

class Reader {
public:
    explicit Reader(ReaderArgs& args) : args_(args) {}

    // One round over the list: a message, its links, the neighbours, the
    // selection and the focus. False once the list answers that it is gone.
    bool Round(IAccessible* list, int round) {
        long count = 0;
        if (!Check(list->get_accChildCount(&count), "list count") || count == 0) return false;
        const long id = 1 + (round * 7 + args_.number) % count;
        BSTR name = nullptr;
        if (!Check(list->get_accName(Child(id), &name), "message name")) return false;
        SysFreeString(name);
        long x = 0, y = 0, w = 0, h = 0;
        if (!Check(list->accLocation(&x, &y, &w, &h, Child(id)), "message location")) return false;
        VARIANT hit;
        if (!Check(list->accHitTest(x + w / 2, y + h / 2, &hit), "hit test")) return false;
        VariantClear(&hit);
        IDispatch* dispatch = nullptr;
        if (!Check(list->get_accChild(Child(id), &dispatch), "child")) return false;
        IAccessible* item = nullptr;
        if (dispatch) dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&item));
        if (dispatch) dispatch->Release();
        bool going = item && ReadMessage(item, round);
        if (item) item->Release();
        if (!going) return false;
        VARIANT v;
        if (!Check(list->get_accSelection(&v), "selection")) return false;
        VariantClear(&v);
        if (!Check(list->get_accFocus(&v), "focus")) return false;
        VariantClear(&v);
        return true;
    }

    bool ReadMessage(IAccessible* item, int round) {
        long links = 0;
        if (!Check(item->get_accChildCount(&links), "link count")) return false;
        if (links != 2) Unexpected("link count " + std::to_string(links));
        for (long k = 1; k <= links; ++k) {
            BSTR text = nullptr;
            if (!Check(item->get_accName(Child(k), &text), "link name")) return false;
            SysFreeString(text);
            text = nullptr;
            if (!Check(item->get_accValue(Child(k), &text), "link value")) return false;
            SysFreeString(text);
            VARIANT state;
            if (!Check(item->get_accState(Child(k), &state), "link state")) return false;
            long x = 0, y = 0, w = 0, h = 0;
            if (!Check(item->accLocation(&x, &y, &w, &h, Child(k)), "link location")) return false;
        }
        if (round % 5 == 0 && links > 0 && !Check(item->accDoDefaultAction(Child(1)), "open link")) return false;
        VARIANT next;
        if (!Check(item->accNavigate(NAVDIR_NEXT, Child(CHILDID_SELF), &next), "next")) return false;
        VariantClear(&next);
        return true;
    }

    // True while the answers are those of a list that is there.
    bool Check(HRESULT hr, const char* call) {
        if (hr == CO_E_OBJNOTCONNECTED) {
            args_.result.disconnected = true;
            return false;
        }
        if (hr != S_OK && hr != S_FALSE) Unexpected(std::string(call) + " " + Hex(hr));
        return true;
    }

    void Unexpected(const std::string& what) {
        if (args_.result.unexpected.empty()) args_.result.unexpected = what;
    }

private:
    ReaderArgs& args_;
};

DWORD WINAPI ReaderThread(void* parameter) {
    auto& args = *static_cast<ReaderArgs*>(parameter);
    Shared& shared = *args.shared;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    WaitForSingleObject(shared.ready, INFINITE);
    IAccessible* list = nullptr;
    args.result.object = AccessibleObjectFromWindow(shared.window, static_cast<DWORD>(OBJID_CLIENT),
                                                    __uuidof(IAccessible), reinterpret_cast<void**>(&list));
    if (list) {
        // Proxies answer for IMultiQI; the list's own objects do not.
        IUnknown* multi = nullptr;
        args.result.proxy = SUCCEEDED(list->QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&multi)));
        if (multi) multi->Release();
        Reader reader(args);
        LONG change = 0;
        for (int round = 0; reader.Round(list, round); ++round) {
            ++args.result.rounds;
            InterlockedIncrement(&shared.rounds);
            while (!InterlockedCompareExchange(&shared.finished, 0, 0) &&
                   InterlockedCompareExchange(&shared.changes, 0, 0) == change)
                Sleep(1);
            change = InterlockedCompareExchange(&shared.changes, 0, 0);
        }
        // Gone: every call says so.
        long count = 0;
        const HRESULT after = list->get_accChildCount(&count);
        if (after != CO_E_OBJNOTCONNECTED) reader.Unexpected("after the window went: " + Hex(after));
        list->Release();
    }
    CoUninitialize();
    InterlockedIncrement(&shared.readersDone);
    return 0;
}

// Waits for the threads; false (and they are stopped) when they hang.
bool Join(std::vector<HANDLE>& threads) {
    const DWORD waited =
        WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 60000);
    const bool ended = waited < WAIT_OBJECT_0 + threads.size();
    for (HANDLE thread : threads) {
        if (!ended) TerminateThread(thread, 1);
        CloseHandle(thread);
    }
    threads.clear();
    return ended;
}

struct ThreadCase {
    int readers;
    bool hostCom;
};

TEST(AccessibleThreads, ReadersOnOtherThreadsAreAnsweredOnTheWindowsThread) {
    const ThreadCase cases[] = {{2, false}, {2, true}, {4, false}, {4, true}};
    for (const ThreadCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.readers) + " readers, host's COM " + (c.hostCom ? "on" : "off"));
        const long live = accessible::LiveObjects();
        Shared shared;
        shared.readers = c.readers;
        shared.hostCom = c.hostCom;
        shared.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        pictureShared = &shared;
        std::vector<ReaderArgs> args(static_cast<size_t>(c.readers));
        std::vector<HANDLE> threads;
        threads.push_back(CreateThread(nullptr, 0, Host, &shared, 0, nullptr));
        for (int r = 0; r < c.readers; ++r) {
            args[r].shared = &shared;
            args[r].number = r;
            threads.push_back(CreateThread(nullptr, 0, ReaderThread, &args[r], 0, nullptr));
        }
        ASSERT_TRUE(Join(threads)) << "a thread hung";
        pictureShared = nullptr;
        CloseHandle(shared.ready);
        for (int r = 0; r < c.readers; ++r) {
            SCOPED_TRACE("reader " + std::to_string(r));
            const ReaderResult& result = args[r].result;
            EXPECT_EQ(result.object, S_OK);
            // Without the host's COM the window's thread is in the readers'
            // apartment: they hold the list's own objects.
            EXPECT_EQ(result.proxy, c.hostCom);
            EXPECT_GT(result.rounds, 0);
            EXPECT_TRUE(result.disconnected);
            EXPECT_EQ(result.unexpected, "");
        }
        EXPECT_LT(shared.steps, 3000) << "the readers did not get on";
        EXPECT_GT(shared.linkCalls, 0);
        EXPECT_EQ(shared.offThread, 0) << "host code ran on a reader's thread";
        EXPECT_EQ(accessible::LiveObjects(), live) << "objects left after every reader released its own";
    }
}

// Readers that make and let go of message objects as fast as they can: the
// objects and their connection are counted from several threads at once.
struct Churn {
    Shared shared;
    int objects = 0;  // each reader's
    volatile LONG failure = S_OK;  // the first call that failed
};

DWORD WINAPI ChurnHost(void* parameter) {
    Churn& churn = *static_cast<Churn*>(parameter);
    Shared& shared = churn.shared;
    shared.hostThread = GetCurrentThreadId();
    HWND parent = MakeParentWindow(300, 400);
    int style = 0;
    cListMsgs* control = MakeList(parent, shared, style);
    for (int i = 0; i < 4; ++i) control->AddMessage("Ola:", Body(i).c_str(), style);
    shared.window = control->hwnd;
    SetEvent(shared.ready);
    ServeUntilReadersEnd(shared);
    delete control;
    DestroyWindow(parent);
    return 0;
}

DWORD WINAPI ChurnReader(void* parameter) {
    Churn& churn = *static_cast<Churn*>(parameter);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    WaitForSingleObject(churn.shared.ready, INFINITE);
    IAccessible* list = nullptr;
    AccessibleObjectFromWindow(churn.shared.window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&list));
    // Held a few at a time and let go together, so that the counts go
    // down on the readers' threads while the window's thread counts up.
    IDispatch* held[16] = {};
    for (int k = 0; list && k < churn.objects; k += 16) {
        for (int j = 0; j < 16; ++j) {
            const HRESULT hr = list->get_accChild(Child(1 + (k + j) % 4), &held[j]);
            if (hr != S_OK) InterlockedCompareExchange(&churn.failure, hr, S_OK);
        }
        for (IDispatch*& item : held) {
            if (item) item->Release();
            item = nullptr;
        }
    }
    if (list) list->Release();
    CoUninitialize();
    InterlockedIncrement(&churn.shared.readersDone);
    return 0;
}

TEST(AccessibleThreads, ReadersMakingAndReleasingObjectsLeaveNoneBehind) {
    // A lost count shows as a connection left over (or one freed early);
    // two lists in turn give it two chances.
    for (int list = 0; list < 2; ++list) {
        const long live = accessible::LiveObjects();
        Churn churn;
        churn.shared.readers = 8;
        churn.objects = 4000;
        churn.shared.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::vector<HANDLE> threads = {CreateThread(nullptr, 0, ChurnHost, &churn, 0, nullptr)};
        for (int r = 0; r < churn.shared.readers; ++r)
            threads.push_back(CreateThread(nullptr, 0, ChurnReader, &churn, 0, nullptr));
        ASSERT_TRUE(Join(threads)) << "a thread hung";
        CloseHandle(churn.shared.ready);
        EXPECT_EQ(Hex(churn.failure), Hex(S_OK));
        EXPECT_EQ(accessible::LiveObjects(), live);
    }
}

// A reader in a single-threaded apartment of its own: the host's thread
// joins one to hand its object over, and the reader's calls come to it as
// messages. The window goes while the reader keeps asking.
struct Apartment {
    HANDLE answered = nullptr;  // the reader got its first answer
    HWND window = nullptr;
    HANDLE ready = nullptr;
    volatile LONG done = 0;
    std::vector<HRESULT> answers;
};

DWORD WINAPI ApartmentHost(void* parameter) {
    Apartment& a = *static_cast<Apartment*>(parameter);
    Shared shared;
    shared.hostThread = GetCurrentThreadId();
    HWND parent = MakeParentWindow(300, 400);
    int style = 0;
    cListMsgs* control = MakeList(parent, shared, style);
    for (int i = 0; i < 3; ++i) control->AddMessage("Ola:", Body(i).c_str(), style);
    a.window = control->hwnd;
    SetEvent(a.ready);
    while (WaitForSingleObject(a.answered, 0) != WAIT_OBJECT_0) {
        MsgWaitForMultipleObjects(1, &a.answered, FALSE, INFINITE, QS_ALLINPUT);
        PumpMessages();
    }
    delete control;
    DestroyWindow(parent);
    while (!InterlockedCompareExchange(&a.done, 0, 0)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
    }
    return 0;
}

DWORD WINAPI ApartmentReader(void* parameter) {
    Apartment& a = *static_cast<Apartment*>(parameter);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WaitForSingleObject(a.ready, INFINITE);
    IAccessible* list = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(a.window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&list));
    a.answers.push_back(hr);
    for (int k = 0; list && k < 100000; ++k) {
        long count = 0;
        hr = list->get_accChildCount(&count);
        if (a.answers.empty() || a.answers.back() != hr) a.answers.push_back(hr);
        if (hr == S_OK) SetEvent(a.answered);
        if (hr != S_OK) break;
    }
    if (list) list->Release();
    SetEvent(a.answered);
    CoUninitialize();
    InterlockedExchange(&a.done, 1);
    return 0;
}

TEST(AccessibleThreads, AReaderInItsOwnApartmentIsAnsweredWhileTheWindowGoes) {
    const long live = accessible::LiveObjects();
    Apartment a;
    a.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    a.answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads = {CreateThread(nullptr, 0, ApartmentHost, &a, 0, nullptr),
                                   CreateThread(nullptr, 0, ApartmentReader, &a, 0, nullptr)};
    ASSERT_TRUE(Join(threads)) << "a call never returned";
    CloseHandle(a.ready);
    CloseHandle(a.answered);
    std::string answers;
    for (HRESULT hr : a.answers) answers += Hex(hr) + " ";
    // The object, the count while the window is there, then disconnected.
    EXPECT_EQ(answers, Hex(S_OK) + " " + Hex(CO_E_OBJNOTCONNECTED) + " ");
    EXPECT_EQ(accessible::LiveObjects(), live);
}

}  // namespace
