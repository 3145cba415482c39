#pragma once
// The program's look and feel: table headers, button backgrounds, tick boxes and toggle
// buttons drawn in the dark scheme, menu items with their keys beside the text, combo box
// lists in a dialog opened inside it, alert boxes kept in front of their windows, the system's
// typefaces read by SFontTypeface, progress bars whose percentage reads over either part;
// everything else as the toolkit's V3 look.

#include "JuceHeader.h"

class SLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool isMouseOver, bool isButtonDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;
    /**
        A menu item as the toolkit draws it, except that the keys' text (right-aligned, smaller)
        keeps its whole width and the item's text is fitted into what is left beside it, so the
        two never overlap and the keys are never cut.
    */
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    /** The font of a menu item's keys, from the item's own font. */
    static juce::Font GetShortcutFont(const juce::Font& itemFont);
    /**
        The toolkit's alert box (its message and question boxes, the native ones included),
        kept in front of the window it belongs to as the program's dialog windows are
        (SWindowStacking::Follow).
    */
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    /**
        The toolkit's typeface for the font, read from the same font file by SFontTypeface
        (the same glyphs, a cheaper first use of each).
    */
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    /**
        A progress bar as the toolkit draws it, with its percentage readable over both parts:
        in the dark text colour over the filled part and the bright one over the rest.
    */
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& textToShow) override;
    /** A combo box's list; in a dialog window, inside that window (see the .cpp), so one click opens it. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
};
