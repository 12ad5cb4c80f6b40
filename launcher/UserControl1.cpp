/*
 * Draws the progress bar as two frames: Picture1 spans the control as the track, and Picture2 lies
 * over it with a width proportional to Value. The setters check against the other bound and throw
 * BarError; setValue redraws at once. ReadProperties and WriteProperties keep only Max and Min.
 * Resizing and drawing pump the event loop so that the bar repaints during long work on the same
 * thread.
 */
#include "launcher/UserControl1.hpp"

#include "platform/Twips.hpp"

#include <QCoreApplication>
#include <QFrame>

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

constexpr std::int32_t kDefaultMax = 100;
constexpr std::int32_t kDefaultMin = 0;
const QColor kFillColor(0, 0, 255);

QFrame* pictureArea(QWidget* parent, const char* name, int frameStyle)
{
    auto* picture = new QFrame(parent);
    picture->setObjectName(QLatin1String(name));
    picture->setFrameStyle(frameStyle);
    // autoFillBackground makes each frame paint its palette's Window colour, which is how the
    // track and the fill get their colours.
    picture->setAutoFillBackground(true);
    return picture;
}

} // namespace

BarError::BarError(int number, const QString& text)
    : std::runtime_error(text.toStdString())
    , number_(number)
{
}

void letMessagesRun()
{
    QCoreApplication::processEvents();
}

UserControl1::UserControl1(QWidget* parent)
    : QWidget(parent)
    , Picture1(pictureArea(this, "Picture1", QFrame::Panel | QFrame::Sunken))
    , Picture2(pictureArea(this, "Picture2", QFrame::NoFrame))
{
    Picture1->setGeometry(rect());
    Picture2->setGeometry(rect());
    QPalette fill = Picture2->palette();
    fill.setColor(QPalette::Window, kFillColor);
    Picture2->setPalette(fill);
}

QColor UserControl1::BackColor() const
{
    return Picture1->palette().color(QPalette::Window);
}

void UserControl1::setBackColor(const QColor& color)
{
    QPalette track = Picture1->palette();
    track.setColor(QPalette::Window, color);
    Picture1->setPalette(track);
}

void UserControl1::setMax(std::int32_t vNewValue)
{
    p_lMax = vNewValue;
    if (vNewValue < Min()) {
        throw BarError(1001, QStringLiteral("Max必须大于Min"));
    }
}

void UserControl1::setMin(std::int32_t vNewValue)
{
    // Compares against the current Max, so raising both bounds needs setMax first, and lowering
    // both needs setMin first.
    if (vNewValue > Max()) {
        throw BarError(1000, QStringLiteral("Min必须小于Max"));
    }
    p_lMin = vNewValue;
}

void UserControl1::setValue(std::int32_t vNewValue)
{
    // Only the upper bound is checked; a Value below Min is stored, and fillWidth shows a negative
    // one as empty.
    if (vNewValue > Max()) {
        throw BarError(1002, QStringLiteral("Value不能大于Max"));
    }
    p_lValue = vNewValue;
    draw();
}

void UserControl1::InitProperties()
{
    // Max goes first, so Min 0 and Value 0 are then checked against 100.
    setMax(kDefaultMax);
    setMin(kDefaultMin);
    setValue(0);
}

void UserControl1::ReadProperties(const PropertyBag& bag)
{
    p_lMax = bag.value(QStringLiteral("Max"), kDefaultMax).toInt();
    p_lMin = bag.value(QStringLiteral("Min"), kDefaultMin).toInt();
}

void UserControl1::WriteProperties(PropertyBag& bag) const
{
    const auto save = [&bag](const QString& key, std::int32_t value, std::int32_t defaultValue) {
        if (value == defaultValue) {
            bag.remove(key);
        } else {
            bag.insert(key, value);
        }
    };
    save(QStringLiteral("Max"), p_lMax, kDefaultMax);
    save(QStringLiteral("Min"), p_lMin, kDefaultMin);
}

void UserControl1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    letMessagesRun();
    const int edge = platform::px(1);
    Picture1->setGeometry(edge, edge, width(), height());
    // The fill follows the new width; until the first Value it is empty.
    Picture2->setGeometry(edge, edge, fillWidth(), height());
}

void UserControl1::draw()
{
    letMessagesRun();
    // Only the width changes; the height and position stay as resizeEvent set them.
    Picture2->resize(fillWidth(), Picture2->height());
    letMessagesRun();
}

int UserControl1::fillWidth() const
{
    // Value / (Max - Min) of the control's width. An empty range shows a full
    // bar once Value has reached Max; values below 0 show no fill, and the
    // fill never reaches past the control.
    const double range = double(p_lMax) - double(p_lMin);
    // Min 0, Max 200 and Value 50 on a 300-pixel control give 0.25 × 300 = 75 pixels; Min 5, Max 5
    // and Value 5 give the full 300.
    const double share = range > 0 ? p_lValue / range : (p_lValue >= p_lMax ? 1.0 : 0.0);
    return int(std::nearbyint(std::clamp(share, 0.0, 1.0) * width()));
}

} // namespace launcher
