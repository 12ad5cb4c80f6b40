// Renders an enhanced metafile through the page engine's player into a PNG,
// at ten pixels a millimetre of its frame, on white. Given another reader's
// picture of the same file (rendered at the same scale) and its name, puts
// the two side by side under captions, to compare readers by eye:
//
//   emf-render INPUT.emf OUTPUT.png inkscape.png "Inkscape 1.2"

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "platform/Fonts.hpp"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr double kPixelsPerMm = 10;
constexpr int kCaption = 40;
constexpr int kGap = 20;

QImage captioned(const QImage& picture, const QString& caption)
{
    QImage out(picture.width(), picture.height() + kCaption, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kCaption / 2);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, out.width(), kCaption), Qt::AlignCenter, caption);
    painter.drawImage(0, kCaption, picture);
    painter.setPen(Qt::gray);
    painter.drawRect(0, kCaption, picture.width() - 1, picture.height() - 1);
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    // A picture needs no window: no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: emf-render INPUT.emf OUTPUT.png [REFERENCE.png REFERENCE-NAME]\n");
        return 2;
    }
    platform::installFontAliases();

    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QByteArray bytes = input.readAll();
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    meta::EmfFile file;
    std::string error;
    if (!meta::parseEmf(data, file, error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), error.c_str());
        return 1;
    }
    // The frame is inclusive, in hundredths of a millimetre.
    const meta::Rect& frame = file.header.frame;
    const int width = qRound((frame.right - frame.left + 1) * kPixelsPerMm / 100);
    const int height = qRound((frame.bottom - frame.top + 1) * kPixelsPerMm / 100);
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000) {
        std::fprintf(stderr, "%s: frame of %d x %d pixels\n", qPrintable(args[1]), width, height);
        return 1;
    }
    QImage ours(width, height, QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        QPainter painter(&ours);
        painter.setRenderHint(QPainter::Antialiasing);
        meta::renderEmf(data, painter, QRectF(0, 0, width, height));
    }

    QImage out = ours;
    if (args.size() == 5) {
        QImage reference(args[3]);
        if (reference.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[3]));
            return 1;
        }
        QImage opaque(reference.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, reference);
        const QImage left = captioned(ours, QStringLiteral("Marvisten's player"));
        const QImage right = captioned(opaque, args[4]);
        out =
            QImage(left.width() + kGap + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, left);
        painter.drawImage(left.width() + kGap, 0, right);
    }
    if (!out.save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
