#pragma once
// The small window shown while a new CLIENT.EXE downloads: "正在更新系统...",
// the bar `pb_oProgress`, the percentage `pb_oLabel` and the button "取消"
// (Cancel), which, like closing the window, asks the download to stop. Its
// `Value`, `Max`
// and `Min` pass a value on to the bar only when the bar would accept it, so
// the bar's errors never reach the launcher; an accepted value lets the
// pending events run, which keeps the window painted while the download runs
// on the same thread.

#include "launcher/UserControl1.hpp"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace launcher {

class FrmProgress : public QWidget {
    Q_OBJECT
public:
    // Created hidden, as the first use of the window loads it.
    FrmProgress();

    // Set: only when v lies within the bar's Min and Max. The label then shows
    // Value / Max as a whole percentage, 37 of 100 as "37%".
    std::int32_t Value() const { return pb_oProgress->Value(); }
    void setValue(std::int32_t v);
    // Set: only when v is above the bar's Min and above 0.
    std::int32_t Max() const { return pb_oProgress->Max(); }
    void setMax(std::int32_t v);
    // Set: only when v is below the bar's Max and not below 0.
    std::int32_t Min() const { return pb_oProgress->Min(); }
    void setMin(std::int32_t v);

    // Shows the window in the middle of the screen without waiting for it.
    void showCentred();

    // True once the user clicked "取消" or closed the window.
    bool cancelled() const { return cancelled_; }

    QLabel* Label1;
    UserControl1* pb_oProgress;
    QLabel* pb_oLabel;
    QPushButton* Cancel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    bool cancelled_ = false;
};

// The window as the launcher uses it: loaded (hidden) on first use, unloaded
// at the end of the run whether it was ever loaded or not.
class ProgressForm {
public:
    FrmProgress& load();
    FrmProgress* loaded() const { return form_.get(); }
    void unload() { form_.reset(); }

private:
    std::unique_ptr<FrmProgress> form_;
};

} // namespace launcher
