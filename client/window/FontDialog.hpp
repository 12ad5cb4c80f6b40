#pragma once
// The font dialog of the panes: face, style, size, underline, strike-out and
// text colour, with a sample of the choice.
//
// Qt's own font dialog takes whole sizes only and does not know a face that
// is an alias of an installed font ("宋体"), so it would open on another font
// and size and change the panes when confirmed untouched. This one lists the
// Chinese half sizes and starts on the font the face stands for.

#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

namespace client {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    /// Starts on font (its face resolved to the installed family it stands
    /// for) and on color.
    FontDialog(QWidget* owner, const QFont& font, const QColor& color);

    /// The chosen font; its family is the installed one, see shownFamily().
    QFont chosenFont() const;
    QColor chosenColor() const { return color_; }
    /// The family the dialog started on: the face given, resolved.
    QString shownFamily() const { return shownFamily_; }

    /// The sizes offered, in points.
    static QList<double> standardSizes();

private:
    double chosenSize() const;
    void showColor();
    void showSample();

    QString shownFamily_;
    double initialSize_;
    QColor color_;
    QFontComboBox* family_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    QLabel* sample_ = nullptr;
};

} // namespace client
