#pragma once
// Data that travels inside the program, read by name like the resources of a
// Windows program. The bytes are linked into the executable (see
// EmbeddedResources.cmake), so no file beside the program can be missing.

#include <optional>
#include <string_view>

namespace convert {

/// The bytes of the embedded resource `name`, matched without regard to case:
/// findResource("distinctword") finds "DistinctWord". nullopt when there is none.
std::optional<std::string_view> findResource(std::string_view name);

} // namespace convert
