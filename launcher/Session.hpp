#pragma once

#include "launcher/FrmProgress.hpp"
#include "launcher/Http.hpp"
#include "launcher/Signature.hpp"

namespace launcher {

// What the launcher's routines share during one run: the limits of every
// HTTP step, the publisher's key that a download must be signed with, and the
// progress window, which the remote query loads and the download advances.
struct Session {
    HttpLimits limits;
    PublicKey publisherKey{};
    ProgressForm progress;
};

} // namespace launcher
