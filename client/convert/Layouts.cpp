#include "client/convert/Layouts.hpp"

#include "client/convert/Tables.hpp"

#include <vector>

namespace convert {
namespace {

// Walks a marked text piece by piece: the text up to each "@$", then the rest
// after the last mark (possibly empty) as the final piece.
class PieceCursor {
public:
    explicit PieceCursor(std::u16string_view text)
        : text_(text)
    {
    }

    /// The next piece ended by a mark, or false when only the final piece is left.
    bool nextMarked(std::u16string_view& piece)
    {
        if (done_)
            return false;
        for (std::size_t at = pos_; (at = findAt(at)) != std::u16string_view::npos; ++at) {
            if (at + 1 < text_.size() && text_[at + 1] == u'$') {
                piece = text_.substr(pos_, at - pos_);
                pos_ = at + 2;
                return true;
            }
        }
        return false;
    }

    /// The text after the last mark.
    std::u16string_view rest() const { return done_ ? std::u16string_view{} : text_.substr(pos_); }

    /// The next piece for pairing with a syllable: an empty piece once the
    /// marked pieces are used up, so that pairing never reads past the end.
    std::u16string_view nextOrEmpty()
    {
        std::u16string_view piece;
        if (nextMarked(piece))
            return piece;
        done_ = true;
        return {};
    }

private:
    // The next '@' from `from` on. Marks stand every few characters in a text of
    // millions, so four characters are tested at a time.
    std::size_t findAt(std::size_t from) const
    {
        constexpr std::uint64_t kAts = 0x0040004000400040ull;
        constexpr std::uint64_t kLow = 0x0001000100010001ull;
        constexpr std::uint64_t kHigh = 0x8000800080008000ull;
        std::size_t i = from;
        for (; i + 4 <= text_.size(); i += 4) {
            std::uint64_t four;
            std::memcpy(&four, text_.data() + i, sizeof four);
            const std::uint64_t x = four ^ kAts; // a zero unit where the text holds '@'
            if ((x - kLow) & ~x & kHigh)
                break;
        }
        for (; i < text_.size(); ++i) {
            if (text_[i] == u'@')
                return i;
        }
        return std::u16string_view::npos;
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

std::u16string_view headOf(std::u16string_view piece)
{
    return piece.substr(0, piece.find(u'\r'));
}

std::u16string_view tailOf(std::u16string_view piece)
{
    const std::size_t cr = piece.rfind(u'\r');
    return cr == std::u16string_view::npos ? piece : piece.substr(cr + 1);
}

bool isMarkAt(const char16_t* p, const char16_t* end)
{
    return *p == u'@' && p + 1 < end && p[1] == u'$';
}

// Copies text up to the next "@$" and steps over it; false when no mark is
// left, with the rest of the text copied.
bool copyPiece(const char16_t*& p, const char16_t* end, TextBuilder& out)
{
    while (p < end) {
        if (isMarkAt(p, end)) {
            p += 2;
            return true;
        }
        out.push(*p++);
    }
    return false;
}

// Copies a run of whole pieces, each "@$" becoming the tab that ends a cell.
void copyCells(const char16_t* p, const char16_t* end, TextBuilder& out)
{
    while (p < end) {
        if (isMarkAt(p, end)) {
            out.push(u'\t');
            p += 2;
        } else {
            out.push(*p++);
        }
    }
}

void appendCells(const std::vector<std::u16string_view>& cells, TextBuilder& out,
                 std::u16string_view (*part)(std::u16string_view))
{
    for (const auto cell : cells) {
        out.append(part(cell));
        out.push(u'\t');
    }
}

// The longest layout of the pieces: a tab or CR LF stands for each "@$", a line
// of k cells adds two CR LF (one line more when a piece begins inside a line),
// and without the filter the head of a piece can be written twice.
std::size_t layoutBound(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly, std::size_t k)
{
    if (!hanziOnly)
        return 2 * marked.size() + markedChars.size() + 8;
    return marked.size() + markedChars.size() + 4 * (marked.size() / 2 / k + 3);
}

} // namespace

std::size_t lineLength(int perLine)
{
    return perLine < 1 ? 1 : static_cast<std::size_t>(perLine);
}

void layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, std::size_t k, std::uint64_t before, TextBuilder& out)
{
    out.reset(marked.size()); // a tab or CR LF takes the place of each "@$"
    std::size_t untilBreak = k - static_cast<std::size_t>(before % k);
    const char16_t* p = marked.data();
    const char16_t* const end = p + marked.size();
    while (p < end) {
        if (*p != u'@' || p + 1 == end || p[1] != u'$') {
            out.push(*p++);
            continue;
        }
        p += 2;
        if (hanziOnly && --untilBreak == 0) {
            out.push(u'\r');
            out.push(u'\n');
            untilBreak = k;
        } else {
            out.push(u'\t');
        }
    }
}

std::size_t layoutAboveInLines(std::u16string_view marked, std::u16string_view markedChars, std::size_t k,
                               std::uint64_t before, TextBuilder& out, TextBuilder* lineCells)
{
    out.reset(layoutBound(marked, markedChars, true, k));
    // The character cells of a line are consecutive pieces of markedChars,
    // so a line's cells are one run of it.
    const char16_t* p = marked.data();
    const char16_t* const end = p + marked.size();
    const char16_t* const charsEnd = markedChars.data() + markedChars.size();
    const char16_t* lineChars = markedChars.data(); // first cell of the line
    const char16_t* nextChar = lineChars;           // first cell not yet in the line
    std::size_t missingChars = 0;                   // cells past the end of markedChars
    std::size_t carriedAt = std::u16string_view::npos;
    const auto writeCells = [&](TextBuilder& to) {
        copyCells(lineChars, nextChar, to);
        for (; missingChars > 0; --missingChars)
            to.push(u'\t');
        lineChars = nextChar;
    };
    std::uint64_t i = before;
    // i % k, counted along instead of divided for every syllable.
    std::size_t column = static_cast<std::size_t>(before % k);
    for (;; ++i, column = column + 1 == k ? 0 : column + 1) {
        const std::size_t sizeBefore = out.size();
        const char16_t* const lineBefore = lineChars;
        const std::size_t missingBefore = missingChars;
        const std::size_t carriedBefore = carriedAt;
        if (i > 0 && column == 0) {
            out.append(u"\r\n");
            if (carriedAt == std::u16string_view::npos)
                carriedAt = out.size();
            writeCells(out);
            out.append(u"\r\n");
        }
        if (!copyPiece(p, end, out)) {
            // The text after the last mark is not shown, nor is a line begun for it.
            out.truncate(sizeBefore);
            lineChars = lineBefore;
            missingChars = missingBefore;
            carriedAt = carriedBefore;
            break;
        }
        out.push(u'\t');
        // The next cell ends at the next mark, a few characters on.
        const char16_t* cellEnd = nextChar;
        while (cellEnd < charsEnd && !isMarkAt(cellEnd, charsEnd))
            ++cellEnd;
        if (cellEnd == charsEnd)
            ++missingChars;
        else
            nextChar = cellEnd + kSyllableMark.size();
    }
    if (lineCells) {
        lineCells->reset(markedChars.size() + marked.size());
        writeCells(*lineCells);
    } else if (i >= 1) {
        out.append(u"\r\n");
        writeCells(out);
    }
    return carriedAt;
}

void layoutAboveByInputLines(std::u16string_view marked, std::u16string_view markedChars, TextBuilder& out)
{
    out.reset(layoutBound(marked, markedChars, false, 1));
    PieceCursor syllables(marked);
    PieceCursor characters(markedChars);
    std::vector<std::u16string_view> lineChars; // the character cells not written yet
    std::u16string_view piece;
    while (syllables.nextMarked(piece)) {
        const std::u16string_view character = characters.nextOrEmpty();
        if (piece.find(u'\r') != std::u16string_view::npos) {
            const std::u16string_view head = headOf(piece);
            out.append(head);
            out.push(u'\r');
            appendCells(lineChars, out, tailOf);
            out.append(head);
            out.push(u'\r');
            out.append(tailOf(piece));
            out.push(u'\t');
            lineChars.clear();
        } else {
            out.append(piece);
            out.push(u'\t');
        }
        lineChars.push_back(character);
    }
    const std::u16string_view last = syllables.rest();
    out.append(headOf(last));
    out.push(u'\r');
    appendCells(lineChars, out, tailOf);
    if (!last.empty())
        out.append(headOf(last));
}

bool hasLoneCr(std::u16string_view text)
{
    for (std::size_t cr = text.find(u'\r'); cr != std::u16string_view::npos; cr = text.find(u'\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != u'\n')
            return true;
    }
    return false;
}

void normaliseLineBreaks(std::u16string_view text, TextBuilder& out)
{
    out.reset(2 * text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == u'\r') {
            out.append(u"\r\n");
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            out.push(text[i]);
        }
    }
}

WideString layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, int perLine)
{
    TextBuilder out;
    layoutPinyinOnly(marked, hanziOnly, lineLength(perLine), 0, out);
    return WideString(out.view());
}

WideString layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly, int perLine)
{
    TextBuilder out;
    if (hanziOnly)
        layoutAboveInLines(marked, markedChars, lineLength(perLine), 0, out, nullptr);
    else
        layoutAboveByInputLines(marked, markedChars, out);
    return WideString(out.view());
}

WideString normaliseLineBreaks(WideString text)
{
    if (!hasLoneCr(text))
        return text;
    TextBuilder out;
    normaliseLineBreaks(text, out);
    return WideString(out.view());
}

} // namespace convert
