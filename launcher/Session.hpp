#pragma once

#include "launcher/FrmProgress.hpp"
#include "launcher/Http.hpp"
#include "launcher/Signature.hpp"

#include <optional>

namespace launcher {

// What the launcher's routines share during one run: the limits of every
// HTTP step, the publisher's key that a release must be signed with (none: no
// update is trusted), and the progress window, which the remote query loads
// and the download advances.
struct Session {
    HttpLimits limits;
    std::optional<PublicKey> publisherKey;
    ProgressForm progress;
};

} // namespace launcher
