/*
 * Tags a label with the property that skin style rules select on.
 */
#include "client/ui/WindowSkin.hpp"

#include <QLabel>

namespace ui {

void markSkinLabel(QLabel* label)
{
    label->setProperty("skinLabel", true);
}

} // namespace ui
