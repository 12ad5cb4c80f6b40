/*
 * Draws shapes and text onto pages that a PageFactory makes, turning the caller's coordinates into
 * device pixels at the printer's resolution. OpenMeta sizes the frame, sets the printer's
 * orientation and asks the factory for a page. The drawing calls check for that page through
 * hasPage and draw on it, and CloseMeta or the destructor hands it back through finishPage. Every
 * drawing call passes its name and arguments to record before it checks for a page. Shapes share
 * one path: an L_, F_ or LF_ entry picks the Draw mode, a draw helper builds the outline in
 * pixels, and drawShape selects pen and brush, paints any gradient and draws. Pens, brushes, fonts
 * and clips made for a call live in scoped guards, so the property setters only change the values
 * that later calls read.
 */
#include "client/meta/EnhMeta.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/device/Numbers.hpp"
#include "platform/Printer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace meta {

namespace {

constexpr double kPi = 3.14159265358979;
// Character set and output precision given to every font that selectFont makes.
constexpr std::int32_t kDefaultCharset = 1;
constexpr std::int32_t kOutTrueTypeOnlyPrecision = 7;
// DT_WORDBREAK | DT_EXTERNALLEADING, always added to a text box's flags.
constexpr std::uint32_t kTextBoxFormat = DT_WORDBREAK | DT_EXTERNALLEADING;
// Shown through the message sink when the factory gives OpenMeta no page; kReleaseFailed is shown
// when CloseMeta cannot finish the page.
const QString kCreationFailed = QStringLiteral("Metafile creation failed");
const QString kReleaseFailed = QStringLiteral("Delete metafile error in function clMeta !");

// Turns degrees into radians for the cos and sin calls of onCircle and drawRectangle: 90 gives
// about 1.5708.
double radians(double degrees)
{
    return degrees * kPi / 180;
}

// Gradient steps from first to last.
struct Steps {
    // Never below 0 when made by stepsWithin; a first greater than last means there is no step to
    // draw.
    std::int64_t first;
    std::int64_t last;
};

// The steps i from 0 to last, every `every`-th, whose line at
// start + direction * i / every lies between low and high.
Steps stepsWithin(std::int64_t start, int direction, std::int64_t every, std::int64_t low, std::int64_t high,
                  std::int64_t last)
{
    // Solves low <= start + direction * i / every <= high for i. Moving right, the line reaches
    // low after every * (low - start) steps; moving left, it reaches high after every * (start -
    // high) steps.
    const std::int64_t fewest = direction > 0 ? low - start : start - high;
    const std::int64_t most = direction > 0 ? high - start : start - low;
    // Example: start -3000, direction 1, every 1, window -1000..2000 and last 8000 give steps 2000
    // to 5000. When the window lies wholly ahead or behind, first exceeds last and nothing runs.
    return {every * std::max<std::int64_t>(0, fewest), std::min(last, every * most)};
}

// (x + r cos a, y + r sin a), each coordinate rounded; a in degrees.
Point onCircle(std::int32_t x, std::int32_t y, std::int32_t r, double degrees)
{
    // Device y grows downward, so angles run clockwise on the page: 0 degrees lies r to the right
    // of the centre and 90 degrees lies r below it.
    const double a = radians(degrees);
    return {roundEven(x + r * std::cos(a)), roundEven(y + r * std::sin(a))};
}

// The box (x - |r|, y - |r|, x2 + |r|, y2 + |r|) in page units.
Rect widened(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t r)
{
    // Uses 64 bits and |r|, so a negative radius also widens the box and a huge one saturates
    // instead of wrapping: (1000, 500, 1000, 500, 100) gives (900, 400, 1100, 600).
    const std::int64_t margin = std::abs(std::int64_t(r));
    return {saturate(x - margin), saturate(y - margin), saturate(x2 + margin), saturate(y2 + margin)};
}

std::u16string_view utf16(const QString& text)
{
    // A view of the QString's own UTF-16 storage, valid only while text lives unchanged.
    return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

} // namespace

EnhMeta::EnhMeta(platform::Printer& printer, MessageSink* messages, std::unique_ptr<PageFactory> pages)
    : printer_(printer)
    , messages_(messages ? messages : &logMessages_)
    , pages_(std::move(pages))
    , dpiX_(printer.dpiX())
    , dpiY_(printer.dpiY())
{
    // Defaults go through the setters, as a caller's changes do. Fill style 8 is past the hatch
    // styles, so fills start solid white.
    setLineWidth(1);
    setLineStyle(0);
    setLineColor(0);
    setFillColor(0xFFFFFF);
    setFillStyle(8);
    setBeginColor(0);
    setEndColor(0xFFFFFF);
    setGradientFill(false);
    setGradientAngle(0);
    setGradientType(0);
}

EnhMeta::~EnhMeta()
{
    // A page still open is handed back to the factory here, even when CloseMeta was never called.
    if (!pageClosed_) {
        finishPage();
        pageClosed_ = true;
    }
    // The preview is left holding no picture once this instance is gone.
    if (preview_)
        preview_->setPagePicture(nullptr);
}

// ---------------------------------------------------------------- properties

void EnhMeta::setGradientType(std::int32_t gt)
{
    // Read by paintGradient at the next gradient: 0 to 5 select a GradientLayout, and any other
    // value paints nothing.
    gradientType_ = gt;
    record(u"GradientType", gt);
}

void EnhMeta::setGradientAngle(std::int32_t ga)
{
    gradientAngle_ = ga;
    record(u"GradientAngle", ga);
}

void EnhMeta::setGradientFill(bool g)
{
    // A gradient is painted only by outline-only (L_) shapes that have a gradient box, and by text
    // boxes whose k is not 2.
    gradientFill_ = g;
    record(u"GradientFill", g);
}

void EnhMeta::setBeginColor(std::int32_t bc)
{
    // The colour at step 0 of the begin-to-end layouts, and the colour in the middle of the two
    // middle-out layouts.
    beginColor_ = bc;
    record(u"BeginColor", bc);
}

void EnhMeta::setEndColor(std::int32_t ec)
{
    endColor_ = ec;
    record(u"EndColor", ec);
}

void EnhMeta::setLineWidth(std::int32_t lw)
{
    // Read by selectPen only when a call's width, colour and style are all 0 or below; LineStyle
    // and LineColor are read the same way.
    lineWidth_ = lw;
    record(u"LineWidth", lw);
}

void EnhMeta::setLineStyle(std::int32_t ls)
{
    lineStyle_ = ls;
    record(u"LineStyle", ls);
}

void EnhMeta::setFillColor(std::int32_t fc)
{
    // A brush colour of 0 in a call falls back to this colour.
    fillColor_ = fc;
    record(u"FillColor", fc);
}

void EnhMeta::setFillStyle(std::int32_t fs)
{
    // Below 6 this is a hatch style for createHatchBrush; 6 and above give a solid brush.
    fillStyle_ = fs;
    record(u"FillStyle", fs);
}

void EnhMeta::setLineColor(std::int32_t lc)
{
    lineColor_ = lc;
    record(u"LineColor", lc);
}

void EnhMeta::setTextColor(std::int32_t tc)
{
    // Set on the page each time SetText or TextBox draws its text.
    textColor_ = tc;
    record(u"TextColor", tc);
}

// ------------------------------------------------------------ page life cycle

void EnhMeta::WithReport(const QString& RF)
{
    // An empty name leaves recording exactly as it was.
    if (RF.isEmpty())
        return;
    report_ = calls::ReportWriter::create(RF);
    // reportWritten_ starts as whether the writer could be made; a successful CloseMeta replaces
    // it with the result of closing.
    reportWritten_ = report_ != nullptr;
    if (!report_) {
        // Nothing to record into: stay as if no report had been asked for.
        recording_ = false;
        return;
    }
    recording_ = true;
    // The name is kept only once a writer exists.
    ReportFile = RF;
}

void EnhMeta::OpenMeta(const QString& MF, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    // Recorded with the frame as given, before a zero right or bottom is replaced below.
    record(u"OpenMeta", MF, l, t, r, b);

    // A zero right or bottom stands for the printer's printable area. A given frame instead only
    // picks the orientation, and a square frame leaves the orientation as it was.
    if (r != 0 && b != 0) {
        const std::int64_t width = std::int64_t(r) - l;
        const std::int64_t height = std::int64_t(b) - t;
        if (width > height)
            printer_.setOrientation(platform::Printer::Landscape);
        else if (height > width)
            printer_.setOrientation(platform::Printer::Portrait);
    } else {
        // The printable area, twips turned into hundredths of a millimetre.
        printer_.setScaleMode(platform::Printer::Twips);
        l = 0;
        t = 0;
        // Example: a scale width of 11520 twips, eight inches, gives r = 11520 * 254 / 144 =
        // 20320.
        r = roundEven(printer_.scaleWidth() * 254 / 144);
        b = roundEven(printer_.scaleHeight() * 254 / 144);
    }
    frameRect_ = {l, t, r, b};
    // The differences are taken in 64 bits and passed through saturate, so extreme edges cannot
    // wrap the size.
    metawidth = saturate(std::int64_t(r) - l);
    metaheight = saturate(std::int64_t(b) - t);

    if (!pageClosed_) {
        // A page left open would never be finished: complete it first.
        qCDebug(lcMeta) << "OpenMeta while" << MetaFile << "is open; finishing it";
        finishPage();
        pageClosed_ = true;
    }

    // The factory receives the printer's reference device, read after the orientation was set
    // above, together with the frame in the units of frameRect_.
    pageDC_ = pages_->createPage(MF, printer_.referenceDevice(), frameRect_);
    // On failure pageDC_ stays null, so hasPage turns every drawing call away until a later
    // OpenMeta succeeds, and MetaFile keeps its last name.
    if (!pageDC_) {
        messages_->showMessage(kCreationFailed, QString());
        return;
    }
    // MM_TEXT makes one logical unit one pixel with y growing downward, which is what toX and toY
    // produce. TRANSPARENT stops text and hatches from filling their background.
    pageDC_->setMapMode(MM_TEXT);
    pageDC_->setBkMode(TRANSPARENT);
    MetaFile = MF;
    pageClosed_ = false;
}

void EnhMeta::CloseMeta()
{
    record(u"CloseMeta");

    // With no page open finishPage fails as well, so such a CloseMeta shows kReleaseFailed and
    // leaves the report open.
    if (!finishPage()) {
        messages_->showMessage(kReleaseFailed, QString());
        return;
    }
    pageClosed_ = true;
    // The report closes only after its page has closed successfully.
    if (recording_) {
        reportWritten_ = report_->close();
        report_.reset();
        recording_ = false;
    }
}

bool EnhMeta::finishPage()
{
    // hemf is 0 whenever no page was completed.
    if (!pageDC_) {
        hemf = 0;
        return false;
    }
    const bool completed = pages_->closePage(*pageDC_);
    pageDC_.reset();
    // The page is dropped whether or not closing worked. On success hemf counts the pages this
    // instance has completed so far, so the third successful close sets it to 3.
    hemf = completed ? ++closedPages_ : 0;
    return completed;
}

bool EnhMeta::hasPage() const
{
    if (!pageDC_)
        qCDebug(lcMeta) << "no page open; drawing call ignored";
    return pageDC_ != nullptr;
}

// ------------------------------------------------------------------- helpers

std::int16_t EnhMeta::RedOf(std::int32_t colour)
{
    return redOf(Color(colour));
}

std::int16_t EnhMeta::GreenOf(std::int32_t colour)
{
    return greenOf(Color(colour));
}

std::int16_t EnhMeta::BlueOf(std::int32_t colour)
{
    return blueOf(Color(colour));
}

double EnhMeta::deviceX(double v) const
{
    // Turns caller units into pixels at dpi / 254 pixels per unit: at 600 dpi, 254 units give 600
    // pixels. The clamp holds any input within kCoordinateLimit before rounding.
    return std::clamp(dpiX_ / 254.0 * v, -double(kCoordinateLimit), double(kCoordinateLimit));
}

double EnhMeta::deviceY(double v) const
{
    return std::clamp(dpiY_ / 254.0 * v, -double(kCoordinateLimit), double(kCoordinateLimit));
}

std::int32_t EnhMeta::toX(double v) const
{
    return roundEven(deviceX(v));
}

std::int32_t EnhMeta::toY(double v) const
{
    return roundEven(deviceY(v));
}

Rect EnhMeta::toDevice(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const
{
    // Each edge is converted on its own, so an inverted box stays inverted in pixels.
    return {toX(l), toY(t), toX(r), toY(b)};
}

QString EnhMeta::keywordOf(Draw mode, QStringView name)
{
    // Example: Fill with "Circle" gives "FCircle", and LineFill gives "LFCircle".
    QString keyword = mode == Draw::Line   ? QStringLiteral("L")
                      : mode == Draw::Fill ? QStringLiteral("F")
                                           : QStringLiteral("LF");
    keyword += name;
    return keyword;
}

SelectedObject EnhMeta::selectPen(const PenArgs& pen)
{
    // A pen whose width, colour and style are all 0 or below stands for the LineWidth, LineStyle
    // and LineColor properties. So L_Line(..., 0, 0, 0) draws with the properties, and an explicit
    // black pen needs a width or style above 0.
    const bool fromProperties = pen.width <= 0 && pen.style <= 0 && pen.colour <= 0;
    const Handle made = fromProperties ? pageDC_->createPen(lineStyle_, lineWidth_, Color(lineColor_))
                                       : pageDC_->createPen(pen.style, pen.width, Color(pen.colour));
    return SelectedObject(*pageDC_, made);
}

SelectedObject EnhMeta::selectBrush(std::int32_t colour)
{
    // A colour of 0 stands for FillColor; styles past the hatches are solid.
    const Color fill = Color(colour == 0 ? fillColor_ : colour);
    // With the default style 8 the brush is solid; a style below 6 gives a hatch in the fill
    // colour.
    const Handle made = fillStyle_ < 6 ? pageDC_->createHatchBrush(fillStyle_, fill) : pageDC_->createSolidBrush(fill);
    return SelectedObject(*pageDC_, made);
}

EnhMeta::ShapeTools EnhMeta::selectTools(Draw mode, const PenArgs& pen, std::int32_t fcol, bool pathFill)
{
    ShapeTools tools;
    // Fill draws its shape with a brush and without a visible outline.
    if (mode == Draw::Fill) {
        tools.brush.emplace(selectBrush(fcol));
        // A shape call strokes its outline as well; the null pen hides it.
        if (!pathFill)
            tools.pen.emplace(selectPen({0, 0, PS_NULL}));
        return tools;
    }
    tools.pen.emplace(selectPen(pen));
    // Line mode selects no brush, so any shape call that fills does so with the page's own brush.
    if (mode == Draw::LineFill)
        tools.brush.emplace(selectBrush(fcol));
    return tools;
}

void EnhMeta::drawShape(Draw mode, const PenArgs& pen, std::int32_t fcol, const ShapeStyle& style,
                        const std::function<void()>& draw)
{
    // The tools stay selected for the whole call; paintGradient selects its own pens over them,
    // one step at a time.
    const ShapeTools tools = selectTools(mode, pen, fcol, style.pathFill);
    // Only Line mode paints a gradient: Fill and LineFill draw their shape and stop here.
    if (mode != Draw::Line) {
        draw();
        return;
    }
    // Shapes built without a gradient box, the rotated rectangles and the curves, paint none even
    // when GradientFill is on.
    if (gradientFill_ && style.gradientBox) {
        // The clip lives only inside this block, so the outline drawn below is not clipped to
        // itself.
        const OutlineClip clip = style.clipToOutline();
        paintGradient(*style.gradientBox);
    }
    // Ellipse, round-rect, chord and pie calls fill as well as stroke, here with the page's brush.
    // Under the mask mix the interior, gradient included, stays as it was.
    std::optional<MaskMix> mix;
    if (style.maskMix)
        mix.emplace(*pageDC_);
    draw();
}

void EnhMeta::drawPoints(Draw mode, std::span<const Point> points)
{
    // Line strokes the points as given, so callers close a figure by repeating its first point;
    // the other modes fill a polygon.
    if (mode == Draw::Line)
        pageDC_->polyline(points);
    else
        pageDC_->polygon(points);
}

OutlineClip EnhMeta::clipTo(Handle region)
{
    // The returned guard owns region and deletes it when the guard goes.
    return OutlineClip::region(*pageDC_, region);
}

// ------------------------------------------------------------------ gradient

namespace {

/// The layouts GradientType selects; any other number paints no gradient.
enum class GradientLayout : std::int32_t {
    LeftToRight = 0,          ///< the begin colour at the left edge, the end colour at the right
    TopToBottom = 1,          ///< the begin colour at the top, the end colour at the bottom
    SidesToMiddle = 2,        ///< the begin colour at the left and right edges, the end colour in the middle
    TopAndBottomToMiddle = 3, ///< the begin colour at the top and bottom, the end colour in the middle
    MiddleToSides = 4,        ///< the begin colour in the middle, the end colour at the left and right edges
    MiddleToTopAndBottom = 5, ///< the begin colour in the middle, the end colour at the top and bottom
};

} // namespace

void EnhMeta::paintGradient(const Rect& box)
{
    using enum GradientLayout;
    // A GradientType outside 0 to 5 matches no case of the switch below, so nothing is painted.
    const auto layout = GradientLayout(gradientType_);
    const std::int32_t L = toX(box.left);
    const std::int32_t T = toY(box.top);
    const std::int32_t R = toX(box.right);
    const std::int32_t B = toY(box.bottom);
    // N is the box's extent in pixels along the gradient: its width for the three side-to-side
    // layouts, its height for the others.
    const bool across = layout == LeftToRight || layout == SidesToMiddle || layout == MiddleToSides;
    const std::int32_t N = across ? R - L : B - T;

    // Example: begin red 0 and end red 255 across N = 100 pixels give dR = 2.55, so step 40 has
    // red 102.
    const std::int16_t rb = RedOf(beginColor_), gb = GreenOf(beginColor_), bb = BlueOf(beginColor_);
    const std::int16_t re = RedOf(endColor_), ge = GreenOf(endColor_), be = BlueOf(endColor_);
    // A box without extent along the gradient has one step: its start colour.
    const float dR = N == 0 ? 0.0f : float(re - rb) / float(N);
    const float dG = N == 0 ? 0.0f : float(ge - gb) / float(N);
    const float dB = N == 0 ? 0.0f : float(be - bb) / float(N);

    // Each channel is rounded and clamped to 0..255, so a step that overshoots cannot wrap a
    // colour.
    const auto component = [](double value) { return std::uint8_t(std::clamp(roundEven(value), 0, 255)); };
    const auto colourAt = [&](std::int32_t i) {
        // The middle-out layouts count down from the end colour: i = 0 at the edges gives the end
        // colour, and i = N in the middle gives the begin colour.
        if (layout == MiddleToSides || layout == MiddleToTopAndBottom)
            return rgb(component(re - double(dR) * i), component(ge - double(dG) * i), component(be - double(dB) * i));
        return rgb(component(rb + double(dR) * i), component(gb + double(dG) * i), component(bb + double(dB) * i));
    };
    const auto drawStep = [&](Color colour, std::initializer_list<std::pair<Point, Point>> lines) {
        // Each step makes a one-pixel solid pen, selects it over the call's pen and deletes it
        // once its lines are drawn.
        const SelectedObject pen(*pageDC_, pageDC_->createPen(PS_SOLID, 1, colour));
        for (const auto& [from, to] : lines)
            pageDC_->polyline(std::array{from, to});
    };

    // Only the steps whose lines can show are drawn: lines further than a
    // page's width or height beyond its edges land on no paper, and a box far
    // larger than the page (a played report can ask for one) would otherwise
    // take hours and gigabytes.
    const ReferenceDevice page = printer_.referenceDevice();
    // Lines can show from one page width left of the page to one page width right of it, and
    // likewise from one page height above to one below.
    const std::int64_t left = -std::int64_t(page.widthPixels);
    const std::int64_t right = 2 * std::int64_t(page.widthPixels);
    const std::int64_t top = -std::int64_t(page.heightPixels);
    const std::int64_t bottom = 2 * std::int64_t(page.heightPixels);
    // With every 2 and an even first, i stays even, so i / 2 moves each line one pixel per step.
    const auto run = [](Steps steps, std::int32_t every, const auto& step) {
        for (std::int64_t i = steps.first; i <= steps.last; i += every)
            step(std::int32_t(i));
    };
    // Two lines walking inwards: every step where either can show, once.
    const auto runEither = [&](Steps a, Steps b, const auto& step) {
        // Ordered by first step, the two ranges run alone when the other is empty, and as one
        // range when they overlap or touch. Ranges that lie apart run one after the other, so no
        // step is drawn twice.
        if (a.first > b.first)
            std::swap(a, b);
        if (a.first > a.last)
            run(b, 2, step);
        else if (b.first > b.last)
            run(a, 2, step);
        else if (b.first <= a.last + 2)
            run({a.first, std::max(a.last, b.last)}, 2, step);
        else {
            run(a, 2, step);
            run(b, 2, step);
        }
    };

    switch (layout) {
    case LeftToRight:
        // One vertical line per pixel column: step i lies at x = L + i, and only the columns
        // within the window are drawn.
        run(stepsWithin(L, 1, 1, left, right, N), 1, [&](std::int32_t i) {
            drawStep(colourAt(i), {{{L + i, T}, {L + i, B}}});
        });
        break;
    case TopToBottom:
        run(stepsWithin(T, 1, 1, top, bottom, N), 1, [&](std::int32_t i) {
            drawStep(colourAt(i), {{{L, T + i}, {R, T + i}}});
        });
        break;
    case SidesToMiddle:
    case MiddleToSides:
        // Step i draws the column i / 2 in from each side, so the two lines meet in the middle at
        // i = N. Example: with L 0 and R 100, step 40 draws x = 20 and x = 80.
        runEither(stepsWithin(L, 1, 2, left, right, N), stepsWithin(R, -1, 2, left, right, N), [&](std::int32_t i) {
            drawStep(colourAt(i), {{{L + i / 2, T}, {L + i / 2, B}}, {{R - i / 2, T}, {R - i / 2, B}}});
        });
        break;
    case TopAndBottomToMiddle:
    case MiddleToTopAndBottom:
        // Step i draws the row i / 2 in from the top and from the bottom, meeting in the middle at
        // i = N.
        runEither(stepsWithin(T, 1, 2, top, bottom, N), stepsWithin(B, -1, 2, top, bottom, N), [&](std::int32_t i) {
            drawStep(colourAt(i), {{{L, T + i / 2}, {R, T + i / 2}}, {{L, B - i / 2}, {R, B - i / 2}}});
        });
        break;
    }
}

// -------------------------------------------------------------------- shapes

void EnhMeta::drawCircle(Draw mode, std::int32_t x, std::int32_t y, std::int32_t r, const PenArgs& pen,
                         std::int32_t fcol)
{
    recordShape(mode, u"Circle", pen, fcol, x, y, r);
    if (!hasPage())
        return;
    const std::int32_t X = toX(x);
    const std::int32_t Y = toY(y);
    // The radius is converted with the vertical resolution and used on both axes, so the shape is
    // round in pixels.
    const std::int32_t radius = toY(r);
    const Rect box{X - radius, Y - radius, X + radius, Y + radius};
    // The gradient box stays in caller units because paintGradient converts it itself.
    const ShapeStyle style{.gradientBox = widened(x, y, x, y, r),
                           .clipToOutline = [&] { return clipTo(pageDC_->createEllipticRgn(box)); },
                           .maskMix = true};
    drawShape(mode, pen, fcol, style, [&] { pageDC_->ellipse(box); });
}

void EnhMeta::L_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t pwidth, std::int32_t pcol,
                       std::int32_t psty)
{
    drawCircle(Draw::Line, x, y, r, {pwidth, pcol, psty}, 0);
}

void EnhMeta::F_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t fcol)
{
    drawCircle(Draw::Fill, x, y, r, {}, fcol);
}

void EnhMeta::LF_Circle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t pwidth, std::int32_t pcol,
                        std::int32_t psty, std::int32_t fcol)
{
    drawCircle(Draw::LineFill, x, y, r, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::drawEllipse(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                          const PenArgs& pen, std::int32_t fcol)
{
    recordShape(mode, u"Ellipse", pen, fcol, X1, Y1, X2, Y2, r);
    if (!hasPage())
        return;
    // r widens the box X1..Y2 by one pixel margin on every side, taken from the vertical
    // resolution; with r = 0 the ellipse touches that box's sides.
    const std::int32_t margin = toY(r);
    const Rect box{toX(X1) - margin, toY(Y1) - margin, toX(X2) + margin, toY(Y2) + margin};
    const ShapeStyle style{.gradientBox = widened(X1, Y1, X2, Y2, r),
                           .clipToOutline = [&] { return clipTo(pageDC_->createEllipticRgn(box)); },
                           .maskMix = true};
    drawShape(mode, pen, fcol, style, [&] { pageDC_->ellipse(box); });
}

void EnhMeta::L_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                        std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    drawEllipse(Draw::Line, X1, Y1, X2, Y2, r, {pwidth, pcol, psty}, 0);
}

void EnhMeta::F_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                        std::int32_t fcol)
{
    drawEllipse(Draw::Fill, X1, Y1, X2, Y2, r, {}, fcol);
}

void EnhMeta::LF_Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t r,
                         std::int32_t pwidth, std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawEllipse(Draw::LineFill, X1, Y1, X2, Y2, r, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::drawCurve(Curve curve, Draw mode, std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea,
                        const PenArgs& pen, std::int32_t fcol)
{
    const QStringView name = curve == Curve::Arc ? u"Arc" : curve == Curve::Chord ? u"Chord" : u"Pie";
    recordShape(mode, name, pen, fcol, x, y, r, sa, ea);
    if (!hasPage())
        return;
    const std::int32_t X = toX(x);
    const std::int32_t Y = toY(y);
    const std::int32_t radius = toY(r);
    // The points only mark directions from the centre: sa = 0 points right, and sa = 90 points
    // down.
    const Point start = onCircle(X, Y, radius, sa);
    const Point end = onCircle(X, Y, radius, ea);
    const Rect box{X - radius, Y - radius, X + radius, Y + radius};
    // GDI runs counter-clockwise from its first radial point to its second;
    // handing it E then S covers sa clockwise to ea on the page.
    drawShape(mode, pen, fcol, {.maskMix = true}, [&] {
        switch (curve) {
        case Curve::Arc:
            pageDC_->arc(box, end, start);
            break;
        case Curve::Chord:
            pageDC_->chord(box, end, start);
            break;
        case Curve::Pie:
            pageDC_->pie(box, end, start);
            break;
        }
    });
}

void EnhMeta::L_Arc(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth,
                    std::int32_t pcol, std::int32_t psty)
{
    drawCurve(Curve::Arc, Draw::Line, x, y, r, sa, ea, {pwidth, pcol, psty}, 0);
}

void EnhMeta::L_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth,
                      std::int32_t pcol, std::int32_t psty)
{
    drawCurve(Curve::Chord, Draw::Line, x, y, r, sa, ea, {pwidth, pcol, psty}, 0);
}

void EnhMeta::LF_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth,
                       std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawCurve(Curve::Chord, Draw::LineFill, x, y, r, sa, ea, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::F_Chord(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t fcol)
{
    drawCurve(Curve::Chord, Draw::Fill, x, y, r, sa, ea, {}, fcol);
}

void EnhMeta::L_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth,
                    std::int32_t pcol, std::int32_t psty)
{
    drawCurve(Curve::Pie, Draw::Line, x, y, r, sa, ea, {pwidth, pcol, psty}, 0);
}

void EnhMeta::LF_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t pwidth,
                     std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawCurve(Curve::Pie, Draw::LineFill, x, y, r, sa, ea, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::F_Pie(std::int32_t x, std::int32_t y, std::int32_t r, float sa, float ea, std::int32_t fcol)
{
    drawCurve(Curve::Pie, Draw::Fill, x, y, r, sa, ea, {}, fcol);
}

namespace {

// The corners of box clockwise from its top-left one, which closes them.
std::array<Point, 5> closedCorners(const Rect& box)
{
    return {{{box.left, box.top},
             {box.right, box.top},
             {box.right, box.bottom},
             {box.left, box.bottom},
             {box.left, box.top}}};
}

} // namespace

void EnhMeta::drawBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const PenArgs& pen,
                      std::int32_t fcol)
{
    recordShape(mode, u"Box", pen, fcol, l, t, r, b);
    if (!hasPage())
        return;
    const Rect box = toDevice(l, t, r, b);
    // Line mode strokes the box as a closed polyline, which fills nothing, so no mask mix is set;
    // the gradient is clipped to the box's rectangle.
    const ShapeStyle style{.gradientBox = Rect{l, t, r, b},
                           .clipToOutline = [&] { return clipTo(pageDC_->createRectRgn(box)); }};
    drawShape(mode, pen, fcol, style, [&] {
        // Fill and LineFill use rectangle, which fills with the selected brush and strokes with
        // the selected pen, the null pen for Fill.
        if (mode == Draw::Line)
            pageDC_->polyline(closedCorners(box));
        else
            pageDC_->rectangle(box);
    });
}

void EnhMeta::LF_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t pwidth,
                     std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawBox(Draw::LineFill, l, t, r, b, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::F_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t fcol)
{
    drawBox(Draw::Fill, l, t, r, b, {}, fcol);
}

void EnhMeta::L_Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t pwidth,
                    std::int32_t pcol, std::int32_t psty)
{
    drawBox(Draw::Line, l, t, r, b, {pwidth, pcol, psty}, 0);
}

void EnhMeta::drawRoundBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                           std::int32_t ch, const PenArgs& pen, std::int32_t fcol)
{
    recordShape(mode, u"RoundBox", pen, fcol, l, t, r, b, cw, ch);
    if (!hasPage())
        return;
    const Rect box = toDevice(l, t, r, b);
    // The corner ellipse's width and height are each converted on their own axis.
    const std::int32_t cornerWidth = toX(cw);
    const std::int32_t cornerHeight = toY(ch);
    const ShapeStyle style{
        .gradientBox = Rect{l, t, r, b},
        .clipToOutline = [&] { return clipTo(pageDC_->createRoundRectRgn(box, cornerWidth, cornerHeight)); },
        .maskMix = true};
    drawShape(mode, pen, fcol, style, [&] { pageDC_->roundRect(box, cornerWidth, cornerHeight); });
}

void EnhMeta::L_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                         std::int32_t ch, std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    drawRoundBox(Draw::Line, l, t, r, b, cw, ch, {pwidth, pcol, psty}, 0);
}

void EnhMeta::F_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                         std::int32_t ch, std::int32_t fcol)
{
    drawRoundBox(Draw::Fill, l, t, r, b, cw, ch, {}, fcol);
}

void EnhMeta::LF_RoundBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                          std::int32_t ch, std::int32_t pwidth, std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawRoundBox(Draw::LineFill, l, t, r, b, cw, ch, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::drawRectangle(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot,
                            const PenArgs& pen, std::int32_t fcol)
{
    recordShape(mode, u"Rectangle", pen, fcol, l, t, r, b, rot);
    if (!hasPage())
        return;
    const Rect box = toDevice(l, t, r, b);
    // The half sizes are rounded first, so the centre lies on a whole pixel: a box from 0 to 100
    // gives half width 50 and centre 50.
    const std::int32_t halfWidth = roundEven((box.right - box.left) / 2.0);
    const std::int32_t halfHeight = roundEven((box.bottom - box.top) / 2.0);
    const double cx = box.left + halfWidth;
    const double cy = box.top + halfHeight;
    const double angle = radians(rot);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    std::array<Point, 5> corners = closedCorners(box);
    for (Point& corner : corners) {
        const double dx = corner.x - cx;
        const double dy = corner.y - cy;
        // Turns each corner about the centre by rot degrees, clockwise on the page: rot 90 moves
        // (cx + 10, cy) to (cx, cy + 10).
        corner = {roundEven(cx + dx * cosine - dy * sine), roundEven(cy + dy * cosine + dx * sine)};
    }
    // The fifth point is the first corner turned the same way, so Line closes the outline. With no
    // gradient box, no gradient is ever painted here.
    drawShape(mode, pen, fcol, {}, [&] { drawPoints(mode, corners); });
}

void EnhMeta::F_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot, std::int32_t fcol)
{
    drawRectangle(Draw::Fill, l, t, r, b, rot, {}, fcol);
}

void EnhMeta::LF_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot,
                           std::int32_t pwidth, std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawRectangle(Draw::LineFill, l, t, r, b, rot, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::L_Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, float rot,
                          std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    drawRectangle(Draw::Line, l, t, r, b, rot, {pwidth, pcol, psty}, 0);
}

namespace {

// Angular step of a regular figure with n corners and the angle of its first
// corner, both rounded to whole degrees, so that the figure stands on a
// horizontal side: a triangle's corners lie at 30, 150 and 270 degrees.
struct Spokes {
    std::int32_t step;
    std::int32_t start;
};

Spokes spokesOf(std::int32_t n)
{
    // Example: n = 5 gives step 72 and start 54, so the corners lie at 54, 126, 198, 270 and 342
    // degrees, with 270 straight up. When 360 / n is not whole the step is rounded: n = 7 gives
    // 51, and the last side then spans 360 - 6 * 51 = 54 degrees.
    const std::int32_t step = roundEven(360.0 / n);
    return {step, roundEven(90 - step / 2.0)};
}

} // namespace

void EnhMeta::drawPolygon(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot,
                          const PenArgs& pen, std::int32_t fcol)
{
    // An out-of-range count returns before record is called.
    if (n < 3 || n > 30)
        return;
    recordShape(mode, u"Polygon", pen, fcol, X1, Y1, n, ra, rot);
    if (!hasPage())
        return;
    const std::int32_t X = toX(X1);
    const std::int32_t Y = toY(Y1);
    const std::int32_t radius = toY(ra);
    const Spokes spokes = spokesOf(n);
    // Room for 30 corners and the closing copy of the first.
    std::array<Point, 31> corners;
    for (std::int32_t i = 0; i < n; ++i)
        corners[i] = onCircle(X, Y, radius, spokes.start + spokes.step * i + double(rot));
    corners[n] = corners[0];
    const std::span<const Point> outline(corners.data(), n + 1);
    const ShapeStyle style{.gradientBox = widened(X1, Y1, X1, Y1, ra),
                           .clipToOutline = [&] { return clipTo(pageDC_->createPolygonRgn(outline, ALTERNATE)); }};
    drawShape(mode, pen, fcol, style, [&] { drawPoints(mode, outline); });
}

void EnhMeta::L_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot,
                        std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    drawPolygon(Draw::Line, X1, Y1, n, ra, rot, {pwidth, pcol, psty}, 0);
}

void EnhMeta::F_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot, std::int32_t fcol)
{
    drawPolygon(Draw::Fill, X1, Y1, n, ra, rot, {}, fcol);
}

void EnhMeta::LF_Polygon(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra, float rot,
                         std::int32_t pwidth, std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawPolygon(Draw::LineFill, X1, Y1, n, ra, rot, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::drawStar(Draw mode, std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2,
                       float rot, const PenArgs& pen, std::int32_t fcol)
{
    // At most 20 points: 2 * 20 corners plus the closing copy fill the 41 entries.
    if (n < 3 || n > 20)
        return;
    recordShape(mode, u"Star", pen, fcol, X1, Y1, n, ra1, ra2, rot);
    if (!hasPage())
        return;
    const std::int32_t X = toX(X1);
    const std::int32_t Y = toY(Y1);
    const std::int32_t outer = toY(ra1);
    const std::int32_t inner = toY(ra2);
    const Spokes spokes = spokesOf(n);
    std::array<Point, 41> corners;
    for (std::int32_t k = 0; k < n; ++k) {
        corners[2 * k] = onCircle(X, Y, outer, spokes.start + spokes.step * k + double(rot));
        // Inner corner k lies at 90 + step * k, half a step after outer corner k (up to rounding),
        // at radius ra2. Example for a triangle: outer 30, inner 90, outer 150.
        corners[2 * k + 1] = onCircle(X, Y, inner, 90 + spokes.step * k + double(rot));
    }
    corners[2 * n] = corners[0];
    const std::span<const Point> outline(corners.data(), 2 * n + 1);
    // The gradient box is sized by the outer radius ra1.
    const ShapeStyle style{.gradientBox = widened(X1, Y1, X1, Y1, ra1),
                           .clipToOutline = [&] { return clipTo(pageDC_->createPolygonRgn(outline, ALTERNATE)); }};
    drawShape(mode, pen, fcol, style, [&] { drawPoints(mode, outline); });
}

void EnhMeta::L_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot,
                     std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    drawStar(Draw::Line, X1, Y1, n, ra1, ra2, rot, {pwidth, pcol, psty}, 0);
}

void EnhMeta::LF_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot,
                      std::int32_t pwidth, std::int32_t pcol, std::int32_t psty, std::int32_t fcol)
{
    drawStar(Draw::LineFill, X1, Y1, n, ra1, ra2, rot, {pwidth, pcol, psty}, fcol);
}

void EnhMeta::F_Star(std::int32_t X1, std::int32_t Y1, std::int32_t n, std::int32_t ra1, std::int32_t ra2, float rot,
                     std::int32_t fcol)
{
    drawStar(Draw::Fill, X1, Y1, n, ra1, ra2, rot, {}, fcol);
}

void EnhMeta::drawLine(Point from, Point to, const PenArgs& pen)
{
    // A line takes only a pen: no brush, gradient or mask mix.
    const SelectedObject linePen = selectPen(pen);
    pageDC_->polyline(std::array{from, to});
}

void EnhMeta::L_Line(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t pwidth,
                     std::int32_t pcol, std::int32_t psty)
{
    record(u"LLine", X1, Y1, X2, Y2, pwidth, pcol, psty);
    if (!hasPage())
        return;
    drawLine({toX(X1), toY(Y1)}, {toX(X2), toY(Y2)}, {pwidth, pcol, psty});
}

void EnhMeta::Vector(std::int32_t x, std::int32_t y, std::int32_t ln, float hk, std::int32_t pwidth, std::int32_t pcol,
                     std::int32_t psty)
{
    record(u"Vector", x, y, ln, hk, pwidth, pcol, psty);
    if (!hasPage())
        return;
    const std::int32_t X = toX(x);
    const std::int32_t Y = toY(y);
    // A line of length ln from (x, y) at hk degrees, clockwise on the page; the length uses the
    // vertical resolution.
    drawLine({X, Y}, onCircle(X, Y, toY(ln), hk), {pwidth, pcol, psty});
}

// ---------------------------------------------------------------------- text

SelectedObject EnhMeta::selectFont(std::int32_t rot, std::int32_t fs, const QString& fnt, std::int32_t ul)
{
    // A size of 0 takes the printer's font size, rounded to whole points.
    const double points = fs == 0 ? roundEven(printer_.fontSize()) : fs;
    LogFont font;
    // Negative: the character height, not the cell height.
    font.height = roundEven(-(points * printer_.dpiY() / 72));
    // Example: 12 points at 600 dpi give a height of -(12 * 600 / 72) = -100 pixels. A width of 0
    // leaves the width to the font mapper.
    font.width = 0;
    // The same rot for escapement and orientation turns the characters along with their baseline.
    font.escapement = rot;
    font.orientation = rot;
    font.weight = 400;
    font.underline = ul != 0 ? 1 : 0;
    font.charSet = kDefaultCharset;
    font.outPrecision = kOutTrueTypeOnlyPrecision;
    // An empty font name takes the printer's font.
    font.faceName = (fnt.isEmpty() ? printer_.fontName() : fnt).toStdU16String();
    return SelectedObject(*pageDC_, pageDC_->createFont(font));
}

void EnhMeta::SetText(const QString& t, std::int32_t x, std::int32_t y, std::int32_t rot, std::int32_t fs,
                      const QString& fnt, std::int32_t ul)
{
    record(u"SetText", t, x, y, rot, fs, fnt, ul);
    // An empty text is still recorded but draws nothing.
    if (t.isEmpty() || !hasPage())
        return;
    const Point origin{toX(x), toY(y)};
    const SelectedObject font = selectFont(rot, fs, fnt, ul);
    // A page starts black and the recorder writes a colour only when it
    // changes, so black text adds no record.
    pageDC_->setTextColor(Color(textColor_));
    // Drawn over the transparent background that OpenMeta set, so only the glyphs mark the page.
    pageDC_->textOut(origin, utf16(t));
}

void EnhMeta::TextBox(const QString& ts, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                      std::int32_t rot, std::int32_t fs, const QString& fnt, std::int32_t ul, std::int16_t j,
                      std::int16_t k)
{
    record(u"TextBox", ts, l, t, r, b, rot, fs, fnt, ul, std::int32_t(j), std::int32_t(k));
    if (!hasPage())
        return;
    // k = 2 fills the box, which would cover a gradient, so none is painted then. The gradient's
    // own lines stay within the box, so no clip is set.
    if (gradientFill_ && k != 2)
        paintGradient({l, t, r, b});
    const Rect box = toDevice(l, t, r, b);
    const SelectedObject font = selectFont(rot, fs, fnt, ul);
    // Only the font is selected here, so k = 1 outlines the box and k = 2 fills it with the page's
    // own pen and brush; any other k draws no frame.
    if (k == 1)
        pageDC_->polyline(closedCorners(box));
    else if (k == 2)
        pageDC_->rectangle(box);
    pageDC_->setTextColor(Color(textColor_));
    // j is the caller's DrawText format; word breaking and external leading are always added to
    // it.
    pageDC_->drawText(utf16(ts), box, std::uint32_t(std::int32_t(j)) + kTextBoxFormat);
}

} // namespace meta
