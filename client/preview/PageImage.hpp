#pragma once
// Image1 of the preview: a page picture stretched to the widget's size inside
// a single border. The page is rendered from its file at the widget's own
// pixel size (and the screen's pixel ratio), so it is sharp at every zoom;
// the rendering is kept until the page or the size changes.

#include <QFrame>
#include <QImage>

#include <memory>

namespace meta {
class PagePicture;
}

namespace preview {

class PageImage final : public QFrame {
public:
    explicit PageImage(QWidget* parent = nullptr);
    ~PageImage() override;

    /// Shows picture; null shows an empty white page.
    void setPicture(std::shared_ptr<const meta::PagePicture> picture);
    const std::shared_ptr<const meta::PagePicture>& picture() const { return picture_; }

    /// The page as it is shown: rendered at the widget's inner size.
    QImage rendered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const meta::PagePicture> picture_;
    QImage cache_;
    bool cacheValid_ = false;
};

} // namespace preview
