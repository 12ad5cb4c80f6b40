// The popup menu of the two panes: which entries each pane shows, the
// clipboard commands, import and export, the font command, the grid settings
// and the author's web site.

#include "tests/window/WindowFixture.hpp"

#include "client/window/Menu.hpp"
#include "client/window/TextFile.hpp"
#include "client/ui/Author.hpp"
#include "client/convert/Encoding.hpp"

#include "platform/Fonts.hpp"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

using namespace client;

namespace {

// Opens, writes and checks in one call. QVERIFY inside this void helper returns only from the
// helper, so after a failure the calling test goes on with a missing or partly written file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns an empty array both for a file that cannot be opened and for an empty file, so a
// comparison with expected bytes fails in either case without telling the two apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encodes through the program's own GBK encoder, so expected bytes follow the same mapping as the
// code under test. Passing the size copies exactly the encoded bytes rather than stopping at any
// terminator.
QByteArray gbk(const QString& text)
{
    const std::string bytes = convert::encodeGbk(text.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

/// A right-click on a pane, as the window receives it.
void rightClick(QPlainTextEdit* pane)
{
    // The same point is given in viewport and global coordinates, as a mouse-made context menu.
    // sendEvent delivers it synchronously, so the window has reacted before the caller's next
    // line.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), pane->viewport()->mapToGlobal(QPoint(20, 10)));
    QCoreApplication::sendEvent(pane->viewport(), &event);
}

// Builds a scripted font-dialog answer. The size is in tenths of a point, so 105 is 10.5 points.
// Weight is 700 when bold and 400 otherwise. The face name is copied into only the first 31
// elements of the face-name array.
FontDialogResult fontChoice(const QString& face, int tenths, bool bold = false, ColorRef color = 0)
{
    FontDialogResult result;
    result.pointSizeTenths = tenths;
    result.logFont.weight = bold ? 700 : 400;
    Mdl_comdialog::TextToBytes(face, std::span(result.logFont.faceName).first(31));
    result.color = color;
    return result;
}

// Registered as the handler of a URL scheme, so opening a link appends it to opened instead of
// leaving the process. open must stay a slot because QDesktopServices calls it by name.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Two lines joined by CRLF, with full-width punctuation. The export and font tests use it as
// input.
const QString kSample = QStringLiteral("我爱国，好！\r\n行人银行");

/// UTF-16 after its byte-order mark, as editors save "Unicode" text.
QByteArray utf16(const QString& text, QSysInfo::Endian order)
{
    QByteArray bytes;
    // Prepends U+FEFF and writes each UTF-16 unit as two bytes in the chosen order. For example, 中
    // (U+4E2D) gives 2D 4E little-endian and 4E 2D big-endian, and the mark gives FF FE or FE FF,
    // the prefix import() checks for.
    for (const QChar c : QStringLiteral("\uFEFF") + text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(order == QSysInfo::LittleEndian ? low : high).append(order == QSysInfo::LittleEndian ? high : low);
    }
    return bytes;
}

/// A named pipe whose bytes a thread writes only once release() is called, or
/// after ten seconds, so that a window that waits for them on its own thread
/// makes a test fail rather than hang.
class SlowFile {
public:
    SlowFile(const QString& path, QByteArray bytes)
        : path_(QFile::encodeName(path))
    {
        // Opening a FIFO for writing blocks until a reader opens the other end, and the reverse
        // also holds. The window's open therefore waits on the writer thread, which opens only
        // after release. Failing to make the pipe ends the whole test run through qFatal.
        if (mkfifo(path_.constData(), 0600) != 0)
            qFatal("cannot make a named pipe");
        // The bytes are moved into the lambda, so the thread owns its copy. It waits for release
        // or ten seconds, then opens the pipe (blocking until a reader arrives) and writes
        // everything in one call.
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            // A reader that stops early must not end the test with SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            // SIGPIPE goes to the thread that wrote, so blocking it on this thread alone is
            // enough. A write to a closed reader then fails instead of ending the process.
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            {
                std::unique_lock lock(mutex_);
                // The predicate form ignores spurious wakeups. It returns once release_ is true or
                // the ten seconds pass, so a test that never releases still lets the writer go on.
                released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
            }
            QFile pipe(QFile::decodeName(path_));
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(bytes);
        });
    }
    // Releasing before join sends the writer on at once instead of sitting out its timeout. join
    // then waits for its open and write to end.
    ~SlowFile()
    {
        release();
        writer_.join();
    }

    // The flag is set under the lock before notifying, so the writer's predicate cannot miss it. A
    // second call, as the destructor makes after a test has released, changes nothing.
    void release()
    {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    // Read under the same mutex, so timer callbacks on the main thread see the flag the writer
    // thread waits on.
    bool released()
    {
        std::lock_guard lock(mutex_);
        return release_;
    }

private:
    // The path in the file system's encoding: bytes for mkfifo, decoded again for QFile on the
    // writer thread.
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_. It only ever goes from false to true.
    bool release_ = false;
    // Started in the constructor body after every other member exists; joined by the destructor.
    std::thread writer_;
};

} // namespace

// Each test builds its own WindowFixture, whose scripted dialogs record each request and take
// answers from queues such as fileAnswers, fontAnswers and colorAnswers. A request with nothing
// queued acts as cancelled, which several tests rely on.
class MenuTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, so installFontAliases has taken effect for every
    // font comparison below.
    void initTestCase() { platform::installFontAliases(); }
    void entriesPerPane_data();
    void entriesPerPane();
    void entriesInOrder();
    void clipboardCommands();
    void copyWithoutSelectionEmptiesClipboard();
    void import_data();
    void import();
    void importUnreadableFile_data();
    void importUnreadableFile();
    void importCancelled();
    void messagesKeepThePath();
    void importWhileTheFileArrives();
    void closeWhileTheFileIsRead();
    void closeWhileThePaneIsFilled();
    void exportRoundTrip();
    void exportKeepsCharactersGbkLacks();
    void exportUnwritablePath_data();
    void exportUnwritablePath();
    void exportCancelled();
    void exportOnAFullDisk();
    void fontRule_data();
    void fontRule();
    void fontOfSameSizeRebuildsNothing();
    void fontDialogCancelled();
    void fontColourReachesBothPanes();
    void gridSettings();
    void authorSite();
};

// Each row gives the pane clicked last, the pane the window must then report as active, and which
// file entry is visible: export only on the output pane, import only on the input pane.
void MenuTest::entriesPerPane_data()
{
    QTest::addColumn<bool>("inputPane");
    QTest::addColumn<Pane>("activePane");
    QTest::addColumn<bool>("exportShown");
    QTest::addColumn<bool>("importShown");
    QTest::newRow("input pane") << true << Pane::Input << false << true;
    QTest::newRow("output pane") << false << Pane::Output << true << false;
}

void MenuTest::entriesPerPane()
{
    QFETCH(bool, inputPane);
    QFETCH(Pane, activePane);
    QFETCH(bool, exportShown);
    QFETCH(bool, importShown);

    WindowFixture f;
    f.window->show();
    // The other pane first, so that the entries must change.
    rightClick(inputPane ? f.output() : f.input());
    auto* menu = f.control<QMenu>("file");
    // Hiding the popup from the first click makes the second click open it afresh, not act on a
    // menu already showing.
    menu->hide();
    rightClick(inputPane ? f.input() : f.output());

    // The menu is visible again and its entries now fit the second pane, which shows they are set
    // on each click and not fixed by the first.
    QVERIFY(menu->isVisible());
    QCOMPARE(f.window->ActivePane(), activePane);
    QCOMPARE(f.window->activePaneWidget(), inputPane ? f.input() : f.output());
    QCOMPARE(f.control<QAction>("ToTxt")->isVisible(), exportShown);
    QCOMPARE(f.control<QAction>("ImpTxt")->isVisible(), importShown);
    menu->hide();
}

// Compares object names and captions in menu order, writing "-" for a separator, so the place of
// each of the three separators is checked too. No show or click is needed, since the entries exist
// once the window is built.
void MenuTest::entriesInOrder()
{
    WindowFixture f;
    auto* menu = f.control<QMenu>("file");
    QCOMPARE(menu->title(), QStringLiteral("文件"));
    QStringList names, captions;
    for (const QAction* action : menu->actions()) {
        names << action->objectName();
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(names, (QStringList{"ToTxt", "ImpTxt", "mnuFileBar0", "all", "copy", "cut", "seltext", "mnuFileBar1",
                                 "FontSize", "PrintGrid", "GridColor", "Print", "SheetStyle", "mnuFileBar2", "http"}));
    QCOMPARE(captions, (QStringList{"导出Txt", "导入Txt", "-", "全选", "复制", "剪切", "粘贴", "-", "设置字体",
                                    "打印网格", "网格颜色", "打印预览", "练习纸样式…", "-", "作者网站"}));
}

void MenuTest::clipboardCommands()
{
    WindowFixture f;
    f.window->show();
    // The pane text uses CRLF. The clipboard check below expects a lone LF, so copying yields the
    // widget's plain text, where a break is one character.
    setPaneText(f.input(), QStringLiteral("我爱国\r\n好"));
    setPaneText(f.output(), QStringLiteral("kept"));
    rightClick(f.input());
    f.control<QMenu>("file")->hide();

    f.control<QAction>("all")->trigger();
    QCOMPARE(f.input()->textCursor().selectionStart(), 0);
    // Select all spans from 0 to the plain-text length, the break counting once.
    QCOMPARE(f.input()->textCursor().selectionEnd(), f.input()->toPlainText().size());

    f.control<QAction>("copy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("我爱国\n好"));

    // Positions 1 to 3 select 爱国, the second and third characters. Cutting them leaves 我 and 好,
    // and paneText reports the break between them as CRLF again.
    QTextCursor cursor(f.input()->document());
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    f.input()->setTextCursor(cursor);
    f.control<QAction>("cut")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("爱国"));
    QCOMPARE(paneText(f.input()), QStringLiteral("我\r\n好"));

    // Selects only the final 好, which the paste then replaces with 爱国, still on the clipboard from
    // the cut.
    cursor = QTextCursor(f.input()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    f.input()->setTextCursor(cursor);
    f.control<QAction>("seltext")->trigger();
    QCOMPARE(paneText(f.input()), QStringLiteral("我\r\n爱国"));
    QCOMPARE(paneText(f.output()), QStringLiteral("kept")); // pasting does not convert

    // The commands follow the pane last right-clicked.
    rightClick(f.output());
    f.control<QMenu>("file")->hide();
    // Select all and cut on the output pane move its whole text to the clipboard, while the input
    // pane keeps its text.
    f.control<QAction>("all")->trigger();
    f.control<QAction>("cut")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(paneText(f.output()).isEmpty());
    QCOMPARE(paneText(f.input()), QStringLiteral("我\r\n爱国"));
}

// With no selection, copy replaces the earlier clipboard text with an empty string instead of
// leaving it as it was.
void MenuTest::copyWithoutSelectionEmptiesClipboard()
{
    WindowFixture f;
    f.window->show();
    setPaneText(f.input(), QStringLiteral("我爱国"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    rightClick(f.input());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("copy")->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void MenuTest::import_data()
{
    // Each row gives the file's bytes, the text the input pane must show afterwards, and whether a
    // message about replaced bytes must appear.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("damaged"); // the window says that bytes were replaced
    QTest::newRow("GBK") << gbk(QStringLiteral("我爱国，好！\r\n中文")) << QStringLiteral("我爱国，好！\r\n中文")
                         << false;
    // The name of this row says these GBK bytes also form valid UTF-8, so bytes that pass as UTF-8
    // must still decode as GBK here.
    QTest::newRow("GBK that is valid UTF-8") << gbk(QStringLiteral("为什么")) << QStringLiteral("为什么") << false;
    QTest::newRow("UTF-8") << QStringLiteral("我爱国，好！\r\n中文 ǚ").toUtf8()
                           << QStringLiteral("我爱国，好！\r\n中文 ǚ") << false;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("中文").toUtf8() << QStringLiteral("中文") << false;
    // Each NUL byte becomes one space. The four bytes 00 61 00 00 give " a  " between 我 and 爱,
    // with no message.
    QTest::newRow("NUL bytes in GBK") << gbk(QStringLiteral("我")) + QByteArray("\0a\0\0", 4) +
                                             gbk(QStringLiteral("爱"))
                                      << QStringLiteral("我 a  爱") << false;
    QTest::newRow("NUL bytes in UTF-8") << QByteArray("a\0b", 3) << QStringLiteral("a b") << false;
    // A GBK lead byte with no trail byte at the end of the file becomes one U+FFFD and counts as
    // one replaced byte.
    QTest::newRow("lone lead byte at the end")
        << gbk(QStringLiteral("中")) + QByteArray("\xB0") << QStringLiteral("中") + QChar(0xFFFD) << true;
    // E4 B8 AD is 中 in UTF-8. The E6 96 after it lacks its third byte and becomes two U+FFFD, one
    // per byte, before the valid 文字.
    QTest::newRow("broken UTF-8") << QByteArray("\xE4\xB8\xAD\xE6\x96") + QStringLiteral("文字").toUtf8()
                                  << QStringLiteral("中") + QChar(0xFFFD) + QChar(0xFFFD) + QStringLiteral("文字")
                                  << true;
    // An empty file gives an empty pane and no message.
    QTest::newRow("empty file") << QByteArray() << QString() << false;
    QTest::newRow("short UTF-8 symbols") << QStringLiteral("α ©2024").toUtf8() << QStringLiteral("α ©2024") << false;
    // A lone LF in the UTF-16 text comes back as CRLF, the line end paneText shows in every other
    // row.
    QTest::newRow("UTF-16LE with byte-order mark")
        << utf16(QStringLiteral("中文\nab"), QSysInfo::LittleEndian) << QStringLiteral("中文\r\nab") << false;
    QTest::newRow("UTF-16BE with byte-order mark")
        << utf16(QStringLiteral("中文\nab"), QSysInfo::BigEndian) << QStringLiteral("中文\r\nab") << false;
    // An odd trailing byte after 中文 is one replaced byte. Since the bytes start with FF FE, the
    // message must name UTF-16LE.
    QTest::newRow("UTF-16 cut short") << utf16(QStringLiteral("中文"), QSysInfo::LittleEndian) + "x"
                                      << QStringLiteral("中文") + QChar(0xFFFD) << true;
}

void MenuTest::import()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(bool, damaged);

    WindowFixture f;
    f.window->show();
    const QString path = f.folder.filePath(QStringLiteral("in.txt"));
    writeFile(path, bytes);
    setPaneText(f.input(), QStringLiteral("old text"));
    setPaneText(f.output(), QStringLiteral("kept"));
    // The queued path answers the open dialog. The request checks below prove it was asked exactly
    // once, as an open with an existing file, a .txt filter and no suggested name.
    f.dialogs.fileAnswers.push_back(path);

    rightClick(f.input());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ImpTxt")->trigger();

    QCOMPARE(f.dialogs.fileRequests.size(), size_t(1));
    const FileDialogRequest& request = f.dialogs.fileRequests.front();
    QVERIFY(request.open);
    QCOMPARE(request.title, QStringLiteral("导入Txt"));
    QVERIFY(request.fileName.isEmpty());
    QCOMPARE(request.filters, (QList<FileFilter>{{QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")}}));
    QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
    QVERIFY(request.fileMustExist);

    // The old text is replaced, not added to.
    QCOMPARE(paneText(f.input()), expected);
    QCOMPARE(paneText(f.output()), QStringLiteral("kept")); // importing does not convert
    QCOMPARE(f.dialogs.messages.size(), size_t(damaged ? 1 : 0));
    if (damaged) {
        // The number in the message equals the count of U+FFFD in the expected text: 1 for the
        // lone lead byte and the short UTF-16 file, 2 for broken UTF-8.
        const int replaced = int(expected.count(QChar(0xFFFD)));
        QCOMPARE(f.dialogs.messages.front().title, QStringLiteral("导入Txt"));
        QVERIFY(f.dialogs.messages.front().text.contains(QStringLiteral("有 %1 个字节").arg(replaced)));
        // Of a file that a byte-order mark calls UTF-16, say that it is not valid UTF-16.
        QCOMPARE(f.dialogs.messages.front().text.contains(QStringLiteral("UTF-16LE")), bytes.startsWith("\xFF\xFE"));
    }
    // Once the import ends, the window is no longer busy and the input pane is enabled and
    // editable again. closeWhileThePaneIsFilled shows it is read-only while it is filled.
    QVERIFY(!f.window->isBusy());
    QVERIFY(f.input()->isEnabled() && !f.input()->isReadOnly());
}

void MenuTest::messagesKeepThePath()
{
    // A path may hold what looks like a placeholder of the message.
    const QString path = QStringLiteral("/tmp/%2 %1.txt");
    const QString damaged = replacedBytesMessage(path, 3, convert::TextEncoding::Utf16Be);
    QVERIFY2(damaged.contains(QStringLiteral("“%1”中有 3 个字节不是有效的 UTF-16BE 文字").arg(path)),
             qPrintable(damaged));
    // A file too large to import, made sparse so that it costs nothing.
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("%2 %1.txt"));
    QFile file(large);
    // Resizing one byte past kMaxImportBytes makes a sparse file over the limit. readImportBytes
    // must refuse it and name the path and the 64 MB limit.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kMaxImportBytes + 1));
    file.close();
    QString error;
    QVERIFY(!readImportBytes(large, error));
    QCOMPARE(error, QStringLiteral("文件“%1”太大，最多可导入 64 MB。").arg(large));
}

void MenuTest::importWhileTheFileArrives()
{
    WindowFixture f;
    f.window->show();
    const QString text = faqText();
    const QString path = f.folder.filePath(QStringLiteral("pipe.txt"));
    SlowFile pipe(path, text.toUtf8());
    setPaneText(f.input(), QStringLiteral("old text"));
    f.dialogs.fileAnswers.push_back(path);

    // The bytes come once the window has answered a few times while it waits
    // for them: a window that read them itself would be stuck until the pipe
    // gave up waiting.
    int turnsWhileWaiting = 0;
    // Set by the timer only while the import waits, showing that a_jd_0 became visible then.
    bool barsMovedWhileWaiting = false;
    QTimer turns;
    connect(&turns, &QTimer::timeout, [&] {
        // Turns count only while the import waits. Not busy means the import has not begun or has
        // ended, and once released the bytes are on their way.
        if (!f.window->isBusy() || pipe.released())
            return;
        barsMovedWhileWaiting = f.control<QLabel>("a_jd_0")->isVisible();
        // While waiting, Command1 stays disabled and the pane keeps its old text.
        QVERIFY(!f.control<QPushButton>("Command1")->isEnabled());
        QCOMPARE(paneText(f.input()), QStringLiteral("old text"));
        // Releasing after the third turn proves the event loop ran at least three times during the
        // import. A window blocked in its own read would never get there, and would wait out
        // SlowFile's ten seconds.
        if (++turnsWhileWaiting == 3)
            pipe.release();
    });
    turns.start(1);
    // The checks right after trigger rely on it returning only once the import has finished, with
    // the timer's turns handled inside it.
    f.control<QAction>("ImpTxt")->trigger();

    QCOMPARE(turnsWhileWaiting, 3);
    QVERIFY(barsMovedWhileWaiting);
    // The LF breaks of the piped text come back as CRLF in paneText.
    QCOMPARE(paneText(f.input()), QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.window->isBusy());
    QVERIFY(f.control<QPushButton>("Command1")->isEnabled());
}

void MenuTest::closeWhileTheFileIsRead()
{
    WindowFixture f;
    f.window->show();
    const QString path = f.folder.filePath(QStringLiteral("pipe.txt"));
    SlowFile pipe(path, faqText().toUtf8());
    setPaneText(f.input(), QStringLiteral("old text"));
    f.dialogs.fileAnswers.push_back(path);
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        // Closes only once the import waits and the window still shows, then releases the pipe so
        // the writer can finish and the test does not sit out the timeout.
        if (f.window->isBusy() && f.window->isVisible()) {
            QVERIFY(f.window->close()); // asks nothing
            pipe.release();
        }
    });
    closer.start(1);
    f.control<QAction>("ImpTxt")->trigger();
    // The pipe was released inside the callback, so the close happened while busy. The pane keeps
    // its old text and no message appears.
    QVERIFY(pipe.released());
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.dialogs.messages.empty());
    QCOMPARE(paneText(f.input()), QStringLiteral("old text"));
}

void MenuTest::closeWhileThePaneIsFilled()
{
    WindowFixture f;
    f.window->show();
    // The repeated text gives a file large enough to be put into the pane in many pieces, leaving
    // time to close in the middle.
    const QString text = faqText().repeated(40); // some megabytes: many pieces
    const QString path = f.folder.filePath(QStringLiteral("long.txt"));
    writeFile(path, text.toUtf8());
    f.dialogs.fileAnswers.push_back(path);
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        // The input pane is read-only only while it is being filled, so this closes the window
        // mid-fill.
        if (f.input()->isReadOnly() && f.window->isVisible())
            QVERIFY(f.window->close());
    });
    closer.start(1);
    f.control<QAction>("ImpTxt")->trigger();
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.window->isBusy());
    QVERIFY(!f.input()->isReadOnly());
    // The import stopped with the window: the rest of the text was never decoded.
    const qsizetype filled = paneText(f.input()).size();
    // More than zero characters shows the close came after filling began. Fewer than half shows
    // the fill stopped soon after.
    QVERIFY2(filled > 0 && filled < text.size() / 2, qPrintable(QString::number(filled)));
}

void MenuTest::importUnreadableFile_data()
{
    // Each row is a path that cannot be read as a file, and the Chinese reason the message must
    // end with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.txt"
                             << "文件不存在。";
    QTest::newRow("a folder") << "folder.txt"
                              << "这是一个文件夹，不是文件。";
}

void MenuTest::importUnreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WindowFixture f;
    // The folder serves the second row. The first row's path is simply absent.
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("folder.txt")));
    setPaneText(f.input(), QStringLiteral("old text"));
    const QString path = f.folder.filePath(name);
    f.dialogs.fileAnswers.push_back(path);
    rightClick(f.input());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ImpTxt")->trigger();
    QCOMPARE(paneText(f.input()), QStringLiteral("old text"));
    QCOMPARE(f.dialogs.messages.size(), size_t(1));
    // In Chinese throughout, without the system's English error text.
    QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("无法打开文件“%1”：%2").arg(path, reason));
}

// No answer is queued, so the open dialog is cancelled. It is asked once, and the pane and
// messages stay untouched.
void MenuTest::importCancelled()
{
    WindowFixture f;
    setPaneText(f.input(), QStringLiteral("old text"));
    rightClick(f.input());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ImpTxt")->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), size_t(1));
    QCOMPARE(paneText(f.input()), QStringLiteral("old text"));
    QVERIFY(f.dialogs.messages.empty());
}

void MenuTest::exportRoundTrip()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    // Choosing a layout converts the sample. The check after it makes sure the output has CRLF
    // breaks for the export to carry over.
    f.choose("Combo2", convert::Layout::PinyinAbove);
    const QString output = paneText(f.output());
    QVERIFY(output.contains(QStringLiteral("\r\n")));

    const QString path = f.folder.filePath(QStringLiteral("转换成果.txt"));
    f.dialogs.fileAnswers.push_back(path);
    rightClick(f.output());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ToTxt")->trigger();

    QCOMPARE(f.dialogs.fileRequests.size(), size_t(1));
    const FileDialogRequest& request = f.dialogs.fileRequests.front();
    QVERIFY(!request.open);
    QCOMPARE(request.title, QStringLiteral("导出Txt"));
    // The suggested name has no extension; defaultExtension supplies txt, and an existing file
    // must prompt before being overwritten.
    QCOMPARE(request.fileName, QStringLiteral("转换成果"));
    QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
    QVERIFY(request.overwritePrompt);

    const QByteArray bytes = readFile(path);
    // The file holds the output encoded as GBK, byte for byte.
    QCOMPARE(bytes, gbk(output));
    QCOMPARE(bytes.count("\r\n"), output.count(QStringLiteral("\r\n")));
    // As many LF bytes as CRLF pairs means every LF in the file belongs to a CRLF.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));

    // Importing the exported file restores the exact output text, so export and import agree on
    // encoding and line ends.
    f.dialogs.fileAnswers.push_back(path);
    rightClick(f.input());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ImpTxt")->trigger();
    QCOMPARE(paneText(f.input()), output);
}

void MenuTest::exportKeepsCharactersGbkLacks()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    f.choose("Combo3", convert::LetterCase::Upper);
    const QString output = paneText(f.output());
    const std::u16string wide = output.toStdU16String();
    // Guards the test itself. Unless some output character has no code from gbkCodeOf, the
    // fallback checked below would not be exercised.
    QVERIFY2(std::any_of(wide.begin(), wide.end(), [](char16_t c) { return !convert::gbkCodeOf(c); }),
             "the upper-case sample must hold a toned capital that GBK lacks");

    const QString path = f.folder.filePath(QStringLiteral("upper.txt"));
    f.dialogs.fileAnswers.push_back(path);
    rightClick(f.output());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ToTxt")->trigger();
    // With such a character present, the whole file is written as UTF-8 instead of GBK, with no
    // byte-order mark.
    QCOMPARE(readFile(path), output.toUtf8());
}

void MenuTest::exportUnwritablePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "no folder/out.txt"
                                    << "文件夹不存在。";
    QTest::newRow("a folder of that name") << "folder.txt"
                                           << "已有同名的文件夹。";
}

void MenuTest::exportUnwritablePath()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WindowFixture f;
    // Serves the second row, where the chosen path is an existing folder. The first row's folder
    // does not exist.
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("folder.txt")));
    setPaneText(f.input(), kSample);
    // Convert fills the output pane, so there is text to export.
    f.window->Convert();
    const QString path = f.folder.filePath(name);
    f.dialogs.fileAnswers.push_back(path);
    rightClick(f.output());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ToTxt")->trigger();
    QCOMPARE(f.dialogs.messages.size(), size_t(1));
    QCOMPARE(f.dialogs.messages.front().icon, MessageIcon::Warning);
    QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("无法写入文件“%1”：%2").arg(path, reason));
}

void MenuTest::exportCancelled()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    f.window->Convert();
    // Comparing the folder's file list before and after shows that a cancelled export creates no
    // file.
    const QStringList before = QDir(f.folder.path()).entryList(QDir::Files);
    rightClick(f.output());
    f.control<QMenu>("file")->hide();
    f.control<QAction>("ToTxt")->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), size_t(1));
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), before);
    QVERIFY(f.dialogs.messages.empty());
}

// A file system that fills up while the export is written: the export must
// say so and leave no empty file in the place of the text. The child process
// mounts a small file system of its own in a user and mount namespace.
void MenuTest::exportOnAFullDisk()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The child mounts over this folder inside its own mount namespace, so the parent's view of it
    // never changes.
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    const QString path = folder.filePath(QStringLiteral("lesson.txt"));
    // Less than the file's write buffer, more than the space left.
    const QByteArray text(12 * 1024, 'a');
    // The namespace change and mount stay in the child. It reports only through its exit status,
    // and _exit skips the atexit handlers and static destructors it inherited from the test
    // process.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const auto writeTo = [](const char* file, const std::string& line) {
            QFile out(QString::fromLatin1(file));
            return out.open(QIODevice::WriteOnly) && out.write(line.data(), qint64(line.size())) == qint64(line.size());
        };
        // Maps id 0 in the new user namespace to the caller's id, one id wide, which lets the
        // child mount without being root outside. Linux requires setgroups to be denied before
        // gid_map is written.
        const std::string uid = "0 " + std::to_string(getuid()) + " 1";
        const std::string gid = "0 " + std::to_string(getgid()) + " 1";
        // Any failure of this setup exits with 125, which the parent turns into a skip, not a
        // failure.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeTo("/proc/self/setgroups", "deny") ||
            !writeTo("/proc/self/uid_map", uid) || !writeTo("/proc/self/gid_map", gid) ||
            mount("none", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            _exit(125);
        QFile filler(folder.filePath(QStringLiteral("filler")));
        // The 60 KiB filler leaves about 4 KiB of the 64 KiB tmpfs free, less than the 12 KiB
        // text. flush makes sure the space is really taken before the export writes.
        if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(60 * 1024, 'f')) != 60 * 1024 ||
            !filler.flush())
            _exit(125);
        QString error;
        const bool written = client::writeTextFile(path, text, error);
        // 0: refused with a message and nothing left behind; 1: reported as written.
        _exit(written ? 1 : !error.contains(QStringLiteral("“%1”").arg(path)) || QFile::exists(path) ? 2 : 0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    // Only the setup failures use 125, so only they skip.
    if (WEXITSTATUS(status) == 125)
        QSKIP("no user and mount namespaces here");
    QCOMPARE(WEXITSTATUS(status), 0);
}

void MenuTest::fontRule_data()
{
    // Each row gives a size in tenths of a point and the characters per line charactersPerLine
    // must give for it. 2000 tenths, 200 points, still gives one.
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("perLine");
    QTest::newRow("10.5 points") << 105 << 18;
    QTest::newRow("12 points") << 120 << 16;
    QTest::newRow("16 points") << 160 << 12;
    QTest::newRow("72 points") << 720 << 2;
    QTest::newRow("below one a line") << 2000 << 1;
}

void MenuTest::fontRule()
{
    QFETCH(int, tenths);
    QFETCH(int, perLine);
    QCOMPARE(sheet::charactersPerLine(tenths / 10.0), perLine);

    WindowFixture f;
    setPaneText(f.input(), kSample);
    // Starting from 9 points, so that every row is a change of size.
    f.dialogs.fontAnswers.push_back(fontChoice(QStringLiteral("宋体"), 90));
    f.control<QAction>("FontSize")->trigger();
    f.dialogs.fontAnswers.push_back(fontChoice(QStringLiteral("宋体"), tenths, true));
    // Stale output shows that the size change reconverts: it must become the expected output for
    // the new line length.
    setPaneText(f.output(), QStringLiteral("stale"));
    f.control<QAction>("FontSize")->trigger();

    auto* text3 = f.control<QComboBox>("Text3");
    // Text3 lists 1 to perLine and selects the largest.
    QCOMPARE(text3->count(), perLine);
    for (int i = 0; i < perLine; ++i)
        QCOMPARE(text3->itemText(i), QString::number(i + 1));
    QCOMPARE(text3->currentText(), QString::number(perLine));
    QCOMPARE(f.outputText(), expectedOutput(paneText(f.input()), {.perLine = perLine}));

    // The chosen size and bold reach both panes, and the input pane also takes the face.
    QCOMPARE(f.output()->font().pointSizeF(), tenths / 10.0);
    QVERIFY(f.output()->font().bold());
    QCOMPARE(f.input()->font().pointSizeF(), tenths / 10.0);
    QVERIFY(f.input()->font().bold());
    QCOMPARE(f.input()->font().family(), QStringLiteral("宋体"));
}

void MenuTest::fontOfSameSizeRebuildsNothing()
{
    // 10.5 points gives 18 per line, the count Text3 starts with. The line length does not change,
    // so Text3 keeps its entries and its fifth choice, and the output stays unconverted. The face
    // and italic still reach both panes.
    WindowFixture f;
    setPaneText(f.input(), kSample);
    f.control<QComboBox>("Text3")->setCurrentIndex(4);
    setPaneText(f.output(), QStringLiteral("stale"));
    FontDialogResult choice = fontChoice(QStringLiteral("DejaVu Serif"), 105);
    choice.logFont.italic = true;
    f.dialogs.fontAnswers.push_back(choice);

    f.control<QAction>("FontSize")->trigger();

    QCOMPARE(f.control<QComboBox>("Text3")->count(), 18);
    QCOMPARE(f.control<QComboBox>("Text3")->currentText(), QStringLiteral("5"));
    QCOMPARE(f.outputText(), QStringLiteral("stale"));
    QCOMPARE(f.output()->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(f.input()->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(f.input()->font().italic());
}

void MenuTest::fontDialogCancelled()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    setPaneText(f.output(), QStringLiteral("stale"));
    // The input pane is given a family and size unlike the output pane's, so that the copy checked
    // at the end is visible.
    QFont inputFont = f.input()->font();
    inputFont.setFamily(QStringLiteral("DejaVu Sans"));
    inputFont.setPointSizeF(20);
    f.input()->setFont(inputFont);
    const QFont outputFont = f.output()->font();

    f.control<QAction>("FontSize")->trigger(); // no scripted answer: cancelled

    QCOMPARE(f.dialogs.fontRequests.size(), size_t(1));
    // A cancelled dialog leaves the output pane's font, Text3 and the output text as they were.
    QCOMPARE(f.output()->font(), outputFont);
    QCOMPARE(f.control<QComboBox>("Text3")->count(), 18);
    QCOMPARE(f.outputText(), QStringLiteral("stale"));
    // The input pane still takes over the output pane's font.
    QCOMPARE(f.input()->font().family(), outputFont.family());
    QCOMPARE(f.input()->font().pointSizeF(), outputFont.pointSizeF());
}

void MenuTest::fontColourReachesBothPanes()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    f.window->Convert();
    const ColorRef red = rgb(200, 0, 0);
    f.dialogs.fontAnswers.push_back(fontChoice(QStringLiteral("宋体"), 105, false, red));

    f.control<QAction>("FontSize")->trigger();

    // The dialog opens with the output pane's current text colour.
    QCOMPARE(f.dialogs.fontRequests.front().color, toColorRef(f.output()->palette().color(QPalette::Text)));
    selectAllText(f.output());
    // The chosen colour shows on the selected text of both panes.
    QCOMPARE(selectionColor(f.output()), toQColor(red));
    selectAllText(f.input());
    QCOMPARE(selectionColor(f.input()), toQColor(red));

    // A later conversion keeps the colour of the output pane's text.
    f.choose("Combo1", convert::Tone::None);
    selectAllText(f.output());
    QCOMPARE(selectionColor(f.output()), toQColor(red));
}

void MenuTest::gridSettings()
{
    WindowFixture f;
    QAction* printGrid = f.control<QAction>("PrintGrid");
    // PrintGrid is checkable and starts on. Each trigger toggles printGrid.
    QVERIFY(printGrid->isCheckable());
    QVERIFY(f.window->printGrid());
    printGrid->trigger();
    QVERIFY(!f.window->printGrid());
    printGrid->trigger();
    QVERIFY(f.window->printGrid());

    // With no answer queued the colour dialog is cancelled, and the grid colour keeps its starting
    // value.
    f.control<QAction>("GridColor")->trigger(); // cancelled
    QCOMPARE(f.window->GridLineColor(), ColorRef(0xFFFFDF));
    QCOMPARE(f.dialogs.colorRequests.size(), size_t(1));
    QCOMPARE(f.dialogs.colorRequests.front().initial, ColorRef(0)); // not the grid colour

    // A queued answer becomes the grid colour as given.
    f.dialogs.colorAnswers.push_back(rgb(1, 2, 3));
    f.control<QAction>("GridColor")->trigger();
    QCOMPARE(f.window->GridLineColor(), rgb(1, 2, 3));
}

void MenuTest::authorSite()
{
    WindowFixture f;
    UrlCatcher catcher;
    // Diverts https links to the catcher. Unsetting the handler right after trigger keeps it from
    // outliving this test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    f.control<QAction>("http")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Exactly one URL is opened, the one built from kAuthorSite.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(QString::fromUtf16(ui::kAuthorSite))}));
}

// QTEST_MAIN gives main the application object that the widgets, clipboard and desktop services
// need. The moc output included after it covers the Q_OBJECT classes declared in this file.
QTEST_MAIN(MenuTest)
#include "tst_menu.moc"
