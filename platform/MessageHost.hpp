#pragma once
// Message boxes behind an interface, so that the programs' tests can answer
// them from a script. QtMessageHost shows them with Qt's own message box.

#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Critical };

// Shows message boxes; every call is modal and returns once the user answered.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    // A message box with one OK button.
    virtual void messageBox(QWidget* owner, MessageIcon icon, const QString& title, const QString& text) = 0;
    // A question with the buttons Yes and No and no icon; true when the answer
    // is Yes. Closing the box answers No.
    virtual bool askYesNo(QWidget* owner, const QString& title, const QString& text) = 0;
};

} // namespace platform
