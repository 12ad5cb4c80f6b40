#pragma once

#include "launcher/FrmProgress.hpp"
#include "launcher/Http.hpp"
#include "launcher/Signature.hpp"

#include "platform/FileTime.hpp"

#include <functional>
#include <optional>

namespace launcher {

// What the launcher's routines share during one run: the limits of every
// HTTP step, the publisher's key that a release must be signed with (none: no
// update is trusted), the progress window, which the remote query loads and
// the download advances, and the clock that dates from the server are held
// against (the tests set their own).
struct Session {
    HttpLimits limits;
    std::optional<PublicKey> publisherKey;
    ProgressForm progress;
    std::function<platform::FileTime()> clock = platform::currentFileTime;
};

} // namespace launcher
