#pragma once
// A text written front to back into a buffer of a size known in advance. The
// passes and layouts know an upper bound for their result; reserving it up front
// and writing without growth checks or zero-filling keeps a whole book's
// conversion to a few passes over memory. Pages of the bound that stay unused
// are never touched.

#include <cstring>
#include <string_view>

namespace convert {

class TextBuilder {
public:
    /// A builder for at most capacity characters; writing more is a fault of the caller.
    explicit TextBuilder(std::size_t capacity = 0);
    ~TextBuilder();

    /// Empties the builder for at most capacity characters, keeping its buffer
    /// when that is large enough: a buffer used again costs no page faults.
    void reset(std::size_t capacity);
    TextBuilder(TextBuilder&& other) noexcept;
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;
    TextBuilder& operator=(TextBuilder&&) = delete;

    void push(char16_t c) { *end_++ = c; }

    void append(std::u16string_view s)
    {
        if (s.size() <= 8) {
            for (const char16_t c : s)
                *end_++ = c;
        } else {
            appendLong(s);
        }
    }

    /// Appends the first length (at most kShortCopy) of the kShortCopy
    /// characters at source, copying them all at once: source must hold that
    /// many readable characters. Readings are that short.
    static constexpr std::size_t kShortCopy = 16;
    void appendShort(const char16_t* source, std::size_t length)
    {
        std::memcpy(end_, source, kShortCopy * sizeof(char16_t));
        end_ += length;
    }

    /// Drops what was written after the first `size` characters.
    void truncate(std::size_t size) { end_ = data_ + size; }

    std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
    std::u16string_view view() const { return {data_, size()}; }
    /// The text written so far, to change in place (its length stays).
    char16_t* data() { return data_; }

private:
    // Out of line: inlined with short constant texts, GCC warns of reads it
    // cannot prove unreachable.
    [[gnu::noinline]] void appendLong(std::u16string_view s);

    static constexpr std::size_t kSlack = kShortCopy; // room for appendShort's whole copy at the end

    void allocate(std::size_t capacity);
    void release();

    char16_t* data_ = nullptr;
    char16_t* end_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t mappedBytes_ = 0; // non-zero when the buffer was mapped from the kernel
};

} // namespace convert
