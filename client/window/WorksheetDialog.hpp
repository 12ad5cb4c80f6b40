#pragma once
// The dialog "练习纸样式…" of the popup menu: which practice sheet "打印预览"
// makes (style, squares, face, copybook copies, header and title, paper and
// the grey of traced characters). The choice is kept in the window's
// settings between runs.

#include "client/sheet/Worksheet.hpp"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QSettings;
class QSpinBox;

namespace client {

/// The settings the window keeps between runs, in the user's configuration
/// folder (~/.config/Marvisten/CLIENT.conf).
std::unique_ptr<QSettings> openWindowSettings();

/// The worksheet options kept in settings. An option that is missing or
/// holds a value no choice has (an edited file, an older program) takes its
/// default.
sheet::WorksheetOptions loadWorksheetOptions(const QSettings& settings);
void saveWorksheetOptions(QSettings& settings, const sheet::WorksheetOptions& options);

class WorksheetDialog final : public QDialog {
    Q_OBJECT
public:
    /// The dialog showing options; its controls are named after the options
    /// ("style", "squares", "face", "copies", "header", "title", "paper", "grey").
    explicit WorksheetDialog(const sheet::WorksheetOptions& options, QWidget* parent = nullptr);

    /// The options as the controls now show them.
    sheet::WorksheetOptions options() const;

private:
    QComboBox* style_ = nullptr;
    QComboBox* squares_ = nullptr;
    QComboBox* face_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QComboBox* header_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* paper_ = nullptr;
    QSpinBox* grey_ = nullptr;
    // The colour the options came with: kept unless the grey level changes,
    // so that a colour that is no grey survives the dialog.
    std::int32_t shownGrey_ = 0;
};

} // namespace client
