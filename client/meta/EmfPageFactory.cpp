/*
 * Provides the PageFactory whose pages are the recorders made by EmfRecorder::create. Each page it
 * made comes back to closePage, which closes it and reports whether that worked.
 * makeEmfPageFactory hands out a new factory on every call.
 */
#include "client/meta/PageFactory.hpp"

namespace meta {

namespace {

class EmfPageFactory final : public PageFactory {
public:
    std::unique_ptr<DeviceContext> createPage(const QString& path, const ReferenceDevice& reference,
                                              const Rect& frame) override
    {
        return EmfRecorder::create(path, reference, frame);
    }

    bool closePage(DeviceContext& page) override
    {
        // Only pages made by createPage above come back here.
        return static_cast<EmfRecorder&>(page).close();
    }
};

} // namespace

std::unique_ptr<PageFactory> makeEmfPageFactory()
{
    return std::make_unique<EmfPageFactory>();
}

} // namespace meta
