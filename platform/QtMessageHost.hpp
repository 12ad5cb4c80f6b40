#pragma once

#include "platform/MessageHost.hpp"

namespace platform {

// The message boxes of MessageHost as QMessageBox, with plain text. Other hosts
// that show more dialogs derive from it to share these two.
class QtMessageHost : public virtual MessageHost {
public:
    void messageBox(QWidget* owner, MessageIcon icon, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* owner, const QString& title, const QString& text) override;
};

} // namespace platform
