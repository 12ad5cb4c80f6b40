#pragma once
// frmAbout, the preview's about box: a picture, the print control's name and
// version, the author's motto and contact details, and OK. It takes the main
// window's skin while it is open.

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace ui {
class WindowSkin;
}

namespace preview {

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    /// skin may be null: the box then keeps Qt's own look.
    explicit frmAbout(const ui::WindowSkin* skin, QWidget* parent = nullptr);

    void done(int result) override;

private:
    const ui::WindowSkin* skin_;
    QLabel* Picture1 = nullptr;
    std::array<QLabel*, 5> SkinLabel{};
    QPushButton* cmdOK = nullptr;
};

} // namespace preview
