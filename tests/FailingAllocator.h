// Replaces the program's global operator new with one that fails on request,
// to run out of memory at each allocation in turn. It defines the
// replacement functions: include it in one source file of a test program
// only, and only in programs that test running out of memory.
#pragma once

#include <cstdlib>
#include <new>

namespace failing_allocator {

// The allocation that fails: after `left` more succeed; -1 never.
inline long left = -1;
inline bool failed = false;

inline void* Allocate(std::size_t size) {
    if (left == 0) {
        left = -1;
        failed = true;
        throw std::bad_alloc();
    }
    if (left > 0) --left;
    void* memory = std::malloc(size ? size : 1);
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace failing_allocator

// Fails the allocation after `succeeding` more, for the coming operation.
inline void FailAfter(long succeeding) {
    failing_allocator::failed = false;
    failing_allocator::left = succeeding;
}
// True when the armed failure happened; disarms.
inline bool Failed() {
    failing_allocator::left = -1;
    return failing_allocator::failed;
}

void* operator new(std::size_t size) { return failing_allocator::Allocate(size); }
void* operator new[](std::size_t size) { return failing_allocator::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failing_allocator::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failing_allocator::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
