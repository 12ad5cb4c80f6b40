#include "client/sheet/Worksheet.hpp"

#include "platform/Fonts.hpp"

#include <algorithm>

namespace sheet {

namespace {

constexpr Choice<WorksheetStyle> kStyles[] = {
    {WorksheetStyle::Seed, "seed", u"原样"},
    {WorksheetStyle::Dictation, "dictation", u"看拼音写汉字"},
    {WorksheetStyle::Trace, "trace", u"描红"},
    {WorksheetStyle::Copybook, "copybook", u"字帖"},
};

constexpr Choice<SquareKind> kSquares[] = {
    {SquareKind::Tian, "tian", u"田字格"},
    {SquareKind::Mi, "mi", u"米字格"},
    {SquareKind::Fang, "fang", u"方格"},
};

constexpr Choice<PaperSize> kPapers[] = {
    {PaperSize::A4, "a4", u"A4"},
    {PaperSize::Letter, "letter", u"Letter"},
};

} // namespace

template <>
std::span<const Choice<WorksheetStyle>> choices<WorksheetStyle>()
{
    return kStyles;
}

template <>
std::span<const Choice<SquareKind>> choices<SquareKind>()
{
    return kSquares;
}

template <>
std::span<const Choice<PaperSize>> choices<PaperSize>()
{
    return kPapers;
}

bool headerByDefault(WorksheetStyle style)
{
    return style != WorksheetStyle::Seed;
}

bool showsHeader(const WorksheetOptions& options)
{
    return options.header.value_or(headerByDefault(options.style));
}

QString worksheetFace(const WorksheetOptions& options, const QString& paneFont)
{
    if (!options.face.isEmpty())
        return options.face;
    return options.style == WorksheetStyle::Seed ? paneFont : QString::fromUtf16(platform::kKaiFace);
}

int copybookCopies(const WorksheetOptions& options, int cols)
{
    const int room = std::max(cols - 1, 0);
    return std::clamp(options.copies > 0 ? options.copies : cols / 2, 0, room);
}

} // namespace sheet
