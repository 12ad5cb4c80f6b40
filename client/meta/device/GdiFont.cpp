/*
 * Realises a logical font as a Qt raw font sized so that its whole-unit metrics follow GDI's, then
 * measures and groups glyphs with it. get keeps one shared instance per thread for each height,
 * weight, italic flag and face; the constructor probes the font at kProbeSize to turn a positive
 * cell height into an em size before fixing the integer metrics. glyphOf resolves each code point
 * once, to the main font or to a fallback that fallbackFor loads on first need, and caches its
 * index and advance. advances, drawnAdvances and placeGlyphs walk UTF-16 text by code point
 * through glyphOf, so a const instance still grows its caches as text is measured.
 */
#include "client/meta/device/GdiFont.hpp"

#include "platform/Fonts.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace meta {

using platform::glyphIndex;

namespace {

// lfHeight 0 asks for "a reasonable default size"; GDI's is about 12 pixels
// of character height.
constexpr qreal kDefaultEmSize = 12;
// Far above any page font (72 pt at 1200 dpi is 1200 pixels), low enough to
// keep FreeType and our integer metrics in range for any LOGFONT a file holds.
constexpr qreal kMaxEmSize = 20000;
// Size at which the font is probed to turn a cell height into an em size.
constexpr int kProbeSize = 1000;

// The LogFont fields that change the realised font; LOGFONTs differing only elsewhere share one
// instance. Weight is kept raw, so 0 and 400 are separate keys even though both realise weight
// 400.
struct FontKey {
    std::int32_t height;
    std::int32_t weight;
    std::uint8_t italic;
    std::u16string face;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const
    {
        std::size_t h = std::hash<std::u16string>()(k.face);
        // Height, weight and italic are packed into one integer and mixed into the face hash; a
        // collision only costs a comparison, since operator== checks every field.
        h ^= std::hash<std::int64_t>()((std::int64_t(k.height) << 20) ^ (k.weight << 1) ^ k.italic) + 0x9e3779b9 +
             (h << 6) + (h >> 2);
        return h;
    }
};

std::int32_t roundToInt(qreal v)
{
    return static_cast<std::int32_t>(std::nearbyint(v));
}

// The face is cut to at most 31 code units and then at the first NUL, so "Arial\0junk" gives
// "Arial".
std::u16string_view faceOf(const LogFont& lf)
{
    std::u16string_view face = lf.faceName;
    face = face.substr(0, std::min<std::size_t>(face.size(), 31));
    if (const auto nul = face.find(u'\0'); nul != std::u16string_view::npos)
        face = face.substr(0, nul);
    return face;
}

// An empty family keeps QFont's default family; the size is the probe size, which the constructor
// later replaces on the raw font.
QFont qtFont(const QString& family, QFont::Weight weight, bool italic)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setWeight(weight);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(kProbeSize);
    return font;
}

} // namespace

std::shared_ptr<const GdiFont> GdiFont::get(const LogFont& lf)
{
    // Per thread, so no locking is needed and each thread realises its own instances.
    thread_local std::unordered_map<FontKey, std::shared_ptr<const GdiFont>, FontKeyHash> cache;
    FontKey key{lf.height, lf.weight, std::uint8_t(lf.italic ? 1 : 0), std::u16string(faceOf(lf))};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto font = std::make_shared<const GdiFont>(lf);
    if (font->valid()) // a font that failed may load once the application exists
        cache.emplace(std::move(key), font);
    return font;
}

GdiFont::GdiFont(const LogFont& lf)
{
    // Qt's font database needs the application object; without one the font
    // stays invalid and text calls fail instead of crashing.
    if (!QGuiApplication::instance())
        return;
    platform::installFontAliases();
    const std::u16string_view face = faceOf(lf);
    face_ = QString::fromUtf16(face.data(), qsizetype(face.size()));
    // A weight of 0 or below becomes 400; any other is clamped, so 1200 becomes 1000.
    weight_ = QFont::Weight(lf.weight <= 0 ? 400 : std::clamp(lf.weight, 1, 1000));
    italic_ = lf.italic != 0;

    QRawFont raw = QRawFont::fromFont(qtFont(face_, weight_, italic_));
    if (!raw.isValid())
        return;

    // Height 0 keeps the default em size. A negative height is the em size itself; a positive one
    // is the cell height (ascent + descent), scaled by the probe: a probe cell of 905 + 212 = 1117
    // at size 1000 turns height 20 into an em of 20 * 1000 / 1117 ≈ 17.9. A zero probe cell treats
    // the height as the em size.
    qreal em = kDefaultEmSize;
    const std::int64_t height = lf.height;
    if (height < 0) {
        em = qreal(-height);
    } else if (height > 0) {
        const qreal cell = raw.ascent() + raw.descent();
        em = cell > 0 ? qreal(height) * kProbeSize / cell : qreal(height);
    }
    // Clamped to 1..kMaxEmSize, so height -50000 gives an em of 20000.
    em_ = std::clamp(em, qreal(1), kMaxEmSize);
    raw.setPixelSize(em_);
    raw_ = raw;

    ascent_ = roundToInt(raw_.ascent());
    descent_ = roundToInt(raw_.descent());
    // Internal leading is the cell minus the em, never negative: ascent 18, descent 4, em 18 give
    // 4.
    internalLeading_ = std::max(0, ascent_ + descent_ - roundToInt(em_));
    externalLeading_ = std::max(0, roundToInt(raw_.leading()));
}

const GdiFont::Glyph& GdiFont::glyphOf(char32_t c) const
{
    auto it = glyphCache_.find(c);
    if (it != glyphCache_.end())
        return it->second;

    // Index 0 means the font lacks the character; font 0 is raw_ itself.
    Glyph glyph{0, glyphIndex(raw_, c), 0};
    // Control characters are not drawn in any font: no fallback for them.
    if (glyph.index == 0 && c >= 0x20 && raw_.isValid()) {
        if (const std::size_t font = fallbackFor(c)) {
            glyph.font = font;
            glyph.index = glyphIndex(fallbacks_[font - 1].second, c);
        }
    }
    // The advance comes from whichever font supplied the glyph and stays 0 when that font is
    // invalid or the query fails.
    const QRawFont& font = glyph.font == 0 ? raw_ : fallbacks_[glyph.font - 1].second;
    QPointF advance;
    if (font.isValid() && font.advancesForGlyphIndexes(&glyph.index, &advance, 1, QRawFont::UseDesignMetrics))
        glyph.advance = roundToInt(advance.x());
    // Misses are cached too, so a character no font has is not searched for again.
    return glyphCache_.emplace(c, glyph).first->second;
}

// Returns the 1-based position in fallbacks_ of the fallback family that has c, or 0. Each family
// is loaded once, even when loading fails, and appended so that later characters find it; a family
// already loaded that lacks c gives 0 at once.
std::size_t GdiFont::fallbackFor(char32_t c) const
{
    const QString family = platform::fallbackFamily(face_, c);
    if (family.isEmpty())
        return 0;
    for (std::size_t i = 0; i < fallbacks_.size(); ++i) {
        if (fallbacks_[i].first == family)
            return glyphIndex(fallbacks_[i].second, c) != 0 ? i + 1 : 0;
    }
    QRawFont raw = QRawFont::fromFont(qtFont(family, weight_, italic_));
    if (raw.isValid())
        raw.setPixelSize(em_);
    fallbacks_.emplace_back(family, raw);
    return glyphIndex(raw, c) != 0 ? fallbacks_.size() : 0;
}

namespace {

// A high surrogate followed by a low one yields one code point, flagged as a pair: D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Unpaired surrogates pass through as they are.
template <typename PerChar> void forEachCodePoint(std::u16string_view text, PerChar&& perChar)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            perChar(c, true);
            ++i;
        } else {
            perChar(char32_t(u), false);
        }
    }
}

} // namespace

void GdiFont::advances(std::u16string_view text, std::vector<std::int32_t>& out) const
{
    out.reserve(out.size() + text.size());
    forEachCodePoint(text, [&](char32_t c, bool pair) {
        out.push_back(glyphOf(c).advance);
        if (pair)
            out.push_back(0);
    });
}

std::vector<std::int32_t> GdiFont::drawnAdvances(std::u16string_view text, std::span<const std::int32_t> given) const
{
    std::vector<std::int32_t> dx;
    advances(text, dx);
    // Given advances override the font's own from the start; extra given ones are dropped. Text of
    // three units with two given advances yields given[0], given[1] and the font's third.
    std::copy_n(given.begin(), std::min(given.size(), dx.size()), dx.begin());
    return dx;
}

std::vector<PlacedGlyphs> GdiFont::placeGlyphs(std::u16string_view text, std::span<const std::int32_t> advances) const
{
    std::vector<PlacedGlyphs> groups;
    // Groups are created in the order in which their font first appears in the text.
    std::vector<std::size_t> groupOfFont; // by Glyph::font; npos: no group yet
    std::size_t unit = 0;
    std::int64_t x = 0;
    auto advanceAt = [&](std::size_t i) { return i < advances.size() ? advances[i] : 0; };
    forEachCodePoint(text, [&](char32_t c, bool pair) {
        const Glyph& glyph = glyphOf(c);
        if (glyph.index != 0) {
            if (groupOfFont.size() <= glyph.font)
                groupOfFont.resize(glyph.font + 1, std::size_t(-1));
            std::size_t& group = groupOfFont[glyph.font];
            if (group == std::size_t(-1)) {
                group = groups.size();
                groups.push_back({glyph.font == 0 ? raw_ : fallbacks_[glyph.font - 1].second, {}, {}});
            }
            groups[group].glyphs.push_back(glyph.index);
            groups[group].positions.emplace_back(qreal(x), 0.0);
        }
        // x moves by every code unit's advance, including the second unit of a pair and characters
        // left out for having no glyph.
        x += advanceAt(unit++);
        if (pair)
            x += advanceAt(unit++);
    });
    return groups;
}

std::int64_t totalAdvance(std::span<const std::int32_t> advances)
{
    return std::accumulate(advances.begin(), advances.end(), std::int64_t(0));
}

} // namespace meta
