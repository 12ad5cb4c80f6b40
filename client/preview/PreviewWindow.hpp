#pragma once
// prForm1, the print preview: one page of a practice sheet at a time on a
// white sheet of paper, at full or half size, with scroll bars, page
// navigation, the two print commands and the about box. Closing it deletes
// the sheet's page files and its report file. The mouse wheel and the keys
// PageUp, PageDown, Home and End move through the page and on to the next
// or previous one.
//
// Controls keep their names as object names; the members of the button array
// Command1 are Command1_0 to Command1_7. Places and sizes are twips.

#include "client/meta/PreviewHook.hpp"

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace platform {
class MessageHost;
class Printer;
} // namespace platform

namespace ui {
class WindowSkin;
}

namespace preview {

class PageImage;

class prForm1 final : public QDialog, public meta::PreviewHook {
    Q_OBJECT
public:
    /// Indexes of the button array Command1.
    enum Command {
        FullSize = 0,  ///< "放大"
        HalfSize = 1,  ///< "缩小"
        PrintPage = 2, ///< "打印当前页"
        About = 3,     ///< "关于"
        Previous = 4,  ///< "上一页"
        Next = 5,      ///< "下一页"
        GoTo = 6,      ///< "跳转"
        PrintAll = 7,  ///< "打印全部页"
    };

    /// The window prints on printer and, when it closes, deletes the page
    /// files and the report file of programFolder. What became of a print
    /// command (the printer the pages went to, the PDF file they were written
    /// to, a printer that failed) is told through messages, over the preview;
    /// the about box takes skin (may be null). All three must outlive the
    /// window.
    prForm1(platform::Printer& printer, const QString& programFolder, platform::MessageHost& messages,
            const ui::WindowSkin* skin, QWidget* parent = nullptr);
    ~prForm1() override;

    /// Preview(h): opens the pages beside lastPageFile and shows the window
    /// maximised and modal until it is closed.
    void showPages(std::int32_t pageCount, const QString& lastPageFile) override;
    void setPagePicture(std::shared_ptr<const meta::PagePicture> picture) override;

    /// Everything showPages does before the window is shown: page 1 of
    /// pageCount at full size, the page box, the buttons.
    void openPages(std::int32_t pageCount, const QString& lastPageFile);

    /// What a click on the button Command1(command) does.
    void runCommand(Command command);

    std::int32_t PageCount() const { return PageCount_; }
    /// The number of the page shown, from 1.
    std::int32_t currentPage() const { return currentPage_; }
    QString CurrentPageFile() const { return CurrentPageFile_; }
    PageImage* Image1() const { return image1_; }

    /// Closing, any way: deletes t0.emf to t<PageCount>.emf and test9.epr in
    /// the program's folder where they exist.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void createControls();
    /// Places the scroll bars and the sheet under the tool bar and takes the sheet's home position.
    void initialise();
    /// Deletes the page files and the report file the window was opened on.
    void deletePageFiles();
    void changePage(Command command);
    /// Shows page (1 .. PageCount) with the page box and the buttons to match.
    void showPage(std::int64_t page);
    /// The vertical bar's value at which the sheet's foot reaches the window's
    /// foot (0 at half size, where the sheet does not scroll).
    int pageFootValue() const;
    /// Moves the sheet by twips (down the page when positive) within
    /// 0 .. pageFootValue(). Pushed on past an edge by a whole step, it turns
    /// to the next page at its head or to the previous one at its foot.
    void scrollThrough(int twips, int step);
    /// The page at its head (or its foot, with atFoot), when it exists.
    void turnTo(std::int64_t page, bool atFoot);
    void loadPicture(const QString& path);
    void fullSize();
    void halfSize();
    void centreImage();
    void moveSheet(const QPointF& topLeft);
    void placeSheet();
    void print(Command command);
    /// Tells what became of a print command that sent what (for example
    /// "第 2 页"): where it went, or why it did not reach the printer.
    void reportPrinting(bool delivered, const QString& what);
    void openFolderOf(const QString& file);
    void scrollAcross(int value);
    void scrollDown(int value);

    platform::Printer& printer_;
    const QString programFolder_;
    platform::MessageHost& messages_;
    const ui::WindowSkin* skin_;

    std::int32_t PageCount_ = 0;
    std::int32_t currentPage_ = 1;
    int pushedPastEdge_ = 0; // twips the wheel pushed beyond the page's head or foot
    QString CurrentPageFile_;
    int HomeTop = 0;
    int HomeLeft = 0;
    // The sheet (Shape1) and the page (Image1), twips from the window's corner.
    QRectF sheet_;
    QRectF image_;
    bool opened_ = false;
    bool printing_ = false;

    QWidget* Picture1 = nullptr;
    std::array<QPushButton*, 8> Command1{};
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Shape1 = nullptr;
    PageImage* image1_ = nullptr;
};

/// The preview window's caption.
QString previewCaption();

} // namespace preview
