# Shared build rules: one static library per layout folder, tests per folder.

set(KCV_QT_PCH <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QFile>
    <QtCore/QDir> <QtCore/QFileInfo> <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget> <string> <vector>
    <cstdint> <memory>)

# The precompiled header is built once and reused by every library (kcv_pch); the test programs share
# another one that adds GoogleTest (kcv_test_pch, tests/CMakeLists.txt). A header per target cost a
# compile and some 200 MB each; a library (-fPIC) and a program (-fPIE) cannot share one. The compiler
# takes a header only where each macro it was built with is defined alike, so kcv_pch is built with
# what every library has (Qt Core's; the Qt headers are all under its include folder).
add_library(kcv_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(kcv_pch PUBLIC Qt6::Core)
target_precompile_headers(kcv_pch PRIVATE ${KCV_QT_PCH})
# A header the compiler cannot use is a warning, not a silent slow build.
add_compile_options(-Winvalid-pch)

# kcv_resolve_libs(out name...)
# The targets the names stand for, in order: a target or an imported name (Qt6::Core) as it is, any
# other name as its folder's library (common -> kcv_common).
function(kcv_resolve_libs out)
    set(libs)
    foreach(l ${ARGN})
        if(TARGET ${l} OR l MATCHES "::")
            list(APPEND libs ${l})
        else()
            list(APPEND libs kcv_${l})
        endif()
    endforeach()
    set(${out} ${libs} PARENT_SCOPE)
endfunction()

# kcv_library(name [DEPENDS lib...] [QT module...] [SUBDIRS folder...])
# Every .cpp in the folder (and in the SUBDIRS named) becomes part of the library; the repository root
# is the include root of everything ("common/FileFunctions.h").
function(kcv_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;QT;EXTRA;SUBDIRS" ${ARGN})
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(sub ${ARG_SUBDIRS})
        list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    # main.cpp belongs to the folder's program, not to its library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(kcv_${name} STATIC ${sources} ${ARG_EXTRA})
    target_include_directories(kcv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set(qt Qt6::Core)
    foreach(m ${ARG_QT})
        list(APPEND qt Qt6::${m})
    endforeach()
    kcv_resolve_libs(deps ${ARG_DEPENDS})
    target_link_libraries(kcv_${name} PUBLIC ${qt} ${deps})
    target_precompile_headers(kcv_${name} REUSE_FROM kcv_pch)
endfunction()

# kcv_tests(folder [SERIAL filter] LIBS lib...)
#   SERIAL: the unit tests the GoogleTest filter names ("Suite.*:Other.Case") run alone, and so do the
#   folder's real windows: they drive the real media engine, which times playback. The rest run in
#   parallel.
# tests/<folder>/*_test.cpp          -> test_<folder>          label <folder>
# tests/<folder>/*_oracle_test.cpp   -> test_<folder>_oracle   labels <folder>;oracle (outside checkers)
# tests/<folder>/*_e2e_test.cpp      -> test_<folder>_e2e      labels <folder>;e2e (real windows, Xvfb)
function(kcv_tests folder)
    cmake_parse_arguments(ARG "" "SERIAL" "LIBS" ${ARGN})
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    file(GLOB oracle CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_oracle_test.cpp)
    file(GLOB e2e CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_e2e_test.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
    set(unit ${all})
    if(oracle)
        list(REMOVE_ITEM unit ${oracle})
    endif()
    if(e2e)
        list(REMOVE_ITEM unit ${e2e})
    endif()
    kcv_resolve_libs(libs kcv_test_support ${ARG_LIBS})
    foreach(kind unit oracle e2e)
        if(NOT ${kind})
            continue()
        endif()
        if(kind STREQUAL "unit")
            set(exe test_${folder})
            set(labels ${folder})
        else()
            set(exe test_${folder}_${kind})
            set(labels "${folder};${kind}")
        endif()
        add_executable(${exe} ${${kind}} ${helpers})
        target_link_libraries(${exe} PRIVATE ${libs})
        target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
        set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        target_compile_definitions(${exe} PRIVATE KCV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
            KCV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        target_precompile_headers(${exe} REUSE_FROM kcv_test_pch)
        if(kind STREQUAL "e2e")
            add_test(NAME ${exe} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-e2e $<TARGET_FILE:${exe}>)
            # A serial folder's real windows run alone too: their engines time playback.
            set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 900 RUN_SERIAL ${serial})
        elseif(kind STREQUAL "oracle")
            # One test per binary: discovered tests cannot carry two labels.
            add_test(NAME ${exe} COMMAND ${exe})
            set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 900)
        elseif(serial)
            gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}"
                PROPERTIES LABELS "${labels}" TIMEOUT 300 RUN_SERIAL TRUE)
            gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL}"
                PROPERTIES LABELS "${labels}" TIMEOUT 300)
        else()
            gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                PROPERTIES LABELS "${labels}" TIMEOUT 300)
        endif()
    endforeach()
endfunction()

# The logic libraries never reach Widgets, the skin or the window half of the stand-in layer, neither
# through what they link nor through what they include. Checked when the build is configured.
function(kcv_collect_links target out)
    set(seen ${${out}})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(props INTERFACE_LINK_LIBRARIES)
    else()
        set(props LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(prop ${props})
        get_target_property(links ${target} ${prop})
        if(NOT links)
            continue()
        endif()
        foreach(l ${links})
            if(l MATCHES "^\\$<" OR l IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${l})
            if(TARGET ${l})
                kcv_collect_links(${l} seen)
            endif()
        endforeach()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kcv_check_widget_free)
    foreach(lib ${ARGN})
        set(links)
        kcv_collect_links(kcv_${lib} links)
        foreach(l ${links})
            if(l MATCHES "^(Qt6::Widgets|kcv_skin|kcv_.*_ui)$")
                message(FATAL_ERROR "kcv_${lib} is widget-free logic but links ${l}")
            endif()
        endforeach()
        # The library's folder is where it is declared (player_commands lives in player/commands).
        get_target_property(dir kcv_${lib} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
        file(GLOB_RECURSE files ${dir}/*.cpp ${dir}/*.h)
        list(FILTER files EXCLUDE REGEX "/${folder}/(ui|glyphgen)/|/main\\.cpp$")
        foreach(f ${files})
            file(STRINGS ${f} hits REGEX "#include[ \t]*<QtWidgets/|#include[ \t]*<Q[A-Za-z]*Widget>|\\bQWidget\\b|#include[ \t]*\"(skin|[a-z]+/ui)/")
            if(hits)
                file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
                list(GET hits 0 first)
                message(FATAL_ERROR "${rel} is widget-free logic but has: ${first}")
            endif()
        endforeach()
        # A changed file is checked again at the next build.
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
    endforeach()
endfunction()

# Nothing below the player reaches up into it: no product folder but player/ includes "player/..."
# headers, and player/commands, which the player links, includes only its own. Tests, bench and fuzz
# programs are not product folders. Checked when the build is configured.
function(kcv_check_player_includes)
    foreach(folder ${ARGN} player/commands)
        if(folder STREQUAL "player")
            continue()
        endif()
        file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        foreach(f ${files})
            file(STRINGS ${f} hits REGEX "#include[ \t]*\"player/")
            if(folder STREQUAL "player/commands")
                list(FILTER hits EXCLUDE REGEX "#include[ \t]*\"player/commands/")
            endif()
            if(hits)
                file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
                list(GET hits 0 first)
                message(FATAL_ERROR "${rel} lies below the player but has: ${first}")
            endif()
        endforeach()
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
    endforeach()
endfunction()
