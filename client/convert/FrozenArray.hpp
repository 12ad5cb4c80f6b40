#pragma once
// An array filled once and then only read: owned when it was built at run
// time, or borrowed from a converter image linked into the program, whose
// arrays are used where they lie instead of being built at every start.

#include <span>
#include <utility>
#include <vector>

namespace convert {

template <class T>
class FrozenArray {
public:
    FrozenArray() = default;
    explicit FrozenArray(std::vector<T> items)
        : owned_(std::move(items))
        , view_(owned_)
    {
    }
    /// An array of items that outlive it, such as those of a linked image.
    static FrozenArray borrowing(std::span<const T> items)
    {
        FrozenArray array;
        array.view_ = items;
        return array;
    }

    // A moved vector keeps its buffer, so the view stays valid; a copy views its own.
    FrozenArray(FrozenArray&& other) noexcept
        : owned_(std::move(other.owned_))
        , view_(std::exchange(other.view_, {}))
    {
    }
    FrozenArray& operator=(FrozenArray&& other) noexcept
    {
        owned_ = std::move(other.owned_);
        view_ = std::exchange(other.view_, {});
        return *this;
    }
    FrozenArray(const FrozenArray& other)
        : owned_(other.owned_)
        , view_(other.owned_.empty() ? other.view_ : std::span<const T>(owned_))
    {
    }
    FrozenArray& operator=(const FrozenArray& other)
    {
        if (this != &other)
            *this = FrozenArray(other);
        return *this;
    }

    const T& operator[](std::size_t i) const { return view_[i]; }
    const T* data() const { return view_.data(); }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    std::span<const T> span() const { return view_; }

private:
    std::vector<T> owned_;
    std::span<const T> view_;
};

} // namespace convert
