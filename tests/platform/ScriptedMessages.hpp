#pragma once
// A MessageHost that answers from a script instead of showing message boxes,
// and keeps every box so that tests can check what was shown or asked.
// A question without a scripted answer is answered No.

#include "platform/MessageHost.hpp"

#include <deque>
#include <functional>
#include <vector>

class ScriptedMessages : public virtual platform::MessageHost {
public:
    struct Message {
        platform::MessageIcon icon;
        QString title;
        QString text;
        QWidget* owner;
    };
    struct Question {
        QString title;
        QString text;
        QWidget* owner;
    };

    std::deque<bool> yesNoAnswers;
    /// Called with every message box as it is shown; a test may throw from it.
    std::function<void(const QString& text)> onMessage;

    std::vector<Message> messages;
    std::vector<Question> questions;

    void messageBox(QWidget* owner, platform::MessageIcon icon, const QString& title, const QString& text) override
    {
        messages.push_back({icon, title, text, owner});
        if (onMessage)
            onMessage(text);
    }

    bool askYesNo(QWidget* owner, const QString& title, const QString& text) override
    {
        questions.push_back({title, text, owner});
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
};
