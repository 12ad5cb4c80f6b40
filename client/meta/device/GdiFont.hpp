#pragma once

// A logical font (LOGFONTW) realised with the font that fontconfig resolves
// for its face name, with GDI's text metrics in whole logical units.
// Characters that face lacks come from the face fontconfig falls back to
// for each of them (a Chinese face for Chinese text set in a Latin or
// unknown face), at the same size, as Windows' font linking does; the
// metrics stay those of the face asked for.
//
// The recorder measures glyph advances with it and the renderer draws with
// it, so a recorded page and a rendered page place every character alike.
// Instances are cached per thread and shared. Realising a font needs a
// QGuiApplication (the offscreen platform will do); without one every font
// is invalid and the devices draw no text.

#include "client/meta/device/DeviceContext.hpp"

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace meta {

// Glyphs of one font and their places on a baseline through (0, 0).
struct PlacedGlyphs {
    QRawFont font;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
};

class GdiFont {
public:
    // The realised font for lf (escapement, orientation, underline and
    // strike-out do not change metrics and are ignored here). Never null;
    // valid() is false when no font could be loaded.
    static std::shared_ptr<const GdiFont> get(const LogFont& lf);

    bool valid() const { return raw_.isValid(); }
    // The face asked for (or what Qt substitutes for it).
    const QRawFont& rawFont() const { return raw_; }

    // TEXTMETRIC values, logical units: height = ascent + descent;
    // internalLeading = height - em size.
    std::int32_t ascent() const { return ascent_; }
    std::int32_t descent() const { return descent_; }
    std::int32_t height() const { return ascent_ + descent_; }
    std::int32_t internalLeading() const { return internalLeading_; }
    std::int32_t externalLeading() const { return externalLeading_; }

    // Whole-unit advance of each UTF-16 code unit of text, appended to out.
    // A surrogate pair gets its advance on the first unit and 0 on the
    // second, as GDI's ExtTextOut expects.
    void advances(std::u16string_view text, std::vector<std::int32_t>& out) const;
    // The advances a text is drawn with: the given ones where there are
    // any, the font's own for the code units past them.
    std::vector<std::int32_t> drawnAdvances(std::u16string_view text, std::span<const std::int32_t> given) const;
    // The glyphs of text, one group per font they come from, when code
    // unit i is followed by advances[i] (missing advances count as 0).
    // Characters no installed font has are left out.
    std::vector<PlacedGlyphs> placeGlyphs(std::u16string_view text, std::span<const std::int32_t> advances) const;

    explicit GdiFont(const LogFont& lf);

private:
    struct Glyph {
        std::size_t font; // 0: raw_; i > 0: fallbacks_[i - 1]
        quint32 index;
        std::int32_t advance;
    };
    const Glyph& glyphOf(char32_t c) const;
    std::size_t fallbackFor(char32_t c) const;

    QString face_;
    QFont::Weight weight_ = QFont::Normal;
    bool italic_ = false;
    qreal em_ = 0;
    QRawFont raw_;
    std::int32_t ascent_ = 0;
    std::int32_t descent_ = 0;
    std::int32_t internalLeading_ = 0;
    std::int32_t externalLeading_ = 0;
    mutable std::vector<std::pair<QString, QRawFont>> fallbacks_; // by family, as first needed
    mutable std::unordered_map<char32_t, Glyph> glyphCache_;
};

// Sum of advances, i.e. the text's width on its baseline.
std::int64_t totalAdvance(std::span<const std::int32_t> advances);

} // namespace meta
