#pragma once

#include "platform/Fonts.hpp"
#include "platform/Picture.hpp"
#include "platform/ReferenceDevice.hpp"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <memory>

namespace platform {

// The printer the page engine draws for and prints on. It keeps the settings
// that callers make (orientation, paper, scale, current position, font) and
// maps positions of the current scale onto the printable area; back-ends put
// the output somewhere. Every operation that fails is skipped: callers test no
// result while they draw, and learn at the end what became of the document
// (lastFailure()). Settings stay in force for later users of the same object.
class Printer {
public:
    enum Orientation { Portrait = 1, Landscape = 2 };
    enum ScaleMode {
        UserScale = 0,
        Twips = 1,
        Points = 2,
        Pixels = 3,
        Characters = 4,
        Inches = 5,
        Millimetres = 6,
        Centimetres = 7,
    };
    enum PaperSize { Letter = 1, Legal = 5, A3 = 8, A4 = 9, A5 = 11, B5 = 13 };

    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Short description for logs and the user, e.g. "PDF file in /run/user/1000/marvisten".
    virtual QString description() const = 0;

    ReferenceDevice referenceDevice() const;
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }

    // Values outside the enumerations (a number cast to one) are ignored.
    Orientation orientation() const;
    void setOrientation(Orientation orientation);

    PaperSize paperSize() const { return paper_; }
    void setPaperSize(PaperSize paper);

    // Choosing a mode from 1 to 7 puts the origin at the printable area's
    // top-left corner and measures the area in that unit: after
    // setScaleMode(Twips), scaleWidth() is the printable width in twips.
    // Setting a scale value switches the mode to UserScale (0).
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode);
    double scaleLeft() const { return scaleLeft_; }
    double scaleTop() const { return scaleTop_; }
    double scaleWidth() const { return scaleWidth_; }
    double scaleHeight() const { return scaleHeight_; }
    void setScaleLeft(double value);
    void setScaleTop(double value);
    void setScaleWidth(double value);  // 0 is refused
    void setScaleHeight(double value); // 0 is refused

    // Current position, in units of the current scale.
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }
    void setCurrentX(double x) { currentX_ = x; }
    void setCurrentY(double y) { currentY_ = y; }

    // The printer's current font, used by text calls that name none.
    double fontSize() const { return fontSize_; }
    void setFontSize(double points); // sizes of 0 or less are ignored
    QString fontName() const { return fontName_; }
    void setFontName(const QString& name);
    bool fontBold() const { return fontBold_; }
    void setFontBold(bool bold) { fontBold_ = bold; }
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int width); // widths below 1 are ignored

    // The printable area, millimetres from the paper's top-left corner.
    QRectF printableMillimetres() const;

    // Width and height of the whole paper in twips, in the current orientation.
    int pageWidthTwips() const;
    int pageHeightTwips() const;

    // Paints `picture` in its own size with its top-left corner at (x, y) of the
    // current scale. Starts the document and its first page when none is open.
    void paintPicture(const Picture& picture, double x, double y);
    // Prints `text` at the current position in the current font and moves the
    // position to the start of the next line; an empty text only makes sure a
    // page is started.
    void printText(const QString& text);
    // Ends the current page and starts the next one.
    void newPage();
    // Ends the print document so that its pages go out; without a document
    // nothing happens. The current position returns to the scale's origin.
    void endDoc();

    bool documentOpen() const { return documentOpen_; }

    // Why the last document did not reach its destination, for the user
    // (the printer could not start it, or its destination refused it when it
    // ended); empty when it arrived. A document that could not start stays
    // failed until endDoc(), so that no later page starts half of it.
    QString lastFailure() const { return lastFailure_; }
    // What the user should know of the last document although it arrived,
    // e.g. that the queue keeps it while the printer is paused; else empty.
    QString lastNotice() const { return lastNotice_; }

protected:
    Printer(int dpiX, int dpiY, const QPageLayout& layout);

    // The paper, orientation and margins in force.
    const QPageLayout& pageLayout() const { return layout_; }
    // For back-ends whose device changes between documents: the new
    // device's resolution and page layout, which holds this printer's paper
    // and orientation with the new device's margins.
    void adoptDevice(int dpiX, int dpiY, const QPageLayout& layout);
    // Called by the back-end while a document starts or ends.
    void setFailure(const QString& why) { lastFailure_ = why; }
    void setNotice(const QString& notice) { lastNotice_ = notice; }

    // Asks the device to use `layout`; the device may widen the margins to what
    // it can print and writes back what it took. False when it refuses.
    virtual bool applyLayout(QPageLayout& layout) = 0;
    // Output of the operations above, in device pixels from the printable
    // area's top-left corner.
    virtual bool beginDocument() = 0;
    virtual void drawPicture(const Picture& picture, const QRectF& target) = 0;
    virtual void drawText(const QString& text, const QPointF& topLeft, const QFont& font) = 0;
    virtual void startNextPage() = 0;
    // False when the document did not reach its destination (setFailure says why).
    virtual bool finishDocument() = 0;

    QFont currentFont() const;

private:
    double unitsPerInch(ScaleMode mode, bool horizontal) const;
    void resetScale();
    bool ensureDocument();
    QPointF toDevice(double x, double y) const;
    bool changeLayout(QPageLayout layout);

    int dpiX_;
    int dpiY_;
    QPageLayout layout_;
    PaperSize paper_ = A4;
    ScaleMode scaleMode_ = Twips;
    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double scaleWidth_ = 1;
    double scaleHeight_ = 1;
    double currentX_ = 0;
    double currentY_ = 0;
    double fontSize_ = 9;
    QString fontName_ = QString::fromUtf16(kSongFace);
    bool fontBold_ = false;
    int drawWidth_ = 1;
    bool documentOpen_ = false;
    bool documentFailed_ = false;
    QString lastFailure_;
    QString lastNotice_;
};

// The printer to draw for: the user's default CUPS queue when one is
// configured, otherwise PDF files in documentsFolder(). The default is looked
// up again whenever a document starts, so a printer set up after this
// printer was made is used and one removed meanwhile is not.
std::unique_ptr<Printer> openDefaultPrinter();

} // namespace platform
