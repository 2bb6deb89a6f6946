// ReallocableArray: a contiguous growable array of plain elements (record addresses, item
// pointers, free-block entries) that reports allocation failure instead of throwing.
//
// Counts and capacities are int32_t. Sizes that come from a file are refused when they are
// negative, when rounding them up to the growth step leaves the int32_t range, or when their
// byte size does not fit 32 bits; the array is then left as it was.
#ifndef QUARNEL_ARRAY_H
#define QUARNEL_ARRAY_H

#include <stdint.h>
#include <stdlib.h>

#include <type_traits>

template <typename T, int32_t Step> class ReallocableArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved with realloc");
    static_assert(Step > 0, "the growth step must be positive");

public:
    ReallocableArray() = default;
    ~ReallocableArray() { FreeAll(); }
    ReallocableArray(const ReallocableArray&) = delete;
    ReallocableArray& operator=(const ReallocableArray&) = delete;

    // The new last element, set to zero, or null when the array cannot grow (nothing changes).
    T* AddSlot() {
        if (count_ == capacity_ && !Grow(Step))
            return nullptr;
        T* slot = &data_[count_];
        *slot = T();
        ++count_;
        return slot;
    }

    // Room for n more elements, n rounded up to whole steps. False (array unchanged) when the
    // memory cannot be had or the size is out of range.
    bool Grow(int32_t n) {
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        const int64_t rounded = (static_cast<int64_t>(n) + Step - 1) / Step * Step;
        if (rounded > INT32_MAX)
            return false;
        if (!data_)
            return Allocate(static_cast<int32_t>(rounded));
        const int64_t capacity = capacity_ + rounded;
        size_t bytes = 0;
        if (!ByteSize(capacity, &bytes))
            return false;
        T* grown = static_cast<T*>(realloc(data_, bytes));
        if (!grown)
            return false;
        data_ = grown;
        capacity_ = static_cast<int32_t>(capacity);
        return true;
    }

    // FreeAll, then room for exactly n elements, count 0. Allocate(0) succeeds with no buffer.
    // False when the memory cannot be had or n is out of range; the array is then empty.
    bool Allocate(int32_t n) {
        FreeAll();
        size_t bytes = 0;
        if (!ByteSize(n, &bytes))
            return false;
        if (bytes == 0)
            return true;
        data_ = static_cast<T*>(malloc(bytes));
        if (!data_)
            return false;
        capacity_ = n;
        return true;
    }

    // Frees the buffer without destroying elements.
    void FreeAll() {
        free(data_);
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    // Forgets the last element (not destroyed); nothing when empty.
    void DropLast() {
        if (count_ > 0)
            --count_;
    }

    // Removes element i (not destroyed), moving the later ones down; an index out of range is
    // ignored.
    void RemoveAt(int32_t i) {
        if (i < 0 || i >= count_)
            return;
        for (int32_t k = i + 1; k < count_; ++k)
            data_[k - 1] = data_[k];
        --count_;
    }

    // Element i; the caller guarantees 0 <= i < count.
    T& GetAt(int32_t i) { return data_[i]; }
    const T& GetAt(int32_t i) const { return data_[i]; }

    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return capacity_; }
    T* GetData() { return data_; }
    const T* GetData() const { return data_; }

private:
    static bool ByteSize(int64_t n, size_t* bytes) {
        if (n < 0 || n > INT32_MAX)
            return false;
        const uint64_t total = static_cast<uint64_t>(n) * sizeof(T);
        if (total > UINT32_MAX || total > SIZE_MAX)
            return false;
        *bytes = static_cast<size_t>(total);
        return true;
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

#endif // QUARNEL_ARRAY_H
