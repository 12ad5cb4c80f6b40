#pragma once

#include <QString>

namespace meta {

// Where the page engine's few messages to the user go. The program shows them
// in a message box with an OK button; tests record them.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text, const QString& title) = 0;
};

// Writes messages to the log (category "marvisten.meta") where no window can
// show them.
class LogMessageSink final : public MessageSink {
public:
    void showMessage(const QString& text, const QString& title) override;
};

} // namespace meta
