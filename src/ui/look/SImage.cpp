#include "ui/look/SImage.h"

#include <map>
#include <mutex>
#include <vector>

#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/log/SLog.h"
#include "foundation/system/SToolkitShutdown.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SDeferredDrawable.h"

namespace
{
juce::File s_ImageFolder;
bool s_bWarning = false;

/**
    The pictures read so far: the resources' folder once found, and each drawable file parsed
    once, by its full path. Callers get copies. Released with the toolkit.
*/
struct ReadPictures
{
    std::mutex mutex;
    juce::File resources;
    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;
    /** Pictures read ahead on another thread after the main thread had read the same file: let go on the main thread. */
    std::vector<std::unique_ptr<juce::Drawable>> spares;
    int reads = 0;

    static ReadPictures& Get()
    {
        static ReadPictures pictures;
        return pictures;
    }

    /** The file's drawable when it was read before, else null; kept here until the toolkit goes. */
    const juce::Drawable* Find(const juce::File& file)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = drawables.find(file.getFullPathName());
        return found != drawables.end() ? found->second.get() : nullptr;
    }

    /** The file's drawable read now and kept (null when unreadable). */
    const juce::Drawable* Read(const juce::File& file)
    {
        std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromImageFile(file);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++reads;
        }
        if (drawable == nullptr)
            return nullptr;
        const juce::Drawable* kept = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            kept = drawables.try_emplace(file.getFullPathName(), std::move(drawable)).first->second.get();
        }
        SToolkitShutdown::AtShutdown(this, [this] { Release(); });
        return kept;
    }

    /**
        The file's drawable read on a thread that is not the main one, kept unless the main
        thread kept one meanwhile; nothing is deleted on this thread (a component's deletion
        reads the toolkit's focus).
    */
    void ReadAhead(const juce::File& file)
    {
        if (Find(file) != nullptr)
            return;
        std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromImageFile(file);
        if (drawable == nullptr)
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (const auto found = drawables.find(file.getFullPathName()); found != drawables.end())
                spares.push_back(std::move(drawable));
            else
                drawables.emplace(file.getFullPathName(), std::move(drawable));
        }
        // No release is arranged here: one made on this thread after the toolkit's shutdown
        // would never run. The main thread arranged it before the reading began.
    }

    /** The kept pictures go when the toolkit shuts down. Main thread. */
    void ReleaseAtShutdown()
    {
        SToolkitShutdown::AtShutdown(this, [this] { Release(); });
    }

    void Release()
    {
        std::map<juce::String, std::unique_ptr<juce::Drawable>> released;
        std::vector<std::unique_ptr<juce::Drawable>> releasedSpares;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released.swap(drawables);
            releasedSpares.swap(spares);
        }
    }
};

/**
    The kept drawable of a file of the pictures folder, read once; null when missing or unreadable.
    Valid until the toolkit goes: callers that keep a picture copy it.
*/
const juce::Drawable* KeptDrawableOf(const juce::String& name, bool warn)
{
    if (const juce::Drawable* kept = ReadPictures::Get().Find(SImage::GetImageFolder().getChildFile(name)))
        return kept;
    return SImage::GetKeptDrawable(SImage::GetImageFile(name, warn));
}

/** A copy of the drawable of a file of the pictures folder; null when missing or unreadable. */
std::unique_ptr<juce::Drawable> DrawableOf(const juce::String& name, bool warn)
{
    const juce::Drawable* kept = KeptDrawableOf(name, warn);
    return kept != nullptr ? kept->createCopy() : nullptr;
}

/** The image-name table, by id; the last entry has no picture. */
const juce::StringArray& ImageNames()
{
    static const juce::StringArray names = [] {
        juce::StringArray n;
        for (const char* s : {"checkbox.svg", "checkbox-hover.svg", "checkbox-pressed.svg", "checkbox-disabled.svg",
                              "unchecked.svg", "unchecked-hover.svg", "unchecked-pressed.svg", "unchecked-disabled.svg",
                              "Favorite_off.svg", "Favorite_on.svg", "SLCart.svg", "SLOwnedReady.svg",
                              "SLOwnedNotReady.svg", "SLNotOwned.svg", "MLCart.svg", "MLOwnedReady.svg",
                              "MLOwnedNotReady.svg", "MLNotOwned.svg", "Settings.svg", "Settings mouseover.svg",
                              "Settings pressed.svg", "VUmeter.png"})
            n.add(s);
        const auto addSet = [&n](const char* base) {
            for (const char* suffix : {"", "Hover", "Pressed", "Disabled"})
                n.add(juce::String(base) + suffix + ".svg");
        };
        for (const char* base : {"fastforward", "play", "pause", "rewind"})
            addSet(base);
        for (const char* s : {"icon_32x32.png", "icon_64x64.png", "icon_128x128.png", "Library_icon.png",
                              "Info_icon.png", "Music_icon.png", "Pack_icon.png", "PrefsGeneral.png",
                              "PrefsLibraries.png", "PrefsFolders.png", "PrefsInternet.png", "PrefsExport.png",
                              "PrefsPlugin.png", "PrefsStore.png", "PrefsNetwork.png"})
            n.add(s);
        for (const char* base : {"search", "searchPrev", "searchNext", "addMarker2", "hitFile", "extend", "timing",
                                 "razor", "prevAdj", "moodAdj", "volumeAdj", "nextAdj", "inspector", "markerWindow",
                                 "MarkerBtnWide", "videoWindow", "VideoPopoutNarrow", "VideoBtnWide",
                                 "VideoPopoutWide"})
            addSet(base);
        n.add("MissingFolder.png");
        n.add("qvr6-splash.png");
        for (int i = 1; i <= 12; ++i)
            n.add(juce::String::formatted("busy%02d.svg", i));
        addSet("cart");
        addSet("tunewright");
        for (int i = 0; i <= 9; ++i)
            n.add("Timecode" + juce::String(i) + ".svg");
        for (const char* s : {"TimecodeColon.svg", "TimecodeLeading0.svg", "TimecodeBack.svg", "ZoomIn.svg",
                              "ZoomInPressed.svg", "ZoomOut.svg", "ZoomOutPressed.svg", "ZoomAll.svg",
                              "ZoomAllPressed.svg"})
            n.add(s);
        for (const char* base : {"AddFile", "RemoveFile", "ShowFile", "SelectUnused", "Insert", "blocks", "sections",
                                 "MarkerAddBtn", "MarkerRemoveBtn"})
            addSet(base);
        for (const char* s : {"MarkerSelected.svg", "MoodIcon.svg", "qvr6box.png", "qvr6screenshot.png",
                              "Brightfold.png"})
            n.add(s);
        for (const char* base : {"VideoMenu", "CutToMusic", "VideoVolume"})
            addSet(base);
        n.add(juce::String());
        jassert(n.size() == kImageCount);
        return n;
    }();
    return names;
}
} // namespace

std::unique_ptr<SImage> SImage::s_pInstance;

juce::String SImage::GetImageName(UI_ImageEnum id)
{
    const auto& names = ImageNames();
    return id >= 0 && id < names.size() ? names[id] : juce::String();
}

void SImage::SetImageFolder(const juce::File& folder)
{
    s_ImageFolder = folder;
}

juce::File SImage::GetImageFolder()
{
    if (s_ImageFolder != juce::File())
        return s_ImageFolder;
    ReadPictures& pictures = ReadPictures::Get();
    {
        const std::lock_guard<std::mutex> lock(pictures.mutex);
        if (pictures.resources != juce::File())
            return pictures.resources.getChildFile("images");
    }
    SFileSpec resources;
    if (resources.SetToResourcesDirectory() == SFileError::kNoErr)
    {
        const std::lock_guard<std::mutex> lock(pictures.mutex);
        pictures.resources = resources.GetJuceFile();
        return pictures.resources.getChildFile("images");
    }
    // No resources anywhere: the missing-picture message names the folder beside the program.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getSiblingFile("resources")
        .getChildFile("images");
}

juce::File SImage::GetImageFile(const juce::String& name, bool warn)
{
    const juce::File file = GetImageFolder().getChildFile(name);
    if (!warn || file.existsAsFile())
        return file;
    const juce::String text = "Error: Image " + file.getFullPathName() + " missing!";
    if (s_bWarning)
    {
        // The message box itself is being made (its check box needs pictures) or is open.
        SLog::Get()->Log(SString(text), eLogError);
        return file;
    }
    s_bWarning = true;
    SMessageDialog::Get()->ShowMessage(text, "OK", {});
    s_bWarning = false;
    return file;
}

juce::File SImage::GetImageFile(UI_ImageEnum id, bool warn)
{
    return GetImageFile(GetImageName(id), warn);
}

juce::Image SImage::GetImage(UI_ImageEnum id)
{
    const juce::File file = GetImageFile(id, true);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

juce::Image SImage::GetImage(const juce::String& name)
{
    const juce::File file = GetImageFile(name + ".png", true);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

std::unique_ptr<juce::Drawable> SImage::GetDrawable(UI_ImageEnum id)
{
    return DrawableOf(GetImageName(id), true);
}

const juce::Drawable* SImage::GetKeptDrawable(UI_ImageEnum id)
{
    return KeptDrawableOf(GetImageName(id), false);
}

std::unique_ptr<juce::Drawable> SImage::GetDrawable(const juce::String& name, bool warn)
{
    return DrawableOf(name + ".svg", warn);
}

const juce::Drawable* SImage::GetKeptDrawable(const juce::File& file)
{
    ReadPictures& pictures = ReadPictures::Get();
    if (const juce::Drawable* kept = pictures.Find(file))
        return kept;
    return file.existsAsFile() ? pictures.Read(file) : nullptr;
}

void SImage::ReadPicturesAhead(const std::atomic<bool>& stop)
{
    // The pictures a window shows first: every picture of the table but the faces a button
    // shows only on hover, press or while disabled (read when first shown) and the busy
    // icon's frames (read when it turns).
    const juce::File folder = GetImageFolder();
    for (const juce::String& name : ImageNames())
    {
        if (stop.load())
            return;
        if (!name.endsWithIgnoreCase(".svg") || name.startsWith("busy"))
            continue;
        const juce::String base = name.dropLastCharacters(4);
        if (base.endsWith("Hover") || base.endsWith("Pressed") || base.endsWith("Disabled") || base.endsWith("-hover") ||
            base.endsWith("-pressed") || base.endsWith("-disabled") || base.endsWith(" mouseover") ||
            base.endsWith(" pressed"))
            continue;
        const juce::File file = folder.getChildFile(name);
        if (file.existsAsFile())
            ReadPictures::Get().ReadAhead(file);
    }
}

void SImage::ReleasePicturesAtShutdown()
{
    ReadPictures::Get().ReleaseAtShutdown();
}

void SImage::ReleasePictures()
{
    ReadPictures::Get().Release();
}

void SImage::ReleasePicturesWithoutShutdown()
{
    SToolkitShutdown::ReleaseNow(&ReadPictures::Get());
    ReadPictures::Get().Release();
}

std::unique_ptr<juce::Drawable> SImage::GetButtonFace(const juce::String& fileName, bool warn)
{
    // Only the parse waits: a missing file is found, and reported, now.
    const juce::File file = GetImageFolder().getChildFile(fileName);
    if (file.existsAsFile())
        return std::make_unique<SDeferredDrawable>(file);
    GetImageFile(fileName, warn);
    return nullptr;
}

std::unique_ptr<juce::Drawable> SImage::GetButtonFace(UI_ImageEnum id, bool warn)
{
    return GetButtonFace(GetImageName(id), warn);
}

void SImage::SetButtonImages(juce::DrawableButton& button, const juce::Drawable* normal, const juce::Drawable* over,
                             const juce::Drawable* down, const juce::Drawable* disabled, const juce::Drawable* normalOn,
                             const juce::Drawable* overOn, const juce::Drawable* downOn, const juce::Drawable* disabledOn)
{
    enum
    {
        kNormal,
        kOver,
        kDown,
        kDisabled,
        kNormalOn,
        kOverOn,
        kDownOn,
        kDisabledOn,
        kStates
    };
    const juce::Drawable* const faces[kStates] = {normal, over, down, disabled, normalOn, overOn, downOn, disabledOn};
    // The faces the toolkit's button shows for a state without one, in the order it looks for
    // them; a disabled state's stand-in is drawn at 0.4 opacity, as the button fades it.
    static const std::vector<int> kStandIns[kStates] = {
        {},
        {kNormal},
        {kOver, kNormal},
        {kNormal},
        {kNormal},
        {kNormalOn, kOver, kNormal},
        {kOverOn, kNormalOn, kOver, kNormal},
        {kNormalOn, kNormal},
    };
    std::unique_ptr<juce::Drawable> given[kStates];
    const juce::Drawable* shown[kStates] = {};
    for (int state = 0; state < kStates; ++state)
    {
        shown[state] = faces[state];
        const auto* deferred = dynamic_cast<const SDeferredDrawable*>(faces[state]);
        if (deferred == nullptr || deferred->IsRead())
            continue;
        std::vector<juce::File> files;
        for (const int other : kStandIns[state])
        {
            if (faces[other] == nullptr)
                continue; // no face there either: the button looks further
            const auto* standIn = dynamic_cast<const SDeferredDrawable*>(faces[other]);
            if (standIn == nullptr)
                break; // a face given parsed: no file to stand in with
            files.push_back(standIn->GetFile());
        }
        given[state] = deferred->createCopy();
        if (auto* copy = dynamic_cast<SDeferredDrawable*>(given[state].get()))
            copy->SetStandIns(std::move(files), state == kDisabled || state == kDisabledOn ? 0.4f : 1.0f);
        shown[state] = given[state].get();
    }
    button.setImages(shown[kNormal], shown[kOver], shown[kDown], shown[kDisabled], shown[kNormalOn], shown[kOverOn],
                     shown[kDownOn], shown[kDisabledOn]);
}

int SImage::GetReadCount()
{
    ReadPictures& pictures = ReadPictures::Get();
    const std::lock_guard<std::mutex> lock(pictures.mutex);
    return pictures.reads;
}

void SImage::VerifyAllocated()
{
    if (s_pInstance)
        return;
    auto table = std::make_unique<SImage>();
    // The check box faces are read as each check box shows them.
    for (int i = 0; i < 4; ++i)
        table->m_Unticked[i] = GetButtonFace(static_cast<UI_ImageEnum>(kImageUnchecked + i), true);
    for (int i = 0; i < 4; ++i)
        table->m_Ticked[i] = GetButtonFace(static_cast<UI_ImageEnum>(kImageCheckbox + i), true);
    table->m_FavoriteOff = GetDrawable(kImageFavoriteOff);
    table->m_FavoriteOn = GetDrawable(kImageFavoriteOn);
    // A missing picture's box may have needed the drawables and made them already.
    if (!s_pInstance)
        s_pInstance = std::move(table);
    // The drawables go with the toolkit, before its leak counters report.
    SToolkitShutdown::AtShutdown(&s_pInstance, &SImage::Destroy);
}

void SImage::Destroy()
{
    s_pInstance.reset();
}

juce::Drawable* SImage::GetFavoriteIcon(bool on)
{
    VerifyAllocated();
    return on ? s_pInstance->m_FavoriteOn.get() : s_pInstance->m_FavoriteOff.get();
}

void SImage::SetupCheckboxImages(juce::DrawableButton& button)
{
    VerifyAllocated();
    const SImage& t = *s_pInstance;
    SetButtonImages(button, t.m_Unticked[0].get(), t.m_Unticked[1].get(), t.m_Unticked[2].get(), t.m_Unticked[3].get(),
                    t.m_Ticked[0].get(), t.m_Ticked[1].get(), t.m_Ticked[2].get(), t.m_Ticked[3].get());
    button.setEdgeIndent(0);
    button.setClickingTogglesState(true);
}

void SImage::SetupSVGButton(UI_ImageEnum id, juce::DrawableButton& button)
{
    // The button copies the faces it is given and lays out only the one it shows: a face's file
    // is parsed when the button first shows it.
    const auto normal = GetButtonFace(id, true);
    const auto over = GetButtonFace(static_cast<UI_ImageEnum>(id + 1), true);
    const auto down = GetButtonFace(static_cast<UI_ImageEnum>(id + 2), true);
    const auto disabled = GetButtonFace(static_cast<UI_ImageEnum>(id + 3), true);
    SetButtonImages(button, normal.get(), over.get(), down.get(), disabled.get());
    button.setEdgeIndent(0);
}

void SImage::SetupSVGToggleButton(UI_ImageEnum id, juce::DrawableButton& button)
{
    const auto normal = GetButtonFace(id, true);
    const auto over = GetButtonFace(static_cast<UI_ImageEnum>(id + 1), true);
    const auto down = GetButtonFace(static_cast<UI_ImageEnum>(id + 2), true);
    const auto disabled = GetButtonFace(static_cast<UI_ImageEnum>(id + 3), true);
    SetButtonImages(button, normal.get(), over.get(), down.get(), disabled.get(), down.get(), down.get(), down.get(),
                    down.get());
    button.setEdgeIndent(0);
    button.setClickingTogglesState(true);
}
