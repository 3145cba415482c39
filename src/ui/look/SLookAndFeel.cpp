/*
 * Overrides the toolkit's V3 drawing where the dark scheme needs other colours or another layout,
 * and hands the remaining cases back to the base class. Some methods draw everything themselves
 * (table headers, buttons, toggles); others let the base work first and then add to its result
 * (progress bars, alert boxes, combo box options). Toggle buttons draw their box through
 * drawTickBox, and menu items size their keys with GetShortcutFont. The class has no state of its
 * own, so each call depends on its arguments and the component's colours.
 */
#include "ui/look/SLookAndFeel.h"

#include <cmath>

#include "ui/dialogs/SWindowStacking.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SFontTypeface.h"

void SLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    auto area = header.getLocalBounds();
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // removeFromBottom also shortens area, but only the returned one-pixel row is used, as the
    // line under the header.
    if (area.getHeight() > 0)
        g.fillRect(area.removeFromBottom(1));
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // Both the count and the positions go by visible columns, so a hidden column leaves no
    // separator behind.
    for (int i = header.getNumColumns(true); --i >= 0;)
        g.fillRect(header.getColumnPosition(i).removeFromRight(1));
}

void SLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name,
                                         int, int width, int height, bool isMouseOver, bool isMouseDown,
                                         int columnFlags)
{
    if (isMouseDown)
        g.fillAll(juce::Colour(0x8899aadd));
    else if (isMouseOver)
        g.fillAll(juce::Colour(0x5599aadd));

    // Four pixels stay free on each side. The clamp gives a column narrower than 8 an empty
    // rectangle instead of a negative width.
    juce::Rectangle<int> text(4, 0, std::max(0, width - 8), std::max(0, height));
    const int sorted = columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards);
    if (sorted != 0)
    {
        // y grows downwards, so the negative value puts the tip above the base: the arrow points
        // up for a forward sort and down for a backward one.
        const float d = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f;
        juce::Path arrow;
        arrow.addTriangle(0.0f, 0.0f, 0.5f, d, 1.0f, 0.0f);
        g.setColour(juce::Colour(0x99000000));
        const int w = text.getWidth();
        const int h = text.getHeight();
        // The arrow's strip is half the header's height, but never wider than the text area. For a
        // column 100 wide and 24 high, w is 92 and a is 12: the arrow's box runs from x = 86 to
        // 94, and the text keeps 4 to 84.
        const int a = std::min(height / 2, w);
        const juce::Rectangle<float> box(static_cast<float>(w + 6 - a), 2.0f, static_cast<float>(std::max(0, a - 4)),
                                         static_cast<float>(std::max(0, h - 4)));
        // With a at 4 or less the box has no width, and there is nothing to scale the arrow into.
        if (!box.isEmpty())
            g.fillPath(arrow, arrow.getTransformToScaleToFit(box, true));
        text.setWidth(w - a);
    }
    g.setColour(kBrightTextColor);
    g.setFont(juce::Font(static_cast<float>(height) * 0.5f, juce::Font::plain));
    g.drawFittedText(name, text, juce::Justification::centredLeft, 1, 0.0f);
}

void SLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                        bool isMouseOver, bool isButtonDown)
{
    // Keyboard focus shows as stronger colour and a disabled button as half transparent. The
    // contrast for a press or hover is applied on top, with the press winning when both hold.
    juce::Colour base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 1.0f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (isButtonDown)
        base = base.contrasting(0.2f);
    else if (isMouseOver)
        base = base.contrasting(0.1f);

    // One pixel less, together with the 0.5 offset of the outline, centres the border on pixels: a
    // button 100 wide has its outline from 0.5 to 99.5.
    const float w = static_cast<float>(button.getWidth()) - 1.0f;
    const float h = static_cast<float>(button.getHeight()) - 1.0f;
    // The transforms below divide by w and h, and a button one pixel wide or high would make one
    // of them zero.
    if (!(w > 0.0f && h > 0.0f))
        return;

    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();
    juce::Path outline;
    // A corner is round only when neither of the sides meeting there is connected, so joined
    // buttons form one block with square inner corners.
    outline.addRoundedRectangle(0.5f, 0.5f, w, h, 4.0f, 4.0f, !(left || top), !(right || top), !(left || bottom),
                                !(right || bottom));

    const juce::Colour light = base.withMultipliedBrightness(1.5f);
    const juce::Colour mid = base.withMultipliedBrightness(1.1f);
    // Three fills of the same shape, each partly covering the one before, give the raised edge.
    // With h = 20 the light fill starts at y = 0.5 and the base fill covers 1.8 to 19.8, so a
    // light strip stays at the top and the mid colour shows just below the base. The order
    // matters: base must come last.
    g.setColour(light);
    g.fillPath(outline);
    g.setColour(mid);
    g.fillPath(outline, juce::AffineTransform::translation(-0.5f, 2.0f).scaled((1.0f + w) / w, (h - 2.0f) / h));
    g.setColour(base);
    g.fillPath(outline, juce::AffineTransform::translation(0.0f, 1.5f).scaled(1.0f, (h - 2.0f) / h));
    g.setColour(juce::Colours::black);
    // The border is squeezed by one unit of height. With h = 20 its lower line lies near y = 19.5
    // while the fills reach further down, so a thin lit edge remains under it.
    g.strokePath(outline, juce::PathStrokeType(1.0f), juce::AffineTransform::scale(1.0f, (h - 1.0f) / h));
}

void SLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                               bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    // The sphere takes 70% of the width and is centred in the height; the tick is laid out over
    // the whole w by h area and may reach past the sphere.
    const float boxSize = w * 0.7f;
    juce::Colour colour = component.findColour(juce::TextButton::buttonColourId)
                              .withMultipliedAlpha(isEnabled ? 1.0f : 0.5f)
                              .withMultipliedSaturation(1.3f);
    if (isButtonDown)
        colour = colour.contrasting(0.2f);
    else if (isMouseOver)
        colour = colour.contrasting(0.1f);
    // Disabled is tested first, so the mouse over a disabled box doesn't thicken its outline.
    const float outline = !isEnabled ? 0.3f : (isButtonDown || isMouseOver) ? 1.1f : 0.5f;
    drawGlassSphere(g, x, y + (h - boxSize) * 0.5f, boxSize, colour, outline);

    if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);
        g.setColour(isEnabled ? juce::Colours::blue : juce::Colours::grey);
        // The tick's points lie on a grid of 9 by 9 units. Scaling comes before the move,
        // otherwise x and y would be scaled too.
        g.strokePath(tick, juce::PathStrokeType(2.5f),
                     juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y));
    }
}

void SLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    if (button.hasKeyboardFocus(true))
    {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, button.getWidth(), button.getHeight());
    }
    // The font follows the height up to 15. A button 24 high would give 18 and is held at 15, so
    // the tick is 16.5 wide and the text starts at 16 + 5 = 21, just past the box that ends at
    // 20.5.
    const float fontSize = std::min(15.0f, static_cast<float>(button.getHeight()) * 0.75f);
    const float tickWidth = fontSize * 1.1f;
    drawTickBox(g, button, 4.0f, (static_cast<float>(button.getHeight()) - tickWidth) * 0.5f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(fontSize);
    // This has to follow setColour, which would replace the reduced opacity with the colour's own.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    const int textX = static_cast<int>(tickWidth) + 5;
    g.drawFittedText(button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                     juce::Justification::centredLeft, 10, 0.0f);
}

juce::Font SLookAndFeel::GetShortcutFont(const juce::Font& itemFont)
{
    // Works on a copy, so the item's font stays as it was for the text drawn after the keys. An
    // item font of 20 gives keys of 15.
    juce::Font font(itemFont);
    font.setHeight(itemFont.getHeight() * 0.75f);
    font.setHorizontalScale(0.95f);
    return font;
}

void SLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Only a plain item with keys needs the layout below. Separators, submenus and items without
    // keys have no such pair of texts to keep apart.
    if (isSeparator || hasSubMenu || shortcutKeyText.isEmpty())
    {
        juce::LookAndFeel_V3::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                                text, shortcutKeyText, icon, textColour);
        return;
    }

    juce::Rectangle<int> r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
        g.setColour(textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId));
    // Comes after both branches because it fades whichever colour was just chosen.
    if (!isActive)
        g.setOpacity(0.3f);

    juce::Font font(getPopupMenuFont());
    // Leaves room around the letters: a row 26 high allows a font of at most 20.
    const float maxFontHeight = static_cast<float>(area.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);

    // This column is cut off even when there is neither icon nor tick, so the texts of all items
    // drawn here start at the same x. A row 26 high leaves r at 24 and the column at 30.
    const juce::Rectangle<float> iconArea = r.removeFromLeft((r.getHeight() * 5) / 4).reduced(3).toFloat();
    if (icon != nullptr)
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    else if (isTicked)
    {
        // Reached only without an icon, so a ticked item that has one shows just the icon. The
        // height passed here doesn't matter, as the shape is scaled to iconArea.
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }
    r.removeFromRight(3);

    // The keys first, at their whole width; the text gets the rest, a gap of one letter away.
    const juce::Font keysFont = GetShortcutFont(font);
    // Rounding up and two spare pixels keep the last letter from being clipped: a width of 41.3
    // reserves 44.
    const int keysWidth = static_cast<int>(std::ceil(keysFont.getStringWidthFloat(shortcutKeyText))) + 2;
    g.setFont(keysFont);
    g.drawText(shortcutKeyText, r.removeFromRight(keysWidth), juce::Justification::centredRight, false);
    r.removeFromRight(static_cast<int>(std::ceil(font.getHeight() * 0.6f)));
    g.setFont(font);
    // What is left of r after the icon, the keys and the gap. In a narrow menu this text is the
    // one that gives way.
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
}

juce::Typeface::Ptr SLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // The default sans-serif font (the program's only one) without the toolkit's reading of
    // every font file on the system, when the system's font list tells which it would be.
    if (juce::Typeface::Ptr sans = SFontTypeface::ForDefaultSansSerif(font))
        return sans;
    // Reached when the shortcut above gives null: the toolkit chooses the typeface and
    // SFontTypeface is built from that choice.
    return SFontTypeface::ForSystemTypeface(juce::LookAndFeel_V3::getTypefaceForFont(font));
}

juce::PopupMenu::Options SLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // In a dialog the list opens inside the dialog's window. In a window of its own it would
    // close again at once on the first click: the click asks the window manager to activate
    // the dialog, the manager answers with a configure event of the dialog's window, and on X11
    // the toolkit closes every menu in a window of its own that a configured window's modal
    // state passes to (it takes the event for the window being dragged by its title bar).
    juce::PopupMenu::Options options = juce::LookAndFeel_V3::getOptionsForComboBoxPopupMenu(box, label);
    // The search goes up through all parents, so a box nested deep in a dialog is found too.
    // Elsewhere the base options go out unchanged.
    if (auto* window = box.findParentComponentOfClass<juce::DialogWindow>())
        return options.withParentComponent(window);
    return options;
}

juce::AlertWindow* SLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                   const juce::String& button1, const juce::String& button2,
                                                   const juce::String& button3, juce::MessageBoxIconType iconType,
                                                   int numButtons, juce::Component* associatedComponent)
{
    juce::AlertWindow* window = juce::LookAndFeel_V3::createAlertWindow(title, message, button1, button2, button3,
                                                                        iconType, numButtons, associatedComponent);
    // Must wait until the base class has built the box. The same pointer is then returned, so its
    // ownership stays as the toolkit has it.
    SWindowStacking::Follow(*window);
    return window;
}

void SLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                   const juce::String& textToShow)
{
    // The base gets an empty text so that it draws only the bar; otherwise its own text would show
    // beneath the two passes below.
    juce::LookAndFeel_V3::drawProgressBar(g, bar, width, height, progress, juce::String());
    if (textToShow.isEmpty())
        return;
    // The toolkit's own text colour contrasts with neither part of a dark bar filled in grey.
    // The filled part is as wide as the toolkit draws it (a bar without a value is filled whole).
    const float filled = progress >= 0.0 && progress < 1.0
                             ? 1.0f + static_cast<float>(juce::jlimit(0.0, width - 2.0, progress * (width - 2.0)))
                             : static_cast<float>(width);
    g.setFont(static_cast<float>(height) * 0.6f);
    const juce::Rectangle<float> all(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // Each pass lays out the whole text over the whole bar and only the clip differs, so a letter
    // cut by the boundary continues exactly in the other colour. The saved state undoes the clip;
    // without it the second pass would be clipped to the first part as well.
    const auto drawIn = [&](juce::Rectangle<float> part, juce::Colour colour) {
        const juce::Graphics::ScopedSaveState state(g);
        // The container rounds outwards, so a fractional boundary leaves one pixel column that
        // both passes draw, and the later, bright one ends on top.
        g.reduceClipRegion(part.getSmallestIntegerContainer());
        g.setColour(colour);
        g.drawText(textToShow, all, juce::Justification::centred, false);
    };
    // At width 100 and progress 0.25, filled is 1 + 0.25 * 98 = 25.5. When the bar counts as
    // filled whole, the second part has no width and only the dark text shows.
    drawIn(all.withWidth(filled), kDarkTextColor);
    drawIn(all.withLeft(filled), kBrightTextColor);
}
