#include "ui/look/SDeferredDrawable.h"

#include "ui/look/SImage.h"

SDeferredDrawable::SDeferredDrawable(juce::File file) : m_File(std::move(file))
{
}

SDeferredDrawable::SDeferredDrawable(const SDeferredDrawable& other)
    : juce::DrawableComposite(other), m_File(other.m_File), m_StandIns(other.m_StandIns),
      m_fStandInOpacity(other.m_fStandInOpacity), m_bRead(other.m_bRead),
      m_bHasPicture(other.m_bHasPicture)
{
}

void SDeferredDrawable::SetStandIns(std::vector<juce::File> files, float opacity)
{
    m_StandIns = std::move(files);
    m_fStandInOpacity = opacity;
}

std::unique_ptr<juce::Drawable> SDeferredDrawable::createCopy() const
{
    if (!m_bRead)
        return std::make_unique<SDeferredDrawable>(*this);
    // Read: nothing is left to defer, and the copy is the toolkit's own composite.
    return std::make_unique<juce::DrawableComposite>(static_cast<const juce::DrawableComposite&>(*this));
}

bool SDeferredDrawable::HasPicture() const
{
    Read();
    return m_bHasPicture;
}

juce::Rectangle<float> SDeferredDrawable::getDrawableBounds() const
{
    Read();
    return juce::DrawableComposite::getDrawableBounds();
}

juce::Path SDeferredDrawable::getOutlineAsPath() const
{
    Read();
    return juce::DrawableComposite::getOutlineAsPath();
}

bool SDeferredDrawable::replaceColour(juce::Colour originalColour, juce::Colour replacementColour)
{
    Read();
    return juce::DrawableComposite::replaceColour(originalColour, replacementColour);
}

void SDeferredDrawable::paint(juce::Graphics& g)
{
    juce::DrawableComposite::paint(g);
    if (m_bRead)
        return;
    // Painted before anything asked for its bounds (a face laid out raw, or draw()): the parts
    // come now and are placed right from the next paint on.
    Read();
    repaint();
}

void SDeferredDrawable::Read() const
{
    if (m_bRead)
        return;
    m_bRead = true;
    // A file that is missing or cannot be parsed gives no face: what the button shows for a
    // state without one stands in, if any.
    const juce::Drawable* kept = SImage::GetKeptDrawable(m_File);
    bool standingIn = false;
    for (size_t i = 0; kept == nullptr && i < m_StandIns.size(); ++i)
    {
        kept = SImage::GetKeptDrawable(m_StandIns[i]);
        standingIn = kept != nullptr;
    }
    if (kept == nullptr)
        return;
    m_bHasPicture = true;
    // The parts are added to this object itself; it was never made const (the toolkit's own
    // draw() casts the same way).
    auto& self = const_cast<SDeferredDrawable&>(*this);
    // A stand-in drawn fainter holds its parts in a group of that opacity, as the button
    // fades a face it shows in place of a missing disabled one (its alpha is the button's to set).
    juce::DrawableComposite* parts = &self;
    if (standingIn && m_fStandInOpacity < 1.0f)
    {
        auto group = std::make_unique<juce::DrawableComposite>();
        group->setAlpha(m_fStandInOpacity);
        parts = group.get();
        self.addAndMakeVisible(group.release());
    }
    self.setName(kept->getName());
    self.setComponentID(kept->getComponentID());
    if (const auto* composite = dynamic_cast<const juce::DrawableComposite*>(kept))
    {
        // As the toolkit's copy of a composite: its areas, then a copy of each part, each made
        // visible. Setting the bounding box may set a transform: the one given so far stays.
        const juce::AffineTransform transform = getTransform();
        self.setContentArea(composite->getContentArea());
        self.setBoundingBox(composite->getBoundingBox());
        self.setTransform(transform);
        for (const juce::Component* child : composite->getChildren())
            if (const auto* part = dynamic_cast<const juce::Drawable*>(child))
                // A composite owns and deletes its parts, as in the toolkit's own copies.
                parts->addAndMakeVisible(part->createCopy().release());
    }
    else
    {
        // A bitmap or a single shape: held as the one part.
        parts->addAndMakeVisible(kept->createCopy().release());
    }
}
