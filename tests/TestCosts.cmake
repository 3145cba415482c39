# The heaviest tests, read by ctest after the test programs' own lists (tests/CMakeLists.txt):
# their COST, about their seconds on a loaded two-core machine, makes ctest start them first, so
# no long test is left to run alone at the end of a parallel run. (ctest learns every test's
# time from a run in the same build folder; a fresh build has only these.) A name that is not
# in the run is passed over.
set_tests_properties(TimelineMonkeyTest.RandomActionsKeepTheTabAndTheProjectSound PROPERTIES COST 63)
set_tests_properties(DemoShowcaseTest.HoldsLongStereoSongsInLayersHitFilesAndTheSmallDemo PROPERTIES COST 34)
set_tests_properties(SProjectSaveKillTest.AKilledSaveLeavesTheOldOrTheNewProjectWhole PROPERTIES COST 16)
