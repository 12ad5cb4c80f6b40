// The bar control and the progress window: range checks, errors, the fill's
// width and the percentage text.

#include "launcher/FrmProgress.hpp"
#include "launcher/UserControl1.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace launcher {
namespace {

// A bar of 300 pixels with Max 100 and Min 0, the window's defaults.
struct Bar {
    UserControl1 control;
    Bar()
    {
        // An empty bag gives the defaults Max 100 and Min 0, as the end of
        // SavedPropertiesLeaveDefaultsOut shows, so every case starts from the same range.
        control.ReadProperties({});
        // The bar is sized and shown before any setter runs, so its pictures have real geometry.
        // At 300 pixels over 0..100, each unit of Value is 3 pixels of fill.
        control.resize(300, 17);
        control.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&control));
    }
};

TEST(UserControl1, SettersCheckTheirRangeAndRaiseTheirOwnErrors)
{
    // Each case runs on a new Bar, so nothing carries over between cases. Max, Min and Value are
    // compared after the setter, whether or not it threw, which is how a stored but refused Max is
    // caught.
    struct Case {
        const char* name;
        std::function<void(UserControl1&)> set;
        int error;                    // 0: accepted
        std::int32_t max, min, value; // afterwards
        int fill;                     // width of Picture2 afterwards
    };
    const Case cases[] = {
        {"Value at Max fills the bar", [](auto& b) { b.setValue(100); }, 0, 100, 0, 100, 300},
        {"Value halfway", [](auto& b) { b.setValue(50); }, 0, 100, 0, 50, 150},
        {"Value 0 leaves no fill", [](auto& b) { b.setValue(0); }, 0, 100, 0, 0, 0},
        {"Value above Max", [](auto& b) { b.setValue(101); }, 1002, 100, 0, 0, 0},
        {"Value below Min is accepted and shows no fill", [](auto& b) { b.setValue(-5); }, 0, 100, 0, -5, 0},
        {"Max below Min is stored all the same", [](auto& b) { b.setMin(50), b.setMax(10); }, 1001, 10, 50, 0, 0},
        {"Max equal to Min", [](auto& b) { b.setMin(50), b.setMax(50); }, 0, 50, 50, 0, 0},
        {"Min above Max stores nothing", [](auto& b) { b.setMin(101); }, 1000, 100, 0, 0, 0},
        {"Min equal to Max", [](auto& b) { b.setMin(100); }, 0, 100, 100, 0, 0},
        {"Value at Max of an empty range fills the bar", [](auto& b) { b.setMin(100), b.setValue(100); }, 0, 100, 100,
         100, 300},
        {"share beyond the range stops at the edge", [](auto& b) { b.setMin(50), b.setValue(100); }, 0, 100, 50, 100,
         300},
    };
    // Each error number maps to the exact text its BarError must carry. A number not listed makes
    // at() throw out of the catch block, and the test fails.
    const std::map<int, QString> texts = {{1000, QStringLiteral("Min必须小于Max")},
                                          {1001, QStringLiteral("Max必须大于Min")},
                                          {1002, QStringLiteral("Value不能大于Max")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar bar;
        int error = 0;
        // A setter that returns leaves error at 0. One that throws BarError leaves its number, so
        // a wrong number, or a throw where none is expected, shows up in the comparison below.
        try {
            c.set(bar.control);
        } catch (const BarError& e) {
            error = e.number();
            EXPECT_EQ(e.text(), texts.at(e.number()));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bar.control.Max(), c.max);
        EXPECT_EQ(bar.control.Min(), c.min);
        EXPECT_EQ(bar.control.Value(), c.value);
        // Value 50 gives 50 * 300 / 100 = 150 pixels. A Value below Min gives no fill rather than
        // a negative width, and the expected fill never exceeds the 300-pixel track.
        EXPECT_EQ(bar.control.Picture2->width(), c.fill);
        // The fill is always anchored at the left edge and keeps the control's full 17-pixel
        // height. Only its width carries the value.
        EXPECT_EQ(bar.control.Picture2->pos(), QPoint(0, 0));
        EXPECT_EQ(bar.control.Picture2->height(), 17);
    }
}

TEST(UserControl1, PicturesAndColours)
{
    Bar bar;
    EXPECT_EQ(bar.control.Picture1->geometry(), QRect(0, 0, 300, 17)) << "the track fills the control";
    // The fill is painted through the Window role of its palette, and the track takes the back
    // colour the same way.
    EXPECT_EQ(bar.control.Picture2->palette().color(QPalette::Window), QColor(0, 0, 255));
    bar.control.setBackColor(QColor(255, 255, 223));
    EXPECT_EQ(bar.control.BackColor(), QColor(255, 255, 223));
    EXPECT_EQ(bar.control.Picture1->palette().color(QPalette::Window), QColor(255, 255, 223));

    // Value 30 of 0..100 on a 600-pixel control gives 30 * 600 / 100 = 180 pixels of fill.
    // qWait(0) lets the resize event reach the control before the sizes are read.
    bar.control.setValue(30);
    bar.control.resize(600, 20);
    QTest::qWait(0);
    EXPECT_EQ(bar.control.Picture1->size(), QSize(600, 20));
    EXPECT_EQ(bar.control.Picture2->size(), QSize(180, 20)) << "the fill follows a new width";

    // The rendered image is checked at x = 90, inside the 180-pixel fill, and at x = 400, past it,
    // so the sizes checked above match what is actually drawn.
    const QImage picture = bar.control.grab().toImage();
    EXPECT_EQ(picture.pixelColor(90, 10), QColor(0, 0, 255)) << "inside the fill";
    EXPECT_NE(picture.pixelColor(400, 10), QColor(0, 0, 255)) << "beyond the fill";
}

TEST(UserControl1, SavedPropertiesLeaveDefaultsOut)
{
    UserControl1 bar;
    bar.InitProperties();
    // The bag starts with an unrelated entry. This shows that WriteProperties neither clears the
    // bag nor adds keys whose values equal their defaults.
    PropertyBag bag{{QStringLiteral("Stale"), 1}};
    bar.WriteProperties(bag);
    EXPECT_EQ(bag, (PropertyBag{{QStringLiteral("Stale"), 1}})) << "defaults are not written";

    bar.setMax(500);
    bar.setMin(20);
    bar.WriteProperties(bag);
    EXPECT_EQ(bag.value(QStringLiteral("Max")), 500);
    EXPECT_EQ(bag.value(QStringLiteral("Min")), 20);

    UserControl1 copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Max(), 500);
    EXPECT_EQ(copy.Min(), 20);
    // Read as saved, without the setters' checks.
    copy.ReadProperties({{QStringLiteral("Max"), 5}, {QStringLiteral("Min"), 9}});
    EXPECT_EQ(copy.Max(), 5);
    EXPECT_EQ(copy.Min(), 9);
    // An empty bag brings back 100 and 0, not the 5 and 9 read just before, so a missing key means
    // its default.
    copy.ReadProperties({});
    EXPECT_EQ(copy.Max(), 100);
    EXPECT_EQ(copy.Min(), 0);
}

TEST(FrmProgress, LayoutAsLoaded)
{
    FrmProgress form;
    // A constructed form that has not been shown stays hidden.
    EXPECT_FALSE(form.isVisible()) << "loaded hidden";
    EXPECT_EQ(form.size(), QSize(347, 57));
    EXPECT_TRUE(form.windowTitle().isEmpty());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("正在更新系统..."));
    EXPECT_EQ(form.Label1->geometry(), QRect(16, 8, 153, 17));
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    // This 281-pixel width is the base for every fill expected in IgnoresWhatTheBarWouldRefuse.
    EXPECT_EQ(form.pb_oProgress->geometry(), QRect(12, 32, 281, 17));
    EXPECT_EQ(form.pb_oLabel->text(), QStringLiteral("等待.."));
    EXPECT_EQ(form.pb_oLabel->pos(), QPoint(296, 32));
    EXPECT_EQ(form.pb_oLabel->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(form.pb_oLabel->font().pointSize(), 9);
    EXPECT_EQ(form.Max(), 100);
    EXPECT_EQ(form.Min(), 0);
    EXPECT_EQ(form.Value(), 0);
}

TEST(FrmProgress, IgnoresWhatTheBarWouldRefuse)
{
    struct Case {
        const char* name;
        std::function<void(FrmProgress&)> set;
        std::int32_t max, min, value;
        const char16_t* label;
        int fill;
    };
    // The form checks a value before passing it to its bar, so nothing throws. It refuses an empty
    // range and a negative Min even where the bar would accept them. Refused settings leave the
    // label at its initial text. Fills scale to 281 pixels: 37 gives 103.97, shown as 104. 1024 of
    // 1300 gives 221.3, shown as 221, and 78.8%, shown as 79%. A percentage of exactly one half
    // rounds to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
    const Case cases[] = {
        {"Value at Max", [](auto& f) { f.setValue(100); }, 100, 0, 100, u"100%", 281},
        {"Value 37", [](auto& f) { f.setValue(37); }, 100, 0, 37, u"37%", 104},
        {"Value 0", [](auto& f) { f.setValue(0); }, 100, 0, 0, u"0%", 0},
        {"Value above Max", [](auto& f) { f.setValue(40), f.setValue(101); }, 100, 0, 40, u"40%", 112},
        {"Value below Min", [](auto& f) { f.setMin(10), f.setValue(5); }, 100, 10, 0, u"等待..", 0},
        {"Max 0", [](auto& f) { f.setMax(0); }, 100, 0, 0, u"等待..", 0},
        {"Max equal to Min", [](auto& f) { f.setMin(10), f.setMax(10); }, 100, 10, 0, u"等待..", 0},
        {"Max set to a file size", [](auto& f) { f.setMax(1300), f.setValue(1024); }, 1300, 0, 1024, u"79%", 221},
        {"Min below 0", [](auto& f) { f.setMin(-1); }, 100, 0, 0, u"等待..", 0},
        {"Min equal to Max", [](auto& f) { f.setMin(100); }, 100, 0, 0, u"等待..", 0},
        {"halves round to even", [](auto& f) { f.setMax(200), f.setValue(1); }, 200, 0, 1, u"0%", 1},
        {"and up to even", [](auto& f) { f.setMax(200), f.setValue(3); }, 200, 0, 3, u"2%", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmProgress form;
        form.show();
        // ASSERT ends the whole test, not just this case, when the window never appears, since no
        // width could be trusted after that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_NO_THROW(c.set(form));
        EXPECT_EQ(form.Max(), c.max);
        EXPECT_EQ(form.Min(), c.min);
        EXPECT_EQ(form.Value(), c.value);
        EXPECT_EQ(form.pb_oLabel->text(), QString::fromUtf16(c.label));
        EXPECT_EQ(form.pb_oProgress->Picture2->width(), c.fill);
    }
}

// ProgressForm holds at most one form. load creates it on first use and returns the same form
// afterwards. unload drops it, and the next load builds a new one with the default Max.
TEST(FrmProgress, LoadedOnFirstUseAndUnloaded)
{
    ProgressForm progress;
    EXPECT_EQ(progress.loaded(), nullptr);
    FrmProgress& form = progress.load();
    EXPECT_EQ(&progress.load(), &form);
    form.setMax(4096);
    EXPECT_EQ(progress.loaded()->Max(), 4096);
    progress.unload();
    EXPECT_EQ(progress.loaded(), nullptr);
    EXPECT_EQ(progress.load().Max(), 100) << "a new load starts afresh";
}

} // namespace
} // namespace launcher
