# The heaviest tests, read by ctest after the test programs' own lists (tests/CMakeLists.txt):
# their COST, about their seconds in a cold two-core CI run, makes ctest start them first, so no
# long test is left to run alone at the end of a parallel run. (ctest learns every test's time
# from a run in the same build folder; a fresh build has only these.) A name that is not in the
# run is passed over.
set_tests_properties(TimelineMonkeyTest.RandomActionsKeepTheTabAndTheProjectSound PROPERTIES COST 63)
set_tests_properties(DemoShowcaseTest.HoldsLongStereoSongsInLayersHitFilesAndTheSmallDemo PROPERTIES COST 44)
set_tests_properties(SProjectSaveKillTest.AKilledSaveLeavesTheOldOrTheNewProjectWhole PROPERTIES COST 26)
set_tests_properties(CoreTest.ADatabaseHeldByAnotherProgramAtLaunchIsNeverDeleted PROPERTIES COST 24)
set_tests_properties(
  ShowcaseRoad.AFourLayerSongFittedToFortyFiveSecondsIsMixedSavedExportedAndCutToMusic PROPERTIES COST 16)
set_tests_properties(SExportVideoTest.TheMovieIsTheVideosPictureWithTheSoundtrack PROPERTIES COST 14)
set_tests_properties(AudioToVideoMuxerTest.ReplacesTheSoundAndCopiesThePictureUnchanged PROPERTIES COST 11)
