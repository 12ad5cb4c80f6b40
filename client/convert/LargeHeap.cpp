#include "client/convert/LargeHeap.hpp"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace convert {

void prepareLargeHeap()
{
    // Under a limit on address space, growing the heap in big steps could fail
    // where plain malloc would not: malloc keeps its own ways there.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return;
    constexpr std::size_t kHugePage = 2u << 20;
    constexpr int kHeapStep = 256 << 20; // address space only; untouched pages cost nothing
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest that glibc accepts
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, kHeapStep);
    mallopt(M_ARENA_MAX, 1); // other threads allocate from the same heap, not from small-paged arenas

    auto* before = static_cast<char*>(sbrk(0));
    // More than the heap can hold yet, less than what malloc would map apart:
    // the heap grows by this and the step, in one piece.
    void* volatile block = std::malloc(16 << 20); // volatile: the pair must not be optimised away
    std::free(block);
    auto* after = static_cast<char*>(sbrk(0));
    const auto start = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(after);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace convert
