#include "platform/QtMessageHost.hpp"

#include <QMessageBox>

namespace platform {

namespace {

// Paths and names in a message can be selected with the mouse and copied;
// the buttons keep the keyboard.
constexpr Qt::TextInteractionFlags kSelectable = Qt::TextSelectableByMouse;

} // namespace

void QtMessageHost::messageBox(QWidget* owner, MessageIcon icon, const QString& title, const QString& text)
{
    const QMessageBox::Icon qtIcon = icon == MessageIcon::Critical  ? QMessageBox::Critical
                                     : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                    : QMessageBox::Information;
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(kSelectable);
    box.exec();
}

bool QtMessageHost::askYesNo(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(kSelectable);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace platform
