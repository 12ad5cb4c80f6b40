/*
 * Shows the pages of a printed job one at a time. Page pictures are loaded from numbered files in
 * the folder of the last page file and drawn on a white sheet over a darker workspace. The pages
 * can also be printed, the current one or all of them. Positions are kept in twips, in sheet_ and
 * image_ with HomeLeft and HomeTop as the scroll origin, and are turned into pixels by twipsRect
 * only when widgets are placed. openPages or showPages must run before the page commands, because
 * they set the page count, the current file and opened_. Closing or destroying the window then
 * deletes the page files and the report file.
 */
#include "client/preview/PreviewWindow.hpp"

#include "client/preview/AboutBox.hpp"
#include "client/preview/PageImage.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/Printing.hpp"
#include "client/ui/Author.hpp"
#include "client/ui/Routines.hpp"

#include "client/meta/PagePicture.hpp"
#include "platform/Fonts.hpp"
#include "platform/MessageHost.hpp"
#include "platform/Printer.hpp"
#include "platform/Twips.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace preview {

using platform::px;
using platform::songFont;
using platform::twipsRect;

namespace {

// Heights in twips of the tool bar strip and of a scroll bar; the sheet's home top is their sum,
// 670.
constexpr int kToolBarHeight = 420;
constexpr int kScrollBarThickness = 250;
// The sheet stands this much taller than the page: 1000 twips at full size,
// 500 at half size.
constexpr int kSheetMargin = 1000;
// Twips in one pixel, used only to turn the window's pixel height into twips for the page foot and
// the page step.
constexpr int kTwipsPerPixel = 15;
// One notch of the mouse wheel moves the sheet 100 pixels.
constexpr int kWheelStep = 1500;
// A wheel move of angle a scrolls -a * 1500 / 120 twips: a notch of 120 gives 1500, and a touchpad
// move of 12 gives 150.
constexpr int kWheelNotch = 120; // angleDelta of one notch

// One tool bar button: the Command it runs, which is also its slot in Command1, its caption, and
// its left edge and width in twips. Every button has top 50 and height 330.
struct ButtonPlace {
    prForm1::Command index;
    const char16_t* caption;
    int left;
    int width;
};
constexpr std::array<ButtonPlace, 8> kButtons = {{
    {prForm1::Previous, u"上一页", 0, 850},
    {prForm1::Next, u"下一页", 840, 850},
    {prForm1::GoTo, u"跳转", 3600, 850},
    {prForm1::FullSize, u"放大", 4440, 850},
    {prForm1::HalfSize, u"缩小", 5280, 850},
    {prForm1::PrintPage, u"打印当前页", 6120, 1215},
    {prForm1::PrintAll, u"打印全部页", 7320, 1215},
    {prForm1::About, u"关于", 8520, 850},
}};

/// The number at the start of text, as far as it has digits; no digits give
/// 0: "12ab" gives 12, "" gives 0. Very long numbers stop growing at 2^31 - 1.
std::int64_t leadingNumber(const QString& text)
{
    std::int64_t value = 0;
    for (const QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        // Clamping at each digit keeps value below 2^31, so value * 10 cannot overflow the 64-bit
        // type; "99999999999" gives 2147483647.
        value = std::min<std::int64_t>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<std::int32_t>::max());
    }
    return value;
}

} // namespace

QString previewCaption()
{
    return QStringLiteral("Marvisten Print V1.2   作者：%1  电话：%2").arg(ui::kAuthorStudio, ui::kAuthorPhone);
}

prForm1::prForm1(platform::Printer& printer, const QString& programFolder, platform::MessageHost& messages,
                 const ui::WindowSkin* skin, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint)
    , printer_(printer)
    , programFolder_(programFolder)
    , messages_(messages)
    , skin_(skin)
{
    setObjectName(QStringLiteral("prForm1"));
    setWindowTitle(previewCaption());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    setFont(font);
    // The window's own background takes the palette's Dark colour so the workspace looks darker.
    // createControls gives the controls the usual colour back.
    QPalette workspace = palette();
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Dark));
    setPalette(workspace);
    setAutoFillBackground(true);
    resize(px(12000), px(9000));

    // initialise moves and sizes the controls, so they must exist first.
    createControls();
    initialise();
}

prForm1::~prForm1()
{
    // done() clears opened_, so page files are deleted here only if the window was never closed
    // through done().
    if (opened_)
        deletePageFiles();
}

void prForm1::createControls()
{
    // The white bordered sheet. It is created before image1_, so the page image is stacked above
    // it.
    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    Shape1->setAttribute(Qt::WA_StyledBackground);
    Shape1->hide();

    image1_ = new PageImage(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    // Holds the focus, so that the keys that move through the pages reach the
    // window while the page box and the buttons are left alone.
    image1_->setFocusPolicy(Qt::ClickFocus);
    image1_->hide();

    // The tool bar strip along the top; resizeEvent keeps it as wide as the window.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(0, 0, width(), px(kToolBarHeight));

    for (const ButtonPlace& place : kButtons) {
        auto* button = new QPushButton(QString::fromUtf16(place.caption), Picture1);
        button->setObjectName(QStringLiteral("Command1_%1").arg(place.index));
        button->setGeometry(twipsRect(place.left, 50, place.width, 330));
        button->setFont(songFont(9));
        button->setAutoDefault(false);
        // The command is captured by value, so each button runs its own command.
        connect(button, &QPushButton::clicked, this, [this, command = place.index] { runCommand(command); });
        // Command1 is indexed by Command, so Previous and Next can later be enabled through their
        // own slots.
        Command1[place.index] = button;
    }

    Label2 = new QLabel(QStringLiteral("页码"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(px(1800), px(90));
    Label2->adjustSize();

    Text1 = new QLineEdit(Picture1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(2280, 50, 735, 360));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFont(songFont(9.75));
    // eventFilter makes Enter run GoTo and passes the typed keys to FilterKey with the digits as
    // the allowed set.
    Text1->installEventFilter(this);

    Text2 = new QLineEdit(Picture1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(twipsRect(3000, 50, 495, 360));
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setFont(songFont(9.75));
    QPalette red = Text2->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        red.setColor(group, QPalette::Text, Qt::red);
    Text2->setPalette(red);
    // Text2 shows the page count as "[n]". It is disabled so it cannot be edited, and red is set
    // for every colour group so the text stays red while disabled.
    Text2->setEnabled(false);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(twipsRect(250, kToolBarHeight, 3600, kScrollBarThickness));
    // Scroll values are twips. scrollAcross and scrollDown subtract them from the home corner, so
    // a value of 3333 moves the sheet 3333 twips left.
    HScroll1->setRange(0, 10000);
    HScroll1->setSingleStep(1111);
    HScroll1->setPageStep(3333);
    connect(HScroll1, &QScrollBar::valueChanged, this, &prForm1::scrollAcross);

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(twipsRect(0, 670, kScrollBarThickness, 3600));
    VScroll1->setRange(0, 15000);
    VScroll1->setSingleStep(2500);
    VScroll1->setPageStep(7500);
    connect(VScroll1, &QScrollBar::valueChanged, this, &prForm1::scrollDown);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);

    // Only the workspace behind the sheet takes the darker colour; the
    // controls around it keep the usual one (set explicitly, since a palette
    // with no colour of its own inherits the window's).
    QPalette usual = QApplication::palette();
    usual.setColor(QPalette::Window, usual.color(QPalette::Window));
    for (QWidget* control : std::initializer_list<QWidget*>{Picture1, HScroll1, VScroll1, Label1})
        control->setPalette(usual);
}

void prForm1::initialise()
{
    HScroll1->move(HScroll1->x(), px(kToolBarHeight));
    VScroll1->move(VScroll1->x(), px(kToolBarHeight + kScrollBarThickness));
    Label1->setGeometry(twipsRect(0, kToolBarHeight, kScrollBarThickness, kScrollBarThickness));

    // The sheet's home corner lies just below the tool bar and right of the vertical bar, at (250,
    // 670) twips.
    const int top = kToolBarHeight + kScrollBarThickness;
    const int left = kScrollBarThickness;
    sheet_ = QRectF(left, top, printer_.pageWidthTwips(), image_.height() + kSheetMargin);
    centreImage();
    // Set after centreImage. From here on a vertical value v puts the sheet's top at HomeTop - v.
    HomeTop = top;
    HomeLeft = left;
}

void prForm1::deletePageFiles()
{
    opened_ = false;
    // Indices 0 to PageCount_ inclusive are tried, and only files that exist are removed.
    for (std::int64_t i = 0; i <= PageCount_; ++i) {
        const QString page = sheet::pageFilePath(programFolder_, i);
        if (QFile::exists(page))
            QFile::remove(page);
    }
    const QString report = sheet::reportFilePath(programFolder_);
    if (QFile::exists(report))
        QFile::remove(report);
}

void prForm1::done(int result)
{
    // Files go before the dialog closes, and opened_ becomes false, so the destructor does not
    // delete them again.
    if (opened_)
        deletePageFiles();
    QDialog::done(result);
}

void prForm1::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Picture1->resize(width(), Picture1->height());
}

void prForm1::showPages(std::int32_t pageCount, const QString& lastPageFile)
{
    openPages(pageCount, lastPageFile);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Runs modally; when it returns, done() has already deleted the page files.
    exec();
}

void prForm1::openPages(std::int32_t pageCount, const QString& lastPageFile)
{
    opened_ = true;
    PageCount_ = pageCount;
    // Page files live in the folder of lastPageFile, and page 1 is file index 0 there.
    CurrentPageFile_ = sheet::pageFilePath(ui::LeftOfLast(lastPageFile, QStringLiteral("/")), 0);
    loadPicture(CurrentPageFile_);
    Text1->setText(QStringLiteral("1"));
    Text2->setText(QStringLiteral("[%1]").arg(pageCount));
    Command1[Previous]->setEnabled(false);
    // A one-page job leaves both Previous and Next disabled.
    Command1[Next]->setEnabled(pageCount != 1);
    currentPage_ = 1;
    // fullSize reads the size of the picture just loaded, so it must come after loadPicture.
    fullSize();
    image1_->setFocus();
}

void prForm1::setPagePicture(std::shared_ptr<const meta::PagePicture> picture)
{
    image1_->setPicture(std::move(picture));
}

void prForm1::loadPicture(const QString& path)
{
    image1_->setPicture(meta::PagePicture::load(path));
}

void prForm1::runCommand(Command command)
{
    switch (command) {
    case FullSize:
        fullSize();
        break;
    case HalfSize:
        halfSize();
        break;
    case PrintPage:
    case PrintAll:
        print(command);
        break;
    case About: {
        frmAbout about(skin_, this);
        about.exec();
        break;
    }
    case Previous:
    case Next:
    case GoTo:
        changePage(command);
        break;
    }
}

void prForm1::changePage(Command command)
{
    // The number in the page box is kept within 1..count. With 5 pages, Previous from "1" gives 1
    // and Next from "5" gives 5. GoTo with "9" gives 5, and GoTo with "" gives 1.
    const std::int64_t n = leadingNumber(Text1->text());
    const std::int64_t count = PageCount_;
    std::int64_t page = n;
    if (command == Previous)
        page = std::min(std::max<std::int64_t>(n - 1, 1), count);
    else if (command == Next)
        page = std::min(n + 1, count);
    else
        page = std::max<std::int64_t>(std::min(n, count), 1);
    showPage(page);
}

void prForm1::showPage(std::int64_t page)
{
    Text1->setText(QString::number(page));
    Command1[Next]->setEnabled(page != PageCount_);
    Command1[Previous]->setEnabled(page != 1);
    currentPage_ = std::int32_t(page);
    // The folder is taken from the current file's path, and the file index is page - 1, so page 3
    // loads index 2.
    CurrentPageFile_ = sheet::pageFilePath(ui::LeftOfLast(CurrentPageFile_, QStringLiteral("/")), page - 1);
    loadPicture(CurrentPageFile_);
}

int prForm1::pageFootValue() const
{
    if (VScroll1->isHidden())
        return 0;
    // This is the scroll value at which the sheet's foot meets the window's bottom edge. With
    // HomeTop 670, a sheet 17000 twips tall and a 600-pixel window (9000 twips), it is 670 + 17000
    // - 9000 = 8670.
    const double foot = HomeTop + sheet_.height() - height() * kTwipsPerPixel;
    return std::clamp(int(std::lround(foot)), 0, VScroll1->maximum());
}

void prForm1::scrollThrough(int twips, int step)
{
    const int value = VScroll1->value();
    const int foot = pageFootValue();
    // Scrolling down is at its edge once the value reaches the foot; scrolling up is at its edge
    // at 0.
    const bool atEdge = twips > 0 ? value >= foot : value <= 0;
    if (!atEdge) {
        pushedPastEdge_ = 0;
        // The upper bound max(foot, value) keeps a value that is already past the foot from being
        // pulled back when scrolling up.
        VScroll1->setValue(std::clamp(value + twips, 0, std::max(foot, value)));
        return;
    }
    // A small push past the edge (a touchpad's) does not turn the page yet.
    pushedPastEdge_ += std::abs(twips);
    // Pushes add up. With step 1500, ten touchpad moves of 150 at the edge turn the page, while
    // one wheel notch turns it at once.
    if (pushedPastEdge_ < step)
        return;
    pushedPastEdge_ = 0;
    // Going back lands at the foot of the previous page, so reading continues upward.
    turnTo(std::int64_t(currentPage_) + (twips > 0 ? 1 : -1), twips < 0);
}

void prForm1::turnTo(std::int64_t page, bool atFoot)
{
    // A page outside the job does nothing, so pushing past the first or last page leaves the view
    // as it is.
    if (page < 1 || page > PageCount_)
        return;
    showPage(page);
    // Setting the value fires valueChanged, which moves the sheet through scrollDown.
    VScroll1->setValue(atFoot ? pageFootValue() : 0);
}

void prForm1::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // Wheel up gives a positive angle, so the sign is flipped to move the view up.
    if (angle.y() != 0)
        scrollThrough(-angle.y() * kWheelStep / kWheelNotch, kWheelStep);
    // Horizontal wheel moves act only while the horizontal bar is shown, which halfSize stops.
    if (angle.x() != 0 && !HScroll1->isHidden())
        HScroll1->setValue(HScroll1->value() - angle.x() * kWheelStep / kWheelNotch);
    event->accept();
}

void prForm1::keyPressEvent(QKeyEvent* event)
{
    // A page step is most of the workspace below the scroll bar's top.
    const int pageStep = std::max(kWheelStep, (height() * kTwipsPerPixel - HomeTop) * 9 / 10);
    switch (event->key()) {
    case Qt::Key_PageDown:
        scrollThrough(pageStep, pageStep);
        break;
    case Qt::Key_PageUp:
        scrollThrough(-pageStep, pageStep);
        break;
    case Qt::Key_Home:
        turnTo(1, false);
        break;
    case Qt::Key_End:
        turnTo(PageCount_, true);
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void prForm1::fullSize()
{
    // Widgets are hidden while the geometry changes and shown again afterwards, so no frame shows
    // a half-moved sheet.
    image1_->hide();
    Shape1->hide();
    sheet_.setWidth(printer_.pageWidthTwips());
    if (const auto& picture = image1_->picture())
        image_.setSize(QSizeF(picture->sizeHimetric()) * 144 / 254);
    sheet_.setHeight(image_.height() + kSheetMargin);
    centreImage();
    HScroll1->show();
    VScroll1->show();
    image1_->show();
    Shape1->show();
}

void prForm1::halfSize()
{
    image1_->hide();
    Shape1->hide();
    HScroll1->hide();
    VScroll1->hide();
    sheet_.setWidth(printer_.pageWidthTwips() / 2.0);
    if (const auto& picture = image1_->picture())
        image_.setSize(QSizeF(picture->sizeHimetric()) * 72 / 254);
    sheet_.setHeight(image_.height() + kSheetMargin / 2);
    // The sheet goes back to its home corner and both values to 0, since the hidden bars could not
    // bring it back.
    sheet_.moveTo(HomeLeft, HomeTop);
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    centreImage();
    image1_->show();
    Shape1->show();
}

void prForm1::centreImage()
{
    // The sheet's extra height is split evenly, 500 twips above and below the image at full size
    // and 250 at half size.
    image_.moveTo(sheet_.left() + (sheet_.width() - image_.width()) / 2,
                  sheet_.top() + (sheet_.height() - image_.height()) / 2);
    placeSheet();
}

void prForm1::placeSheet()
{
    Shape1->setGeometry(twipsRect(sheet_.left(), sheet_.top(), sheet_.width(), sheet_.height()));
    image1_->setGeometry(twipsRect(image_.left(), image_.top(), image_.width(), image_.height()));
}

void prForm1::scrollAcross(int value)
{
    // Only the left edge changes and the top is kept, so horizontal and vertical scrolling
    // combine.
    moveSheet(QPointF(HomeLeft - value, sheet_.top()));
}

void prForm1::scrollDown(int value)
{
    moveSheet(QPointF(sheet_.left(), HomeTop - value));
}

void prForm1::moveSheet(const QPointF& topLeft)
{
    image1_->hide();
    Shape1->hide();
    // Every sheet move recentres the image and places both widgets again in pixels.
    sheet_.moveTopLeft(topLeft);
    centreImage();
    image1_->show();
    Shape1->show();
}

void prForm1::print(Command command)
{
    // The message loop runs while pages go out; a second print command then
    // would mix its pages into the running document.
    if (printing_)
        return;
    printing_ = true;
    if (command == PrintPage) {
        // Printing the current page needs a loaded picture; with none, nothing is printed or
        // reported.
        if (const auto& picture = image1_->picture())
            reportPrinting(sheet::printPicture(printer_, *picture), QStringLiteral("第 %1 页").arg(currentPage_));
    } else {
        const bool delivered =
            sheet::printPageFiles(printer_, ui::LeftOfLast(CurrentPageFile_, QStringLiteral("/")), PageCount_,
                                  [this](const std::shared_ptr<const meta::PagePicture>& page) {
                                      // Each page is shown while it prints. Events are processed
                                      // around the swap so the window repaints and stays
                                      // responsive.
                                      QCoreApplication::processEvents();
                                      image1_->setPicture(page);
                                      QCoreApplication::processEvents();
                                  });
        // The callback left the last printed page on screen, so the current page is loaded again.
        loadPicture(CurrentPageFile_);
        reportPrinting(delivered, QStringLiteral("全部 %1 页").arg(PageCount_));
    }
    printing_ = false;
}

void prForm1::reportPrinting(bool delivered, const QString& what)
{
    const QString title = QStringLiteral("打印");
    if (!delivered) {
        messages_.messageBox(this, platform::MessageIcon::Warning, title,
                             QStringLiteral("无法打印：%1\n%2").arg(printer_.description(), printer_.lastFailure()));
        return;
    }
    // An empty path means the job went to the printer; otherwise it was written to this PDF file.
    const QString pdf = sheet::pdfOutputFile(printer_);
    if (pdf.isEmpty()) {
        const QString sent = QStringLiteral("已将%1送往打印机“%2”。").arg(what, printer_.description());
        const QString notice = printer_.lastNotice();
        // A non-empty notice from the printer turns the report into a warning that carries it.
        if (notice.isEmpty())
            messages_.messageBox(this, platform::MessageIcon::Information, title, sent);
        else
            messages_.messageBox(this, platform::MessageIcon::Warning, title, sent + QLatin1Char('\n') + notice);
        return;
    }
    const QString written = QStringLiteral("没有设置打印机，%1已写入PDF文件：\n%2").arg(what, pdf);
    if (messages_.askYesNo(this, title, written + QStringLiteral("\n\n打开它所在的文件夹吗？")))
        openFolderOf(pdf);
}

void prForm1::openFolderOf(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    // When the folder opens there is nothing to report.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    QString text = QStringLiteral("无法打开文件夹：\n%1").arg(folder);
    // Desktops open folders through xdg-open; without it there is nothing
    // to ask, and the user should know what to install.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        text += QStringLiteral("\n\n没有找到打开文件夹的程序 xdg-open（在软件包 xdg-utils 里）。");
    messages_.messageBox(this, platform::MessageIcon::Warning, QStringLiteral("打印"), text);
}

bool prForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the page box are handled here; every other event takes the dialog's
    // usual path.
    if (watched != Text1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        code = '\r';
    else if (key->key() == Qt::Key_Backspace)
        code = '\b';
    else if (!key->text().isEmpty())
        code = key->text().at(0).unicode();
    else
        return false; // keys that type nothing (arrows, Delete) work as usual
    if (code == '\r')
        runCommand(GoTo);
    // The key is swallowed when FilterKey returns 0 for it, and passed on otherwise.
    return ui::FilterKey(code, QStringLiteral("0123456789"), true) == 0;
}

} // namespace preview
