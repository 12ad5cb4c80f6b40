/*
 * Builds the about dialog at a fixed size, centred on the primary screen, with a picture, five
 * labels placed from a table of twip positions, and an OK button that accepts. The skin, if there
 * is one, is applied only once every control exists, and the labels are sized after it. done()
 * takes the skin off and forgets it before the dialog closes.
 */
#include "client/preview/AboutBox.hpp"

#include "client/ui/Author.hpp"
#include "client/ui/WindowSkin.hpp"

#include "platform/Twips.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace preview {

using platform::px;
using platform::twipsRect;

namespace {

// A label's top-left corner in twips; px() turns it into pixels when the label is placed.
struct LabelPlace {
    int left;
    int top;
};
// SkinLabel1 to SkinLabel5.
constexpr std::array<LabelPlace, 5> kLabels = {{{2760, 360}, {120, 2520}, {120, 2760}, {120, 3000}, {3000, 1800}}};

} // namespace

frmAbout::frmAbout(const ui::WindowSkin* skin, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , skin_(skin)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("PrintAbout"));
    // The size here and every position below are in twips and go through px(), as in the label
    // table.
    setFixedSize(px(5040), px(3360));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(QPixmap(QStringLiteral(":/preview/about.svg")));
    Picture1->move(px(120), px(120));
    Picture1->adjustSize();

    const std::array<QString, 5> texts = {
        QStringLiteral("Marvisten 打印控件 V1.2"),
        QStringLiteral("作者：%1").arg(ui::kAuthorStudio),
        QStringLiteral("电话：%1").arg(ui::kAuthorPhone),
        QStringLiteral("网址：%1").arg(ui::kAuthorSite),
        QString::fromUtf16(ui::kAuthorMotto),
    };
    // texts, kLabels and SkinLabel each hold five entries, so index i names the same label in all
    // three.
    for (size_t i = 0; i < SkinLabel.size(); ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QStringLiteral("SkinLabel%1").arg(i + 1));
        label->move(px(kLabels[i].left), px(kLabels[i].top));
        ui::markSkinLabel(label);
        SkinLabel[i] = label;
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(3960, 2760, 900, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    if (skin_)
        skin_->ApplySkin(this);
    // Sized after the skin is on, so that its padding and border fit.
    for (QLabel* label : SkinLabel)
        label->adjustSize();
}

void frmAbout::done(int result)
{
    if (skin_)
        skin_->RemoveSkin(this);
    // Cleared so that a later done() does not take the skin off a second time.
    skin_ = nullptr;
    QDialog::done(result);
}

} // namespace preview
