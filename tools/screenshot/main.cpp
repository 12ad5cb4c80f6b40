// Takes the screenshot of the converter window shown in the README: the
// bundled sample text converted with pinyin above the characters, 14 a line so
// that whole lines fit the output pane.
//
//   xvfb-run -a -s "-screen 0 1024x640x24" build/bin/client-screenshot samples/sample.txt docs/screenshots/main-window.png

#include <MainWindow.hpp>
#include <QtDialogHost.hpp>
#include <RichText.hpp>
#include <TextFile.hpp>

#include <platform/Fonts.hpp>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: client-screenshot TEXT-FILE OUTPUT.png\n");
        return 2;
    }
    platform::installFontAliases();

    QString error;
    const std::optional<QString> text = client::readTextFile(arguments[1], error);
    if (!text) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir folder;
    client::QtDialogHost dialogs;
    client::Form1 window(dialogs, folder.path());
    window.show();
    client::setPaneText(window.inputPane(), *text);
    auto* layout = window.findChild<QComboBox*>(QStringLiteral("Combo2"));
    layout->setCurrentIndex(layout->findData(QVariant::fromValue(convert::Layout::PinyinAbove)));
    auto* perLine = window.findChild<QComboBox*>(QStringLiteral("Text3"));
    perLine->setCurrentIndex(perLine->findData(14));

    int status = 1;
    QTimer::singleShot(500, &window, [&] {
        const QPixmap picture = window.screen()->grabWindow(window.winId());
        status = picture.save(arguments[2]) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[2]));
        window.close();
    });
    QApplication::exec();
    return status;
}
