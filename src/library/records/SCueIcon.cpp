#include "library/records/SCueIcon.h"

#include "ui/look/SImage.h"

namespace {

/** The image ids of the icon types 1..8. */
constexpr UI_ImageEnum kIconImages[] = {
    kImageMultiLayerCart, // 1 multi-layer, in the cart
    kImageSingleLayerCart, // 2 single-layer, in the cart
    kImageMultiLayerOwnedReady, // 3 multi-layer, online
    kImageSingleLayerOwnedReady, // 4 single-layer, online
    kImageMultiLayerOwnedNotReady, // 5 multi-layer, owned, not online
    kImageSingleLayerOwnedNotReady, // 6 single-layer, owned, not online
    kImageMultiLayerNotOwned, // 7 multi-layer, not owned
    kImageSingleLayerNotOwned, // 8 single-layer, not owned
};

std::unique_ptr<SCueIcon>& CueIconInstance()
{
    static std::unique_ptr<SCueIcon> instance;
    return instance;
}

} // namespace

SCueIcon* SCueIcon::Get()
{
    if (!CueIconInstance())
        CueIconInstance() = std::make_unique<SCueIcon>();
    return CueIconInstance().get();
}

void SCueIcon::Destroy()
{
    CueIconInstance().reset();
}

SCueIcon::SCueIcon()
{
    for (size_t index = 0; index < m_Icons.size(); ++index)
        m_Icons[index] = SImage::GetDrawable(kIconImages[index]);
}

SCueIcon::~SCueIcon() = default;

juce::Drawable* SCueIcon::GetIcon(int type) const
{
    const int index = type >= 1 && type <= 8 ? type - 1 : 7;
    return m_Icons[static_cast<size_t>(index)].get();
}
