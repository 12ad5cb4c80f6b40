#include "platform/Fonts.hpp"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QPair>
#include <QXmlStreamReader>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcFonts, "marvisten.platform.fonts", QtWarningMsg)

namespace platform {

namespace {

// A Windows face name and the families that stand for it, preferred first.
struct Alias {
    QString name;
    QStringList families;
};

QByteArray aliasFile()
{
    QFile conf(QStringLiteral(":/platform/fonts/marvisten-fonts.conf"));
    if (!conf.open(QIODevice::ReadOnly)) {
        qCWarning(lcFonts) << "font alias file missing from the resources";
        return {};
    }
    return conf.readAll();
}

// The <alias> elements of the alias file: the first <family> is the name,
// the <family> elements inside <prefer> the faces for it. Qt gets its
// substitutions from here, so fontconfig and Qt cannot disagree.
std::vector<Alias> parseAliases(const QByteArray& xml)
{
    std::vector<Alias> aliases;
    QXmlStreamReader reader(xml);
    bool inAlias = false, inPrefer = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"alias") {
                inAlias = true;
                aliases.push_back({});
            } else if (reader.name() == u"prefer") {
                inPrefer = inAlias;
            } else if (reader.name() == u"family" && inAlias) {
                const QString family = reader.readElementText().trimmed();
                if (inPrefer)
                    aliases.back().families << family;
                else if (aliases.back().name.isEmpty())
                    aliases.back().name = family;
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == u"alias")
                inAlias = false;
            else if (reader.name() == u"prefer")
                inPrefer = false;
        }
    }
    if (reader.hasError())
        qCWarning(lcFonts) << "font alias file unreadable:" << reader.errorString();
    return aliases;
}

const std::vector<Alias>& aliases()
{
    static const std::vector<Alias> parsed = parseAliases(aliasFile());
    return parsed;
}

void loadFontconfigAliases()
{
    const QByteArray xml = aliasFile();
    FcConfig* config = FcConfigGetCurrent();
    if (xml.isEmpty() || !config ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue))
        qCWarning(lcFonts) << "fontconfig rejected the font alias file";
}

bool aliasesInstalled = false;

// The family name of a font pattern, in English where the font has one
// (Qt lists families under that name).
QString familyOf(FcPattern* font)
{
    FcChar8* family = nullptr;
    FcChar8* lang = nullptr;
    QString first;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
        if (i == 0)
            first = name;
        if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
            qstrcmp(reinterpret_cast<const char*>(lang), "en") == 0)
            return name;
    }
    return first;
}

// fontconfig's sorted fonts for a face, made once per face.
class FallbackLists {
public:
    QString familyFor(const QString& faceName, char32_t c)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        FcFontSet* fonts = sorted(faceName);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* chars = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
                continue;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, c))
                return familyOf(font);
        }
        return {};
    }

private:
    FcFontSet* sorted(const QString& faceName)
    {
        auto it = lists_.find(faceName);
        if (it != lists_.end())
            return it.value();
        FcPattern* pattern = FcPatternCreate();
        if (!faceName.isEmpty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.toUtf8().constData()));
        // The program is for Chinese text: of the faces that have a Han
        // character, prefer those made for simplified Chinese.
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        lists_.insert(faceName, fonts);
        return fonts;
    }

    std::mutex mutex_;
    QHash<QString, FcFontSet*> lists_; // kept for the life of the process
};

} // namespace

QStringList aliasedFaceNames()
{
    QStringList names;
    for (const Alias& alias : aliases())
        names << alias.name;
    return names;
}

bool installFontAliases()
{
    static std::once_flag once;
    std::call_once(once, [] {
        loadFontconfigAliases();
        const QStringList known = QFontDatabase::families();
        bool all = !aliases().empty();
        for (const Alias& alias : aliases()) {
            QStringList installed;
            for (const QString& family : alias.families) {
                if (known.contains(family, Qt::CaseInsensitive))
                    installed << family;
            }
            if (installed.isEmpty()) {
                qCWarning(lcFonts) << "no face installed for" << alias.name;
                all = false;
                continue;
            }
            QFont::insertSubstitutions(alias.name, installed);
        }
        aliasesInstalled = all;
        const QString pinyinFace = QString::fromUtf16(kPinyinFace);
        if (!known.contains(pinyinFace, Qt::CaseInsensitive))
            qCWarning(lcFonts).noquote() << pinyinFace
                                         << "is not installed (Debian package fonts-sil-andika): pinyin is set in"
                                         << QFontInfo(QFont(pinyinFace)).family()
                                         << "instead, with a double-storey a and g";
    });
    return aliasesInstalled;
}

QString resolvedFamily(const QString& faceName)
{
    installFontAliases();
    return QFontInfo(QFont(faceName)).family();
}

QString fallbackFamily(const QString& faceName, char32_t c)
{
    installFontAliases();
    static FallbackLists lists;
    return lists.familyFor(faceName, c);
}

quint32 glyphIndex(const QRawFont& font, char32_t c)
{
    if (!font.isValid())
        return 0;
    const char32_t ucs4[1] = {c};
    const QString s = QString::fromUcs4(ucs4, 1);
    int count = 1;
    quint32 glyphs[2] = {0, 0};
    if (!font.glyphIndexesForChars(s.constData(), int(s.size()), glyphs, &count) || count < 1)
        return 0;
    return glyphs[0];
}

namespace {

// Outlines scale with the em (the page engine draws them unhinted), so
// every character is measured at one size and the result scaled.
constexpr qreal kProbeEm = 1000;

// A face at the probe size, loaded once per thread (raw fonts are not
// shared between threads).
const QRawFont& probeFont(const QString& family, QFont::Weight weight)
{
    thread_local QHash<QPair<QString, int>, QRawFont> loaded;
    const QPair<QString, int> key(family, int(weight));
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        QFont font;
        if (!family.isEmpty())
            font.setFamily(family);
        font.setWeight(weight);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setPixelSize(int(kProbeEm));
        it = loaded.insert(key, QRawFont::fromFont(font));
    }
    return it.value();
}

} // namespace

namespace {

struct InkKey {
    QString face;
    int weight;
    char32_t c;
    bool operator==(const InkKey&) const = default;
};

size_t qHash(const InkKey& key, size_t seed)
{
    return qHashMulti(seed, key.face, key.weight, key.c);
}

// The ink of c at the probe size.
CharacterInk measureInk(const QString& faceName, char32_t c, QFont::Weight weight)
{
    const QRawFont& face = probeFont(faceName, weight);
    const QRawFont* font = &face;
    quint32 glyph = glyphIndex(face, c);
    // Control characters are drawn in no face.
    if (glyph == 0 && c >= 0x20 && face.isValid()) {
        const QString family = fallbackFamily(faceName, c);
        if (!family.isEmpty()) {
            font = &probeFont(family, weight);
            glyph = glyphIndex(*font, c);
        }
    }
    if (glyph == 0)
        return {};

    CharacterInk ink;
    QPointF advance;
    if (font->advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics))
        ink.advance = advance.x();
    // Glyph outlines stand on the baseline at y = 0; the cell's top lies the
    // ascent of the face asked for above it, whichever face drew the glyph.
    const QRectF outline = font->pathForGlyph(glyph).boundingRect();
    if (!outline.isEmpty())
        ink.box = outline.translated(0, face.ascent());
    return ink;
}

} // namespace

CharacterInk characterInk(const QString& faceName, char32_t c, double emSize, QFont::Weight weight)
{
    installFontAliases();
    // A sheet asks for the same few characters again and again.
    thread_local QHash<InkKey, CharacterInk> measured;
    const InkKey key{faceName, int(weight), c};
    auto it = measured.find(key);
    if (it == measured.end())
        it = measured.insert(key, measureInk(faceName, c, weight));

    const double scale = emSize / kProbeEm;
    const QRectF& box = it->box;
    CharacterInk ink;
    ink.advance = it->advance * scale;
    if (!box.isEmpty())
        ink.box = QRectF(box.left() * scale, box.top() * scale, box.width() * scale, box.height() * scale);
    return ink;
}

QFont songFont(double points)
{
    QFont font(QString::fromUtf16(kSongFace));
    font.setPointSizeF(points);
    return font;
}

} // namespace platform
