// The Parvelle demo's live log: what it turns on, and the archive's pages
// loaded at the top from the list's view callback.
#include "DemoLive.h"

#include "DemoArchive.h"
#include "DemoFind.h"

namespace parvelle {
namespace {

struct LiveLog {
    Day today = {};
    int pagesLoaded = 0;
    // Re-entered while an insert runs (whatever dispatches messages may
    // bring a call), the loading under way is not begun twice.
    bool loading = false;
};

LiveLog live;

// Called when the view changes what the reader sees of the list's ends.
// Each page is taller than the view, so one page usually takes the view
// away from the top again; a shorter one (a tall window) is followed by the
// next at once, or no call would come until the reader left the top.
void OnViewChanged(void* context, cListMsgs* list) {
    LiveLog& log = *static_cast<LiveLog*>(context);
    if (log.loading) return;
    log.loading = true;
    while (log.pagesLoaded < kArchivePages && list->NearTop()) {
        const ArchivePage page(log.pagesLoaded + 1, log.today);
        const int inserted = list->InsertMessages(0, page.data(), page.size());
        // Memory ran out: what came in stays, and nothing older goes above
        // a day cut short.
        if (inserted != static_cast<int>(page.size())) {
            log.pagesLoaded = kArchivePages;
            break;
        }
        ++log.pagesLoaded;
    }
    log.loading = false;
    // A search that stands has found more.
    UpdateFindCount();
}

} // namespace

void StartLiveLog(cListMsgs& list) {
    live = LiveLog();
    live.today = Today();
    list.follow = ListMsgsFollow::AtEnd;
    list.showNewBelow = true;
    list.autoScrollWhileDragging = true;
    list.viewContext = &live;
    list.viewCallback = OnViewChanged;
}

} // namespace parvelle
