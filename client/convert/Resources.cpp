/*
 * Finds an embedded resource by a linear scan of the generated table, comparing names character by
 * character with std::tolower. It returns a view of the first matching entry's bytes.
 */
#include "client/convert/Resources.hpp"

#include "client/convert/ResourceList.hpp"

#include <algorithm>
#include <cctype>

namespace convert {

std::optional<std::string_view> findResource(std::string_view name)
{
    const auto sameName = [name](const EmbeddedResource& resource) {
        const std::string_view candidate(resource.name);
        // Two-range std::equal also compares lengths, so a name that is only a prefix of a
        // resource name does not match.
        return std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    const auto* end = kEmbeddedResources + kEmbeddedResourceCount;
    const auto* found = std::find_if(kEmbeddedResources, end, sameName);
    if (found == end)
        return std::nullopt;
    return std::string_view(found->begin, static_cast<std::size_t>(found->end - found->begin));
}

} // namespace convert
