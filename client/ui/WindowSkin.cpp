#include "client/ui/WindowSkin.hpp"

#include <QLabel>

namespace report {

void markSkinLabel(QLabel* label)
{
    label->setProperty("skinLabel", true);
}

} // namespace report
