# Read by CTest after the discovered tests: the tests that measure how long
# the interface thread goes between two turns of its event loop run alone, so
# that the sanitizer builds of other tests running beside them do not slow the
# thread they measure.
set_tests_properties(
    filemon_sheet.the_event_loop_keeps_turning_while_a_large_log_loads
    search_test.the_event_loop_keeps_turning_during_a_search_of_200_libraries
    PROPERTIES RUN_SERIAL TRUE)
