#pragma once
// The table of embedded resources that embed_resources() generates.

#include <cstddef>

namespace convert {

struct EmbeddedResource {
    const char* name;
    const char* begin;
    const char* end;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

} // namespace convert
