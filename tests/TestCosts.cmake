# The heaviest suites, read by ctest after the test programs' own lists (tests/CMakeLists.txt):
# their COST, about their seconds in a parallel sanitised run, makes ctest start them first, so no
# long suite is left to run alone at the end of a parallel run. (ctest learns every test's time
# from a run in the same build folder; a fresh build has only these.) A name that is not in the
# run is passed over. This file is read before the tests tests/CMakeLists.txt adds by name, so
# those have their COST where they are added.
foreach(entry
    MonkeyTest=70 TimelineMonkeyTest=65 CoreTest=60 SProjectSaveKillTest=25 DemoShowcaseTest=24
    MonkeyReplayTest=23 WindowRoadTest=21 ShowcaseRoad=17 SExportVideoTest=14 DemoLibraryTest=14
    StoreComponentTest=11 StoreWindowTest=11 FirstRunTest=11 MixerTest=10 StoreRoad=9 InspectorTest=9
    AudioToVideoMuxerTest=9 MasterWindowTest=8 UpdateInstallTest=8)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 cost)
  set_tests_properties(${name} PROPERTIES COST ${cost})
endforeach()
