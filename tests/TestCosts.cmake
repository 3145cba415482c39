# The heaviest suites, read by ctest after the test programs' own lists (tests/CMakeLists.txt):
# their COST, about their seconds in a parallel sanitised run, makes ctest start them first, so no
# long suite is left to run alone at the end of a parallel run. (ctest learns every test's time
# from a run in the same build folder; a fresh build has only these.) A name that is not in the
# run is passed over.
foreach(entry
    MonkeyTest=70 TimelineMonkeyTest=64 WindowRoadTest=47 CoreTest=41 ShowcaseRoad=33 SProjectSaveKillTest=28
    MasterWindowTest=27 DemoShowcaseTest=27 LibraryCueTest=24 CuratorControllerTest=23 InspectorTest=23
    MonkeyReplayTest=23 ExportRoad=22 AudioToVideoMuxerTest=18 DemoLibraryTest=18 CuratorTest=16 CuratorTempoVersionTest=16)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endforeach()
