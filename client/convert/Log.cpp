/*
 * The environment variable is read only once, on the first warning, so setting it later has no
 * effect.
 */
#include "client/convert/Log.hpp"

#include <cstdio>
#include <cstdlib>

namespace convert {

void logWarning(std::string_view message)
{
    static const bool enabled = std::getenv("MARVISTEN_LOG") != nullptr;
    if (enabled)
        std::fprintf(stderr, "convert: %.*s\n", static_cast<int>(message.size()), message.data());
}

} // namespace convert
