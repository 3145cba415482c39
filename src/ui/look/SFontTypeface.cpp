/*
 * Provides toolkit typefaces whose glyphs are read through FreeType only when a text asks for
 * them. Fontconfig lists the candidate files, Face opens one, and the typeface built on it fills
 * the toolkit's CustomTypeface glyph by glyph as strings are measured or laid out. A typeface
 * comes either from the search for the default sans-serif family or from matching an existing
 * system typeface to its file. The regular default face can be read in advance and waits in a
 * mutex-guarded slot until one font takes it. The selection rules follow the toolkit's own, so
 * they must change together with it.
 */
#include "ui/look/SFontTypeface.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

// An open font face together with the FreeType library it belongs to. Each Face has a library of
// its own, so no FreeType object is shared between two typefaces, and copying is ruled out because
// the destructor frees both handles.
struct SFontTypeface::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face()
    {
        // The face goes first: FT_Done_FreeType also frees the faces still open in its library, so
        // the reverse order would release this one twice.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    /** The face `index` of the file, with its Unicode map chosen as the toolkit chooses it; null when it does not open. */
    static std::unique_ptr<Face> Open(const std::string& file, int index)
    {
        auto opened = std::make_unique<Face>();
        if (FT_Init_FreeType(&opened->library) != 0)
        {
            // On failure the handle is cleared so that the destructor, which runs on return, does
            // not hand FreeType something that was never opened.
            opened->library = nullptr;
            return nullptr;
        }
        if (FT_New_Face(opened->library, file.c_str(), index, &opened->face) != 0)
        {
            opened->face = nullptr;
            return nullptr;
        }
        // A font without a Unicode map, such as some symbol fonts, falls back to its first map.
        // With no map at all, every later character lookup gives glyph index 0.
        if (FT_Select_Charmap(opened->face, FT_ENCODING_UNICODE) != 0 && opened->face->num_charmaps > 0)
            FT_Set_Charmap(opened->face, opened->face->charmaps[0]);
        return opened;
    }
};

namespace
{
/** The system's font files of that family and style (fontconfig's list), by face index and path. */
std::vector<std::pair<int, std::string>> FontTypefaceFiles(const juce::String& family, const juce::String& style)
{
    std::vector<std::pair<int, std::string>> files;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
    // Either creation may fail, and the list is then empty. The two objects are released below one
    // by one, so whichever was made is freed.
    if (pattern != nullptr && objects != nullptr)
    {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toRawUTF8()));
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.toRawUTF8()));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects))
        {
            for (int i = 0; i < set->nfont; ++i)
            {
                // The string fetched into this pointer belongs to the font set, so it is copied
                // into `files` before the set is destroyed.
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
                    continue;
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
                    index = 0;
                // The named instances of a variable font (index above 0xFFFF) are not faces of
                // their own for the toolkit.
                if (index >= 0 && index <= 0xFFFF)
                    files.emplace_back(index, reinterpret_cast<const char*>(file));
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    // Of copies of one font the toolkit takes the lowest face index, then the first path.
    std::sort(files.begin(), files.end());
    return files;
}

/** The glyph outline as the toolkit's FreeType typeface draws it; false for a curve it does not know. */
bool FontTypefaceShape(juce::Path& shape, const FT_Outline& outline, float scaleX)
{
    // Font outlines count y upwards and the toolkit's paths count it downwards, hence the opposite
    // sign.
    const float scaleY = -scaleX;
    const char* tags = outline.tags;
    const FT_Vector* points = outline.points;
    for (int c = 0; c < outline.n_contours; ++c)
    {
        // FreeType stores the index of each contour's last point. With contours {3, 7} the first
        // contour is points 0 to 3 and the second 4 to 7.
        const int startPoint = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int endPoint = outline.contours[c];
        for (int p = startPoint; p <= endPoint; ++p)
        {
            const float x = scaleX * static_cast<float>(points[p].x);
            const float y = scaleY * static_cast<float>(points[p].y);
            if (p == startPoint)
            {
                // A contour may begin with a control point, which is not on the curve. The path
                // then starts at the contour's last point if that lies on the curve, otherwise
                // halfway between the last and the first point, which is also where the closing
                // curve will end.
                if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CONIC)
                {
                    float x2 = scaleX * static_cast<float>(points[endPoint].x);
                    float y2 = scaleY * static_cast<float>(points[endPoint].y);
                    if (FT_CURVE_TAG(tags[endPoint]) != FT_CURVE_TAG_ON)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    shape.startNewSubPath(x2, y2);
                }
                else
                    shape.startNewSubPath(x, y);
            }
            if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_ON)
            {
                if (p != startPoint)
                    shape.lineTo(x, y);
            }
            else if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CONIC)
            {
                const int nextIndex = p == endPoint ? startPoint : p + 1;
                float x2 = scaleX * static_cast<float>(points[nextIndex].x);
                float y2 = scaleY * static_cast<float>(points[nextIndex].y);
                // Two conic control points in a row imply a curve point midway between them:
                // controls at x = 100 and x = 200 end this curve at 150, and the second control
                // starts the next one. When the next point is on the curve it is used up as this
                // curve's end, so p steps over it.
                if (FT_CURVE_TAG(tags[nextIndex]) == FT_CURVE_TAG_CONIC)
                {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                    ++p;
                shape.quadraticTo(x, y, x2, y2);
            }
            else if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                // A cubic takes two control points and an end point. If the second control is the
                // contour's last point, the curve ends at the contour's first point.
                const int next2 = p == endPoint - 1 ? startPoint : p + 2;
                // The test on p comes first so that the tag after the contour's end is not read.
                // Any other arrangement of points rejects the whole glyph.
                if (p >= endPoint || FT_CURVE_TAG(tags[next1]) != FT_CURVE_TAG_CUBIC ||
                    FT_CURVE_TAG(tags[next2]) != FT_CURVE_TAG_ON)
                    return false;
                shape.cubicTo(x, y, scaleX * static_cast<float>(points[next1].x),
                              scaleY * static_cast<float>(points[next1].y), scaleX * static_cast<float>(points[next2].x),
                              scaleY * static_cast<float>(points[next2].y));
                // Together with the loop's own step this passes the second control and the end
                // point.
                p += 2;
            }
        }
        shape.closeSubPath();
    }
    return true;
}
} // namespace

namespace
{
/** The folders the toolkit reads its fonts from: the <dir> entries of the first fonts.conf it reads. */
juce::Array<juce::File> FontTypefaceFolders()
{
    static const char* const configurations[] = {"/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                                 "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf"};
    juce::StringArray folders;
    // The first file that parses decides, even if it has no <dir> entry; the files after it are
    // not read.
    for (const char* configuration : configurations)
        if (std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::File(configuration)))
        {
            for (juce::XmlElement* entry : xml->getChildWithTagNameIterator("dir"))
            {
                juce::String folder = entry->getAllSubText().trim();
                if (folder.isEmpty())
                    continue;
                // Such an entry is relative to the user's data folder: "fonts" becomes
                // ~/.local/share/fonts when XDG_DATA_HOME is unset or blank.
                if (entry->getStringAttribute("prefix") == "xdg")
                {
                    juce::String data = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
                    if (data.trimStart().isEmpty())
                        data = "~/.local/share";
                    folder = juce::File(data).getChildFile(folder).getFullPathName();
                }
                folders.add(folder);
            }
            break;
        }
    if (folders.isEmpty())
        folders.add("/usr/X11R6/lib/X11/fonts");
    folders.removeDuplicates(false);
    juce::Array<juce::File> files;
    // getChildFile returns an absolute path, or one starting with ~, as it is, so only relative
    // entries are resolved against the working directory.
    for (const juce::String& folder : folders)
        files.add(juce::File::getCurrentWorkingDirectory().getChildFile(folder));
    return files;
}

/** A face of the system's font list: its file, its index in the file, and every family name the list gives it. */
struct FontTypefaceListed
{
    std::string file;
    int index = 0;
    juce::StringArray families;
};

/** The faces of the system's font list that the toolkit reads too: in its folders, of its file kinds. */
std::vector<FontTypefaceListed> FontTypefaceList()
{
    std::vector<FontTypefaceListed> listed;
    // Read once, as the toolkit reads them once.
    static const juce::Array<juce::File> folders = FontTypefaceFolders();
    FcPattern* pattern = FcPatternCreate();
    // The pattern is left empty, so it matches every font fontconfig knows; the filter in the loop
    // does the narrowing.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, static_cast<char*>(nullptr));
    if (pattern != nullptr && objects != nullptr)
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects))
        {
            for (int i = 0; i < set->nfont; ++i)
            {
                FcChar8* path = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || path == nullptr)
                    continue;
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
                    index = 0;
                const juce::File file(juce::String::fromUTF8(reinterpret_cast<const char*>(path)));
                // Drops named instances of variable fonts, other file kinds and files outside the
                // toolkit's folders. Keeping them could lead to a family the toolkit itself would
                // not find.
                if (index < 0 || index > 0xFFFF || !file.hasFileExtension("ttf;pfb;pcf;otf") ||
                    std::none_of(folders.begin(), folders.end(), [&file](const juce::File& f) { return file.isAChildOf(f); }))
                    continue;
                FontTypefaceListed face{reinterpret_cast<const char*>(path), index, {}};
                FcChar8* family = nullptr;
                // A font can carry several family names, for instance in different languages, and
                // the loop ends at the first index that has none.
                for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                    face.families.add(juce::String::fromUTF8(reinterpret_cast<const char*>(family)));
                listed.push_back(std::move(face));
            }
            FcFontSetDestroy(set);
        }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return listed;
}

/** Where the toolkit orders a style among a family's: the regular ones first, then bold, then italic, then the rest. */
int FontTypefaceStyleRank(const juce::String& style)
{
    // The first three names must match exactly, the later ones anywhere in the style. The order of
    // the tests matters: "Bold Italic" ranks 3 because Bold is tested before Italic, while
    // "Oblique" falls through to 5.
    if (style == "Regular")
        return 0;
    if (style == "Roman")
        return 1;
    if (style == "Book")
        return 2;
    if (style.containsIgnoreCase("Bold"))
        return 3;
    if (style.containsIgnoreCase("Italic"))
        return 4;
    return 5;
}
} // namespace

namespace
{
/** The regular default sans-serif typeface read ahead, until a font takes it. */
struct ReadAhead
{
    // Guards `reading` and `typeface`. While `reading` is true a thread is loading the face
    // without holding the mutex, and whoever needs the result waits on `done`.
    std::mutex mutex;
    std::condition_variable done;
    bool reading = false;
    juce::Typeface::Ptr typeface;

    static ReadAhead& Get()
    {
        static ReadAhead ahead;
        return ahead;
    }
};

constexpr const char* kReadAheadStyle = "Regular";

bool ToolkitFontPathSet()
{
    // With this variable set the toolkit takes its fonts from elsewhere, so the folders worked out
    // here would not apply and the default font search is skipped. A blank value counts as unset.
    return juce::SystemStats::getEnvironmentVariable("JUCE_FONT_PATH", {}).trim().isNotEmpty();
}
} // namespace

void SFontTypeface::LoadFontList()
{
    // Loads fontconfig's configuration and font list now; the later FcFontList calls, which pass a
    // null configuration, use that loaded one.
    FcInit();
}

void SFontTypeface::ReadDefaultSansSerifAhead()
{
    if (ToolkitFontPathSet())
        return;
    ReadAhead& ahead = ReadAhead::Get();
    {
        const std::lock_guard<std::mutex> lock(ahead.mutex);
        // Nothing to do while another thread is reading or a face is still waiting to be taken.
        // Once a font has taken the face, a new call reads another.
        if (ahead.reading || ahead.typeface != nullptr)
            return;
        ahead.reading = true;
    }
    // Done outside the lock, since listing and opening fonts is slow; the flag set above already
    // keeps a second reader out. The result may be null, and a font asking later then does the
    // search itself.
    juce::Typeface::Ptr typeface = ForDefaultSansSerifStyle(kReadAheadStyle);
    {
        const std::lock_guard<std::mutex> lock(ahead.mutex);
        ahead.typeface = std::move(typeface);
        ahead.reading = false;
    }
    ahead.done.notify_all();
}

void SFontTypeface::ForgetReadAhead()
{
    ReadAhead& ahead = ReadAhead::Get();
    // Declared before the lock so that it is destroyed after it: the typeface, if this was its
    // last reference, is freed with the mutex already released.
    juce::Typeface::Ptr dropped;
    std::unique_lock<std::mutex> lock(ahead.mutex);
    // A read in progress has to finish first, or it would put its face into the slot after the
    // slot was emptied.
    ahead.done.wait(lock, [&ahead] { return !ahead.reading; });
    dropped = std::move(ahead.typeface);
}

juce::Typeface::Ptr SFontTypeface::ForDefaultSansSerif(const juce::Font& font)
{
    // Null tells the caller that this class has no typeface to offer, either because the font
    // names a family of its own or because the toolkit's font path is overridden.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName() || ToolkitFontPathSet())
        return nullptr;
    if (font.getTypefaceStyle() == kReadAheadStyle)
    {
        ReadAhead& ahead = ReadAhead::Get();
        std::unique_lock<std::mutex> lock(ahead.mutex);
        // Waiting for a running read is cheaper than starting the same search again. If no read
        // was ever started, `reading` is false and this passes at once.
        ahead.done.wait(lock, [&ahead] { return !ahead.reading; });
        // The move empties the slot, so the face read ahead is handed out once; the next request
        // for the regular style goes through the full search below.
        if (ahead.typeface != nullptr)
            return std::move(ahead.typeface);
    }
    return ForDefaultSansSerifStyle(font.getTypefaceStyle());
}

juce::Typeface::Ptr SFontTypeface::ForDefaultSansSerifStyle(const juce::String& requestedStyle)
{
    // The toolkit's choice for its default sans-serif name, in its order.
    static const char* const choices[] = {"Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans", "Sans"};
    const std::vector<FontTypefaceListed> listed = FontTypefaceList();
    for (const char* choice : choices)
    {
        struct Opened
        {
            std::unique_ptr<Face> face;
            juce::String style;
            bool monospaced;
            int index;
            std::string file;
        };
        std::vector<Opened> faces;
        for (const FontTypefaceListed& entry : listed)
        {
            // This compares without regard to case and against every listed name, so it only
            // preselects; the names FreeType reports decide below.
            if (!entry.families.contains(choice, true))
                continue;
            std::unique_ptr<Face> face = Face::Open(entry.file, entry.index);
            if (face == nullptr)
                continue;
            // The toolkit knows a face by FreeType's names (a face the list names so among
            // others is of another family there), and keeps the scalable ones.
            const FT_Face f = face->face;
            const juce::String family = juce::String::fromUTF8(f->family_name);
            if (!family.equalsIgnoreCase(choice) || (f->face_flags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            // A name differing only in case, such as "verdana" for "Verdana", passes the test
            // above and ends the whole search here instead of moving on to the next choice. Equal
            // ascender and descender would also make the divisor zero wherever glyphs are scaled.
            if (family != choice || f->ascender == f->descender)
                return nullptr; // the toolkit would choose this family but find no such face of it
            // `f` stays usable after the move, because only ownership of the Face passes on and
            // the FreeType handle inside it does not change.
            faces.push_back({std::move(face), juce::String::fromUTF8(f->style_name),
                             (f->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0, entry.index, entry.file});
        }
        if (faces.empty())
            continue;
        // Puts the preferred style first. Among faces of the same style a proportional one
        // precedes a monospaced one, then the lower index and the earlier path win, so the result
        // does not depend on fontconfig's order.
        std::sort(faces.begin(), faces.end(), [](const Opened& a, const Opened& b) {
            return std::make_tuple(FontTypefaceStyleRank(a.style), a.style, a.monospaced, a.index, a.file) <
                   std::make_tuple(FontTypefaceStyleRank(b.style), b.style, b.monospaced, b.index, b.file);
        });
        juce::StringArray styles;
        for (const Opened& face : faces)
            styles.addIfNotAlreadyThere(face.style);
        // A style the family lacks is replaced by the first in sorted order: asking for "Light"
        // where there are only "Regular" and "Bold" gives "Regular".
        const juce::String style = styles.contains(requestedStyle) ? requestedStyle : styles[0];
        for (Opened& face : faces)
            if (face.style.equalsIgnoreCase(style))
                return juce::Typeface::Ptr(std::make_unique<SFontTypeface>(std::move(face.face), choice, style).release());
        return nullptr;
    }
    return nullptr;
}

juce::Typeface::Ptr SFontTypeface::ForSystemTypeface(const juce::Typeface::Ptr& system)
{
    if (system == nullptr || system->getName().isEmpty())
        return system;
    const juce::String family = system->getName();
    const juce::String style = system->getStyle();
    // The file is accepted only if FreeType reports exactly the same family and style, as
    // fontconfig's match can be looser. If none passes, the system typeface is returned unchanged,
    // so the caller keeps a working font.
    for (const auto& [index, file] : FontTypefaceFiles(family, style))
        if (std::unique_ptr<Face> face = Face::Open(file, index))
            if (juce::String::fromUTF8(face->face->family_name) == family &&
                juce::String::fromUTF8(face->face->style_name) == style && face->face->ascender != face->face->descender)
                return juce::Typeface::Ptr(std::make_unique<SFontTypeface>(std::move(face), family, style).release());
    return system;
}

SFontTypeface::SFontTypeface(std::unique_ptr<Face> face, const juce::String& name, const juce::String& style)
    : m_pFace(std::move(face))
{
    const FT_Face f = m_pFace->face;
    // The descender is normally negative, so the difference is the full height: 1900 and -500 give
    // 2400, and an ascent of 1900 / 2400, about 0.79. The space is the default character.
    setCharacteristics(name, style, static_cast<float>(f->ascender) / static_cast<float>(f->ascender - f->descender), L' ');
}

// Defined here because destroying m_pFace needs the complete Face type, which only this file has.
SFontTypeface::~SFontTypeface() = default;

const SFontTypeface::Seen* SFontTypeface::Find(juce::juce_wchar character) const
{
    if (character >= 0 && character < static_cast<juce::juce_wchar>(m_SeenLatin.size()))
    {
        // The table holds the position in m_Seen plus one, leaving 0 for a character not asked for
        // yet: if 'A' was the first one seen, its entry is 1 and leads to m_Seen[0]. Characters
        // beyond the table are searched for one by one.
        const std::uint16_t at = m_SeenLatin[static_cast<std::size_t>(character)];
        return at == 0 ? nullptr : &m_Seen[at - 1u];
    }
    const auto found = std::find_if(m_Seen.begin(), m_Seen.end(), [character](const Seen& s) { return s.character == character; });
    return found != m_Seen.end() ? &*found : nullptr;
}

bool SFontTypeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    if (Find(character) != nullptr)
        return false; // loaded ones are found before this is asked; the others stay missing
    const FT_Face face = m_pFace->face;
    // A character the font lacks gives index 0, and glyph 0, the font's missing-glyph shape, is
    // then loaded for it.
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
    bool loaded = false;
    // Unscaled loading gives outline and advance in font units, so no size has to be set on the
    // face.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        // Brings the font's height to 1: with 1900 and -500, an advance of 1200 units becomes 1200
        // / 2400 = 0.5.
        const float scale = 1.0f / static_cast<float>(face->ascender - face->descender);
        juce::Path shape;
        if (FontTypefaceShape(shape, face->glyph->outline, scale))
        {
            addGlyph(character, shape, static_cast<float>(face->glyph->metrics.horiAdvance) * scale);
            loaded = true;
        }
    }
    // The size before the append, plus one, is the one-based position of the entry added next, so
    // these two statements must stay in this order.
    if (character >= 0 && character < static_cast<juce::juce_wchar>(m_SeenLatin.size()))
        m_SeenLatin[static_cast<std::size_t>(character)] = static_cast<std::uint16_t>(m_Seen.size() + 1);
    // Recorded even when loading failed, so that the same character is not tried again at every
    // use.
    m_Seen.push_back({character, glyphIndex, loaded});

    // The toolkit keeps a pair (first, second) for a loaded first glyph and a second character in
    // the font's map; here each pair is looked up once both have been asked for.
    if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
    {
        const float height = static_cast<float>(face->ascender - face->descender);
        const auto pair = [&](const Seen& first, const Seen& second) {
            FT_Vector kerning{};
            if (first.loaded && second.glyphIndex != 0 &&
                FT_Get_Kerning(face, first.glyphIndex, second.glyphIndex, FT_KERNING_UNSCALED, &kerning) == 0 &&
                kerning.x != 0)
                addKerningPair(first.character, second.character, static_cast<float>(kerning.x) / height);
        };
        const Seen added = m_Seen.back();
        // The new character is paired with each one seen so far, in both directions. When V
        // follows A this looks up (V, A), (A, V) and (V, V); the check below keeps a character's
        // pair with itself from being added twice.
        for (const Seen& other : m_Seen)
        {
            pair(added, other);
            if (other.character != added.character)
                pair(other, added);
        }
    }
    return loaded;
}

void SFontTypeface::LoadAll(const juce::String& text)
{
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const juce::juce_wchar c = t.getAndAdvance();
        if (Find(c) == nullptr)
            loadGlyphIfPossible(c);
    }
}

float SFontTypeface::getStringWidth(const juce::String& text)
{
    // The whole text is loaded before the base class measures it, because a kerning pair exists
    // only once both characters are known. Loading during the measuring would miss the pair in
    // "AV" the first time, as V would still be unread when the space after A is computed.
    LoadAll(text);
    return juce::CustomTypeface::getStringWidth(text);
}

void SFontTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // Needed for the same reason as in getStringWidth, and it keeps the positions consistent with
    // the width measured there.
    LoadAll(text);
    juce::CustomTypeface::getGlyphPositions(text, glyphs, xOffsets);
}
