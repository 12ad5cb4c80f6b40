#pragma once

// The CUPS scheduler, asked directly: which queue is the user's default at
// this moment, and handing a finished document to a queue with the
// scheduler's own answer. Qt's print engine hands its documents over without
// looking at the answer, so a job the scheduler never took looked printed.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace platform::cups {

// The user's default queue as libcups decides it (the LPDEST or PRINTER
// variable, the user's lpoptions, then the scheduler's own default).
struct DefaultQueue {
    enum Status {
        Found,       // queue names it
        NoneSet,     // the scheduler answered, and no queue is the default (or the one named does not exist)
        Unreachable, // no scheduler answered
    };
    Status status = NoneSet;
    QString queue;
    QString reason; // NoneSet and Unreachable: the scheduler's or the connection's words
};

DefaultQueue lookUpDefaultQueue();

using JobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// What the scheduler did with a document.
struct Job {
    int id = 0;        // the scheduler's number for the job; 0 when it did not take it
    QString refusal;   // id 0: why, in the scheduler's or the connection's words
    bool held = false; // taken, but the queue is paused and keeps it until it is resumed
};

// Sends the document in file to queue as one job named title, with options
// such as {"media", "A4"}, and returns what the scheduler answered. Waits at
// most a few seconds for a scheduler that does not answer.
Job submitJob(const QString& queue, const QString& file, const QString& title, const JobOptions& options);

} // namespace platform::cups
