#pragma once

// The image table: every picture of the interface by id, found in the resources folder,
// with the prepared check-box and favourite drawables and drawable-button set-up helpers.

#include <atomic>
#include <memory>

#include "JuceHeader.h"

/** An image id: an index into the image-name table, 0 to 223 (223 has no picture). */
enum UI_ImageEnum : int
{
    kImageCheckbox = 0,      ///< ticked faces 0 to 3
    kImageUnchecked = 4,     ///< unticked faces 4 to 7
    kImageFavoriteOff = 8,
    kImageFavoriteOn = 9,
    // The cue icons by layers and state: in the cart, owned and online, owned but not online, not owned.
    kImageSingleLayerCart = 10,
    kImageSingleLayerOwnedReady = 11,
    kImageSingleLayerOwnedNotReady = 12,
    kImageSingleLayerNotOwned = 13,
    kImageMultiLayerCart = 14,
    kImageMultiLayerOwnedReady = 15,
    kImageMultiLayerOwnedNotReady = 16,
    kImageMultiLayerNotOwned = 17,
    kImageSettings = 18,        ///< the options button's faces 18 to 20: normal, hover, pressed
    kImageSettingsHover = 19,
    kImageSettingsPressed = 20,
    kImageFastForward = 22,
    kImageIcon64 = 39,       ///< the program icon of dialogs and their windows
    kImageMoodIcon = 207,    ///< a mix point's mood
    kImageVideoMenu = 211,   ///< the video panel's menu button, faces 211 to 214
    kImageNone = 223,
    kImageCount = 224
};

class SImage
{
public:
    /** The file name of an id ("" for kImageNone and ids outside the table). */
    static juce::String GetImageName(UI_ImageEnum id);
    /** The folder the pictures live in: "images" in the program's resources folder (found once). */
    static juce::File GetImageFolder();
    /** Looks for the pictures in folder instead; an empty file restores the usual folder. For tests. */
    static void SetImageFolder(const juce::File& folder);

    /**
        The named file of the pictures folder; when warn is set and it is missing, a message box
        says so. A file found missing while such a box is being made or shown (the box's own
        check-box faces) goes to the log instead, so a box never waits for itself.
    */
    static juce::File GetImageFile(const juce::String& name, bool warn);
    static juce::File GetImageFile(UI_ImageEnum id, bool warn);
    /** The bitmap of an id through the toolkit's image cache; empty when it can't be read. */
    static juce::Image GetImage(UI_ImageEnum id);
    /** The bitmap of name + ".png". */
    static juce::Image GetImage(const juce::String& name);
    /**
        A new drawable of the id's file, owned by the caller; null when it can't be read. A file
        is read once: later calls copy what it gave.
    */
    static std::unique_ptr<juce::Drawable> GetDrawable(UI_ImageEnum id);
    /**
        The picture itself, read at the first call and kept until the toolkit goes: to draw, not to
        keep. Says nothing of a missing file (it may be called while painting).
    */
    static const juce::Drawable* GetKeptDrawable(UI_ImageEnum id);
    /** A new drawable of name + ".svg"; null when missing (a box says so when warn) or unreadable. */
    static std::unique_ptr<juce::Drawable> GetDrawable(const juce::String& name, bool warn);
    /**
        The kept picture of a file (of any folder), read at the first call and kept until the
        toolkit goes; null when missing or unreadable. Says nothing of a missing file.
    */
    static const juce::Drawable* GetKeptDrawable(const juce::File& file);
    /**
        A button face of the named file of the pictures folder, read when the button first lays
        out or paints it (an SDeferredDrawable); null when the file is missing, which a box says
        now when warn.
    */
    static std::unique_ptr<juce::Drawable> GetButtonFace(const juce::String& fileName, bool warn);
    /** The button face of an id's file, as GetButtonFace(name, warn). */
    static std::unique_ptr<juce::Drawable> GetButtonFace(UI_ImageEnum id, bool warn);
    /**
        Gives the button its faces as juce::DrawableButton::setImages does (null: no face of
        that state). A face read when shown whose file then cannot be parsed shows what the
        button shows for a state without a face: the normal face for hover, hover or normal for
        pressed, the normal one faded for disabled, and likewise for the on states.
    */
    static void SetButtonImages(juce::DrawableButton& button, const juce::Drawable* normal, const juce::Drawable* over,
                                const juce::Drawable* down = nullptr, const juce::Drawable* disabled = nullptr,
                                const juce::Drawable* normalOn = nullptr, const juce::Drawable* overOn = nullptr,
                                const juce::Drawable* downOn = nullptr, const juce::Drawable* disabledOn = nullptr);
    /** How many picture files were parsed so far this run. For tests. */
    static int GetReadCount();
    /**
        Reads the pictures a window shows first into the kept pictures, from a thread that is
        not the main one, while the main thread goes on (a file it reads first is kept as
        it read it); stops between two files once `stop` is set. The main thread arranges the
        pictures' release at the toolkit's shutdown first (ReleasePicturesAtShutdown).
    */
    static void ReadPicturesAhead(const std::atomic<bool>& stop);
    /** The kept pictures go when the toolkit shuts down. Main thread. */
    static void ReleasePicturesAtShutdown();
    /** Lets go of the kept pictures now (as the toolkit's shutdown does). Main thread. */
    static void ReleasePictures();
    /**
        Lets go of the kept pictures and of their release at the toolkit's shutdown: for a
        process that ends without the toolkit having shut down. Main thread.
    */
    static void ReleasePicturesWithoutShutdown();

    /** The prepared favourite drawable (id 9 on, id 8 off), owned by the table. */
    static juce::Drawable* GetFavoriteIcon(bool on);
    /** Check-box faces: unticked ids 4-7 off, ticked ids 0-3 on; a click toggles. */
    static void SetupCheckboxImages(juce::DrawableButton& button);
    /** Faces id to id + 3 as normal, over, down, disabled, each read when first shown. */
    static void SetupSVGButton(UI_ImageEnum id, juce::DrawableButton& button);
    /** As SetupSVGButton, with the pressed face for every on state; a click toggles. */
    static void SetupSVGToggleButton(UI_ImageEnum id, juce::DrawableButton& button);

    /** Creates the prepared drawables when they do not exist. */
    static void VerifyAllocated();
    /** Deletes the prepared drawables; a later call creates them again. */
    static void Destroy();

private:
    /** The ten prepared drawables: unticked 4-7, ticked 0-3, favourite on, favourite off. */
    std::unique_ptr<juce::Drawable> m_Unticked[4];
    std::unique_ptr<juce::Drawable> m_Ticked[4];
    std::unique_ptr<juce::Drawable> m_FavoriteOn;
    std::unique_ptr<juce::Drawable> m_FavoriteOff;

    static std::unique_ptr<SImage> s_pInstance;
};
