#include "client/convert/TextBuilder.hpp"

#include <new>
#include <sys/mman.h>

namespace convert {
namespace {

// Buffers for whole books are mapped directly and backed by huge pages where
// the kernel allows: a 100 MB bound then costs a few dozen page faults, not
// tens of thousands. Smaller ones come from the heap.
constexpr std::size_t kMapFrom = 8u << 20;

} // namespace

TextBuilder::TextBuilder(std::size_t capacity)
{
    allocate(capacity);
}

TextBuilder::TextBuilder(TextBuilder&& other) noexcept
    : data_(other.data_)
    , end_(other.end_)
    , capacity_(other.capacity_)
    , mappedBytes_(other.mappedBytes_)
{
    other.data_ = other.end_ = nullptr;
    other.capacity_ = other.mappedBytes_ = 0;
}

TextBuilder::~TextBuilder()
{
    release();
}

void TextBuilder::reset(std::size_t capacity)
{
    if (capacity > capacity_) {
        release();
        allocate(capacity);
    }
    end_ = data_;
}

void TextBuilder::allocate(std::size_t capacity)
{
    const std::size_t bytes = (capacity + kSlack) * sizeof(char16_t);
    if (bytes >= kMapFrom) {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        madvise(mapped, bytes, MADV_HUGEPAGE);
        mappedBytes_ = bytes;
        data_ = static_cast<char16_t*>(mapped);
    } else {
        data_ = new char16_t[capacity + kSlack];
        mappedBytes_ = 0;
    }
    end_ = data_;
    capacity_ = capacity;
}

void TextBuilder::release()
{
    if (mappedBytes_ != 0)
        munmap(data_, mappedBytes_);
    else
        delete[] data_;
    data_ = end_ = nullptr;
    capacity_ = mappedBytes_ = 0;
}

void TextBuilder::appendLong(std::u16string_view s)
{
    std::memcpy(end_, s.data(), s.size() * sizeof(char16_t));
    end_ += s.size();
}

} // namespace convert
