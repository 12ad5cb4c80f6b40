// The dialog "练习纸样式…": the options it shows and gives back, and how they
// are kept in the window's settings between runs.

#include "tests/window/Readability.hpp"
#include "tests/window/WindowFixture.hpp"

#include "client/window/WorksheetDialog.hpp"

#include "platform/Fonts.hpp"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace client;
using sheet::WorksheetOptions;

namespace {

/// Every option as one line, so that a difference shows which.
QString describe(const WorksheetOptions& o)
{
    // Each field is formatted in a fixed order; an unset header prints "by style", and grey is six
    // hex digits padded with zeros, e.g. 0x605040 gives "605040", so a failing QCOMPARE of two
    // such strings shows the field that differs.
    return QStringLiteral("style %1, squares %2, face %3, copies %4, header %5, title %6, paper %7, grey %8")
        .arg(int(o.style))
        .arg(int(o.squares))
        .arg(o.face)
        .arg(o.copies)
        .arg(o.header ? QString::number(*o.header) : QStringLiteral("by style"))
        .arg(o.title)
        .arg(int(o.paper))
        .arg(o.grey, 6, 16, QLatin1Char('0'));
}

/// Options that differ from the defaults in every field.
WorksheetOptions unusualOptions()
{
    WorksheetOptions o;
    o.style = sheet::WorksheetStyle::Copybook;
    o.squares = sheet::SquareKind::Mi;
    o.face = QStringLiteral("仿宋");
    o.copies = 5;
    o.header = false;
    o.title = QStringLiteral("第一课 春晓");
    o.paper = sheet::PaperSize::Letter;
    o.grey = 0x605040;
    return o;
}

/// Runs action on the worksheet dialog once it is open and modal.
void whenDialogOpens(const std::function<void(WorksheetDialog*)>& action)
{
    // Parented to qApp because it must outlive this function: the caller then blocks in the
    // dialog's modal loop, and only a timer firing inside that loop can reach the dialog; it polls
    // every 10 ms.
    auto* timer = new QTimer(qApp);
    // The timer is the connection's context, so the connection goes with it; action is captured by
    // value because this function returns before the first timeout.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* dialog = qobject_cast<WorksheetDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            // Stopped and deleted on the first match, so action runs once even if the dialog stays
            // open.
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(10);
}

// Picks the item whose item data equals int(value); if no item holds that value, findData gives -1
// and setCurrentIndex(-1) leaves no item current.
template <typename T> void choose(WorksheetDialog* dialog, const char* list, T value)
{
    auto* box = dialog->findChild<QComboBox*>(QLatin1String(list));
    box->setCurrentIndex(box->findData(int(value)));
}

} // namespace

// Checks loading and saving of WorksheetOptions, the dialog's round trip and choices, the menu
// entry that stores them, and the contrast of the dialog's lists.
class WorksheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void settingsRoundTrip();
    void wrongStoredValueTakesTheDefault_data();
    void wrongStoredValueTakesTheDefault();
    void dialogShowsAndGivesBackTheOptions();
    void menuEntryRemembersTheChoice();
    void listsReadableInTheSkin_data();
    void listsReadableInTheSkin();

private:
    // The window's settings in a folder of this program's own: test programs
    // run side by side, and one's choices must not reach another's sheets.
    QTemporaryDir settingsFolder_;
};

void WorksheetTest::initTestCase()
{
    platform::installFontAliases();
    // The window's settings go to a folder of their own, not the user's.
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    // Confirms the window's settings file really lies under the temporary folder before any test
    // writes to it.
    QVERIFY(openWindowSettings()->fileName().startsWith(settingsFolder_.path()));
}

void WorksheetTest::init()
{
    // Qt Test runs init before every test function and every data row, so each starts from empty
    // settings, that is from the defaults.
    openWindowSettings()->clear();
}

void WorksheetTest::settingsRoundTrip()
{
    // Empty settings load as the defaults; then the unusual options and the defaults are saved in
    // turn, so the second save has to overwrite every key the first one wrote.
    QCOMPARE(describe(loadWorksheetOptions(*openWindowSettings())), describe(WorksheetOptions()));
    for (const WorksheetOptions& options : {unusualOptions(), WorksheetOptions()}) {
        saveWorksheetOptions(*openWindowSettings(), options);
        QCOMPARE(describe(loadWorksheetOptions(*openWindowSettings())), describe(options));
    }
}

// Each row stores one value that cannot be read or is out of range, e.g. copies -1 and 1001 just
// outside 0 to 1000; only that option may fall back to its default.
void WorksheetTest::wrongStoredValueTakesTheDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("style") << "style"
                           << "fancy";
    QTest::newRow("squares") << "squares"
                             << "7";
    QTest::newRow("paper") << "paper"
                           << "a5";
    QTest::newRow("copies below 0") << "copies"
                                    << "-1";
    QTest::newRow("copies above 1000") << "copies"
                                       << "1001";
    QTest::newRow("copies not a number") << "copies"
                                         << "some";
    QTest::newRow("header") << "header"
                            << "maybe";
    QTest::newRow("grey") << "grey"
                          << "#zzzzzz";
}

void WorksheetTest::wrongStoredValueTakesTheDefault()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The other options keep what was stored.
    WorksheetOptions expected = unusualOptions();
    const WorksheetOptions defaults;
    // Only the field named by the row's key takes its default; all other fields keep the unusual
    // values saved below.
    if (key == QLatin1String("style"))
        expected.style = defaults.style;
    else if (key == QLatin1String("squares"))
        expected.squares = defaults.squares;
    else if (key == QLatin1String("paper"))
        expected.paper = defaults.paper;
    else if (key == QLatin1String("copies"))
        expected.copies = defaults.copies;
    else if (key == QLatin1String("header"))
        expected.header = defaults.header;
    else if (key == QLatin1String("grey"))
        expected.grey = defaults.grey;

    saveWorksheetOptions(*openWindowSettings(), unusualOptions());
    // The bad value is written as text over one key of the "Worksheet/" group, after the full
    // save, so the load has to parse it.
    openWindowSettings()->setValue(QStringLiteral("Worksheet/") + key, value);
    QCOMPARE(describe(loadWorksheetOptions(*openWindowSettings())), describe(expected));
}

void WorksheetTest::dialogShowsAndGivesBackTheOptions()
{
    // Unchanged, the dialog gives back what it was given: a face of its own
    // list or not, a colour that is no grey, the header decided or not.
    WorksheetOptions other = unusualOptions();
    other.face = QStringLiteral("Noto Serif CJK SC");
    other.header = true;
    for (const WorksheetOptions& options : {unusualOptions(), other, WorksheetOptions()}) {
        // Built but never shown: options() read straight after construction must equal the input,
        // including a face outside the dialog's list and a header set to true.
        const WorksheetDialog dialog(options);
        QCOMPARE(describe(dialog.options()), describe(options));
    }

    WorksheetDialog dialog{WorksheetOptions()};
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("style"))->currentText(), QStringLiteral("原样"));
    // With the default options the copies box shows the label "半行" rather than a number.
    QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("copies"))->text(), QStringLiteral("半行"));
    choose(&dialog, "style", sheet::WorksheetStyle::Trace);
    choose(&dialog, "squares", sheet::SquareKind::Fang);
    auto* face = dialog.findChild<QComboBox*>(QStringLiteral("face"));
    face->setCurrentIndex(face->findText(QStringLiteral("黑体")));
    auto* header = dialog.findChild<QComboBox*>(QStringLiteral("header"));
    header->setCurrentIndex(header->findText(QStringLiteral("没有")));
    dialog.findChild<QSpinBox*>(QStringLiteral("grey"))->setValue(200);
    const WorksheetOptions chosen = dialog.options();
    QCOMPARE(chosen.style, sheet::WorksheetStyle::Trace);
    QCOMPARE(chosen.squares, sheet::SquareKind::Fang);
    QCOMPARE(chosen.face, QStringLiteral("黑体"));
    QCOMPARE(chosen.header, std::optional<bool>(false));
    // The grey box's 200 fills all three channels: 200 is 0xC8, giving 0xC8C8C8.
    QCOMPARE(chosen.grey, 0xC8C8C8);
}

void WorksheetTest::menuEntryRemembersTheChoice()
{
    {
        // In its own scope so the first window is destroyed before the settings are read back.
        WindowFixture f;
        whenDialogOpens([](WorksheetDialog* dialog) {
            choose(dialog, "style", sheet::WorksheetStyle::Dictation);
            dialog->findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("听写"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        f.control<QAction>("SheetStyle")->trigger();
    }
    WorksheetOptions remembered = loadWorksheetOptions(*openWindowSettings());
    QCOMPARE(remembered.style, sheet::WorksheetStyle::Dictation);
    QCOMPARE(remembered.title, QStringLiteral("听写"));

    // The next run opens the dialog on the choice; cancelling keeps it.
    WindowFixture next;
    QString shownStyle;
    // The second window's dialog must open on the stored style; it is changed and then rejected,
    // and rejecting must not store the change.
    whenDialogOpens([&shownStyle](WorksheetDialog* dialog) {
        shownStyle = dialog->findChild<QComboBox*>(QStringLiteral("style"))->currentText();
        choose(dialog, "style", sheet::WorksheetStyle::Copybook);
        dialog->reject();
    });
    next.control<QAction>("SheetStyle")->trigger();
    QCOMPARE(shownStyle, QStringLiteral("看拼音写汉字"));
    QCOMPARE(loadWorksheetOptions(*openWindowSettings()).style, sheet::WorksheetStyle::Dictation);
}

void WorksheetTest::listsReadableInTheSkin_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"style", "squares", "face", "header", "paper"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The dialog over the window, in the window's skin: the highlighted item of
// every list stands out as highlighted, and its text is readable on it.
void WorksheetTest::listsReadableInTheSkin()
{
    QFETCH(QString, name);
    WindowFixture f;
    f.window->show();
    // Parented to the shown window so the dialog takes on the window's skin, as the comment above
    // asks.
    WorksheetDialog dialog(WorksheetOptions(), f.window.get());
    dialog.show();
    auto* list = dialog.findChild<QComboBox*>(name);
    // Only the first and last rows of each list are measured.
    for (const int row : {0, list->count() - 1}) {
        const Highlight highlight = measureHighlight(list, row);
        const QString seen = QStringLiteral("row %1: contrast %2 on %3")
                                 .arg(row)
                                 .arg(highlight.textContrast)
                                 .arg(highlight.background.name());
        // The highlight must differ from white by a contrast of at least 3, and its text must
        // reach 4.5 on it.
        QVERIFY2(contrast(highlight.background, Qt::white) >= 3, qPrintable(seen));
        QVERIFY2(highlight.textContrast >= 4.5, qPrintable(seen));
    }
}

QTEST_MAIN(WorksheetTest)
#include "tst_worksheet.moc"
