// Project files the project document's tests read, as text. "@ROOT@" stands for the test's
// own folder.
#pragma once

#include <string>

namespace projectdoc
{
/** What a new timeline document saves. */
inline const std::string kNewDocument = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="1">
  <SoundTrackVolume>1.0000000000</SoundTrackVolume>
  <LeftEdgeTime>0.0000000000</LeftEdgeTime>
  <AdditionalInfo1></AdditionalInfo1>
  <FileList/>
  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">
    <usage>Group</usage>
    <SeqTrack class="Param" name="" enabled="true" selected="false" locked="false">
      <usage>Param</usage>
      <usage>Volume</usage>
      <Param selected="false">
        <start>0.0000000000</start>
        <value>1.0000000000</value>
      </Param>
    </SeqTrack>
    <SeqTrack class="Edit" name="" enabled="true" selected="false" locked="false" solo="false">
      <usage>Markers</usage>
    </SeqTrack>
    <SeqTrack class="Sequence" name="Track 1 (Stereo)" enabled="true" selected="true" locked="false" solo="false" hitFile="false">
      <usage>Audio</usage>
      <SeqTrack class="Param" name="" enabled="true" selected="false" locked="false">
        <usage>Param</usage>
        <usage>Volume</usage>
        <Param selected="false">
          <start>0.0000000000</start>
          <value>1.0000000000</value>
        </Param>
      </SeqTrack>
    </SeqTrack>
  </SeqTrack>
</Project>
)xml";

/**
    A project with every document node: the video and its markers, the export path, the
    soundtrack volume, the left edge, the notes, the external source, a user file, volume and
    pan automation and a hit-file track.
*/
inline const std::string kFullProject = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="2">
  <VideoFile>@ROOT@/media/picture.mov</VideoFile>
  <VideoVolume>0.7500000000</VideoVolume>
  <VideoOffset>2.0000000000</VideoOffset>
  <VideoLength>30.0000000000</VideoLength>
  <ExportPath>@ROOT@/exports/mix.wav</ExportPath>
  <SoundTrackVolume>0.8000000119</SoundTrackVolume>
  <LeftEdgeTime>3600.0000000000</LeftEdgeTime>
  <AdditionalInfo1>Composer: A. Writer &amp; "friends"</AdditionalInfo1>
  <ExternalSource ProjectName="Feature" SequenceName="Reel 1" SourceApplication="Final Cut Pro X" SourceFile="@ROOT@/edit/feature.fcpxml" TargetID="T-1"/>
  <FileList>
    <File>
      <URL>@ROOT@/audio/hit.wav</URL>
      <Filename>hit.wav</Filename>
      <Length>1.5000000000</Length>
    </File>
  </FileList>
  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">
    <usage>Group</usage>
    <SeqTrack class="Param" name="" enabled="true" selected="false" locked="false">
      <usage>Param</usage>
      <usage>Volume</usage>
      <Param selected="false">
        <start>0.0000000000</start>
        <value>1.0000000000</value>
      </Param>
    </SeqTrack>
    <SeqTrack class="Edit" name="" enabled="true" selected="false" locked="false" solo="false">
      <usage>Markers</usage>
      <Element type="Marker" name="Video Start" enabled="true" selected="false">
        <start>2.0000000000</start>
        <MarkerType>1</MarkerType>
        <MarkerSubType>0</MarkerSubType>
      </Element>
      <Element type="Marker" name="Hit point" enabled="true" selected="true">
        <start>10.0000000000</start>
        <MarkerType>0</MarkerType>
        <MarkerSubType>1</MarkerSubType>
      </Element>
      <Element type="Marker" name="Video End" enabled="true" selected="false">
        <start>32.0000000000</start>
        <MarkerType>2</MarkerType>
        <MarkerSubType>0</MarkerSubType>
      </Element>
    </SeqTrack>
    <SeqTrack class="Sequence" name="Track 1 (Stereo)" enabled="true" selected="true" locked="false" solo="false" hitFile="false">
      <usage>Audio</usage>
      <SeqTrack class="Param" name="" enabled="true" selected="false" locked="false">
        <usage>Param</usage>
        <usage>Volume</usage>
        <Param selected="false">
          <start>0.0000000000</start>
          <value>1.0000000000</value>
        </Param>
        <Param selected="true">
          <start>8.0000000000</start>
          <value>0.5000000000</value>
        </Param>
      </SeqTrack>
      <SeqTrack class="Param" name="" enabled="true" selected="false" locked="true">
        <usage>Param</usage>
        <usage>Pan</usage>
        <Param selected="false">
          <start>0.0000000000</start>
          <value>-0.5000000000</value>
        </Param>
      </SeqTrack>
    </SeqTrack>
    <SeqTrack class="Sequence" name="Track 2 (Stereo)" enabled="false" selected="false" locked="true" solo="false" hitFile="true">
      <usage>Audio</usage>
      <SeqTrack class="Param" name="" enabled="true" selected="false" locked="true">
        <usage>Param</usage>
        <usage>Volume</usage>
        <Param selected="false">
          <start>0.0000000000</start>
          <value>1.0000000000</value>
        </Param>
      </SeqTrack>
    </SeqTrack>
  </SeqTrack>
</Project>
)xml";

/** Group and audio tracks for files whose settings are the point. */
inline const std::string kPlainTracks = R"(<SeqTrack class="Sequence"><usage>Group</usage>)"
                                        R"(<SeqTrack class="Edit"><usage>Markers</usage></SeqTrack>)"
                                        R"(<SeqTrack class="Sequence"><usage>Audio</usage></SeqTrack></SeqTrack>)";

/** A version-100 file: its mixes are a track of mood markers. */
inline const std::string kVersion100 = R"(<?xml version="1.0"?>
<Project apptag="QVR" platform="MAC" version="100" LastDefaultTrackNum="1">
  <SoundTrackVolume>1.0</SoundTrackVolume>
  <FileList/>
  <SeqTrack class="Sequence" name="Root"><usage>Group</usage>
    <SeqTrack class="Edit"><usage>Markers</usage></SeqTrack>
    <SeqTrack class="Sequence" name="Cue"><usage>Group</usage></SeqTrack>
    <SeqTrack class="Edit" name="Moods"><usage>Mix</usage>
      <Element type="MoodMarker" name="Calm"><start>0.0</start><length>8.0</length><duration>8.0</duration>
        <flags>0</flags><MixIndex>1</MixIndex><TransDuration>3.0</TransDuration><Mix name="Calm"><V>0.5</V></Mix>
      </Element>
    </SeqTrack>
  </SeqTrack>
</Project>
)";

/** A marker track with an element of a kind no reader knows, then a marker. */
inline const std::string kUnknownElement = R"(<?xml version="1.0"?>
<Project version="101"><FileList/><SeqTrack class="Sequence"><usage>Group</usage>
  <SeqTrack class="Edit"><usage>Markers</usage>
    <Element type="Hologram" name="?"><start>1.0</start></Element>
    <Element type="Marker" name="Kept"><start>2.0</start></Element>
  </SeqTrack>
  <SeqTrack class="Sequence"><usage>Audio</usage></SeqTrack>
</SeqTrack></Project>
)";

/** A cue the catalogue does not hold. */
inline const std::string kMissingCue = R"(<?xml version="1.0"?>
<Project version="101"><FileList><File><CueID>987654</CueID><CueName>Lost Horizon</CueName>)"
                                       R"(<Length>60.0</Length></File></FileList>)" + kPlainTracks + R"(</Project>
)";

/** A project whose user file and video were saved under "gone"; both now lie beside the project file. */
inline const std::string kMovedFiles = R"(<?xml version="1.0"?>
<Project version="101">
  <VideoFile>@ROOT@/gone/picture.mov</VideoFile><VideoVolume>1.0</VideoVolume>
  <VideoOffset>0</VideoOffset><VideoLength>10</VideoLength>
  <FileList><File><URL>@ROOT@/gone/take.wav</URL><Filename>take.wav</Filename><Length>2.0</Length></File></FileList>
)" + kPlainTracks + R"(</Project>
)";
} // namespace projectdoc
