#include "vel_memory_sys.h"

#include "vel_host/mem.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr std::size_t PAGE_BYTES = 4096;
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Below this the process's allocator recycles memory well by itself.
constexpr std::size_t SMALLEST_BLOCK_BYTES = std::size_t{64} << 10;

// So that a round of hold runs, one for each corner, does not cost the setup runs their blocks.
constexpr unsigned MOST_IDLE_CALLS = 3;

[[gnu::init_priority(101)]] const MEM_INITIALIZER g_memory_initializer(VEL_MODULE_NAME);

// Few sizes, so that one table's block often fits the next: powers of two up to a huge page, then whole huge pages.
std::size_t block_bytes_for(std::size_t bytes)
{
    return bytes < HUGE_PAGE_BYTES ? std::bit_ceil(bytes) : vel_round_up(bytes, HUGE_PAGE_BYTES);
}

// Null if the system has no room. Recent kernels align a mapping of whole huge pages by themselves; on others its two
// ends get small pages.
void* map_block(std::size_t bytes)
{
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return nullptr;
    }
    if (bytes >= HUGE_PAGE_BYTES) {
        madvise(block, bytes, MADV_HUGEPAGE);
    }
    return block;
}

// The blocks that no table uses, chained through their own first bytes so that giving one back cannot fail. It needs
// neither construction nor destruction, and so serves tables that are freed while the process exits.
class IDLE_BLOCKS {
public:
    // Returns whether it keeps the block.
    bool put(void* block, std::size_t bytes)
    {
        const std::scoped_lock lock(m_mutex);
        if (m_is_in_call) {
            m_first = new (block) HEADER{m_first, bytes, m_call};
            ASAN_POISON_MEMORY_REGION(m_first + 1, bytes - sizeof(HEADER));
        }
        return m_is_in_call;
    }

    // Null between calls, or if there is none of that size.
    void* take(std::size_t bytes)
    {
        const std::scoped_lock lock(m_mutex);
        HEADER*& latest = find_latest(bytes);
        return m_is_in_call && latest ? unlink(latest) : nullptr;
    }

    void begin_call()
    {
        const std::scoped_lock lock(m_mutex);
        m_is_in_call = true;
        ++m_call;
    }

    // The blocks of one size stay or go together, since how many a call needs at once varies with its threads' timing.
    void end_call()
    {
        const std::scoped_lock lock(m_mutex);
        m_is_in_call = false;
        const auto is_stale = [&](const HEADER* block) { return m_call - block->m_last_call > MOST_IDLE_CALLS; };
        unmap_if([&](const HEADER* block) { return is_stale(block) && is_stale(find_latest(block->m_bytes)); });
    }

    void unmap_all()
    {
        const std::scoped_lock lock(m_mutex);
        unmap_if([](const HEADER*) { return true; });
    }

private:
    struct HEADER {
        HEADER* m_next;
        std::size_t m_bytes;
        unsigned m_last_call;
    };

    // The link to the block of that size that was used last, and may still be in a cache; or the end of the chain.
    HEADER*& find_latest(std::size_t bytes)
    {
        HEADER** link = &m_first;
        while (*link && (*link)->m_bytes != bytes) {
            link = &(*link)->m_next;
        }
        return *link;
    }

    static HEADER* unlink(HEADER*& link)
    {
        ASAN_UNPOISON_MEMORY_REGION(link, link->m_bytes);
        return std::exchange(link, link->m_next);
    }

    template <class CONDITION>
    void unmap_if(const CONDITION& condition)
    {
        for (HEADER** link = &m_first; *link;) {
            if (condition(*link)) {
                HEADER* block = unlink(*link);
                munmap(block, block->m_bytes);
            } else {
                link = &(*link)->m_next;
            }
        }
    }

    std::mutex m_mutex;
    HEADER* m_first = nullptr;
    unsigned m_call = 0;
    bool m_is_in_call = false;
};

constinit IDLE_BLOCKS g_idle_blocks;

} // namespace

void* VEL_TABLE_MEMORY::allocate(std::size_t bytes)
{
    if (bytes < SMALLEST_BLOCK_BYTES) {
        return ::operator new(bytes);
    }
    const std::size_t block_bytes = block_bytes_for(bytes);
    if (void* block = g_idle_blocks.take(block_bytes)) {
        return block;
    }
    if (void* block = map_block(block_bytes)) {
        return block;
    }

    // Idle blocks of other sizes may be all that is in the way.
    release_idle_blocks();
    if (void* block = map_block(block_bytes)) {
        return block;
    }
    throw std::bad_alloc();
}

void VEL_TABLE_MEMORY::deallocate(void* block, std::size_t bytes) noexcept
{
    if (bytes < SMALLEST_BLOCK_BYTES) {
        ::operator delete(block);
    } else if (!g_idle_blocks.put(block, block_bytes_for(bytes))) {
        munmap(block, block_bytes_for(bytes));
    }
}

void VEL_TABLE_MEMORY::begin_call() noexcept
{
    g_idle_blocks.begin_call();
}

void VEL_TABLE_MEMORY::end_call() noexcept
{
    g_idle_blocks.end_call();
}

void VEL_TABLE_MEMORY::release_idle_blocks() noexcept
{
    g_idle_blocks.unmap_all();
}

// The pages are written to, because merely mapping them leaves a second fault to the first write under a hypervisor.
void VEL_TABLE_MEMORY::prefault(void* memory, std::size_t bytes)
{
    constexpr std::size_t PAGES_PER_TASK = 64;
    if (bytes < HUGE_PAGE_BYTES || !std::align(PAGE_BYTES, PAGE_BYTES, memory, bytes)) {
        return;
    }
    const std::size_t pages = bytes / PAGE_BYTES;
    madvise(memory, pages * PAGE_BYTES, MADV_HUGEPAGE);
    const auto touch = [&](VEL_POSITION page) { static_cast<volatile char*>(memory)[page.value() * PAGE_BYTES] = 0; };
    vel_parallel_for(VEL_POSITION::narrow(pages), touch, PAGES_PER_TASK);
}
