// The worksheet styles, squares, header and paper, read back from the report
// file of the first page; and the rows a converted text gives each style.

#include "tests/sheet/SheetFixture.hpp"

#include <algorithm>

namespace sheet::test {
namespace {

// Two cells of pinyin above the characters, as worksheetText makes them.
const QString kTwoCells = QStringLiteral("Wǒ\tài\t\r\n我\t爱\t");

QStringList call(const char* keyword, std::initializer_list<QString> fields)
{
    QStringList line{QString::fromUtf8(keyword)};
    line.append(QList<QString>(fields));
    return line;
}

// A report field as the writer puts a number: " 5", "-5".
QString n(int value)
{
    return value < 0 ? QString::number(value) : QStringLiteral(" %1").arg(value);
}

QStringList text(const QString& t, int x, int y, int rot, int size)
{
    return call("SetText", {t, n(x), n(y), n(rot), n(size), QStringLiteral("楷体"), n(0)});
}

// Worksheet options as a table row names them: Sheet(Trace).header(false).
class Sheet {
public:
    explicit Sheet(WorksheetStyle style) { options_.style = style; }
    Sheet& squares(SquareKind kind) { return set(&WorksheetOptions::squares, kind); }
    Sheet& copies(int n) { return set(&WorksheetOptions::copies, n); }
    Sheet& header(bool on) { return set(&WorksheetOptions::header, std::optional<bool>(on)); }
    Sheet& title(const QString& title) { return set(&WorksheetOptions::title, title); }
    Sheet& paper(PaperSize paper) { return set(&WorksheetOptions::paper, paper); }
    Sheet& face(const QString& face) { return set(&WorksheetOptions::face, face); }
    operator WorksheetOptions() const { return options_; }

private:
    template <typename T>
    Sheet& set(T WorksheetOptions::*field, const T& value)
    {
        options_.*field = value;
        return *this;
    }
    WorksheetOptions options_;
};

constexpr auto Seed = WorksheetStyle::Seed;
constexpr auto Dictation = WorksheetStyle::Dictation;
constexpr auto Trace = WorksheetStyle::Trace;
constexpr auto Copybook = WorksheetStyle::Copybook;

struct ReportCase {
    const char* name;
    WorksheetOptions options;
    int characters;             // SetText calls at the characters' size
    QList<QStringList> present; // in this order, with other lines between them
    QList<QStringList> absent;  // no line starts with these fields
};

class WorksheetReport : public SheetTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(WorksheetReport, FirstPageHoldsTheCallsOfItsStyle)
{
    const ReportCase& c = GetParam();
    SheetSource source;
    source.content = SheetContent::PinyinAboveCharacters; // read by seed only
    source.text = kTwoCells;
    source.worksheet = c.options;
    ASSERT_EQ(write(source), 1);
    const QList<QStringList> lines = reportLines();

    auto next = lines.begin();
    for (const QStringList& expected : c.present) {
        next = std::find(next, lines.end(), expected);
        ASSERT_NE(next, lines.end()) << "missing or out of order: " << expected.join(u'_').toStdString();
    }
    for (const QStringList& prefix : c.absent) {
        for (const QStringList& line : lines)
            EXPECT_FALSE(line.mid(0, prefix.size()) == prefix) << "unexpected: " << line.join(u'_').toStdString();
    }
    // 2.2 times 10.5 points, to the nearest whole point.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const QStringList& line) { return line.value(0) == "SetText" && line.value(5) == n(23); }),
        c.characters);
    EXPECT_TRUE(messages.shown.isEmpty());
}

const QString kGrey = n(kDefaultTraceGrey); // B0B0B0

// With a header and no title the rows start at 50 + 90 = 140; 10.5 points
// gives a = b = 17.85, squares of 107.1, rows of 160.65, 14 rows between the
// header and the 60 of the footer.
INSTANTIATE_TEST_SUITE_P(
    Sheet, WorksheetReport,
    ::testing::Values(
        // Syllables on the staffs, a quarter spacing below the top; no
        // character, no colour.
        ReportCase{"Dictation",
                   Sheet(Dictation),
                   0,
                   {text("Wǒ", 61, 144, 1, 10), text("ài", 168, 144, 1, 10)},
                   {call("TextColor", {})}},
        // The characters in grey, 2.2 times the size, a spacing below the
        // squares' top, and black again after them.
        ReportCase{"Trace",
                   Sheet(Trace),
                   2,
                   {text("Wǒ", 61, 144, 1, 10), call("TextColor", {kGrey}), text("我", 36, 211, 0, 23),
                    text("爱", 143, 211, 0, 23), call("TextColor", {n(0)})},
                   {}},
        // A row a character: its pinyin and itself in black in the first
        // square, then nine grey copies (half of 18 squares), the next
        // character one row (160.65) down.
        ReportCase{"Copybook",
                   Sheet(Copybook),
                   20,
                   {text("Wǒ", 61, 144, 1, 10), text("我", 36, 211, 0, 23), call("TextColor", {kGrey}),
                    text("我", 143, 211, 0, 23), text("我", 999, 211, 0, 23), call("TextColor", {n(0)}),
                    text("ài", 61, 305, 1, 10), text("爱", 36, 372, 0, 23)},
                   {text("ài", 168, 144, 1, 10)}},
        ReportCase{"CopybookWithThreeCopies",
                   Sheet(Copybook).copies(3),
                   8,
                   {call("TextColor", {kGrey}), text("我", 357, 211, 0, 23)},
                   {}},
        // The header: 姓名, 班级 and 日期 in thirds of the width, a black
        // line to write on after each; the footer centred at the foot.
        ReportCase{"Header",
                   Sheet(Dictation),
                   0,
                   {call("LineColor", {n(0)}), call("LineStyle", {n(0)}), text("姓名", 25, 74, 0, 12),
                    lineCall(120, 123, 641, 123), text("班级", 683, 74, 0, 12), text("日期", 1342, 74, 0, 12),
                    call("LineColor", {n(kDefaultGridLineColor)}), lineCall(25, 140, 1953, 140),
                    text("第 1 页 / 共 1 页", 863, 2412, 0, 10)},
                   {}},
        // A title takes 100 more above the name line and the rows.
        ReportCase{"Title",
                   Sheet(Trace).title(QStringLiteral("听写")),
                   2,
                   {text("听写", 949, 68, 0, 18), text("姓名", 25, 174, 0, 12), lineCall(25, 240, 1953, 240),
                    text("Wǒ", 61, 244, 1, 10), text("我", 36, 311, 0, 23)},
                   {}},
        ReportCase{"HeaderOff",
                   Sheet(Dictation).header(false),
                   0,
                   {lineCall(25, 50, 1953, 50), text("Wǒ", 61, 54, 1, 10)},
                   {call("SetText", {"姓名"}), call("SetText", {"第 1 页 / 共 1 页"})}},
        // 米字格: after the centre lines, both diagonals of every square, dotted.
        ReportCase{"MiSquares",
                   Sheet(Dictation).squares(SquareKind::Mi).header(false),
                   0,
                   {call("LineStyle", {n(2)}), lineCall(79, 104, 79, 211), lineCall(25, 157, 1953, 157),
                    lineCall(25, 104, 132, 211), lineCall(132, 104, 25, 211), lineCall(1953, 104, 1846, 211)},
                   {}},
        // 方格: the staff's dotted lines stay, the squares' centre lines go.
        ReportCase{"FangSquares",
                   Sheet(Dictation).squares(SquareKind::Fang).header(false),
                   0,
                   {call("LineStyle", {n(2)}), lineCall(25, 68, 1953, 68), lineCall(25, 86, 1953, 86)},
                   {lineCall(79, 104, 79, 211), lineCall(25, 157, 1953, 157)}},
        // Letter: a frame 5.9 mm wider and 17.6 mm shorter, 13 rows of 18
        // squares, the column lines down to 50 + 13 x 160.65.
        ReportCase{"Letter",
                   Sheet(Dictation).header(false).paper(PaperSize::Letter),
                   0,
                   {lineCall(25, 50, 25, 2138)},
                   {lineCall(25, 50, 25, 2460)}},
        // Seed, here of the output pane in pinyin above the characters, keeps
        // the pane's face and has no header.
        ReportCase{"SeedKeepsThePaneFace",
                   Sheet(Seed).squares(SquareKind::Mi),
                   3,
                   {lineCall(25, 104, 132, 211), call("SetText", {"Wǒ", n(61), n(54), n(1), n(10), "宋体", n(0)})},
                   {call("SetText", {"姓名"})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, LetterFrameAndRows)
{
    SheetSource source;
    source.worksheet = Sheet(Dictation).header(false).paper(PaperSize::Letter);
    write(source);
    const QList<QStringList> lines = reportLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), call("OpenMeta", {pageFile(0), n(0), n(0), n(20590), n(23240)}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), call("LineStyle", {n(2)})), 13);
}

struct RowsCase {
    const char* name;
    WorksheetStyle style;
    QStringList lines;
    int cols;
    QList<WorksheetRow> rows;
};

class Rows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(Rows, FromPinyinAboveTheCharacters)
{
    const RowsCase& c = GetParam();
    EXPECT_EQ(worksheetRows(c.style, c.lines, c.cols), c.rows);
}

const WorksheetCell wo{"Wǒ", "我"}, ai{"ài", "爱"}, comma{"，", "，"}, ni{"Nǐ", "你"};

INSTANTIATE_TEST_SUITE_P(
    Sheet, Rows,
    ::testing::Values(
        RowsCase{"TraceKeepsTheLinesAndTheirMarks",
                 Trace,
                 {"Wǒ\t，\tài\t", "我\t，\t爱\t", "Nǐ\t", "你\t"},
                 18,
                 {{wo, comma, ai}, {ni}}},
        RowsCase{"ALongLineGoesOnInTheNextRow", Dictation, {"Wǒ\tài\tNǐ\t", "我\t爱\t你\t"}, 2, {{wo, ai}, {ni}}},
        // With the filter off, text left as it was rides in the next cell.
        RowsCase{"EveryCharacterLeftAsItWasHasASquare",
                 Trace,
                 {"Wǒ\t ABC，Yín\t", "我\t ABC，银\t"},
                 18,
                 {{wo, {"A", "A"}, {"B", "B"}, {"C", "C"}, {"，", "，"}, {"Yín", "银"}}}},
        RowsCase{"AnEmptyPairIsAnEmptyRow", Dictation, {"", "", "Nǐ\t", "你\t"}, 18, {{}, {ni}}},
        RowsCase{"ALastLineAloneHasNoCharacters", Dictation, {"Nǐ\t"}, 18, {{{"Nǐ", ""}}}},
        RowsCase{"CopybookTakesTheLettersOneARow",
                 Copybook,
                 {"Wǒ\t，\tài\t", "我\t，\t爱\t", "Nǐ\t", "你\t"},
                 18,
                 {{wo}, {ai}, {ni}}},
        RowsCase{"CopybookCountsASurrogatePairAsOneCharacter", Copybook, {"Kǎo\t", "𠀀\t"}, 18, {{{"Kǎo", "𠀀"}}}},
        RowsCase{"SeedHasNone", Seed, {"Wǒ\t", "我\t"}, 18, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorksheetOptions, DefaultsAndNames)
{
    EXPECT_FALSE(showsHeader({}));
    EXPECT_TRUE(showsHeader(Sheet(Copybook)));
    EXPECT_FALSE(showsHeader(Sheet(Copybook).header(false)));
    EXPECT_EQ(worksheetFace({}, QStringLiteral("黑体")), QStringLiteral("黑体"));
    EXPECT_EQ(worksheetFace(Sheet(Trace), QStringLiteral("黑体")), QStringLiteral("楷体"));
    EXPECT_EQ(worksheetFace(Sheet(Trace).face(QStringLiteral("仿宋")), {}), QStringLiteral("仿宋"));
    EXPECT_EQ(copybookCopies({}, 18), 9);
    EXPECT_EQ(copybookCopies(Sheet(Copybook).copies(30), 18), 17);
    EXPECT_EQ(copybookCopies({}, 1), 0);

    EXPECT_EQ(choiceNamed<SquareKind>("mi"), SquareKind::Mi);
    EXPECT_EQ(choiceNamed<WorksheetStyle>("Trace"), std::nullopt);
    EXPECT_EQ(choiceName(PaperSize::Letter), "letter");
    EXPECT_EQ(choiceLabel(WorksheetStyle::Dictation), QStringLiteral("看拼音写汉字"));
    for (const Choice<WorksheetStyle>& style : choices<WorksheetStyle>())
        EXPECT_EQ(choiceNamed<WorksheetStyle>(style.name), style.value);
}

} // namespace
} // namespace sheet::test
