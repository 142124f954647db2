# Qt Test's totals line when no test function ran: initTestCase skipped the suite (nothing passed),
# or every test function skipped with only initTestCase and cleanupTestCase passing. Such a suite
# shows as skipped in ctest, not as passed.
set(KALVESTRA_NOTHING_RAN "Totals: [02] passed, 0 failed, [1-9][0-9]* skipped")

# Every test runs with strict names: a window's field, label or page without its control, or a
# name its model never declared, ends the test naming both (src/core/fieldflow/strictnames.h).
set(KALVESTRA_TEST_STRICTNESS "KALVESTRA_STRICT_NAMES=1")

# kalvestra_add_test(NAME name SOURCES ... LIBS ... [ENGINES sqlite postgresql] [ENVIRONMENT ...])
# A test given ENGINES is registered once per engine as NAME_<engine>, with
# KALVESTRA_TEST_ENGINE set; the PostgreSQL server comes from KALVESTRA_TEST_PG.
function(kalvestra_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENGINES;ENVIRONMENT" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    # tests/support holds the scripted prompter and the fixed clock
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    set(env "QT_QPA_PLATFORM=offscreen" ${KALVESTRA_TEST_STRICTNESS} ${T_ENVIRONMENT})
    if(T_ENGINES)
        foreach(engine IN LISTS T_ENGINES)
            add_test(NAME ${T_NAME}_${engine} COMMAND ${T_NAME})
            set_tests_properties(${T_NAME}_${engine} PROPERTIES
                ENVIRONMENT "${env};KALVESTRA_TEST_ENGINE=${engine}" TIMEOUT 300
                SKIP_REGULAR_EXPRESSION "${KALVESTRA_NOTHING_RAN}")
        endforeach()
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300
                             SKIP_REGULAR_EXPRESSION "${KALVESTRA_NOTHING_RAN}")
    endif()
endfunction()

# kalvestra_missing_programs(out VARIABLE program [VARIABLE program]...): sets out to the programs
# whose find_program() VARIABLE found nothing.
function(kalvestra_missing_programs out)
    set(missing)
    while(ARGN)
        list(POP_FRONT ARGN variable program)
        if(NOT ${variable})
            list(APPEND missing ${program})
        endif()
    endwhile()
    set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# kalvestra_add_skipped_test(NAME name MISSING program...): a test that needs programs missing on
# this machine is listed all the same and shows as skipped, naming them.
function(kalvestra_add_skipped_test)
    cmake_parse_arguments(T "" "NAME" "MISSING" ${ARGN})
    list(JOIN T_MISSING ", " names)
    add_test(NAME ${T_NAME} COMMAND ${CMAKE_COMMAND} -E echo
             "SKIPPED: not installed: ${names} (scripts/install-deps.sh installs them)")
    set_tests_properties(${T_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
endfunction()

# kalvestra_add_xvfb_test(NAME name TARGET test SERVER_ARGS "..." [ENVIRONMENT ...]): the Qt test
# program TARGET under a real X server started by xvfb-run with SERVER_ARGS.
function(kalvestra_add_xvfb_test)
    cmake_parse_arguments(T "" "NAME;TARGET;SERVER_ARGS" "ENVIRONMENT" ${ARGN})
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
        kalvestra_add_skipped_test(NAME ${T_NAME} MISSING xvfb-run)
        return()
    endif()
    set(env "QT_QPA_PLATFORM=xcb" ${KALVESTRA_TEST_STRICTNESS} ${T_ENVIRONMENT})
    add_test(NAME ${T_NAME} COMMAND ${XVFB_RUN} -a -s "${T_SERVER_ARGS}" $<TARGET_FILE:${T_TARGET}>)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300
                         SKIP_REGULAR_EXPRESSION "${KALVESTRA_NOTHING_RAN}")
endfunction()
