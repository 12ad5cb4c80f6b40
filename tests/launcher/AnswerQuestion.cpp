// Linked into the tests' own launcher only: answers the launcher's question
// as MARVISTEN_TEST_ANSWER says ("yes" or "no") by clicking the button of the
// real message box, and prints "asked: TEXT" on standard error, so that a
// test can run the whole program without a person at the screen.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void answerWhenAsked()
{
    const QByteArray answer = qgetenv("MARVISTEN_TEST_ANSWER");
    if (answer != "yes" && answer != "no") {
        return;
    }
    // Posted now, run by the first event loop: the message box's own.
    QMetaObject::invokeMethod(
        qApp,
        [answer] {
            auto* timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, [answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) {
                    return;
                }
                std::fprintf(stderr, "asked: %s\n", qPrintable(box->text()));
                box->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            timer->start(20);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerWhenAsked)
