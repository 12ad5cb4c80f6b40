/*
 * Builds the download progress window at fixed twip positions converted to pixels, and guards
 * every change to the bar so that only values the bar accepts reach it. Cancelling is a flag, set
 * either by the button or by closing the window, and read through cancelled(); once the flag is
 * set, the button is disabled. ProgressForm creates the window on first use and destroys it on
 * unload.
 */
#include "launcher/FrmProgress.hpp"

#include "platform/Twips.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace launcher {

namespace {

const QColor kTextColor(0, 0, 192);

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* control = new QLabel(text, parent);
    control->setObjectName(QLatin1String(name));
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, kTextColor);
    control->setPalette(palette);
    return control;
}

} // namespace

FrmProgress::FrmProgress()
    // A title bar with a close button only; a tool window stays out of the
    // task bar.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Label1(label(this, "Label1", QStringLiteral("正在更新系统...")))
    , pb_oProgress(new UserControl1(this))
    , pb_oLabel(label(this, "pb_oLabel", QStringLiteral("等待..")))
    , Cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("FrmProgress"));
    setWindowTitle(QString());
    // All sizes and positions are given in twips and converted by platform::px and
    // platform::twipsRect.
    setFixedSize(platform::px(5205), platform::px(855));

    Label1->setGeometry(platform::twipsRect(240, 120, 2295, 255));

    pb_oProgress->setObjectName(QStringLiteral("pb_oProgress"));
    // The window's layout stores nothing for the bar: Max and Min keep their
    // defaults.
    pb_oProgress->ReadProperties({});
    pb_oProgress->setGeometry(platform::twipsRect(180, 480, 4215, 255));

    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    pb_oLabel->setFont(courier);
    pb_oLabel->setGeometry(platform::twipsRect(4440, 480, 570, 225));
    // adjustSize fits the label to its text, so the rectangle above fixes only its top-left
    // corner.
    pb_oLabel->adjustSize();

    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(platform::twipsRect(3960, 60, 1050, 360));
    connect(Cancel, &QPushButton::clicked, this, &FrmProgress::cancel);
}

void FrmProgress::cancel()
{
    cancelled_ = true;
    Cancel->setEnabled(false);
}

void FrmProgress::closeEvent(QCloseEvent* event)
{
    // Closing counts as cancelling; the event is then passed on, so the window still closes.
    cancel();
    QWidget::closeEvent(event);
}

void FrmProgress::setValue(std::int32_t v)
{
    if (v > pb_oProgress->Max() || v < pb_oProgress->Min()) {
        return;
    }
    pb_oProgress->setValue(v);
    // Computed in floating point and rounded to the nearest whole number by nearbyint (ties to
    // even under the default rounding mode): 37 of 100 gives "37%", 1 of 3 gives "33%".
    const double percent = double(pb_oProgress->Value()) / pb_oProgress->Max() * 100;
    pb_oLabel->setText(QString::number(std::nearbyint(percent), 'f', 0) + QLatin1Char('%'));
    pb_oLabel->adjustSize();
    // Lets pending events run so the new value is painted while the download keeps this thread
    // busy.
    letMessagesRun();
}

void FrmProgress::setMax(std::int32_t v)
{
    // Requires v to be above Min and positive, so Max stays above Min.
    if (v <= pb_oProgress->Min() || v <= 0) {
        return;
    }
    pb_oProgress->setMax(v);
    letMessagesRun();
}

void FrmProgress::setMin(std::int32_t v)
{
    if (v >= pb_oProgress->Max() || v < 0) {
        return;
    }
    pb_oProgress->setMin(v);
    letMessagesRun();
}

void FrmProgress::showCentred()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    show();
}

// Creates the window on the first call and returns that same window until unload() destroys it.
FrmProgress& ProgressForm::load()
{
    if (!form_) {
        form_ = std::make_unique<FrmProgress>();
    }
    return *form_;
}

} // namespace launcher
