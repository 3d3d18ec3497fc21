/*
 * Keeps measured sizes in a hashed table that the first Store makes and Clear drops. Find and
 * Store share Hash and Lookup, so both look for a run in the same set of four slots. Both turn
 * away a null font, an empty run and one longer than longestRun; with no table, Find just answers
 * false.
 */
#include "text/WidthCache.h"

#include <cstdint>
#include <cstring>
#include <new>

unsigned cWidthCache::Hash(HFONT font, const char* text, int length) {
    // FNV-1a over the bytes, then the font.
    unsigned hash = 2166136261u;
    for (int i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    const auto handle = static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(font));
    // Folds the upper half of a 64-bit handle in, so that it counts too.
    hash ^= static_cast<unsigned>(handle ^ (static_cast<unsigned long long>(handle) >> 32));
    return hash * 16777619u;
}

const cWidthCache::Entry* cWidthCache::Lookup(unsigned hash, HFONT font, const char* text, int length) const {
    // Needs slots_ to exist. A hash of 1000 gives set 488, slots 1952 to 1955.
    const Entry* set = &slots_[(hash % setCount) * ways];
    for (unsigned way = 0; way < ways; ++way) {
        const Entry& entry = set[way];
        // An unused slot has a null font, which callers never pass, so its unset text is not read.
        // Bytes are compared because different runs can share a hash.
        if (entry.font == font && entry.hash == hash && entry.length == length &&
            std::memcmp(entry.text, text, static_cast<size_t>(length)) == 0)
            return &entry;
    }
    return nullptr;
}

bool cWidthCache::Find(HFONT font, const char* text, int length, SIZE& size) const {
    if (!slots_ || !font || length <= 0 || length > longestRun) return false;
    const Entry* entry = Lookup(Hash(font, text, length), font, text, length);
    if (!entry) return false;
    size = entry->size;
    return true;
}

// Without memory for the table nothing is stored: measuring goes on as before.
void cWidthCache::Store(HFONT font, const char* text, int length, SIZE size) {
    if (!font || length <= 0 || length > longestRun) return;
    if (!slots_) {
        slots_.reset(new (std::nothrow) Entry[slotCount]);
        nextVictim_.reset(new (std::nothrow) unsigned char[setCount]());
        if (!slots_ || !nextVictim_) {
            // Both tables go together, so testing slots_ alone tells whether the cache can be
            // used.
            slots_.reset();
            nextVictim_.reset();
            return;
        }
    }
    const unsigned hash = Hash(font, text, length);
    Entry* entry = const_cast<Entry*>(Lookup(hash, font, text, length));
    // A run already held is rewritten in place, and the set's turn does not move.
    if (!entry) {
        const unsigned set = hash % setCount;
        entry = &slots_[set * ways + nextVictim_[set]];
        nextVictim_[set] = static_cast<unsigned char>((nextVictim_[set] + 1) % ways);
    }
    entry->font = font;
    entry->hash = hash;
    entry->length = static_cast<unsigned char>(length);
    std::memcpy(entry->text, text, static_cast<size_t>(length));
    entry->size = size;
}

void cWidthCache::Clear() {
    slots_.reset();
    nextVictim_.reset();
}
