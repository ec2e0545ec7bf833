cmake_minimum_required(VERSION 3.25)

# Checks that the lower layers include nothing from above them: run as
#   cmake -DSOURCE_DIR=<src> -DQT_INCLUDE_ROOT=<qt6 include folder> -P check_layering.cmake
# Each folder below names the project folders and the Qt modules its files may
# include; every #include of every .h and .cpp in it is resolved the way the
# compiler would (beside the file, then below the include roots) and checked.
# Any include from elsewhere, or one that cannot be resolved, fails the check
# with the file, the line and the header.

# <folder>: <project folders it may include> | <Qt modules it may include>
set(layers
    "base: base | QtCore"
    "core: base core resources | QtCore"
    "runtime: base runtime resources | QtCore QtGui QtWidgets QtPrintSupport QtNetwork")

# The folders below src/ that the libraries publish as include roots.
set(include_roots "${SOURCE_DIR}" "${SOURCE_DIR}/resources")

if(NOT IS_DIRECTORY "${SOURCE_DIR}" OR NOT IS_DIRECTORY "${QT_INCLUDE_ROOT}/QtCore")
    message(FATAL_ERROR "check_layering: SOURCE_DIR and QT_INCLUDE_ROOT must name the "
        "source folder and the folder that holds QtCore/")
endif()

# The project folder (first folder below src/) that holds <file>, or "" when
# the file lies outside src/.
function(project_folder_of file out)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    if(relative MATCHES "^\\.\\./" OR NOT relative MATCHES "/")
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "/.*" "" folder "${relative}")
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The Qt module (QtCore, QtWidgets ...) that provides <header>, or "" when it
# is no Qt header.
function(qt_module_of header out)
    set(module "")
    if(header MATCHES "^(Qt[A-Za-z]+)/")
        set(module "${CMAKE_MATCH_1}")
    elseif(header MATCHES "^(Qt[A-Za-z]+)$" AND IS_DIRECTORY "${QT_INCLUDE_ROOT}/${header}")
        set(module "${header}")  # a whole module: <QtGui>
    elseif(header MATCHES "^Q[A-Za-z]+$")
        if(EXISTS "${QT_INCLUDE_ROOT}/QtCore/${header}")
            set(module QtCore)
        else()
            file(GLOB providers "${QT_INCLUDE_ROOT}/Qt*/${header}")
            if(providers)
                list(GET providers 0 provider)
                get_filename_component(dir "${provider}" DIRECTORY)
                get_filename_component(module "${dir}" NAME)
            endif()
        endif()
    endif()
    set(${out} "${module}" PARENT_SCOPE)
endfunction()

set(violations)
set(checked 0)
foreach(layer IN LISTS layers)
    if(NOT layer MATCHES "^([a-z_]+): *([a-z_ ]*) *\\| *([A-Za-z ]*)$")
        message(FATAL_ERROR "check_layering: bad layer line: ${layer}")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    set(folders_text "${CMAKE_MATCH_2}")
    set(modules_text "${CMAKE_MATCH_3}")
    string(REGEX MATCHALL "[a-z_]+" allowed_folders "${folders_text}")
    string(REGEX MATCHALL "[A-Za-z]+" allowed_modules "${modules_text}")

    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        math(EXPR checked "${checked} + 1")
        get_filename_component(file_dir "${file}" DIRECTORY)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        # One list element per line: the characters that mean something to a
        # CMake list are no part of an include and become blanks first.
        file(READ "${file}" content)
        string(REGEX REPLACE "[][;\\]" " " content "${content}")
        string(REPLACE "\n" ";" lines "${content}")
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
                continue()
            endif()
            set(quoted "${CMAKE_MATCH_1}")
            set(header "${CMAKE_MATCH_2}")
            if(quoted STREQUAL "<")
                set(where "src/${shown}:${number}: #include <${header}>")
            else()
                set(where "src/${shown}:${number}: #include \"${header}\"")
            endif()

            # A Qt header: its module must be one the folder may use.
            qt_module_of("${header}" module)
            if(module)
                if(NOT module IN_LIST allowed_modules)
                    list(APPEND violations "${where}: ${folder}/ may not use ${module}")
                endif()
                continue()
            endif()

            # A project header, found as the compiler finds it.
            set(found "")
            set(search ${include_roots})
            if(quoted STREQUAL "\"")
                list(PREPEND search "${file_dir}")
            endif()
            foreach(root IN LISTS search)
                if(EXISTS "${root}/${header}")
                    get_filename_component(found "${root}/${header}" REALPATH)
                    break()
                endif()
            endforeach()
            if(NOT found)
                if(quoted STREQUAL "\"")
                    list(APPEND violations "${where}: no such header below src/")
                endif()
                continue()  # <vector>, <unistd.h>: the system's own
            endif()
            project_folder_of("${found}" target_folder)
            if(NOT target_folder IN_LIST allowed_folders)
                list(APPEND violations
                    "${where}: ${folder}/ may not include from ${target_folder}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "check_layering: no source file found below ${SOURCE_DIR}")
endif()
if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
message(STATUS "check_layering: ${checked} files keep to their layers")
