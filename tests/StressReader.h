// A screen reader on a thread of its own, for the randomized test: it asks
// the list's window for its object again and again and reads it (counts,
// names, places, states, children, hit tests), while the test's thread adds,
// resizes, restyles and destroys. It only reads, so the test's model of the
// control stays true; it keeps an object now and then across rounds, so
// that objects outlive their window. Every call returns; what each returned
// is counted.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

class StressReader {
public:
    StressReader() = default;
    StressReader(const StressReader&) = delete;
    StressReader& operator=(const StressReader&) = delete;
    ~StressReader() { Stop(); }

    void Start(uint64_t seed, bool multithreaded) {
        seed_ = seed;
        multithreaded_ = multithreaded;
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    bool Running() const { return thread_.joinable(); }

    // The window it reads; null: none for now.
    void Target(HWND window) { target_ = window; }

    // While paused the reader makes no call, so that no send of its own
    // waits for the test's thread. Pause returns once the reader is between
    // calls; it pumps meanwhile, since a call in flight may wait for this
    // thread. False when that took longer than `seconds`.
    bool Pause(double seconds, void (*pump)()) {
        paused_ = true;
        const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
        while (!idle_) {
            if (GetTickCount64() > until) return false;
            pump();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        return true;
    }
    void Resume() { paused_ = false; }

    // Ends the thread, pumping while its last call may wait for this one.
    bool Stop(double seconds = 5.0, void (*pump)() = nullptr) {
        if (!thread_.joinable()) return true;
        stop_ = true;
        paused_ = false;
        const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
        while (!finished_) {
            if (GetTickCount64() > until) {
                thread_.detach();
                return false;
            }
            if (pump) pump();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        thread_.join();
        return true;
    }

    long Calls() const { return calls_; }
    long Disconnected() const { return disconnected_; }
    // Results no IAccessible method of a list should give (a crash shows
    // as one of these where the system swallowed it).
    long Odd() const { return odd_; }
    const std::string& FirstOdd() const { return firstOdd_; }

private:
    void Run() {
        CoInitializeEx(nullptr, multithreaded_ ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
        std::mt19937_64 random(seed_);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        IAccessible* kept = nullptr;
        while (!stop_) {
            if (paused_) {
                idle_ = true;
                Sleep(1);
                continue;
            }
            idle_ = false;
            if (paused_) continue;
            HWND window = target_;
            IAccessible* list = nullptr;
            if (window && pick(0, 3) != 0) {
                HRESULT result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                            __uuidof(IAccessible), reinterpret_cast<void**>(&list));
                if (FAILED(result)) list = nullptr;
            }
            if (list) ReadList(list, pick);
            if (kept && pick(0, 2) == 0) {
                // Read what may belong to a window that is gone by now.
                ReadObject(kept, pick);
                kept->Release();
                kept = nullptr;
            }
            if (list) {
                if (!kept && pick(0, 4) == 0) kept = list;
                else list->Release();
            }
            idle_ = true;
            Sleep(static_cast<DWORD>(pick(0, 2)));
        }
        if (kept) kept->Release();
        CoUninitialize();
        finished_ = true;
    }

    template <class Pick>
    void ReadList(IAccessible* list, Pick& pick) {
        long count = 0;
        if (Check(list->get_accChildCount(&count), "get_accChildCount") != S_OK) return;
        for (int round = pick(1, 4); round > 0 && !stop_ && !paused_; --round) {
            VARIANT child;
            VariantInit(&child);
            child.vt = VT_I4;
            // Now and then an id past the end, or the list itself.
            child.lVal = count > 0 ? pick(0, static_cast<int>(count) + 1) : pick(0, 1);
            ReadChild(list, child, pick);
            IDispatch* dispatch = nullptr;
            if (Check(list->get_accChild(child, &dispatch), "get_accChild") == S_OK && dispatch) {
                IAccessible* message = nullptr;
                if (SUCCEEDED(dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&message)))) {
                    ReadObject(message, pick);
                    message->Release();
                }
                dispatch->Release();
            }
        }
        VARIANT result;
        VariantInit(&result);
        Check(list->accHitTest(pick(-100, 2000), pick(-100, 2000), &result), "accHitTest");
        VariantClear(&result);
        Check(list->get_accFocus(&result), "get_accFocus");
        VariantClear(&result);
        Check(list->get_accSelection(&result), "get_accSelection");
        VariantClear(&result);
    }

    // A message object (or any object): its own properties and its links.
    template <class Pick>
    void ReadObject(IAccessible* object, Pick& pick) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        ReadChild(object, self, pick);
        long links = 0;
        if (Check(object->get_accChildCount(&links), "get_accChildCount") == S_OK && links > 0) {
            VARIANT link;
            VariantInit(&link);
            link.vt = VT_I4;
            link.lVal = pick(1, static_cast<int>(links) + 1);
            ReadChild(object, link, pick);
        }
        VARIANT next;
        VariantInit(&next);
        Check(object->accNavigate(pick(NAVDIR_UP, NAVDIR_LASTCHILD), self, &next), "accNavigate");
        VariantClear(&next);
    }

    template <class Pick>
    void ReadChild(IAccessible* object, VARIANT child, Pick& pick) {
        BSTR text = nullptr;
        if (Check(object->get_accName(child, &text), "get_accName") == S_OK) SysFreeString(text);
        text = nullptr;
        if (Check(object->get_accValue(child, &text), "get_accValue") == S_OK) SysFreeString(text);
        VARIANT value;
        VariantInit(&value);
        Check(object->get_accRole(child, &value), "get_accRole");
        VariantClear(&value);
        Check(object->get_accState(child, &value), "get_accState");
        VariantClear(&value);
        long x, y, w, h;
        Check(object->accLocation(&x, &y, &w, &h, child), "accLocation");
        if (pick(0, 3) == 0) {
            text = nullptr;
            if (Check(object->get_accDefaultAction(child, &text), "get_accDefaultAction") == S_OK)
                SysFreeString(text);
        }
    }

    HRESULT Check(HRESULT result, const char* method) {
        ++calls_;
        switch (result) {
            case S_OK:
            case S_FALSE:
            case E_INVALIDARG:
            case DISP_E_MEMBERNOTFOUND:
            case E_NOTIMPL:
                break;
            case CO_E_OBJNOTCONNECTED:
            case RPC_E_DISCONNECTED:
                ++disconnected_;
                break;
            default:
                if (odd_++ == 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%s returned 0x%08lx", method, static_cast<unsigned long>(result));
                    firstOdd_ = line;
                }
        }
        return result;
    }

    uint64_t seed_ = 0;
    bool multithreaded_ = true;
    std::thread thread_;
    std::atomic<HWND> target_{nullptr};
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> idle_{true};
    std::atomic<bool> finished_{false};
    std::atomic<long> calls_{0};
    std::atomic<long> disconnected_{0};
    std::atomic<long> odd_{0};
    std::string firstOdd_;
};
