// The preview window prForm1: page navigation, the page box's keys, the two
// sizes and the scroll bars, the page image, closing, and the about box.

#include "client/meta/EnhMeta.hpp"
#include "client/meta/MessageSink.hpp"
#include "client/meta/PagePicture.hpp"
#include "client/preview/AboutBox.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/preview/PageImage.hpp"
#include "client/preview/PreviewWindow.hpp"
#include "client/ui/WindowSkin.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/Fonts.hpp"
#include "platform/Twips.hpp"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::px;
using preview::prForm1;

class NoMessages final : public meta::MessageSink {
public:
    QStringList shown;
    void showMessage(const QString& text, const QString&) override { shown << text; }
};

class StyleSkin final : public ui::WindowSkin {
public:
    void ApplySkin(QWidget* window) const override { window->setStyleSheet(QStringLiteral("QLabel { color: blue; }")); }
    void RemoveSkin(QWidget* window) const override { window->setStyleSheet(QString()); }
};

// Page files of 200 mm x 250 mm in a temporary folder, each with a thick
// black line across the middle, and the preview window over them.
struct Pages {
    QTemporaryDir folder;
    platform::FixedPrinter printer;
    NoMessages messages;
    StyleSkin skin;
    std::unique_ptr<prForm1> preview;

    explicit Pages(int count)
    {
        meta::EnhMeta page(printer);
        for (int i = 0; i < count; ++i) {
            page.OpenMeta(file(i), 0, 0, 20000, 25000);
            page.L_Line(0, 1250, 2000, 1250, 40);
            page.CloseMeta();
        }
        QFile report(sheet::reportFilePath(folder.path()));
        report.open(QIODevice::WriteOnly);
        preview = std::make_unique<prForm1>(printer, folder.path(), messages, &skin);
        preview->openPages(count, file(count - 1));
    }

    QString file(int index) const { return sheet::pageFilePath(folder.path(), index); }

    template <typename T> T* control(const char* name) const
    {
        T* found = preview->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    QLineEdit* pageBox() const { return control<QLineEdit>("Text1"); }
    QPushButton* button(prForm1::Command index) const
    {
        return control<QPushButton>(qPrintable(QStringLiteral("Command1_%1").arg(index)));
    }
};

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheFirstPage();
    void navigation_data();
    void navigation();
    void pageBoxTakesDigitsOnly();
    void fullAndHalfSize();
    void scrollBarsMoveTheSheet();
    void pageImageIsRenderedAtItsSize();
    void missingPageShowsAnEmptyPage();
    void closingDeletesTheSheetsFiles();
    void aboutBox();
};

void PreviewTest::initTestCase()
{
    platform::installFontAliases();
}

void PreviewTest::opensOnTheFirstPage()
{
    Pages pages(3);
    QCOMPARE(pages.preview->windowTitle().left(23), QStringLiteral("Marvisten Print V1.2   "));
    QCOMPARE(pages.preview->PageCount(), 3);
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(0));
    QCOMPARE(pages.pageBox()->text(), QStringLiteral("1"));
    QCOMPARE(pages.control<QLineEdit>("Text2")->text(), QStringLiteral("[3]"));
    QVERIFY(!pages.control<QLineEdit>("Text2")->isEnabled());
    QVERIFY(!pages.button(prForm1::Previous)->isEnabled());
    QVERIFY(pages.button(prForm1::Next)->isEnabled());
    QVERIFY(pages.preview->Image1()->picture());
}

void PreviewTest::navigation_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("page");

    QTest::newRow("99 of 5, go to") << 5 << "99" << int(prForm1::GoTo) << 5;
    QTest::newRow("99 of 5, next") << 5 << "99" << int(prForm1::Next) << 5;
    QTest::newRow("99 of 5, previous") << 5 << "99" << int(prForm1::Previous) << 5;
    QTest::newRow("empty, go to") << 5 << "" << int(prForm1::GoTo) << 1;
    QTest::newRow("empty, previous") << 5 << "" << int(prForm1::Previous) << 1;
    QTest::newRow("empty, next") << 5 << "" << int(prForm1::Next) << 1;
    QTest::newRow("go to 1") << 5 << "1" << int(prForm1::GoTo) << 1;
    QTest::newRow("3 of 5, previous") << 5 << "3" << int(prForm1::Previous) << 2;
    QTest::newRow("3 of 5, next") << 5 << "3" << int(prForm1::Next) << 4;
    QTest::newRow("leading digits") << 5 << "4x2" << int(prForm1::GoTo) << 4;
    QTest::newRow("one page, next") << 1 << "1" << int(prForm1::Next) << 1;
    QTest::newRow("one page, previous") << 1 << "1" << int(prForm1::Previous) << 1;
}

void PreviewTest::navigation()
{
    QFETCH(int, pageCount);
    QFETCH(QString, box);
    QFETCH(int, command);
    QFETCH(int, page);

    Pages pages(pageCount);
    // From page 2, where both directions are open; one page opens none.
    pages.button(prForm1::Next)->click();
    QCOMPARE(pages.button(prForm1::Previous)->isEnabled(), pageCount > 1);
    QCOMPARE(pages.button(prForm1::Next)->isEnabled(), pageCount > 2);
    pages.pageBox()->setText(box);
    pages.button(prForm1::Command(command))->click();

    QCOMPARE(pages.pageBox()->text(), QString::number(page));
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(page - 1));
    QCOMPARE(pages.button(prForm1::Previous)->isEnabled(), page != 1);
    QCOMPARE(pages.button(prForm1::Next)->isEnabled(), page != pageCount);
    QVERIFY(pages.preview->Image1()->picture());
}

void PreviewTest::pageBoxTakesDigitsOnly()
{
    Pages pages(5);
    QLineEdit* box = pages.pageBox();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("a3b-"));
    QCOMPARE(box->text(), QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());

    // Enter jumps to the page in the box and is not typed itself.
    QTest::keyClicks(box, QStringLiteral("99"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("5"));
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(4));
    QVERIFY(pages.preview->isVisible() == false);
}

void PreviewTest::fullAndHalfSize()
{
    Pages pages(2);
    pages.preview->show();
    auto* sheet = pages.control<QWidget>("Shape1");
    auto* horizontal = pages.control<QScrollBar>("HScroll1");
    auto* vertical = pages.control<QScrollBar>("VScroll1");
    QWidget* image = pages.preview->Image1();

    // Full size: the page at 1:1 (200 mm = 11339 twips), on a sheet as wide
    // as A4 (11906 twips) and 1000 twips taller than the page, centred on it.
    const int fullWidth = px(20000 * 144 / 254.0), fullHeight = px(25000 * 144 / 254.0);
    QCOMPARE(image->size(), QSize(fullWidth, fullHeight));
    QCOMPARE(sheet->geometry(), platform::twipsRect(250, 670, 11906, 25000 * 144 / 254.0 + 1000));
    QVERIFY(horizontal->isVisible() && vertical->isVisible() && image->isVisible() && sheet->isVisible());
    QVERIFY(qAbs(image->geometry().center().x() - sheet->geometry().center().x()) <= 1);

    horizontal->setValue(3333);
    vertical->setValue(2500);
    pages.button(prForm1::HalfSize)->click();
    QVERIFY(!horizontal->isVisible() && !vertical->isVisible());
    QCOMPARE(image->size(), QSize(px(20000 * 72 / 254.0), px(25000 * 72 / 254.0)));
    QCOMPARE(sheet->geometry(), platform::twipsRect(250, 670, 11906 / 2.0, 25000 * 72 / 254.0 + 500));

    // A page change keeps the size.
    pages.button(prForm1::Next)->click();
    QCOMPARE(image->size(), QSize(px(20000 * 72 / 254.0), px(25000 * 72 / 254.0)));

    pages.button(prForm1::FullSize)->click();
    QVERIFY(horizontal->isVisible() && vertical->isVisible());
    QCOMPARE(horizontal->value(), 0);
    QCOMPARE(vertical->value(), 0);
    QCOMPARE(image->size(), QSize(fullWidth, fullHeight));
}

void PreviewTest::scrollBarsMoveTheSheet()
{
    Pages pages(1);
    auto* sheet = pages.control<QWidget>("Shape1");
    QWidget* image = pages.preview->Image1();
    const QPoint offset = image->pos() - sheet->pos();

    pages.control<QScrollBar>("HScroll1")->setValue(1111);
    pages.control<QScrollBar>("VScroll1")->setValue(2500);
    QCOMPARE(sheet->pos(), QPoint(px(250 - 1111), px(670 - 2500)));
    QVERIFY((image->pos() - sheet->pos() - offset).manhattanLength() <= 2);
}

void PreviewTest::pageImageIsRenderedAtItsSize()
{
    Pages pages(1);
    preview::PageImage* image = pages.preview->Image1();
    for (const prForm1::Command size : {prForm1::FullSize, prForm1::HalfSize}) {
        pages.button(size)->click();
        const QImage rendered = image->rendered();
        QCOMPARE(rendered.size(), image->contentsRect().size() * rendered.devicePixelRatio());
        // The thick line across the middle (y = 125 mm of 250) is drawn, the
        // paper above it is white.
        const int middle = rendered.height() / 2;
        QCOMPARE(rendered.pixelColor(rendered.width() / 20, middle).black(), 255);
        QCOMPARE(rendered.pixelColor(rendered.width() / 20, middle - rendered.height() / 10), QColor(Qt::white));
    }
}

void PreviewTest::missingPageShowsAnEmptyPage()
{
    Pages pages(3);
    QVERIFY(QFile::remove(pages.file(1)));
    pages.button(prForm1::Next)->click();
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(1));
    QVERIFY(!pages.preview->Image1()->picture());
    const QImage rendered = pages.preview->Image1()->rendered();
    QCOMPARE(rendered.pixelColor(rendered.width() / 20, rendered.height() / 2), QColor(Qt::white));
    pages.button(prForm1::Next)->click();
    QVERIFY(pages.preview->Image1()->picture());
}

void PreviewTest::closingDeletesTheSheetsFiles()
{
    Pages pages(3);
    // Files of an earlier, longer run: t3.emf is one name past the pages and
    // goes too, t4.emf stays.
    for (int i : {3, 4})
        QFile::copy(pages.file(0), pages.file(i));
    pages.preview->show();
    QVERIFY(pages.preview->close());
    for (int i = 0; i < 4; ++i)
        QVERIFY2(!QFile::exists(pages.file(i)), qPrintable(pages.file(i)));
    QVERIFY(QFile::exists(pages.file(4)));
    QVERIFY(!QFile::exists(sheet::reportFilePath(pages.folder.path())));
}

void PreviewTest::aboutBox()
{
    Pages pages(1);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<preview::frmAbout*>(QApplication::activeModalWidget());
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("PrintAbout"));
        QCOMPARE(about->size(), QSize(px(5040), px(3360)));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("SkinLabel1"))->text(),
                 QStringLiteral("Marvisten 打印控件 V1.2"));
        const QLabel* picture = about->findChild<QLabel*>(QStringLiteral("Picture1"));
        QVERIFY(!picture->pixmap().isNull());
        QCOMPARE(picture->pos(), QPoint(px(120), px(120)));
        QCOMPARE(picture->size(), picture->pixmap().size());
        QVERIFY(!about->styleSheet().isEmpty());
        checked = true;
        about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    pages.button(prForm1::About)->click();
    QVERIFY(checked);
}

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
