/*
 * Talks to the CUPS scheduler through libcups. Each call opens its own connection to the
 * configured server; unique_ptr deleters close it and free destinations. lookUpDefaultQueue
 * reports a default queue, no default, or an unreachable scheduler. submitJob prints a file to a
 * queue and then asks whether that queue is stopped. Failures carry libcups's last error text.
 */
#include "platform/CupsScheduler.hpp"

#include "platform/Logging.hpp"

#include <QFile>

#include <cups/cups.h>

#include <memory>

namespace platform::cups {

namespace {

// A scheduler on this machine answers at once; one elsewhere (client.conf)
// gets this long before it counts as unreachable.
constexpr int kConnectMilliseconds = 5000;

// The deleters let every early return close the connection and free the destination.
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestFree>;

QString lastError()
{
    return QString::fromLocal8Bit(cupsLastErrorString());
}

// A connection to the scheduler the user's configuration names; null, with
// libcups's last error saying why, when none answers.
Connection connectToScheduler()
{
    // cancel stays 0, so only the timeout ends the wait for a connection.
    int cancel = 0;
    return Connection(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMilliseconds, &cancel));
}

QString optionOf(const cups_dest_t& dest, const char* name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

} // namespace

DefaultQueue lookUpDefaultQueue()
{
    DefaultQueue found;
    const Connection http = connectToScheduler();
    if (!http) {
        found.status = DefaultQueue::Unreachable;
        found.reason = lastError();
        return found;
    }
    const Destination dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (!dest) {
        // A missing destination counts as NoneSet unless libcups reports the service as
        // unavailable, so a scheduler that went away is not taken for a setup without a default.
        found.status =
            cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? DefaultQueue::Unreachable : DefaultQueue::NoneSet;
        found.reason = lastError();
        return found;
    }
    found.status = DefaultQueue::Found;
    found.queue = QString::fromUtf8(dest->name);
    return found;
}

Job submitJob(const QString& queue, const QString& file, const QString& title, const JobOptions& options)
{
    Job job;
    const Connection http = connectToScheduler();
    if (!http) {
        job.refusal = lastError();
        return job;
    }
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // The option structs point into the byte arrays of options without copying, so options must
    // outlive the print call.
    for (const auto& [name, value] : options)
        cupsOptions.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    const QByteArray name = queue.toUtf8();
    job.id = cupsPrintFile2(http.get(), name.constData(), QFile::encodeName(file).constData(),
                            title.toUtf8().constData(), int(cupsOptions.size()), cupsOptions.data());
    // cupsPrintFile2 returns 0 on failure; any other value is the job id.
    if (job.id == 0) {
        job.refusal = lastError();
        return job;
    }
    // A stopped queue takes jobs and keeps them until someone resumes it.
    if (const Destination dest{cupsGetNamedDest(http.get(), name.constData(), nullptr)})
        job.held = optionOf(*dest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
    qCInfo(lcPlatform) << "job" << job.id << "queued on" << queue << (job.held ? "(queue paused)" : "");
    return job;
}

} // namespace platform::cups
