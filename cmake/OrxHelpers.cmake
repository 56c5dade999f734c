# The layers' targets, bottom first (the README's table shows their folders).
# A layer links only layers before it here; targets not listed are not checked.
set(ORX_LAYER_ORDER
    orx_resources
    orx_imaging
    orx_thalix orx_irapi orx_tsfile orx_media orx_office orx_db orx_sane orx_platform
    orx_energy_model
    orx_core
    orx_document
    orx_controls
    orx_view
    orx_palette
    orx_browser
    orx_reports
    orx_energy
    orx_frame)

# orx_precompile(<target> <links> [headers...])
# Parses the Qt headers a target uses once per target instead of once per
# file, and the standard library's and any extra headers given. The Qt
# modules are those the target links itself or through the layers it links.
# Each target gets its own, so its flags and definitions always match.
function(orx_precompile target links)
    set(qt "")
    foreach(link IN LISTS links)
        if(link MATCHES "^Qt6::(.*)$")
            list(APPEND qt ${CMAKE_MATCH_1})
        elseif(TARGET ${link})
            get_property(inherited GLOBAL PROPERTY ORX_QT_OF_${link})
            list(APPEND qt ${inherited})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES qt)
    set_property(GLOBAL PROPERTY ORX_QT_OF_${target} ${qt})
    if(NOT ORX_PCH)
        return()
    endif()
    set(headers <algorithm> <functional> <map> <memory> <string> <vector>)
    if("Widgets" IN_LIST qt)
        list(APPEND headers <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QPushButton>)
    endif()
    if("Widgets" IN_LIST qt OR "Gui" IN_LIST qt)
        list(APPEND headers <QtGui/QImage> <QtGui/QPainter>)
    endif()
    if(qt)
        list(APPEND headers <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>)
    endif()
    list(APPEND headers ${ARGN})
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# orx_layer(<target> <folder> [SOURCES sources...] [LINKS targets...])
#
# A layer's headers are reachable only through an include root of its own
# (build/layers/<target>/<folder> links back to the source folder), so a file
# can include "app/core/X.h" only when its target links the layer that owns it.
function(orx_layer target folder)
    cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
    list(FIND ORX_LAYER_ORDER ${target} own)
    if(own GREATER -1)
        foreach(link IN LISTS L_LINKS)
            list(FIND ORX_LAYER_ORDER ${link} other)
            if(other GREATER_EQUAL own)
                message(FATAL_ERROR "${target} may not link ${link}: it comes later in ORX_LAYER_ORDER")
            endif()
        endforeach()
    endif()
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    if(L_SOURCES)
        add_library(${target} STATIC ${L_SOURCES})
        target_include_directories(${target} PUBLIC ${root})
        target_link_libraries(${target} PUBLIC ${L_LINKS})
        if(L_LINKS MATCHES "Qt6::")
            set_target_properties(${target} PROPERTIES AUTOMOC ON)
        endif()
        orx_precompile(${target} "${L_LINKS}")
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${root})
        target_link_libraries(${target} INTERFACE ${L_LINKS})
        # Only passes on the Qt modules to what links it.
        set(ORX_PCH OFF)
        orx_precompile(${target} "${L_LINKS}")
    endif()
endfunction()

# orx_test(<name> SOURCES ... LINKS ... [LABELS ...] [ENV ...] [USER_LOCALE filters...]
#          [OFFICE filters...])
# USER_LOCALE names the tests (GoogleTest filters) that run a second time as
# <name>.it_IT, with the program's locale taken from LC_ALL=it_IT.UTF-8 as a
# user's would be: the writers of files must not let its decimal comma in.
# OFFICE names the tests that have the office suite convert files: a cold
# start of it on a loaded machine takes minutes, so they get ORX_OFFICE_TIMEOUT.
set(ORX_OFFICE_TIMEOUT 1800)
function(orx_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LINKS;LABELS;ENV;USER_LOCALE;OFFICE" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/UserLocale.cpp)
    target_link_libraries(${name} PRIVATE ${T_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(T_LINKS MATCHES "Qt6::")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    orx_precompile(${name} "${T_LINKS}" <gtest/gtest.h> <gmock/gmock.h>)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        ORX_TESTDATA_DIR="${ORX_TESTDATA_DIR}" ORX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set(props)
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    # Widget tests need no display; the GL ones are run under xvfb by test.sh.
    if(NOT "gl" IN_LIST T_LABELS)
        list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
    elseif(T_ENV)
        list(APPEND props ENVIRONMENT "${T_ENV}")
    endif()
    if(T_OFFICE)
        list(JOIN T_OFFICE ":" office)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            TEST_FILTER "-${office}"
            PROPERTIES TIMEOUT 300 ${props})
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            TEST_FILTER "${office}"
            PROPERTIES TIMEOUT ${ORX_OFFICE_TIMEOUT} ${props})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            PROPERTIES TIMEOUT 300 ${props})
    endif()
    if(T_USER_LOCALE)
        list(JOIN T_USER_LOCALE ":" filter)
        add_test(NAME ${name}.it_IT COMMAND ${name} --gtest_filter=${filter})
        set_tests_properties(${name}.it_IT PROPERTIES TIMEOUT 300 LABELS "locale;${T_LABELS}"
            ENVIRONMENT "LC_ALL=it_IT.UTF-8;ORX_TEST_USER_LOCALE=1;QT_QPA_PLATFORM=offscreen;${T_ENV}")
    endif()
endfunction()

# orx_fuzz(<name> SOURCE <file> LINKS ...)
# Builds fuzz_<name> with libFuzzer (ORX_FUZZ) and always fuzz_<name>_replay, a
# plain program that feeds it every file of fuzz/corpus/<name> and
# fuzz/regressions/<name>; CTest runs the replay.
function(orx_fuzz name)
    cmake_parse_arguments(F "" "SOURCE" "LINKS" ${ARGN})
    add_executable(fuzz_${name}_replay ${F_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_${name}_replay PRIVATE ${F_LINKS})
    target_include_directories(fuzz_${name}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    set_target_properties(fuzz_${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set(dirs ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/regressions/${name})
        list(APPEND dirs ${CMAKE_SOURCE_DIR}/fuzz/regressions/${name})
    endif()
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name}_replay ${dirs})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    if(ORX_FUZZ)
        add_executable(fuzz_${name} ${F_SOURCE})
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(fuzz_${name} PRIVATE ${F_LINKS})
        target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        set_property(GLOBAL APPEND PROPERTY ORX_FUZZ_TARGETS fuzz_${name})
    endif()
endfunction()

# Adds every folder below root that holds a CMakeLists.txt.
function(orx_add_subfolders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(dir ${list_file} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()
