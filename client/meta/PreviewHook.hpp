#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace meta {

class PagePicture;

// The preview window as the page object sees it. The window belongs to a
// higher layer; whoever makes the page object hands one in with
// EnhMeta::setPreviewHook.
class PreviewHook {
public:
    virtual ~PreviewHook() = default;

    // Shows the pages t0.emf to t<pageCount - 1>.emf that lie in the folder of
    // lastPageFile, and returns once the window has been closed.
    virtual void showPages(std::int32_t pageCount, const QString& lastPageFile) = 0;

    // Makes picture the page picture without showing the window; null
    // empties it.
    virtual void setPagePicture(std::shared_ptr<const PagePicture> picture) = 0;
};

} // namespace meta
