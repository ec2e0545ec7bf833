# Common compile settings and the helpers that create the project's targets.

add_library(tarnvik_options INTERFACE)
target_compile_options(tarnvik_options INTERFACE -Wall -Wextra)
# Text crosses between QString and bytes only through a named conversion
# (fromUtf8, toUtf8, QLatin1String ...), never an implicit one.
target_compile_definitions(tarnvik_options INTERFACE
    QT_NO_FOREACH QT_NO_CAST_TO_ASCII QT_RESTRICTED_CAST_FROM_ASCII)
if(TARNVIK_WERROR)
    # A Qt newer than the one the program is written for deprecates functions
    # the program calls where this one has nothing else: that is said, and the
    # build goes on.
    target_compile_options(tarnvik_options INTERFACE -Werror -Wno-error=deprecated-declarations)
endif()
if(TARNVIK_SANITIZE)
    # GCC leaves float-cast-overflow out of "undefined"; a double too large
    # for the integer it becomes is undefined all the same, so it is named.
    target_compile_options(tarnvik_options INTERFACE
        -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_link_options(tarnvik_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# Precompiled headers: the standard and Qt headers that most sources include,
# parsed once for each target instead of once for each of its sources
# (-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON leaves them out). A target's set holds
# only headers of what it links: QtCore's, the widgets' too, or the tests'
# as well. The header checks take none, so that each header still shows what
# it misses.
set(TARNVIK_PCH_CORE
    <algorithm> <cstdint> <functional> <memory> <optional> <utility> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QObject> <QString> <QStringList>)
set(TARNVIK_PCH_WIDGETS ${TARNVIK_PCH_CORE}
    <QApplication> <QFont> <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPalette> <QPointer>
    <QPushButton> <QWidget>)
set(TARNVIK_PCH_TESTS ${TARNVIK_PCH_WIDGETS} <QTemporaryDir> <QTest> <gtest/gtest.h>)

# lld links the large programs of a debug build several times faster than the
# system's default linker, which links where lld is not installed.
find_program(TARNVIK_LLD NAMES ld.lld)
if(TARNVIK_LLD)
    target_link_options(tarnvik_options INTERFACE -fuse-ld=lld)
endif()

# tarnvik_glob_sources(<var> <dir>...): every .cpp and .h below the given folders.
# Folders are globbed so that each part of the program adds files without
# touching a shared list.
function(tarnvik_glob_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.h)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The environment every test runs in: no display, the sources' place, and the
# sanitizers' options with the leak suppressions of system libraries.
set(TARNVIK_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TARNVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# tarnvik_add_test_through(<suite.test> <program> <script>): one test of a
# GoogleTest program, run through a script of tests/support/ that starts the
# program; it must run: a name that matches no test fails.
function(tarnvik_add_test_through test program script)
    add_test(NAME ${test}
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/${script}
            $<TARGET_FILE:${program}> --gtest_filter=${test} --gtest_color=no
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "${TARNVIK_TEST_ENVIRONMENT}"
        TIMEOUT 300
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
endfunction()

# tarnvik_add_test_dir(<name> <dir> LIBS <libs>... [PCH_FROM <target>]
#                      [BOUND_BY_FILE_MODES <suite.test>...]
#                      [LEAVE_NOTHING <suite.test>...]): one GoogleTest
# executable from the .cpp files of a test folder, registered with CTest. It
# reuses the precompiled headers of PCH_FROM, a test program built with the
# same flags, or else (and as PCH_FROM itself) makes its own. Nothing when the
# folder holds no test yet.
#
# The tests named in BOUND_BY_FILE_MODES (read-only and unreadable files and
# folders) each run in a process of their own started without the rights that
# let the superuser pass over file modes (tests/support/bound_by_file_modes.sh),
# so that they run and pass in a root run as in a user's. Each must run: a name
# that matches no test fails.
#
# The tests named in LEAVE_NOTHING (tests whose programs end early, where
# nothing unwinds) each run with a temporary folder of their own and fail
# when anything is left in it (tests/support/leaves_nothing.sh).
function(tarnvik_add_test_dir name dir)
    cmake_parse_arguments(ARG "" "PCH_FROM" "LIBS;BOUND_BY_FILE_MODES;LEAVE_NOTHING" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarnvik_test_main tarnvik_options)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    if(ARG_PCH_FROM AND TARGET "${ARG_PCH_FROM}" AND NOT ARG_PCH_FROM STREQUAL name)
        target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
    else()
        target_precompile_headers(${name} PRIVATE ${TARNVIK_PCH_TESTS})
    endif()
    set(discovered "*")
    set(apart ${ARG_BOUND_BY_FILE_MODES} ${ARG_LEAVE_NOTHING})
    if(apart)
        list(JOIN apart ":" apart)
        set(discovered "-${apart}")
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${discovered}"
        PROPERTIES
            ENVIRONMENT "${TARNVIK_TEST_ENVIRONMENT}"
            TIMEOUT 300)
    foreach(test IN LISTS ARG_BOUND_BY_FILE_MODES)
        tarnvik_add_test_through(${test} ${name} bound_by_file_modes.sh)
    endforeach()
    foreach(test IN LISTS ARG_LEAVE_NOTHING)
        tarnvik_add_test_through(${test} ${name} leaves_nothing.sh)
    endforeach()
endfunction()

# tarnvik_add_library(<name> DIRS <folders>... PUBLIC <libs>... [PCH CORE|WIDGETS]):
# a static library from the sources of the given folders (relative to the
# current source folder), with the current folder on its include path and,
# with PCH, the precompiled headers of that set. A folder set that holds no
# source yet gives an interface library with the same links, so that the
# targets that depend on it build from the first commit on.
function(tarnvik_add_library name)
    cmake_parse_arguments(ARG "" "PCH" "DIRS;PUBLIC" ${ARGN})
    set(dirs)
    foreach(dir IN LISTS ARG_DIRS)
        list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
    tarnvik_glob_sources(sources ${dirs})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        tarnvik_glob_sources(all ${dirs})
        add_library(${name} STATIC ${all})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE tarnvik_options)
        if(ARG_PCH)
            target_precompile_headers(${name} PRIVATE ${TARNVIK_PCH_${ARG_PCH}})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    endif()
    set_target_properties(${name} PROPERTIES
        TARNVIK_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}
        TARNVIK_HEADER_DIRS "${dirs}")
endfunction()

# tarnvik_add_header_check(<library>): an object library of one generated
# source per header of <library>, each holding nothing but that header's
# #include as its users write it, so that the build fails when a header
# misses an include of its own. <library> names its headers' folders and
# include root in the properties TARNVIK_HEADER_DIRS and TARNVIK_INCLUDE_ROOT.
function(tarnvik_add_header_check library)
    get_target_property(root ${library} TARNVIK_INCLUDE_ROOT)
    get_target_property(dirs ${library} TARNVIK_HEADER_DIRS)
    set(headers)
    foreach(dir IN LISTS dirs)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.h)
        list(APPEND headers ${found})
    endforeach()
    if(NOT headers)
        return()
    endif()
    set(sources)
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH include ${root} ${header})
        string(REGEX REPLACE "\\.h$" ".cpp" source ${include})
        set(source ${CMAKE_CURRENT_BINARY_DIR}/header_check/${library}/${source})
        # Rewritten only when its text changes, so a new configure builds nothing again.
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${include}\"\n" @ONLY)
        list(APPEND sources ${source})
    endforeach()
    add_library(${library}_header_check OBJECT ${sources})
    set_target_properties(${library}_header_check PROPERTIES AUTOMOC OFF)
    # The common definitions and warnings, but never linked nor run: no debug
    # information and no sanitizers to pay for.
    set(common_definitions $<TARGET_PROPERTY:tarnvik_options,INTERFACE_COMPILE_DEFINITIONS>)
    set(common_options $<TARGET_PROPERTY:tarnvik_options,INTERFACE_COMPILE_OPTIONS>)
    target_compile_definitions(${library}_header_check PRIVATE ${common_definitions})
    target_compile_options(${library}_header_check PRIVATE -g0
        "$<FILTER:${common_options},EXCLUDE,sanitize|frame-pointer>")
    target_link_libraries(${library}_header_check PRIVATE ${library})
endfunction()
