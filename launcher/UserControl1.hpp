#pragma once
// The progress bar control: a track `Picture1` and a blue fill `Picture2`
// above it, whose width follows `Value` within the range `Min` to `Max`.
//
// The setters check their value and throw BarError with the control's own
// numbers and texts: 1000 for a `Min` above `Max`, 1001 for a `Max` below
// `Min` (the new `Max` is stored all the same), 1002 for a `Value` above
// `Max`. FrmProgress checks every value first, so none of them reaches the
// launcher.

#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <stdexcept>

namespace launcher {

class BarError : public std::runtime_error {
public:
    BarError(int number, const QString& text);
    int number() const { return number_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    int number_;
};

// The properties a control saves in the layout of the window that holds it.
using PropertyBag = QVariantMap;

class UserControl1 : public QWidget {
    Q_OBJECT
public:
    // Initialize: both picture areas take the control's size; the fill is blue.
    explicit UserControl1(QWidget* parent = nullptr);

    QColor BackColor() const;
    void setBackColor(const QColor& color);
    std::int32_t Max() const { return p_lMax; }
    void setMax(std::int32_t vNewValue);
    std::int32_t Min() const { return p_lMin; }
    void setMin(std::int32_t vNewValue);
    std::int32_t Value() const { return p_lValue; }
    void setValue(std::int32_t vNewValue);

    // The control placed on a window for the first time: Max 100, Min 0 and
    // Value 0, each through its setter.
    void InitProperties();
    // "Max" (default 100) and "Min" (default 0) taken as saved, unchecked and
    // without drawing.
    void ReadProperties(const PropertyBag& bag);
    // Saves "Max" and "Min"; a value equal to its default is left out.
    void WriteProperties(PropertyBag& bag) const;

    QWidget* Picture1;
    QWidget* Picture2;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();
    int fillWidth() const;

    std::int32_t p_lMax = 100;
    std::int32_t p_lMin = 0;
    std::int32_t p_lValue = 0;
};

// Dispatches every waiting event, painting above all, so that the windows
// stay drawn while a long job runs on the user-interface thread.
void letMessagesRun();

} // namespace launcher
