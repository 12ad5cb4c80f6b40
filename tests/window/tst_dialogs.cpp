// The dialog wrappers: what each one asks its dialog for, what it makes of
// the answer, and Qt's save dialog behind them; the GBK conversions.

#include "tests/window/ScriptedDialogs.hpp"

#include "client/convert/Encoding.hpp"
#include "client/window/MainWindow.hpp"
#include "client/window/QtDialogHost.hpp"
#include "client/window/RichText.hpp"

#include "platform/Fonts.hpp"
#include "platform/Translations.hpp"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace client;

namespace {

// Encodes through the same GBK encoder the conversions use. The QByteArray takes its length from
// the std::string, so a zero byte inside the encoding would be kept rather than ending the array.
QByteArray gbk(const QString& text)
{
    const std::string bytes = convert::encodeGbk(text.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// QByteArrayView built from a plain char pointer measures up to the first zero byte, so only the
// face bytes before the terminator are decoded.
QString faceName(const AnsiLogFont& logFont)
{
    return Mdl_comdialog::BytesToText(QByteArrayView(logFont.faceName.data()));
}

/// Runs action on the next modal dialog of type T once it is open.
template <typename T> void whenModalOpens(std::function<void(T*)> action)
{
    // The dialog's exec() blocks the test, so the action has to run from the event loop the modal
    // dialog spins. A timer parented to the application outlives the calling scope and polls for
    // the dialog.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // While the active modal widget is missing or of another type, qobject_cast gives null and
        // polling goes on. Each call therefore handles one dialog of type T.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopping before the action matters: if the action opens a nested modal of the same
            // type, this timer must not fire on it again. deleteLater is used because the timer is
            // still inside its own timeout.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(20);
}

// Description and pattern each end with a NUL, in the style of a Windows filter string.
// parseFilter turns this into the single pair that the fileDialogRequest rows expect.
QString fileFilter()
{
    return QStringLiteral("文本文件(*.txt)") + QChar(u'\0') + QStringLiteral("*.txt") + QChar(u'\0');
}

} // namespace

// QtTest runs each private slot as a test. A slot named X_data supplies rows, and X runs once per
// row. initTestCase runs first, so the font aliases are installed before any dialog resolves 宋体.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::installFontAliases(); }
    void fileDialogRequest_data();
    void fileDialogRequest();
    void parseFilter_data();
    void parseFilter();
    void qtNameFilter_data();
    void qtNameFilter();
    void saveDialogAddsDefaultExtension();
    void saveDialogAsksBeforeReplacing();
    void messageTextCanBeSelected();
    void colorDialog();
    void logFontHeight_data();
    void logFontHeight();
    void fontDialogStartsFromPane();
    void fontDialogAppliesChoice();
    void fontDialogCancelled();
    void fontDialogStartsOnPaneFont_data();
    void fontDialogStartsOnPaneFont();
    void fontDialogStyles_data();
    void fontDialogStyles();
    void fontCommandUntouchedChangesNothing();
    void qtDialogsSpeakChinese();
    void bytesToText_data();
    void bytesToText();
    void textToBytes_data();
    void textToBytes();
};

// Mode 1 opens and mode 2 saves; the third row shows that any other value, here 0, is treated as
// save.
void DialogsTest::fileDialogRequest_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << 1 << true;
    QTest::newRow("save") << 2 << false;
    QTest::newRow("any other mode saves") << 0 << false;
}

void DialogsTest::fileDialogRequest()
{
    QFETCH(int, mode);
    QFETCH(bool, open);
    // The scripted host records the request and gives back the one queued path. The second call
    // below finds the queue empty, so it gets an empty QString, which ShowFileDialog passes on as
    // a cancel.
    ScriptedDialogs dialogs;
    dialogs.fileAnswers.push_back(QStringLiteral("/tmp/x.txt"));
    const QString path = Mdl_comdialog::ShowFileDialog(dialogs, nullptr, std::int16_t(mode), QStringLiteral("标题"),
                                                       QStringLiteral("转换成果"), fileFilter(), QStringLiteral("/tmp"),
                                                       QStringLiteral("txt"));
    QCOMPARE(path, QStringLiteral("/tmp/x.txt"));
    QCOMPARE(dialogs.fileRequests.size(), size_t(1));
    const FileDialogRequest& request = dialogs.fileRequests.front();
    QCOMPARE(request.open, open);
    QCOMPARE(request.title, QStringLiteral("标题"));
    QCOMPARE(request.fileName, QStringLiteral("转换成果"));
    QCOMPARE(request.filters.size(), 1);
    QCOMPARE(request.filterIndex, 1);
    QCOMPARE(request.initialFolder, QStringLiteral("/tmp"));
    QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
    // In these rows the two flags are always opposite: open dialogs require an existing file, and
    // save dialogs ask before overwriting instead.
    QCOMPARE(request.fileMustExist, open);
    QCOMPARE(request.overwritePrompt, !open);

    // Cancelled: an empty path.
    QVERIFY(Mdl_comdialog::ShowFileDialog(dialogs, nullptr, std::int16_t(mode), QString(), QString(), fileFilter(),
                                          QString(), QString())
                .isEmpty());
}

void DialogsTest::parseFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<FileFilter>>("expected");
    // The rows show that a doubled NUL ends the list, a description with no pattern after it is
    // dropped, and an empty string gives no filters.
    const QChar nul(u'\0');
    QTest::newRow("one pair") << fileFilter() << QList<FileFilter>{{"文本文件(*.txt)", "*.txt"}};
    QTest::newRow("two pairs") << QString("A" + QString(nul) + "*.a" + nul + "B" + nul + "*.b;*.c" + nul + nul)
                               << QList<FileFilter>{{"A", "*.a"}, {"B", "*.b;*.c"}};
    QTest::newRow("unpaired description")
        << QString("A" + QString(nul) + "*.a" + nul + "B") << QList<FileFilter>{{"A", "*.a"}};
    QTest::newRow("empty") << QString() << QList<FileFilter>{};
}

void DialogsTest::parseFilter()
{
    QFETCH(QString, filter);
    QFETCH(QList<FileFilter>, expected);
    QCOMPARE(Mdl_comdialog::parseFilter(filter), expected);
}

// A description that already holds its patterns in parentheses is used unchanged. Otherwise the
// patterns are appended in parentheses, with their semicolons turned into spaces: "*.txt;*.text"
// gives "Text (*.txt *.text)".
void DialogsTest::qtNameFilter_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("patterns in the description") << "文本文件(*.txt)"
                                                 << "*.txt"
                                                 << "文本文件(*.txt)";
    QTest::newRow("plain description") << "Text"
                                       << "*.txt"
                                       << "Text (*.txt)";
    QTest::newRow("several patterns") << "Text"
                                      << "*.txt;*.text"
                                      << "Text (*.txt *.text)";
}

void DialogsTest::qtNameFilter()
{
    QFETCH(QString, description);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(client::qtNameFilter({description, pattern}), expected);
}

void DialogsTest::saveDialogAddsDefaultExtension()
{
    // The folder is new and empty, so accepting Qt's save dialog at once raises no overwrite
    // question. The prefilled name "转换成果" comes back with ".txt" appended in that folder.
    QTemporaryDir folder;
    QtDialogHost host;
    whenModalOpens<QFileDialog>([](QDialog* dialog) { dialog->accept(); });
    const QString path =
        Mdl_comdialog::ShowFileDialog(host, nullptr, Mdl_comdialog::kSaveMode, QStringLiteral("导出Txt"),
                                      QStringLiteral("转换成果"), fileFilter(), folder.path(), QStringLiteral("txt"));
    QCOMPARE(path, folder.filePath(QStringLiteral("转换成果.txt")));
}

void DialogsTest::saveDialogAsksBeforeReplacing()
{
    QTemporaryDir folder;
    // The file is created first so that the save dialog's accept meets an existing name and asks
    // before replacing it.
    QFile existing(folder.filePath(QStringLiteral("转换成果.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QtDialogHost host;
    bool asked = false;
    whenModalOpens<QFileDialog>([&asked](QFileDialog* dialog) {
        // This watcher is registered before accept() because accept shows the question modally and
        // blocks. Only a timer that is already polling can answer it.
        whenModalOpens<QMessageBox>([&asked, dialog](QMessageBox* question) {
            asked = true;
            question->button(QMessageBox::No)->click();
            // Answering No leaves the file dialog open. Its reject is queued with a zero-delay
            // timer so that it runs after the question box has closed; ShowFileDialog then returns
            // an empty path.
            QTimer::singleShot(0, dialog, &QFileDialog::reject);
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString path =
        Mdl_comdialog::ShowFileDialog(host, nullptr, Mdl_comdialog::kSaveMode, QStringLiteral("导出Txt"),
                                      QStringLiteral("转换成果"), fileFilter(), folder.path(), QStringLiteral("txt"));
    QVERIFY(asked);
    QVERIFY(path.isEmpty());
}

// A path in a message box can be selected and copied; the box belongs to
// the window it was asked over.
void DialogsTest::messageTextCanBeSelected()
{
    QtDialogHost host;
    QWidget owner;
    int checked = 0;
    // The same check closes both boxes: it clicks No when the box has one, otherwise Ok.
    // "qt_msgbox_label" is the object name Qt gives the box's text label.
    const auto check = [&checked, &owner](QMessageBox* box) {
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(box->parentWidget(), &owner);
        // A failing QVERIFY inside the lambda only returns from the lambda. The count checked
        // after both calls proves that each box was actually seen.
        ++checked;
        QAbstractButton* answer = box->button(QMessageBox::No);
        (answer ? answer : box->button(QMessageBox::Ok))->click();
    };
    whenModalOpens<QMessageBox>(check);
    host.messageBox(&owner, MessageIcon::Information, QStringLiteral("打印"), QStringLiteral("/home/a/b.pdf"));
    whenModalOpens<QMessageBox>(check);
    QVERIFY(!host.askYesNo(&owner, QStringLiteral("打印"), QStringLiteral("/home/a/b.pdf")));
    QCOMPARE(checked, 2);
}

void DialogsTest::colorDialog()
{
    ScriptedDialogs dialogs;
    // No colour answer is queued, so the dialog counts as cancelled: ShowColorDialog returns false
    // and leaves color as it was. The request starts at 0, not at the passed colour.
    ColorRef color = 0xFFFFDF;
    QVERIFY(!Mdl_comdialog::ShowColorDialog(dialogs, nullptr, color));
    QCOMPARE(color, ColorRef(0xFFFFDF));
    const ColorDialogRequest& request = dialogs.colorRequests.front();
    QCOMPARE(request.initial, ColorRef(0));
    QVERIFY(std::all_of(request.customColors.begin(), request.customColors.end(), [](ColorRef c) { return c == 0; }));

    dialogs.colorAnswers.push_back(rgb(10, 20, 30));
    QVERIFY(Mdl_comdialog::ShowColorDialog(dialogs, nullptr, color));
    // The answer is written back into color. 0x1E140A shows red in the low byte and blue in the
    // high one: 10 = 0x0A, 20 = 0x14, 30 = 0x1E.
    QCOMPARE(color, ColorRef(0x1E140A));
}

// Each expected height is points × 96 / 72, rounded to the nearest pixel: 10.5 gives 14, 14 gives
// 18.67 and so 19, 72 gives 96.
void DialogsTest::logFontHeight_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("height");
    QTest::newRow("10.5") << 10.5 << 14;
    QTest::newRow("9") << 9.0 << 12;
    QTest::newRow("12") << 12.0 << 16;
    QTest::newRow("14") << 14.0 << 19;
    QTest::newRow("72") << 72.0 << 96;
}

void DialogsTest::logFontHeight()
{
    QFETCH(double, points);
    QFETCH(int, height);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    QCOMPARE(Mdl_comdialog::logFontOf(font).height, height);
}

void DialogsTest::fontDialogStartsFromPane()
{
    QPlainTextEdit pane;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    font.setUnderline(true);
    pane.setFont(font);
    setPaneText(&pane, QStringLiteral("中文"));
    selectAllText(&pane);
    setSelectionColor(&pane, QColor(0, 128, 0));
    // The selection is collapsed before the call, yet the request still carries the green given to
    // the text. The cancel that follows leaves no selection behind.
    collapseSelection(&pane);

    ScriptedDialogs dialogs;
    QVERIFY(!Mdl_comdialog::ShowFontDialog(dialogs, nullptr, &pane));
    QCOMPARE(dialogs.fontRequests.size(), size_t(1));
    const FontDialogRequest& request = dialogs.fontRequests.front();
    QCOMPARE(request.logFont.height, 14);
    QCOMPARE(request.logFont.weight, 700);
    QVERIFY(request.logFont.underline);
    QVERIFY(!request.logFont.italic);
    QVERIFY(!request.logFont.strikeOut);
    QCOMPARE(QByteArray(request.logFont.faceName.data()), gbk(QStringLiteral("宋体")));
    QCOMPARE(request.color, rgb(0, 128, 0));
    QVERIFY(!pane.textCursor().hasSelection());
}

void DialogsTest::fontDialogAppliesChoice()
{
    QPlainTextEdit pane;
    pane.setFont(QFont(QStringLiteral("宋体"), 9));
    setPaneText(&pane, QStringLiteral("中文\r\nab"));

    ScriptedDialogs dialogs;
    FontDialogResult choice;
    // A weight of 800 must read back as bold. Underline is left unset in the choice, so the pane's
    // underline is cleared.
    choice.logFont.weight = 800;
    choice.logFont.italic = true;
    choice.logFont.strikeOut = true;
    // Only the first 31 bytes are offered to the face, so at least the last byte of faceName keeps
    // its earlier value.
    Mdl_comdialog::TextToBytes(QStringLiteral("DejaVu Serif"), std::span(choice.logFont.faceName).first(31));
    choice.pointSizeTenths = 125;
    choice.color = rgb(0, 0, 255);
    dialogs.fontAnswers.push_back(choice);

    QVERIFY(Mdl_comdialog::ShowFontDialog(dialogs, nullptr, &pane));
    const QFont font = pane.font();
    QVERIFY(font.bold());
    QVERIFY(font.italic());
    QVERIFY(!font.underline());
    QVERIFY(font.strikeOut());
    QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
    // pointSizeTenths 125 becomes 12.5 points. Applying the choice also selects the whole text,
    // from 0 to its length, and colours it blue.
    QCOMPARE(font.pointSizeF(), 12.5);
    QCOMPARE(pane.textCursor().selectionStart(), 0);
    QCOMPARE(pane.textCursor().selectionEnd(), pane.toPlainText().size());
    QCOMPARE(selectionColor(&pane), QColor(0, 0, 255));
    QCOMPARE(faceName(choice.logFont), QStringLiteral("DejaVu Serif"));
}

void DialogsTest::fontDialogCancelled()
{
    QPlainTextEdit pane;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    pane.setFont(font);
    ScriptedDialogs dialogs;
    // Nothing is queued, so the dialog is cancelled, and the whole font is compared to show
    // nothing changed.
    QVERIFY(!Mdl_comdialog::ShowFontDialog(dialogs, nullptr, &pane));
    QCOMPARE(pane.font(), font);
}

void DialogsTest::fontDialogStartsOnPaneFont_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("宋体 10.5") << "宋体" << 10.5 << false;
    QTest::newRow("宋体 14, bold") << "宋体" << 14.0 << true; // 19 pixels high, which are 14.25 points
    QTest::newRow("宋体 72") << "宋体" << 72.0 << false;
    QTest::newRow("DejaVu Serif 9") << "DejaVu Serif" << 9.0 << false;
}

void DialogsTest::fontDialogStartsOnPaneFont()
{
    QFETCH(QString, face);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QPlainTextEdit pane;
    QFont font(face);
    font.setPointSizeF(points);
    font.setBold(bold);
    pane.setFont(font);
    setPaneText(&pane, QStringLiteral("中文"));

    QtDialogHost host;
    QString shownFamily, shownSize, shownStyle;
    // The dialog's parts are found by their object names "family", "size" and "style". A missing
    // part leaves its string empty, which then fails the comparison below.
    whenModalOpens<QDialog>([&](QDialog* dialog) {
        if (auto* family = dialog->findChild<QFontComboBox*>(QStringLiteral("family")))
            shownFamily = family->currentFont().family();
        if (auto* size = dialog->findChild<QComboBox*>(QStringLiteral("size")))
            shownSize = size->currentText();
        if (auto* style = dialog->findChild<QComboBox*>(QStringLiteral("style")))
            shownStyle = style->currentText();
        dialog->accept();
    });
    QVERIFY(Mdl_comdialog::ShowFontDialog(host, nullptr, &pane));

    // The dialog shows the family the alias resolves to, while an untouched OK keeps the face name
    // the pane already had. The size is shown with QString::number, so 10.5 appears as "10.5".
    QCOMPARE(shownFamily, platform::resolvedFamily(face));
    QCOMPARE(shownSize, QString::number(points));
    QCOMPARE(shownStyle, bold ? QStringLiteral("粗体") : QStringLiteral("常规"));
    QCOMPARE(pane.font().family(), face); // OK without a change keeps the face's own name
    // For the 14-point row this requires the pane to keep 14 rather than the size its pixel height
    // maps back to.
    QCOMPARE(pane.font().pointSizeF(), points);
    QCOMPARE(pane.font().bold(), bold);
}

void DialogsTest::fontDialogStyles_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("chosenBold");
    QTest::addColumn<bool>("chosenItalic");
    QTest::newRow("regular to bold italic") << false << false << "常规"
                                            << "粗斜体" << true << true;
    QTest::newRow("bold italic to italic") << true << true << "粗斜体"
                                           << "斜体" << false << true;
    QTest::newRow("italic to bold") << false << true << "斜体"
                                    << "粗体" << true << false;
    QTest::newRow("bold to regular") << true << false << "粗体"
                                     << "常规" << false << false;
}

void DialogsTest::fontDialogStyles()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(bool, chosenBold);
    QFETCH(bool, chosenItalic);
    QPlainTextEdit pane;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(12);
    font.setBold(bold);
    font.setItalic(italic);
    pane.setFont(font);

    QtDialogHost host;
    QString shownStyle;
    whenModalOpens<QDialog>([&](QDialog* dialog) {
        auto* style = dialog->findChild<QComboBox*>(QStringLiteral("style"));
        if (style) {
            shownStyle = style->currentText();
            // The style is changed in the dialog before accepting; bold and italic are then read
            // back from the pane's font.
            style->setCurrentIndex(style->findText(chosen));
        }
        dialog->accept();
    });
    QVERIFY(Mdl_comdialog::ShowFontDialog(host, nullptr, &pane));

    QCOMPARE(shownStyle, shown);
    QCOMPARE(pane.font().bold(), chosenBold);
    QCOMPARE(pane.font().italic(), chosenItalic);
}

void DialogsTest::fontCommandUntouchedChangesNothing()
{
    QTemporaryDir folder;
    QtDialogHost host;
    Form1 window(host, folder.path());
    setPaneText(window.inputPane(), QStringLiteral("我爱国"));
    setPaneText(window.outputPane(), QStringLiteral("stale"));
    whenModalOpens<QDialog>([](QDialog* dialog) { dialog->accept(); });

    // The window's font command is reached through its action's object name "FontSize", and the
    // dialog it opens is accepted untouched.
    window.findChild<QAction*>(QStringLiteral("FontSize"))->trigger();

    for (const QPlainTextEdit* pane : {window.inputPane(), window.outputPane()}) {
        QCOMPARE(pane->font().family(), QStringLiteral("宋体"));
        QCOMPARE(pane->font().pointSizeF(), 10.5);
    }
    // Besides the unchanged fonts of both panes, the "Text3" list must still hold its 18 entries.
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("Text3"))->count(), 18);
    QCOMPARE(paneText(window.outputPane()), QStringLiteral("stale")); // not converted again
}

void DialogsTest::qtDialogsSpeakChinese()
{
    // The translations must be installed first, because every check below reads translated widget
    // text.
    QVERIFY(platform::installChineseTranslations());

    QFileDialog files(nullptr, QStringLiteral("导入Txt"));
    // Without the native dialog, Qt builds its own widgets, so the "lookInLabel" child exists and
    // can be found.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QStringLiteral("查找范围："));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("导出Txt"), QString(), QMessageBox::Yes | QMessageBox::No);
    // '&' is removed because the mnemonic marker may sit inside the translated button text.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("是(Y)"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

void DialogsTest::bytesToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("GBK") << gbk(QStringLiteral("宋体 ǚ")) << QStringLiteral("宋体 ǚ");
    QTest::newRow("ASCII") << QByteArray("abc") << QStringLiteral("abc");
    QTest::newRow("empty") << QByteArray() << QString();
    // A lead byte cut off at the end decodes to U+FFFD after the ASCII that precedes it.
    QTest::newRow("cut double-byte code") << QByteArray("a\xCE") << QStringLiteral("a") + QChar(0xFFFD);
}

void DialogsTest::bytesToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Mdl_comdialog::BytesToText(bytes), expected);
}

void DialogsTest::textToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    // These rows show that TextToBytes writes only the encoded bytes, with no terminator. Here
    // three bytes are written and the two '#' stay; the explicit length 5 keeps them in the
    // expected array.
    QTest::newRow("room to spare") << QStringLiteral("文a") << 5
                                   << QByteArray(
                                          "\xCE\xC4"
                                          "a"
                                          "##",
                                          5);
    // A two-byte code that exactly fills the span is written whole, and text that is too long is
    // cut at the span's size.
    QTest::newRow("exact") << QStringLiteral("文") << 2 << QByteArray("\xCE\xC4");
    QTest::newRow("cut") << QStringLiteral("abc") << 2 << QByteArray("ab");
    QTest::newRow("empty text") << QString() << 3 << QByteArray("###");
    QTest::newRow("empty array") << QStringLiteral("abc") << 0 << QByteArray();
}

void DialogsTest::textToBytes()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    // The array is prefilled with '#' so that any byte TextToBytes leaves alone stays visible in
    // the comparison. A size of 0 writes nothing.
    QByteArray bytes(size, '#');
    Mdl_comdialog::TextToBytes(text, std::span(bytes.data(), size_t(bytes.size())));
    QCOMPARE(bytes, expected);
}

// QTEST_MAIN creates the application object and runs the slots in their declared order. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
