#pragma once

// An EMF file as libUEMF reads it, without our reader: a fault that the
// recorder writes and our reader mirrors still shows up here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace meta::test {

struct UemfWalk {
    std::vector<std::string> problems; // empty when libUEMF accepts the file
    std::vector<std::size_t> offsets;  // where each record starts, header first
};

// Walks the record chain with libUEMF's own checks: every record fits the
// file (U_emf_record_sizeok) and its counts and offsets stay inside it
// (U_emf_record_safe); its size is a multiple of four; the first is a header
// with the EMF signature and version whose byte and record counts are the
// file's; the last, and only the last, is an end record whose final field is
// its own size.
UemfWalk walkWithUemf(std::span<const std::uint8_t> data);

// The fixed part of the record at offset as libUEMF's structure T, or nothing
// when it does not fit into data.
template <typename T> std::optional<T> uemfRecord(std::span<const std::uint8_t> data, std::size_t offset)
{
    if (offset > data.size() || data.size() - offset < sizeof(T))
        return std::nullopt;
    T out;
    std::memcpy(&out, data.data() + offset, sizeof(T));
    return out;
}

} // namespace meta::test
