#pragma once
// The converter image: the converter's indexes and replacement texts as they
// lie in memory, written at build time and used in place at run time. A
// sequence of values and arrays, each array a count followed by its items,
// aligned to eight bytes. The image is only read by the program it was built
// with, so it keeps that program's byte order and type sizes.

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace convert {

/// An image that is not one this program wrote.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kImageMagic = "MVCONV01";

class ImageWriter {
public:
    ImageWriter() { bytes_.append(kImageMagic); }

    void value(std::uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }

    template <class T>
    void array(std::span<const T> items)
    {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
        value(items.size());
        bytes_.append(reinterpret_cast<const char*>(items.data()), items.size_bytes());
        bytes_.append((8 - bytes_.size() % 8) % 8, '\0');
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class ImageReader {
public:
    /// bytes must begin at an address aligned to eight.
    explicit ImageReader(std::string_view bytes)
        : bytes_(bytes)
    {
        if (reinterpret_cast<std::uintptr_t>(bytes.data()) % 8 != 0)
            throw ImageError("converter image: not aligned");
        if (!bytes.starts_with(kImageMagic))
            throw ImageError("converter image: not an image of this program");
        pos_ = kImageMagic.size();
    }

    std::uint64_t value()
    {
        std::uint64_t v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }

    template <class T>
    std::span<const T> array()
    {
        const std::uint64_t count = value();
        if (count > (bytes_.size() - pos_) / sizeof(T))
            throw ImageError("converter image: truncated");
        const auto* items = reinterpret_cast<const T*>(take(count * sizeof(T)));
        take((8 - pos_ % 8) % 8);
        return {items, static_cast<std::size_t>(count)};
    }

    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    const char* take(std::size_t size)
    {
        if (size > bytes_.size() - pos_)
            throw ImageError("converter image: truncated");
        const char* at = bytes_.data() + pos_;
        pos_ += size;
        return at;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

} // namespace convert
