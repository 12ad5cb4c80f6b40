#pragma once
// Plain text files as the panes import and export them.

#include "client/convert/InputText.hpp"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace client {

/// Files larger than this are not imported.
inline constexpr qint64 kMaxImportBytes = 64 << 20;

/// The text of an imported file, decoded as the command line decodes its
/// input (convert::decodeInputText): UTF-8 or GBK, whichever the bytes read
/// more like, or UTF-16 after its byte-order mark, every NUL a blank; bytes
/// that are no character become U+FFFD, and replacedBytes, when given, counts
/// them. "a\0b" gives u"a b"; "\xCE\xC4"
/// (GBK) gives u"文"; "\xE6\x96\x87" gives u"文"; "\xCE\xAA\xCA\xB2\xC3\xB4"
/// (GBK, and valid UTF-8) gives u"为什么".
QString decodeImportedText(QByteArrayView bytes, quint64* replacedBytes = nullptr);

/// The bytes of an exported text: GBK with every line break as CR LF. A text
/// holding a character that GBK cannot express (upper-case toned vowels such
/// as À, for instance) is written as UTF-8 instead, so that nothing is lost.
QByteArray encodeExportedText(const QString& text);

/// The bytes of a file for import; nullopt with a message for the user when it
/// cannot be read or is larger than kMaxImportBytes, and without one when
/// `stop` was requested meanwhile.
std::optional<QByteArray> readImportBytes(const QString& path, QString& error, std::stop_token stop = {});

/// Reads and decodes a file for import; nullopt with a message for the user
/// when it cannot be read or is larger than kMaxImportBytes.
std::optional<QString> readTextFile(const QString& path, QString& error, quint64* replacedBytes = nullptr);

/// Why some bytes of an imported file became U+FFFD, for the user.
QString replacedBytesMessage(const QString& path, quint64 replacedBytes, convert::TextEncoding encoding);

/// Reads and decodes a file for import on a thread of its own, so that the
/// window stays painted and answering however large the file and however busy
/// the machine. The file is read whole first, so that one that cannot be read
/// leaves the pane as it was; its text is then handed over as it is decoded,
/// a piece at a time and only a few pieces ahead of the window, so that the
/// whole text is never held twice.
class TextFileReader {
public:
    struct Step {
        enum class Kind {
            Waiting, // nothing new yet: `ready` will be called when there is
            Text,    // the next piece of the text
            End,     // the text is complete
            Failed,  // the file could not be read: `error` says why
        };
        Kind kind = Kind::Waiting;
        std::u16string text;
        QString error;
    };

    /// Starts reading path. `ready` is called on the reading thread each time
    /// a step can be taken; it must only hand the news over (post an event).
    /// Destroying the reader stops the thread, if it still runs, and waits for it.
    TextFileReader(const QString& path, std::function<void()> ready);
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    /// The next step, without waiting.
    Step take();

    /// Once the text is complete: the bytes that became U+FFFD, and the
    /// encoding the file was read in.
    quint64 replacedBytes() const { return replacedBytes_; }
    convert::TextEncoding encoding() const { return encoding_; }

private:
    void read(std::stop_token stop, const QString& path);
    /// Queues a step, waiting while the window is enough pieces behind;
    /// false when the reading was stopped meanwhile.
    bool hand(Step step, std::stop_token stop);

    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable_any taken_;
    std::deque<Step> steps_;
    quint64 replacedBytes_ = 0;
    convert::TextEncoding encoding_ = convert::TextEncoding::Utf8;
    // Last: it starts once everything it uses is there, and is stopped and
    // joined before any of that goes (its waits listen to the stop request).
    std::jthread thread_;
};

/// Writes bytes to path, replacing the file only once everything is written;
/// false with a message for the user when that fails.
bool writeTextFile(const QString& path, const QByteArray& bytes, QString& error);

} // namespace client
