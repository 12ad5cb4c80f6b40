#pragma once
// Form1, the converter's main window: the input pane, the option lists, the
// Convert routine with its busy bars, the output pane, and the popup menu of
// both panes (its commands live in Menu.cpp).

#include "client/window/ColorRef.hpp"
#include "client/window/Skin.hpp"

#include "client/convert/Converter.hpp"
#include "client/sheet/SheetLayout.hpp"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMovie;
class QPlainTextEdit;
class QPushButton;

namespace client {

class DialogHost;

/// The panes a right-click can name.
enum class Pane : std::int16_t { None = 0, Input = 1, Output = 2 };

/// The initial colour of the practice-sheet grid.

/// The window's caption: the program, its version and the author's contact.
QString windowCaption();

class Form1 : public QWidget {
    Q_OBJECT
public:
    /// Builds the window and runs its initialisation; the busy animation and
    /// the skin are written to files in resourceFolder.
    Form1(DialogHost& dialogs, const QString& resourceFolder, QWidget* parent = nullptr);
    ~Form1() override;

    /// The Convert routine: the input pane, filtered when Check1 is ticked and
    /// converted with the chosen options, into the output pane.
    void Convert();

    /// The popup command `Print` ("打印预览"): the active pane as practice
    /// sheets in the print preview; nothing before the first right-click or
    /// while a sheet is already being written or shown (PrintCommand.cpp).
    void printPreview();

    /// Enables or disables the controls that could start another conversion
    /// (the three option lists, the input pane, Check1, Command1).
    void SetControlsEnabled(bool enabled);

    /// Shows and animates the four busy bars, or hides and stops them.
    void ShowBusy(bool busy);

    /// True while a conversion or an import runs: the controls that could
    /// start another one are disabled and the busy bars move.
    bool isBusy() const { return busy_; }

    /// The pane last right-clicked, Pane::None before the first right-click.
    Pane ActivePane() const { return ActivePane_; }
    ColorRef GridLineColor() const { return GridLineColor_; }
    bool printGrid() const;
    convert::Layout layout() const;
    /// The conversion the option lists and Check1 choose.
    convert::ConvertOptions convertOptions() const;

    QPlainTextEdit* inputPane() const { return text4; }
    QPlainTextEdit* outputPane() const { return text5; }
    /// The widget of the pane ActivePane names, or nullptr before the first right-click.
    QPlainTextEdit* activePaneWidget() const;

    /// The skin object, shared with the windows that take the same look.
    const Skin& Skn() const { return *Skn_; }

    QString resourceFolder() const { return resourceFolder_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    QComboBox* createList(const char* name, int left, int top, int width, int height);
    /// The window's initialisation, in its fixed order; a step that fails is skipped.
    void initialise();
    /// What closing does, once: stops the busy bars, deletes the two resource
    /// files and removes the skin.
    void unload();
    void fillCharactersPerLine(int count);
    convert::Tone tone() const;
    convert::LetterCase letterCase() const;
    int charactersPerLineChosen() const;
    void fitListToItems(QComboBox* list);
    void loadBusyAnimation();
    void setTabStops();

    // Long work (a conversion, an import) keeps the window painted: it runs
    // between beginWork() and endWork() and calls yieldToWindow() as it goes.
    void beginWork();
    void endWork();
    void yieldToWindow();

    // The popup menu (Menu.cpp) and its commands, in the order of its entries
    // ToTxt, ImpTxt, all, copy, cut, seltext, FontSize, GridColor, Print,
    // SheetStyle, http.
    void createFileMenu();
    void openFileMenu(QPlainTextEdit* pane, const QPoint& position);
    void exportOutputPane();
    void importIntoInputPane();
    void selectAll();
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void chooseFont();
    void chooseGridColor();
    void chooseSheetStyle();
    void openAuthorSite();

    DialogHost& dialogs_;
    const QString resourceFolder_;

    convert::DictionaryTables tables_;
    std::unique_ptr<convert::Converter> converter_;
    Pane ActivePane_ = Pane::None;
    ColorRef GridLineColor_ = sheet::kDefaultGridLineColor;
    Skin* Skn_ = nullptr;
    bool unloaded_ = false;
    bool busy_ = false;
    bool printing_ = false; // a sheet is being written or previewed
    QElapsedTimer sinceYield_;
    QStringList syllables_;                   // every syllable the tables hold, for the tab stops
    std::array<QString, 2> tabStopsMeasured_; // the font and letter case each pane's tab stop was measured for

    std::array<QLabel*, 4> SkinLabel{};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QComboBox* Text3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* text4 = nullptr;
    std::array<QFrame*, 4> Frame3{};
    std::array<QLabel*, 4> a_jd{};
    std::array<QMovie*, 4> busyMovies_{};
    QByteArray busyAnimation_; // the animation's bytes, read once: the file may go while the window lives
    QGroupBox* Frame2 = nullptr;
    QPlainTextEdit* text5 = nullptr;

    QMenu* file = nullptr;
    QAction* ToTxt = nullptr;
    QAction* ImpTxt = nullptr;
    QAction* PrintGrid = nullptr;
};

} // namespace client
