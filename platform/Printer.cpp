/*
 * Keeps the device-independent state of a printer: resolution, page layout, paper, scale, font and
 * the current print position. It turns calls in scale units into device pixels measured from the
 * printable area's corner. A subclass supplies the device through applyLayout, beginDocument,
 * drawPicture, drawText, startNextPage and finishDocument. The first paintPicture, printText or
 * newPage begins a document through ensureDocument, and endDoc finishes it. The scale is
 * recomputed from the printable area whenever the layout or device changes, except in UserScale,
 * where the user's values stay.
 */
#include "platform/Printer.hpp"

#include "platform/Logging.hpp"
#include "platform/Rounding.hpp"

#include <QFontMetricsF>
#include <QPageSize>

#include <algorithm>

namespace platform {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// known is false only for a value outside the six listed sizes; B5 maps to the JIS variant.
QPageSize::PageSizeId pageSizeOf(Printer::PaperSize paper, bool* known)
{
    *known = true;
    switch (paper) {
    case Printer::Letter:
        return QPageSize::Letter;
    case Printer::Legal:
        return QPageSize::Legal;
    case Printer::A3:
        return QPageSize::A3;
    case Printer::A4:
        return QPageSize::A4;
    case Printer::A5:
        return QPageSize::A5;
    case Printer::B5:
        return QPageSize::JisB5;
    }
    *known = false;
    return QPageSize::A4;
}

} // namespace

Printer::Printer(int dpiX, int dpiY, const QPageLayout& layout)
    : dpiX_(dpiX)
    , dpiY_(dpiY)
    , layout_(layout)
{
    resetScale();
}

Printer::~Printer() = default;

QRectF Printer::printableMillimetres() const
{
    // The paper minus its margins, in the page's current orientation.
    return layout_.paintRect(QPageLayout::Millimeter);
}

ReferenceDevice Printer::referenceDevice() const
{
    const QRectF area = printableMillimetres();
    ReferenceDevice device;
    device.dpiX = dpiX_;
    device.dpiY = dpiY_;
    // Example: a printable width of 201.54 mm at 600 dpi is 201.54 / 25.4 * 600 = 4760.8, which
    // rounds to 4761 pixels.
    device.widthPixels = roundEven(area.width() / kMillimetresPerInch * dpiX_);
    device.heightPixels = roundEven(area.height() / kMillimetresPerInch * dpiY_);
    device.widthMillimetres = roundEven(area.width());
    device.heightMillimetres = roundEven(area.height());
    return device;
}

Printer::Orientation Printer::orientation() const
{
    return layout_.orientation() == QPageLayout::Landscape ? Landscape : Portrait;
}

void Printer::setOrientation(Orientation orientation)
{
    // Any other value of the enum is ignored.
    if (orientation != Portrait && orientation != Landscape) {
        qCDebug(lcPlatform) << "ignoring orientation" << orientation;
        return;
    }
    QPageLayout layout = layout_;
    layout.setOrientation(orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    changeLayout(layout);
}

void Printer::setPaperSize(PaperSize paper)
{
    bool known = false;
    const QPageSize::PageSizeId id = pageSizeOf(paper, &known);
    if (!known) {
        qCDebug(lcPlatform) << "ignoring unknown paper size" << paper;
        return;
    }
    QPageLayout layout = layout_;
    // The margins start at the layout's minimum; applyLayout may replace them with the printer's
    // own.
    layout.setPageSize(QPageSize(id), layout.minimumMargins());
    // paper_ is set before changeLayout and restored if the layout is refused, so a refused paper
    // leaves it unchanged.
    const PaperSize previous = paper_;
    paper_ = paper;
    if (!changeLayout(layout)) {
        paper_ = previous;
    }
}

bool Printer::changeLayout(QPageLayout layout)
{
    // The subclass may adjust layout, and what it leaves is stored; on refusal layout_ and the
    // scale stay as they were.
    if (!applyLayout(layout)) {
        qCDebug(lcPlatform) << "printer refused page layout" << layout;
        return false;
    }
    layout_ = layout;
    // A user-set scale is kept even though the page changed.
    if (scaleMode_ != UserScale) {
        resetScale();
    }
    return true;
}

double Printer::unitsPerInch(ScaleMode mode, bool horizontal) const
{
    switch (mode) {
    case Twips:
        return 1440;
    case Points:
        return 72;
    case Pixels:
        return horizontal ? dpiX_ : dpiY_;
    case Characters:
        // 12 units per inch across and 6 down.
        return horizontal ? 1440.0 / 120 : 1440.0 / 240;
    case Inches:
        return 1;
    case Millimetres:
        return kMillimetresPerInch;
    case Centimetres:
        return kMillimetresPerInch / 10;
    case UserScale:
        break;
    }
    // UserScale has no fixed unit; changeLayout, adoptDevice and setScaleMode never call
    // resetScale in that mode.
    return 0;
}

void Printer::resetScale()
{
    const QRectF area = printableMillimetres();
    scaleLeft_ = 0;
    scaleTop_ = 0;
    // Example: a printable width of 200 mm gives 200 in Millimetres, 7.874 in Inches and 11338.6
    // in Twips.
    scaleWidth_ = area.width() / kMillimetresPerInch * unitsPerInch(scaleMode_, true);
    scaleHeight_ = area.height() / kMillimetresPerInch * unitsPerInch(scaleMode_, false);
}

void Printer::setScaleMode(ScaleMode mode)
{
    // Values outside the range from UserScale to Centimetres are ignored.
    if (mode < UserScale || mode > Centimetres) {
        qCDebug(lcPlatform) << "ignoring scale mode" << mode;
        return;
    }
    scaleMode_ = mode;
    if (mode != UserScale) {
        resetScale();
    }
}

void Printer::setScaleLeft(double value)
{
    // Setting any scale edge switches to UserScale, so later layout changes keep it.
    scaleLeft_ = value;
    scaleMode_ = UserScale;
}

void Printer::setScaleTop(double value)
{
    scaleTop_ = value;
    scaleMode_ = UserScale;
}

void Printer::setScaleWidth(double value)
{
    // Zero is ignored because toDevice divides by the scale width and height.
    if (value == 0) {
        return;
    }
    scaleWidth_ = value;
    scaleMode_ = UserScale;
}

void Printer::setScaleHeight(double value)
{
    if (value == 0) {
        return;
    }
    scaleHeight_ = value;
    scaleMode_ = UserScale;
}

void Printer::setFontSize(double points)
{
    if (points > 0) {
        fontSize_ = points;
    }
}

void Printer::setFontName(const QString& name)
{
    if (!name.isEmpty()) {
        fontName_ = name;
    }
}

void Printer::setDrawWidth(int width)
{
    if (width >= 1) {
        drawWidth_ = width;
    }
}

int Printer::pageWidthTwips() const
{
    // The whole paper, margins included: A4 portrait is 210 / 25.4 * 1440 = 11905.5 twips, which
    // gives 11906.
    return roundEven(layout_.fullRect(QPageLayout::Millimeter).width() / kMillimetresPerInch * 1440);
}

int Printer::pageHeightTwips() const
{
    return roundEven(layout_.fullRect(QPageLayout::Millimeter).height() / kMillimetresPerInch * 1440);
}

QFont Printer::currentFont() const
{
    QFont font(fontName_);
    // Points to device pixels: 12 points at 600 dpi is 100 pixels, with at least 1.
    font.setPixelSize(std::max(1, roundEven(fontSize_ * dpiY_ / 72)));
    font.setBold(fontBold_);
    return font;
}

QPointF Printer::toDevice(double x, double y) const
{
    const QRectF area = printableMillimetres();
    const double widthPixels = area.width() / kMillimetresPerInch * dpiX_;
    const double heightPixels = area.height() / kMillimetresPerInch * dpiY_;
    // Example: with scaleLeft 0 and scaleWidth 200 over a printable width of 4724.4 pixels, x =
    // 100 maps to 2362.2.
    return {(x - scaleLeft_) / scaleWidth_ * widthPixels, (y - scaleTop_) / scaleHeight_ * heightPixels};
}

// Called by a subclass that has swapped its device; like changeLayout, it recomputes the scale
// unless in UserScale.
void Printer::adoptDevice(int dpiX, int dpiY, const QPageLayout& layout)
{
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    layout_ = layout;
    if (scaleMode_ != UserScale) {
        resetScale();
    }
}

bool Printer::ensureDocument()
{
    // After a failed start, every drawing call returns at once without retrying until endDoc
    // clears documentFailed_.
    if (documentOpen_ || documentFailed_) {
        return documentOpen_;
    }
    // Cleared for each attempt, so any failure or notice a subclass sets belongs to this document.
    lastFailure_.clear();
    lastNotice_.clear();
    documentOpen_ = beginDocument();
    if (!documentOpen_) {
        documentFailed_ = true;
        if (lastFailure_.isEmpty()) {
            lastFailure_ = QStringLiteral("打印机无法开始打印。");
        }
        qCWarning(lcPlatform) << "cannot start a print document on" << description() << lastFailure_;
    }
    return documentOpen_;
}

void Printer::paintPicture(const Picture& picture, double x, double y)
{
    if (!ensureDocument()) {
        return;
    }
    const QSize size = picture.sizeHimetric();
    // Physical size to pixels: 2540 x 2540 himetric, one inch square, is 600 x 600 at 600 dpi.
    const QSizeF pixels(size.width() * dpiX_ / 2540.0, size.height() * dpiY_ / 2540.0);
    drawPicture(picture, QRectF(toDevice(x, y), pixels));
}

void Printer::printText(const QString& text)
{
    if (!ensureDocument()) {
        return;
    }
    const QFont font = currentFont();
    // An empty text draws nothing but still advances one line.
    if (!text.isEmpty()) {
        drawText(text, toDevice(currentX_, currentY_), font);
    }
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    currentX_ = scaleLeft_;
    // The line spacing in pixels is converted to scale units: 120 pixels at 600 dpi is 0.2 inch,
    // which is 288 in Twips.
    currentY_ += lineHeight * scaleHeight_ / (printableMillimetres().height() / kMillimetresPerInch * dpiY_);
}

void Printer::newPage()
{
    if (!ensureDocument()) {
        return;
    }
    // The print position goes back to the page's top-left corner.
    startNextPage();
    currentX_ = 0;
    currentY_ = 0;
}

void Printer::endDoc()
{
    if (documentOpen_) {
        // Cleared before finishing, so the next drawing call begins a new document whatever
        // finishDocument returns.
        documentOpen_ = false;
        if (!finishDocument()) {
            if (lastFailure_.isEmpty()) {
                lastFailure_ = QStringLiteral("打印机没有收到文档。");
            }
            qCWarning(lcPlatform) << "document lost on" << description() << lastFailure_;
        }
    }
    // Clearing documentFailed_ lets the next drawing call try to begin a document again.
    documentFailed_ = false;
    currentX_ = 0;
    currentY_ = 0;
}

} // namespace platform
