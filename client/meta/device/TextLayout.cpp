/*
 * Turns a string and a rectangle into positioned lines for DrawText-style output, and places a
 * single text run by its alignment flags. layoutText strips "&" prefixes, splits the text into
 * paragraphs and measures each one with the font, expanding tabs. When asked to, it wraps each
 * paragraph at allowed break points, then gives every line an origin from the horizontal and
 * vertical flags. drawLaidOutText passes that layout, line by line, to the device's extTextOut.
 * alignText turns an anchor point and the font's escapement into a top-left origin and an updated
 * current position.
 */
#include "client/meta/device/TextLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace meta {

namespace {

// Spaces are where words part: a break may follow them, and wrapped lines are trimmed of trailing
// ones.
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// Code units in these ranges allow a break on either side, so such text wraps between any two
// characters rather than only at spaces.
bool isCjk(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF);
}

// Punctuation that must not begin a line.
bool isClosing(char16_t c)
{
    // A code unit found in this list stays on the line before it.
    static constexpr std::u16string_view closing = u"，。、；：？！）》」』】〉”’…·,.;:?!)]}%";
    return closing.find(c) != std::u16string_view::npos;
}

// The second half of a UTF-16 surrogate pair; breakBefore never splits a pair.
bool isSurrogateTail(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// A break is allowed before text[i] when it follows a space, or when either
// neighbour is a CJK character and text[i] is not closing punctuation.
bool breakBefore(std::u16string_view text, std::size_t i)
{
    // Index 0 has no preceding character, and the wrap loop handles the paragraph end itself.
    if (i == 0 || i >= text.size() || isSurrogateTail(text[i]))
        return false;
    const char16_t prev = text[i - 1];
    const char16_t cur = text[i];
    if (isSpace(prev) && !isSpace(cur))
        return true;
    // A space never starts a line: a run of spaces stays on the line before and is trimmed from
    // its end.
    if (isSpace(cur))
        return false;
    // Example: in "中文。" a break is allowed before "文" but not before "。".
    return (isCjk(prev) || isCjk(cur)) && !isClosing(cur);
}

// Example: "A&&B&C" becomes "A&BC"; a trailing lone "&" is dropped as well.
std::u16string stripPrefixes(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.push_back(u'&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Example: "a\r\nb\n" gives "a", "b" and an empty last paragraph, so a final newline still yields
// a blank line; empty text gives one empty paragraph. The views point into text, which must
// outlive them.
std::vector<std::u16string_view> splitParagraphs(std::u16string_view text, bool singleLine)
{
    std::vector<std::u16string_view> paragraphs;
    if (singleLine) {
        paragraphs.push_back(text);
        return paragraphs;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            paragraphs.push_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

// A paragraph with one advance per code unit; one instance is reused for every paragraph.
struct Measured {
    std::u16string_view text;
    std::vector<std::int32_t> advances;
};

void measure(const GdiFont& font, std::u16string_view text, bool expandTabs, std::int32_t tabWidth, Measured& out)
{
    out.text = text;
    out.advances.clear();
    font.advances(text, out.advances);
    // tabWidth is 0 when the font measured no "x", and then tabs keep the font's own advance.
    if (!expandTabs || tabWidth <= 0)
        return;
    std::int64_t x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Example: with tabWidth 56, a tab reached at x = 20 gets 36, bringing the next character
        // to 56; a tab reached at x = 56 gets a full 56.
        if (text[i] == u'\t')
            out.advances[i] = std::int32_t(tabWidth - x % tabWidth);
        x += out.advances[i];
    }
}

} // namespace

TextLayout layoutText(const GdiFont& font, std::u16string_view rawText, const Rect& box, std::uint32_t format)
{
    TextLayout layout;
    layout.lineHeight = font.height() + ((format & DT_EXTERNALLEADING) ? font.externalLeading() : 0);

    // The line views built below point into this string, so it must live until the lines are
    // copied out.
    const std::u16string text = (format & DT_NOPREFIX) ? std::u16string(rawText) : stripPrefixes(rawText);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool wrap = (format & DT_WORDBREAK) && !singleLine;
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    std::vector<std::int32_t> x;
    font.advances(u"x", x);
    // Tab stops are eight widths of "x" apart.
    const std::int32_t tabWidth = 8 * (x.empty() ? 0 : x[0]);
    // Widened to 64 bits so that box.right - box.left cannot overflow for extreme rectangles.
    const std::int64_t boxWidth = std::int64_t(box.right) - box.left;

    std::vector<std::pair<std::u16string_view, std::vector<std::int32_t>>> lines;
    Measured para;
    for (std::u16string_view paragraph : splitParagraphs(text, singleLine)) {
        measure(font, paragraph, expandTabs, tabWidth, para);
        if (!wrap) {
            // Without DT_WORDBREAK a paragraph is one line however wide; para.advances is copied
            // because para is reused.
            lines.emplace_back(paragraph, para.advances);
            continue;
        }
        // prefix[k] is the width of the first k code units, so the width of any line is a single
        // subtraction.
        std::vector<std::int64_t> prefix(paragraph.size() + 1, 0);
        for (std::size_t k = 0; k < paragraph.size(); ++k)
            prefix[k + 1] = prefix[k] + para.advances[k];
        std::size_t start = 0;
        while (true) {
            // Measures a line without its trailing spaces, so spaces at a break never push the
            // line past the box.
            auto trimEnd = [&](std::size_t end) {
                while (end > start && isSpace(paragraph[end - 1]))
                    --end;
                return end;
            };
            // The furthest break whose line fits; a word wider than the box
            // stays whole on a line of its own.
            std::size_t breakAt = paragraph.size();
            bool found = false;
            // Example: "ab cd" with advances of 10 and boxWidth 25: c = 3, after the space, fits
            // at width 20; c = 5, the paragraph end, is 50 wide and stops the scan, so the line is
            // "ab" and the next one starts at 3.
            for (std::size_t c = start + 1; c <= paragraph.size(); ++c) {
                if (c < paragraph.size() && !breakBefore(paragraph, c))
                    continue;
                const bool fits = prefix[trimEnd(c)] - prefix[start] <= boxWidth;
                // The first candidate is taken even when it is too wide, so an overlong word gets
                // a line to itself.
                if (fits || !found) {
                    breakAt = c;
                    found = true;
                }
                if (!fits)
                    break;
            }
            // An empty paragraph reaches here with breakAt 0 and still yields one empty line,
            // which keeps blank lines in the layout.
            const std::size_t lineEnd = trimEnd(breakAt);
            lines.emplace_back(paragraph.substr(start, lineEnd - start),
                               std::vector<std::int32_t>(para.advances.begin() + std::ptrdiff_t(start),
                                                         para.advances.begin() + std::ptrdiff_t(lineEnd)));
            start = breakAt;
            // Leading spaces of the next line are skipped so that continued lines begin flush with
            // the box.
            while (start < paragraph.size() && isSpace(paragraph[start]))
                ++start;
            if (start >= paragraph.size())
                break;
        }
    }

    std::int64_t y = box.top;
    // Vertical alignment applies to single-line text only, and DT_BOTTOM wins over DT_VCENTER.
    // Example: top 0, bottom 100, line height 20 and DT_VCENTER give y = 40.
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) {
        const std::int64_t boxHeight = std::int64_t(box.bottom) - box.top;
        y = (format & DT_BOTTOM) ? box.bottom - layout.lineHeight : box.top + (boxHeight - layout.lineHeight) / 2;
    }
    for (auto& [lineText, advances] : lines) {
        const std::int64_t w = totalAdvance(advances);
        std::int64_t left = box.left;
        // When centred, a line wider than the box gets a negative offset and overhangs both sides
        // equally.
        if (format & DT_CENTER)
            left = box.left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            left = box.right - w;
        TextLine line;
        line.text.assign(lineText);
        // Box coordinates near the limits plus these offsets can leave the 32-bit range, hence the
        // clamps.
        line.origin = {std::int32_t(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX)),
                       std::int32_t(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX))};
        line.advances = std::move(advances);
        layout.lines.push_back(std::move(line));
        y += layout.lineHeight;
    }
    layout.height =
        std::int32_t(std::clamp<std::int64_t>(std::int64_t(layout.lines.size()) * layout.lineHeight, 0, INT32_MAX));
    return layout;
}

AlignedText alignText(std::uint32_t align, Point reference, Point position, const LogFont& logFont,
                      std::u16string_view text, std::span<const std::int32_t> advances)
{
    // Zero means top-left anchoring at the reference point, so the text need not be measured.
    if (align == 0)
        return {reference, position};
    const Point start = (align & TA_UPDATECP) ? position : reference;
    const auto font = GdiFont::get(logFont);
    std::vector<std::int32_t> dx;
    font->advances(text, dx);
    // The caller's advances replace the font's own for as many code units as both cover; with an
    // empty span the font's widths are used throughout.
    std::copy_n(advances.begin(), std::min(advances.size(), dx.size()), dx.begin());
    const double width = double(totalAdvance(dx));
    double ox = 0, oy = 0;
    // TA_CENTER contains the TA_RIGHT bit, so centring is tested first and as a whole; TA_BASELINE
    // likewise contains TA_BOTTOM.
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -width / 2;
    else if (align & TA_RIGHT)
        ox = -width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = -font->ascent();
    else if (align & TA_BOTTOM)
        oy = -font->height();
    // Escapement is in tenths of a degree: 900 becomes pi / 2.
    const double angle = normalisedAngle(logFont.escapement) * std::numbers::pi / 1800.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Maps an offset along the baseline and down from it to device coordinates. With y pointing
    // down, a positive angle turns the text anticlockwise on screen.
    auto at = [&](double along, double down) {
        return Point{
            std::int32_t(std::clamp<double>(std::round(start.x + along * c + down * s), INT32_MIN, INT32_MAX)),
            std::int32_t(std::clamp<double>(std::round(start.y - along * s + down * c), INT32_MIN, INT32_MAX))};
    };
    AlignedText result{at(ox, oy), position};
    if (align & TA_UPDATECP) {
        // The position moves along the baseline by the text's width, the
        // way the text runs from its anchor (not at all when centred).
        const double advance = (align & TA_CENTER) == TA_CENTER ? 0 : ((align & TA_RIGHT) ? -width : width);
        result.position = at(advance, 0);
    }
    return result;
}

std::int32_t drawLaidOutText(DeviceContext& dc, const LogFont& logFont, std::u16string_view text, const Rect& box,
                             std::uint32_t format)
{
    const auto font = GdiFont::get(logFont);
    // A font the device cannot realise draws nothing and reports a height of 0.
    if (!font->valid())
        return 0;
    const TextLayout layout = layoutText(*font, text, box, format);
    const bool clipped = !(format & DT_NOCLIP);
    for (const TextLine& line : layout.lines) {
        const std::int64_t lineBottom = std::int64_t(line.origin.y) + layout.lineHeight;
        // Empty lines draw nothing. With clipping on, lines lying wholly above or below the box
        // are skipped before they reach the device.
        if (line.text.empty() || (clipped && (line.origin.y >= box.bottom || lineBottom <= box.top)))
            continue;
        // A line that fails stops the remaining lines and turns the result into 0.
        if (!dc.extTextOut(line.origin, line.text, clipped ? ETO_CLIPPED : 0, clipped ? &box : nullptr, line.advances))
            return 0;
    }
    return layout.height;
}

} // namespace meta
