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
    };
    struct Question {
        QString title;
        QString text;
    };

    std::deque<bool> yesNoAnswers;
    /// Called with every message box as it is shown; a test may throw from it.
    std::function<void(const QString& text)> onMessage;

    std::vector<Message> messages;
    std::vector<Question> questions;

    void messageBox(QWidget*, platform::MessageIcon icon, const QString& title, const QString& text) override
    {
        messages.push_back({icon, title, text});
        if (onMessage)
            onMessage(text);
    }

    bool askYesNo(QWidget*, const QString& title, const QString& text) override
    {
        questions.push_back({title, text});
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
};
