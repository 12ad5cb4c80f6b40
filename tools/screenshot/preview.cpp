// Takes the README's screenshots of the print preview: the bundled sample
// text converted with pinyin above the characters, laid out as practice
// sheets, shown at full size and at half size; and its about box in the
// window's skin.
//
//   xvfb-run -a -s "-screen 0 1024x1100x24" build/bin/preview-screenshot samples/sample.txt docs/screenshots

#include "client/convert/Converter.hpp"
#include "client/convert/InputText.hpp"

#include "client/window/ResourceFiles.hpp"
#include "client/window/Skin.hpp"

#include "client/meta/EnhMeta.hpp"
#include "client/preview/AboutBox.hpp"
#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/Printing.hpp"
#include "client/sheet/SheetLayout.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/Fonts.hpp"
#include "platform/QtMessageHost.hpp"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// Writes the README's print-preview screenshots: the sample file is decoded, converted to pinyin
// above the characters with the embedded dictionary, and written as practice-sheet pages into a
// temporary folder through a fixed printer. The skin is extracted to the same folder, and a
// preview window opens the pages. A chain of timers then saves three pictures in order: full size,
// half size, and the about box. Every grab shares one status, and closing the windows ends the
// event loop.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // The list includes the program's own name, so three entries means the text file and the
    // output folder.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: preview-screenshot TEXT-FILE OUTPUT-FOLDER\n");
        return 2;
    }
    platform::installFontAliases();

    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    convert::ConvertOptions options;
    options.layout = convert::Layout::PinyinAbove;
    convert::ConversionState state;
    sheet::SheetSource source;
    source.content = sheet::SheetContent::PinyinAboveCharacters;
    // The converted text comes back as a UTF-16 string, and the conversion state is used only for
    // this one call.
    source.text = QString::fromStdU16String(
        convert::convertInput(convert::Converter(convert::DictionaryTables::loadEmbedded()), state,
                              convert::decodeInputText(file.readAll().toStdString()).text, options));

    QTemporaryDir folder;
    platform::FixedPrinter printer;
    sheet::preparePrinter(printer);
    std::int32_t pages = 0;
    {
        // The block ends the page object's life before the preview opens the pages it wrote.
        meta::EnhMeta page(printer);
        // The sheet writer returns how many pages it wrote into the folder.
        pages = sheet::writeSheet(page, source, folder.path());
    }
    client::Skin skin;
    const QString skinFile = QString::fromUtf16(client::kSkinFileName);
    // The skin is loaded only if extraction succeeds; otherwise the preview and the about box get
    // a skin that loaded nothing.
    if (client::ExtractResourceFile(QString::fromUtf16(client::kSkinResource), folder.path(), skinFile))
        skin.LoadSkin(folder.path() + QLatin1Char('/') + skinFile);
    platform::QtMessageHost messages;
    preview::prForm1 preview(printer, folder.path(), messages, &skin);
    // Page numbers start at zero, so three pages hand over the path of page 2, the last one.
    preview.openPages(pages, sheet::pageFilePath(folder.path(), pages - 1));
    // Without a window manager nothing maximises the window: give it the screen.
    preview.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    preview.show();

    // Starts at success; any grab that cannot be saved sets it to 1 and the remaining grabs still
    // run.
    int status = 0;
    const auto grab = [&](QWidget& window, const QString& name) {
        const QString path = arguments[2] + QLatin1Char('/') + name;
        if (!window.screen()->grabWindow(window.winId()).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            status = 1;
        }
    };
    // The first grab waits 800 ms for the window to lay out and paint, and each later step waits
    // 500 ms after its change is made.
    QTimer::singleShot(800, &preview, [&] {
        grab(preview, QStringLiteral("preview-full.png"));
        preview.runCommand(preview::prForm1::HalfSize);
        QTimer::singleShot(500, &preview, [&] {
            grab(preview, QStringLiteral("preview-half.png"));
            // The about box is parented to the preview, so Qt owns and deletes it.
            auto* about = new preview::frmAbout(&skin, &preview);
            about->show();
            // The pointer is captured by value because the outer lambda, and its local, are gone
            // when this one runs.
            QTimer::singleShot(500, about, [&, about] {
                grab(*about, QStringLiteral("preview-about.png"));
                about->close();
                preview.close();
            });
        });
    });
    QApplication::exec();
    return status;
}
