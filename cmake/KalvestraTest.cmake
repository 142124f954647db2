# kalvestra_add_test(NAME name SOURCES ... LIBS ... [ENGINES sqlite postgresql] [ENVIRONMENT ...])
# A test given ENGINES is registered once per engine as NAME_<engine>, with
# KALVESTRA_TEST_ENGINE set; the PostgreSQL server comes from KALVESTRA_TEST_PG.
function(kalvestra_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENGINES;ENVIRONMENT" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    # tests/support holds the scripted prompter and the fixed clock
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    set(env "QT_QPA_PLATFORM=offscreen" ${T_ENVIRONMENT})
    if(T_ENGINES)
        foreach(engine IN LISTS T_ENGINES)
            add_test(NAME ${T_NAME}_${engine} COMMAND ${T_NAME})
            # A suite whose engine is not there skips as a whole and shows as skipped, not passed.
            set_tests_properties(${T_NAME}_${engine} PROPERTIES
                ENVIRONMENT "${env};KALVESTRA_TEST_ENGINE=${engine}" TIMEOUT 300
                SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z_]+::initTestCase\\(\\)")
        endforeach()
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    endif()
endfunction()
