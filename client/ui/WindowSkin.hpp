#pragma once
// The look the main window shares with the windows it opens: the preview's
// about box takes the main window's skin object while it is open.

class QLabel;
class QWidget;

namespace ui {

class WindowSkin {
public:
    virtual ~WindowSkin() = default;
    /// Gives the window and all its children the skin's look.
    virtual void ApplySkin(QWidget* window) const = 0;
    /// Returns the window to Qt's own look.
    virtual void RemoveSkin(QWidget* window) const = 0;
};

/// Marks a label as a skinned label (the skin selects them as
/// QLabel[skinLabel="true"]).
void markSkinLabel(QLabel* label);

} // namespace ui
