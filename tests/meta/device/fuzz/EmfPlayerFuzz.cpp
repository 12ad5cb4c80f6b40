// Fuzz entry for the EMF reader, dumper and player and the WMF player: any
// bytes must be refused or played without reading out of bounds, leaking or
// hanging.
// Built as a libFuzzer target with clang (MARVISTEN_FUZZ=ON), and linked
// with CorpusDriver.cpp into a program CTest runs over the stored corpus.

#include "client/meta/device/EmfDump.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/WmfPlayer.hpp"
#include "tests/fuzz/FuzzApplication.hpp"

#include <QImage>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureGuiApplication();
    const std::span<const std::uint8_t> bytes(data, size);
    meta::dumpEmf(bytes);

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        meta::renderEmf(bytes, painter, QRectF(0, 0, 64, 48));
        meta::renderWmf(bytes, painter, QRectF(0, 0, 64, 48));
    }
    // Placing the file on a page records whatever it plays.
    meta::EmfRecorder page(meta::ReferenceDevice{600, 600, 4960, 7014, 210, 297}, meta::Rect{0, 0, 20000, 25000});
    meta::playEmf(bytes, page, QRectF(100, 100, 2000, 1500));
    meta::playWmf(bytes, page, QRectF(100, 100, 2000, 1500));
    page.finish();
    return 0;
}
