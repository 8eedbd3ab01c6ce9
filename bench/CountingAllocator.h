#pragma once
// Counts every heap allocation in the process, so that a benchmark can tell
// whether its loop allocates at all. The global operator new and delete are
// replaced here: include this header in exactly one source file of a
// benchmark executable (each benchmark is one file).

#include <atomic>
#include <cstdlib>
#include <new>

namespace quillarn_bench {
inline std::atomic<long> allocations{0};
} // namespace quillarn_bench

// GCC cannot see that these frees pair with the malloc below and warns about
// a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    quillarn_bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
