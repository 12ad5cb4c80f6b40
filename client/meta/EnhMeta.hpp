#pragma once

// The page object: draws pages one at a time into EMF page files referenced
// to the printer, and can record every call into a report file.
//
// Units: every position and size given to a drawing member is in tenths of a
// millimetre from the page's top-left corner, x to the right, y down. Inside,
// a horizontal value v becomes dpiX / 254 * v printer pixels and a vertical
// one dpiY / 254 * v, rounded half to even: at 600 dpi, 25 becomes 59.
// Radii, lengths and margins use dpiY. Pen widths are printer pixels.
// Angles are degrees, growing clockwise on the page. Colours are COLORREF
// values (red in the low byte).
//
// Pen arguments are the optional triple pwidth, pcol, psty: all three 0 or
// less take the pen from LineWidth, LineStyle and LineColor, anything else
// makes the pen from the three as given (so pwidth 3 alone is a solid black
// pen 3 pixels wide). A fill colour fcol of 0 stands for FillColor, drawn in
// FillStyle (0 to 5 hatches, 6 and above solid).
//
// Prefixes: L_ outline only (with GradientFill on, the gradient-capable ones
// paint a gradient inside first), F_ fill only, LF_ fill and outline.
//
// With no page open every drawing call is ignored; while recording, its
// report line is written all the same, before anything is drawn.

#include "client/meta/DrawingTools.hpp"
#include "client/meta/MessageSink.hpp"
#include "client/meta/PageFactory.hpp"
#include "client/meta/PreviewHook.hpp"
#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/calls/ReportLine.hpp"
#include "platform/PictureFile.hpp"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

class QDir;
class QIODevice;

namespace platform {
class Printer;
}

namespace calls {
struct ReportPlayback;
}

namespace meta {

// Why a picture member placed nothing: the file and the reason, e.g.
// "cannot place picture /tmp/a.png: no such file".
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EnhMeta {
public:
    // Reads the printer's resolution once; messages go to `messages` (the log
    // when null). The printer and the sink must outlive the object.
    explicit EnhMeta(platform::Printer& printer, MessageSink* messages = nullptr,
                     std::unique_ptr<PageFactory> pages = makeEmfPageFactory());
    // Finishes a page that is still open, silently; the report file is left
    // as it is.
    ~EnhMeta();
    EnhMeta(const EnhMeta&) = delete;
    EnhMeta& operator=(const EnhMeta&) = delete;

    // Frame size of the page last opened, hundredths of a millimetre.
    std::int32_t metawidth = 0;
    std::int32_t metaheight = 0;
    // Path of the page file last opened; empty until a page opens.
    QString MetaFile;
    // Path given to the last WithReport that switched recording on.
    QString ReportFile;
    // Handle value that closing the last page returned; 0 when it failed.
    std::uint32_t hemf = 0;

    // Properties. Each setter stores its value, then writes its report line
    // when recording.
    std::int32_t GradientType() const { return gradientType_; }
    void setGradientType(std::int32_t gt);
    std::int32_t GradientAngle() const { return gradientAngle_; }
    void setGradientAngle(std::int32_t ga);
    bool GradientFill() const { return gradientFill_; }
    void setGradientFill(bool g);
    std::int32_t BeginColor() const { return beginColor_; }
    void setBeginColor(std::int32_t bc);
    std::int32_t EndColor() const { return endColor_; }
    void setEndColor(std::int32_t ec);
    std::int32_t LineWidth() const { return lineWidth_; }
    void setLineWidth(std::int32_t lw);
    std::int32_t LineStyle() const { return lineStyle_; }
    void setLineStyle(std::int32_t ls);
    std::int32_t FillColor() const { return fillColor_; }
    void setFillColor(std::int32_t fc);
    std::int32_t FillStyle() const { return fillStyle_; }
    void setFillStyle(std::int32_t fs);
    std::int32_t LineColor() const { return lineColor_; }
    void setLineColor(std::int32_t lc);
    // The colour of the texts of SetText and TextBox; black at first.
    std::int32_t TextColor() const { return textColor_; }
    void setTextColor(std::int32_t tc);

    // Pictures with their top-left corner at (x, y), at the picture's own
    // physical size divided by sc: a bitmap one inch wide covers one inch at
    // sc 1 and half an inch at sc 2, whatever the printer's resolution.
    // Bitmap copies a bitmap's pixels, Emf plays an enhanced metafile into
    // its box, Wmf converts a Windows metafile into an enhanced one and plays
    // that. A file that is not a picture of the member's kind, or an sc of 0
    // or less, throws PictureError after the report line and before anything
    // is drawn.
    void Bitmap(const QString& fbitmap, std::int32_t x, std::int32_t y, std::int32_t sc = 1);
    void Emf(const QString& emfname, std::int32_t x, std::int32_t y, std::int32_t sc = 1);
    void Wmf(const QString& wmfname, std::int32_t x, std::int32_t y, std::int32_t sc = 1);

    // Text with its top-left corner at (x, y); rot in tenths of a degree,
    // counter-clockwise; fs in points (0: the printer's font size); fnt the
    // face (empty: the printer's font); ul non-zero underlines.
    void SetText(const QString& t, std::int32_t x, std::int32_t y, std::int32_t rot = 0, std::int32_t fs = 0,
                 const QString& fnt = QString(), std::int32_t ul = 0);
    // Text laid into the box l, t, r, b with word breaks and clipping; j adds
    // DrawText flags (1 centre, 2 right), k the frame: 1 outline, 2 a
    // rectangle filled with the selected brush.
    void TextBox(const QString& ts, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                 std::int32_t rot = 0, std::int32_t fs = 0, const QString& fnt = QString(), std::int32_t ul = 0,
                 std::int16_t j = 0, std::int16_t k = 0);

    // Circles about (x, y) of radius r.
    void L_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t pwidth = 0, std::int32_t pcol = 0,
                  std::int32_t psty = 0);
    void F_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t fcol = 0);
    void LF_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t pwidth = 0, std::int32_t pcol = 0,
                   std::int32_t psty = 0, std::int32_t fcol = 0);

    // Ellipses inscribed in (X1 - r, Y1 - r)-(X2 + r, Y2 + r).
    void L_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                   std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);
    void F_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                   std::int32_t fcol = 0);
    void LF_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                    std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);

    // Arc, chord and pie of the circle about (x, y), from angle sa clockwise
    // to angle ea.
    void L_Arc(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth = 0,
               std::int32_t pcol = 0, std::int32_t psty = 0);
    void L_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth = 0,
                 std::int32_t pcol = 0, std::int32_t psty = 0);
    void LF_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth = 0,
                  std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);
    void F_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t fcol = 0);
    void L_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth = 0,
               std::int32_t pcol = 0, std::int32_t psty = 0);
    void LF_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth = 0,
                std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);
    void F_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t fcol = 0);

    // Axis-aligned boxes.
    void LF_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t pwidth = 0,
                std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);
    void F_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t fcol = 0);
    void L_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t pwidth = 0,
               std::int32_t pcol = 0, std::int32_t psty = 0);

    // Boxes with corners rounded by quarters of a cw x ch ellipse.
    void L_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw, std::int32_t ch,
                    std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);
    void F_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw, std::int32_t ch,
                    std::int32_t fcol = 0);
    void LF_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw, std::int32_t ch,
                     std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);

    // Boxes turned clockwise by rot degrees about their centre.
    void F_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot = 0.0f,
                     std::int32_t fcol = 0);
    void LF_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot = 0.0f,
                      std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);
    void L_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot = 0.0f,
                     std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);

    // Boxes whose corners are decorated, drawn as one closed outline of
    // eight Bezier segments. hks switches the corners on ("1"), one
    // character each for top-left, top-right, bottom-right, bottom-left; htps
    // gives their shapes in the same order: "0" a full rounding, "1" a
    // flatter one, "2" a straight bevel, "3" a hollow rounding, "4" a deep
    // hollow. Every switched-on corner is hw wide and vw high; negative sizes
    // make the corners stick out. Strings shorter than four characters draw
    // nothing (the call is still recorded). The pen and brush come from the
    // properties; with GradientFill on, L_DecoBox paints the gradient inside
    // its outline first, over a box widened by corners that stick out.
    void L_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                   const QString& htps, std::int32_t hw, std::int32_t vw);
    void LF_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                    const QString& htps, std::int32_t hw, std::int32_t vw);
    void F_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                   const QString& htps, std::int32_t hw, std::int32_t vw);

    // Regular n-gons (3 to 30) of radius ra about (X1, Y1), standing on a
    // horizontal side when rot is 0. Other n: the call does nothing at all.
    void L_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot = 0.0f,
                   std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);
    void F_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot = 0.0f,
                   std::int32_t fcol = 0);
    void LF_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot = 0.0f,
                    std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);

    // Stars of n points (3 to 20), outer radius ra1, inner radius ra2.
    void L_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot = 0.0f,
                std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);
    void LF_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot = 0.0f,
                 std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0, std::int32_t fcol = 0);
    void F_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot = 0.0f,
                std::int32_t fcol = 0);

    // A filled outline, such as a stroke of a character. outline is a path in
    // a box of 1024 units a side, x to the right and y down, whole numbers
    // separated by blanks: each figure "M x y", then segments "L x y" (a
    // line), "Q cx cy x y" (a quadratic curve, drawn as the same cubic) or
    // "C c1x c1y c2x c2y x y" (a cubic curve), then "Z". The box is laid on
    // the square of side size whose top-left corner is (x, y). It is filled
    // solid in colour, taken as it is (0 is black, whatever FillColor and
    // FillStyle hold), without an outline; overlapping figures follow the
    // alternate rule. An outline that does not read draws nothing.
    void F_Outline(std::int32_t x, std::int32_t y, std::int32_t size, const QString& outline, std::int32_t colour);

    // A line from (X1, Y1) to (X2, Y2).
    void L_Line(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t pwidth = 0,
                std::int32_t pcol = 0, std::int32_t psty = 0);
    // A line from (x, y) of length ln in the direction hk (degrees).
    void Vector(std::int32_t x, std::int32_t y, std::int32_t ln, float hk, std::int32_t pwidth = 0,
                std::int32_t pcol = 0, std::int32_t psty = 0);

    // The rectangle x, y, w, h ruled into cl columns and rw rows of equal
    // cells, each a whole number of printer pixels, so the grid can fall
    // short of w and h; counts of 0 or less count as 1. With GradientFill on
    // the gradient lies under the rules.
    void L_Grid(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t cl, std::int32_t rw,
                std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);
    // A table of cl x rw cells of celw x celh from (x, y): filled with
    // FillColor in FillStyle (or the gradient when GradientFill is on), a
    // grey header row (tstyle 1), column (2) or both (3), ruled on top.
    // Counts outside -32768..32767 (32767 for L_Grid) draw nothing.
    void Table(std::int32_t x, std::int32_t y, std::int32_t celw, std::int32_t celh, std::int32_t cl, std::int32_t rw,
               std::int32_t tstyle = 0, std::int32_t pwidth = 0, std::int32_t pcol = 0, std::int32_t psty = 0);

    // Finishes the open page file. Ends recording when it was on. Without an
    // open page it shows "Delete metafile error in function clMeta !".
    void CloseMeta();
    // Starts recording every call into RF, emptying it; an empty RF does
    // nothing. Recording ends with the next successful CloseMeta.
    void WithReport(const QString& RF);
    // Opens the page file MF with the frame l, t, r, b (hundredths of a
    // millimetre). A frame wider than high turns the printer to landscape,
    // higher than wide to portrait. With r or b 0 the frame becomes the
    // printer's printable area from (0, 0) and the orientation is left alone.
    // Shows "Metafile creation failed" when the file cannot be made.
    void OpenMeta(const QString& MF, std::int32_t l = 0, std::int32_t t = 0, std::int32_t r = 0, std::int32_t b = 0);
    // Prints the page file MetaFile, finishing the page first when it is
    // still open: a print document of its own, the page at the printer's
    // scale origin in its own size. Shows "No Printfile !" when no page was
    // ever opened.
    void PrintMeta();
    // Shows the preview on the h page files t0.emf ... in the folder of
    // MetaFile and returns once it has been closed. Without a preview hook
    // there is nothing to show.
    void Preview(std::int32_t h);
    // The preview that Preview opens and PrintMeta shows its page in. It must
    // outlive the object, which empties its page picture when destroyed.
    void setPreviewHook(PreviewHook* preview) { preview_ = preview; }

    bool pageOpen() const { return !pageClosed_; }
    bool recording() const { return recording_; }
    // False once the report file of the last WithReport could not be created,
    // or, after the CloseMeta that ended its recording, when not all of it
    // could be written.
    bool reportWritten() const { return reportWritten_; }

    // Plays the report file Rep on this object: every line that names a
    // known call with its exact field count is made again, other lines are
    // skipped. Pages are written only inside the playback folder (Rep's own
    // folder unless one is given), under the .emf file names the report
    // gives, never over Rep. Ends with the message "Report File <Rep>Created"
    // (or "Report File Creation Failed" when Rep has gone) and closes a page
    // left open. Returns what was played and skipped; read is false, and
    // nothing is shown, when Rep is missing or cannot be read.
    calls::ReportPlayback FromReport(const QString& Rep, const QString& playbackFolder = QString());

    // Colour components of a COLORREF value.
    static std::int16_t RedOf(std::int32_t colour);
    static std::int16_t GreenOf(std::int32_t colour);
    static std::int16_t BlueOf(std::int32_t colour);

private:
    enum class Draw { Line, Fill, LineFill };

    // The pen arguments of a drawing call: all three 0 or less take the pen
    // from the properties.
    struct PenArgs {
        std::int32_t width = 0;
        std::int32_t colour = 0;
        std::int32_t style = 0;
    };

    // The pen and brush of a shape drawn in some mode, selected while this
    // lives; the pen goes first, then the brush.
    struct ShapeTools {
        std::optional<SelectedObject> brush;
        std::optional<SelectedObject> pen;
    };

    // What a shape of the L_, F_ and LF_ families adds to its own drawing.
    struct ShapeStyle {
        // The box, in page units, that the gradient inside the outline
        // covers; none for shapes that take no gradient.
        std::optional<Rect> gradientBox{};
        // Selects the outline as the gradient's clip while the result lives.
        std::function<OutlineClip()> clipToOutline{};
        // The outline shows as the page AND the pen colour.
        bool maskMix = false;
        // Filled as a path, which strokes nothing: the fill needs no null pen.
        bool pathFill = false;
    };

    template <typename... Args> void record(QStringView keyword, const Args&... args)
    {
        if (recording_ && report_)
            report_->write(calls::reportLine(keyword, args...));
    }

    // "L", "F" or "LF" + name.
    static QString keywordOf(Draw mode, QStringView name);

    // Records a shape call under its keyword: its own arguments, then the
    // pen triple for outlines and the fill colour for fills.
    template <typename... Args>
    void recordShape(Draw mode, QStringView name, const PenArgs& pen, std::int32_t fcol, const Args&... args)
    {
        if (!recording_ || !report_)
            return;
        calls::ReportLine line = calls::reportLine(keywordOf(mode, name), args...);
        if (mode != Draw::Fill)
            line.add(pen.width).add(pen.colour).add(pen.style);
        if (mode != Draw::Line)
            line.add(fcol);
        report_->write(line);
    }

    // True when a page is open to draw on; drawing calls stop here otherwise.
    bool hasPage() const;

    // Page units to printer pixels, clamped to GDI's range: before rounding,
    // and rounded.
    double deviceX(double v) const;
    double deviceY(double v) const;
    std::int32_t toX(double v) const;
    std::int32_t toY(double v) const;
    Rect toDevice(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const;

    // The call's pen, brush and font, made and selected for as long as the
    // result lives.
    SelectedObject selectPen(const PenArgs& pen);
    SelectedObject selectBrush(std::int32_t colour);
    SelectedObject selectFont(std::int32_t rot, std::int32_t fs, const QString& fnt, std::int32_t ul);
    // An outline takes the pen; a fill the brush, and the null pen unless it
    // is a path fill; both take both.
    ShapeTools selectTools(Draw mode, const PenArgs& pen, std::int32_t fcol, bool pathFill);

    // The drawing of every shape of the L_, F_ and LF_ families around its
    // own calls in draw: the tools of its mode, and for an outline the
    // gradient inside it and the mask mix.
    void drawShape(Draw mode, const PenArgs& pen, std::int32_t fcol, const ShapeStyle& style,
                   const std::function<void()>& draw);
    // The points as an outline (a polyline) or a filled shape (a polygon).
    void drawPoints(Draw mode, std::span<const Point> points);
    OutlineClip clipTo(Handle region);

    // The gradient of the properties over box, in page units, through
    // whatever clip is selected.
    void paintGradient(const Rect& box);

    void drawCircle(Draw mode, std::int32_t x, std::int32_t y, std::int32_t r, const PenArgs& pen, std::int32_t fcol);
    void drawEllipse(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                     const PenArgs& pen, std::int32_t fcol);
    enum class Curve { Arc, Chord, Pie };
    void drawCurve(Curve curve, Draw mode, std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea,
                   const PenArgs& pen, std::int32_t fcol);
    void drawBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const PenArgs& pen,
                 std::int32_t fcol);
    void drawRoundBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                      std::int32_t ch, const PenArgs& pen, std::int32_t fcol);
    void drawRectangle(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot,
                       const PenArgs& pen, std::int32_t fcol);
    void drawPolygon(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot,
                     const PenArgs& pen, std::int32_t fcol);
    void drawStar(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2,
                  float rot, const PenArgs& pen, std::int32_t fcol);
    void drawLine(Point from, Point to, const PenArgs& pen);

    // The picture in path, checked against kind and sc; throws PictureError.
    platform::PictureFile loadPictureFor(const QString& path, platform::PictureFile::Kind kind, std::int32_t sc) const;
    // Size of a picture on the page, printer pixels before rounding.
    double pictureWidth(const platform::PictureFile& picture, std::int32_t sc) const;
    double pictureHeight(const platform::PictureFile& picture, std::int32_t sc) const;
    QRectF metafileBox(const platform::PictureFile& picture, std::int32_t x, std::int32_t y, std::int32_t sc) const;

    void drawDecoBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                     const QString& htps, std::int32_t hw, std::int32_t vw);
    void drawRule(Point from, Point to);

    // Completes the open page's file and lets its device go; false when no
    // page was open or the file could not be completed.
    bool finishPage();

    platform::Printer& printer_;
    LogMessageSink logMessages_;
    MessageSink* messages_;
    std::unique_ptr<PageFactory> pages_;
    PreviewHook* preview_ = nullptr;

    std::unique_ptr<DeviceContext> pageDC_;
    std::int32_t dpiX_ = 0;
    std::int32_t dpiY_ = 0;
    Rect frameRect_;
    bool pageClosed_ = true;
    bool recording_ = false;
    bool reportWritten_ = true;
    std::unique_ptr<calls::ReportWriter> report_;
    std::uint32_t closedPages_ = 0;
    // The last decorated box's outline, in printer pixels: a corner of an
    // unknown shape keeps its two control points from it.
    std::array<Point, 25> decoOutline_{};

    std::int32_t lineWidth_ = 1;
    std::int32_t lineStyle_ = 0;
    std::int32_t lineColor_ = 0;
    std::int32_t textColor_ = 0;
    std::int32_t fillColor_ = 0;
    std::int32_t fillStyle_ = 0;
    std::int32_t beginColor_ = 0;
    std::int32_t endColor_ = 0;
    bool gradientFill_ = false;
    std::int32_t gradientAngle_ = 0;
    std::int32_t gradientType_ = 0;
};

// Plays a report's lines on meta as FromReport does, with page files
// confined to folder and never over the file report (empty for none), but
// without a file and without the closing message.
calls::ReportPlayback playReportLines(EnhMeta& meta, QIODevice& lines, const QDir& folder,
                                       const QString& report = QString());

} // namespace meta
