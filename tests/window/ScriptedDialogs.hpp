#pragma once
// A DialogHost that answers from a script instead of showing dialogs, and
// keeps every request so that tests can check what the wrappers asked for.
// A dialog without a scripted answer is cancelled; message boxes are kept as
// ScriptedMessages keeps them.

#include "client/window/Dialogs.hpp"
#include "tests/platform/ScriptedMessages.hpp"

#include <deque>
#include <vector>

class ScriptedDialogs final : public client::DialogHost, public ScriptedMessages {
public:
    std::deque<QString> fileAnswers;
    std::deque<std::optional<client::ColorRef>> colorAnswers;
    std::deque<std::optional<client::FontDialogResult>> fontAnswers;

    std::vector<client::FileDialogRequest> fileRequests;
    std::vector<client::ColorDialogRequest> colorRequests;
    std::vector<client::FontDialogRequest> fontRequests;

    QString fileDialog(QWidget*, const client::FileDialogRequest& request) override
    {
        fileRequests.push_back(request);
        return next(fileAnswers).value_or(QString());
    }

    std::optional<client::ColorRef> colorDialog(QWidget*, const client::ColorDialogRequest& request) override
    {
        colorRequests.push_back(request);
        return next(colorAnswers).value_or(std::nullopt);
    }

    std::optional<client::FontDialogResult> fontDialog(QWidget*, const client::FontDialogRequest& request) override
    {
        fontRequests.push_back(request);
        return next(fontAnswers).value_or(std::nullopt);
    }

private:
    template <typename T> static std::optional<T> next(std::deque<T>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
