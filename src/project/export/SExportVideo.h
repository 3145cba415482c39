#pragma once
// The movie export's work around the soundtrack's render, and the extraction of a video's sound.

#include <functional>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SExportSettings;
class SProgressBoxBase;
struct SRunModeInfo;

/**
    What the export controller does with video files, apart from rendering:

    - The movie export ("soundtrack and video") renders the project into the temporary
      soundtrack (TemporarySoundtrack, with the settings PrepareSoundtrackRender makes), then
      MuxSoundtrackIntoVideo writes the movie: a copy of the reference video whose picture
      stream is copied bit for bit and whose sound is the soundtrack, as PCM for AVI and
      Windows Media videos and as AAC for every other kind. Every step's result is checked: a
      failed encoding or mux fails the export with its code and leaves no movie.
    - ExtractAudioFromVideo decodes a video's sound into a 16-bit 48 kHz stereo WAV file.

    The functions run on the caller's thread (the main thread) and keep the interface alive
    through their progress boxes. The movie export shows one box from the render's start until
    the movie is written: titled with the program's name, its task 'Exporting "<movie>"...'
    naming the movie the user chose, the render on the first part of its bar and the movie's
    writing ("Prepare Sound for Video..." on its progress line) on the rest. Its Cancel stops
    whichever step runs and leaves no movie.
*/
class SExportVideo
{
public:
    /** The name of the soundtrack rendered for the movie export. */
    static constexpr const char* kTemporarySoundtrackName = "Temporary Soundtrack.wav";
    /** The progress line of the movie's box while the movie is written. */
    static constexpr const char* kPrepareTask = "Prepare Sound for Video...";
    /** The rate of the extracted sound. */
    static constexpr int kExtractRate = 48000;

    /** "Temporary Soundtrack.wav" in the engine's temporary folder; invalid when there is none. */
    static SFileSpec TemporarySoundtrack();

    /**
        Sets what the soundtrack's render for the movie needs: the full soundtrack (export type
        1) as WAV, rendered in steps, without the project embedded (the file is temporary).
        The controller sets the export type back to 2 after the render.
    */
    static void PrepareSoundtrackRender(SExportSettings& settings);

    /** The movie's file: the target's folder and base name with the extension of the video. */
    static SFileSpec MovieFileFor(const SFileSpec& target, const SFileSpec& video);

    /** The AAC rate of the movie's sound for the export quality: 44100 Hz for quality 2, 48000
        Hz for quality 3 (and the quality's own rate for the others). */
    static double AacRateFor(long quality);

    /**
        Writes the movie: a copy of the video with its picture stream unchanged and the
        soundtrack as its sound, cut at the video's end. Videos with the extension "avi" or
        "wmv" (letter case ignored) take the soundtrack's PCM itself; every other kind gets it
        encoded to AAC first (into a file named by a new identifier in the engine's temporary
        folder, deleted afterwards). Shows the progress in the settings' progress box, or a box
        of its own (with Cancel) where one can open, titled with the program's name.

        Returns 0 when the movie was written whole. Otherwise nothing is left at `movie` (an
        older file there stays as it was) and the code says why: -43 the soundtrack or the
        video is missing; the encoder's 1 (soundtrack unreadable), 2 (AAC file not writable) or
        4 (rate AAC does not carry); the muxer's -1 (video unreadable), -3, -5 (no container
        for the movie's extension), -6 (no picture stream), -7, -8 (movie not creatable or its
        container refuses the sound), -9 (a packet could not be copied), -10 (the movie could
        not be finished), -128 (cancelled in the box). `reason`, when given, receives the
        failing step's explanation.
    */
    static short MuxSoundtrackIntoVideo(const SFileSpec& soundtrack, const SFileSpec& video, const SFileSpec& movie,
                                        const SExportSettings& settings, SString* reason = nullptr);

    /** Renders the project's soundtrack into the file with the settings; 0 or the render's code. */
    using SoundtrackRender = std::function<short(const SFileSpec& soundtrack, SExportSettings& settings)>;

    /**
        The movie export after its target was chosen: renders the soundtrack into
        TemporarySoundtrack (an old one deleted first) with PrepareSoundtrackRender's settings,
        sets the export type back to 2, writes the movie (MovieFileFor the target and the
        video) as MuxSoundtrackIntoVideo does and deletes the temporary soundtrack, all in one
        box (the settings' or its own): the render reports to it through the settings, which
        get their box and shown name back afterwards. Returns 0, the render's code, -47 when an
        old temporary soundtrack cannot be deleted, -128 when the user cancelled, or the mux's
        code; `movie` receives the movie's file on success.
    */
    static short ExportMovie(const SFileSpec& target, const SFileSpec& video, SExportSettings& settings,
                             const SoundtrackRender& render, SFileSpec& movie, SString* reason = nullptr);

    /**
        Decodes the video's sound into a 16-bit 48 kHz stereo WAV file at `audio`, behind the
        modal progress box "Extracting Video's Audio..." (with Cancel) when the run mode allows
        boxes and a window can open. The file is written whole or not at all: on failure an
        older file at `audio` stays as it was. Returns 0, -43 when the video is missing, 1 when
        it holds no sound that decodes (or no duration), 2 when the WAV cannot be written,
        -128 when the user cancelled.
    */
    static short ExtractAudioFromVideo(const SFileSpec& video, const SFileSpec& audio, const SRunModeInfo* runMode);
};
