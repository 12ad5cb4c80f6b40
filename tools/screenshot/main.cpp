// Takes the screenshots of the converter window in docs/screenshots: a text
// converted with pinyin above the characters, optionally in another font size
// (chosen through the window's own font command) and with an option list
// opened. Run it under Xvfb, with a window manager for the window's frame:
//
//   xvfb-run -a -s "-screen 0 1024x640x24" sh -c 'openbox & sleep 1;
//     build/bin/client-screenshot samples/sample.txt docs/screenshots/main-window.png --points 12 --per-line 12'
//
// Options: --points P (the panes' font size), --per-line N (characters a
// line, 14 by default), --open LIST (the object name of a list to show
// opened, e.g. Combo2).

#include "client/Dialogs.hpp"
#include "client/MainWindow.hpp"
#include "client/RichText.hpp"
#include "client/TextFile.hpp"

#include "platform/Fonts.hpp"
#include "platform/Translations.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

/// Answers the font dialog with the face "宋体" at a chosen size; shows nothing.
class FontAnswer final : public client::DialogHost {
public:
    explicit FontAnswer(double points)
        : points_(points)
    {
    }
    QString fileDialog(QWidget*, const client::FileDialogRequest&) override { return {}; }
    std::optional<client::ColorRef> colorDialog(QWidget*, const client::ColorDialogRequest&) override { return {}; }
    std::optional<client::FontDialogResult> fontDialog(QWidget*, const client::FontDialogRequest& request) override
    {
        client::FontDialogResult result;
        result.logFont = request.logFont;
        result.pointSizeTenths = int(points_ * 10);
        result.color = request.color;
        return result;
    }
    void messageBox(QWidget*, client::MessageIcon, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }

private:
    double points_;
};

QString option(const QStringList& arguments, const QString& name, const QString& fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3 || arguments.size() % 2 == 0) {
        std::fprintf(stderr,
                     "usage: client-screenshot TEXT-FILE OUTPUT.png [--points P] [--per-line N] [--open LIST]\n");
        return 2;
    }
    platform::installChineseTranslations();
    platform::installFontAliases();

    QString error;
    const std::optional<QString> text = client::readTextFile(arguments[1], error);
    if (!text) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double points = option(arguments, QStringLiteral("--points"), QStringLiteral("0")).toDouble();
    const int perLine = option(arguments, QStringLiteral("--per-line"), QStringLiteral("14")).toInt();
    const QString openList = option(arguments, QStringLiteral("--open"), QString());

    QTemporaryDir folder;
    FontAnswer dialogs(points);
    client::Form1 window(dialogs, folder.path());
    window.show();
    client::setPaneText(window.inputPane(), *text);
    auto* layout = window.findChild<QComboBox*>(QStringLiteral("Combo2"));
    layout->setCurrentIndex(layout->findData(QVariant::fromValue(convert::Layout::PinyinAbove)));
    if (points > 0)
        window.findChild<QAction*>(QStringLiteral("FontSize"))->trigger();
    auto* characters = window.findChild<QComboBox*>(QStringLiteral("Text3"));
    characters->setCurrentIndex(characters->findData(perLine));

    int status = 1;
    QTimer::singleShot(500, &window, [&] {
        // A pane with the focus would show its blinking text cursor in some
        // pictures and not in others.
        window.inputPane()->clearFocus();
        window.outputPane()->clearFocus();
        QComboBox* list = openList.isEmpty() ? nullptr : window.findChild<QComboBox*>(openList);
        if (list) {
            list->showPopup();
            list->view()->setCurrentIndex(list->model()->index(list->count() - 1, 0));
        }
        QTimer::singleShot(500, &window, [&, list] {
            // The window with its frame, and below it the room an opened list takes.
            QRect area = window.frameGeometry();
            if (list)
                area = area.united(list->view()->window()->frameGeometry());
            const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            status = picture.save(arguments[2]) ? 0 : 1;
            if (status != 0)
                std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[2]));
            if (list)
                list->hidePopup();
            window.close();
        });
    });
    QApplication::exec();
    return status;
}
