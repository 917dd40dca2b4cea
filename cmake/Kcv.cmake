# Shared build rules: one static library per layout folder, tests per folder.

# The precompiled headers: the logic libraries' (kcv_logic_pch) holds Qt Core and the standard library
# only; the libraries that link Qt Widgets take kcv_pch, which adds the painting and widget headers.
# The logic header stops uses, not declarations: a logic file that creates, calls or derives from a
# widget or picture class it does not include fails to build, but Qt Core itself declares QWidget and
# QImage, so a pointer to either builds (kcv_check_widget_free rejects the name QWidget). Every file
# sees the header's own classes without including them, so a missing include of those is not caught.
set(KCV_LOGIC_PCH <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QFile>
    <QtCore/QDir> <QtCore/QFileInfo> <string> <vector> <cstdint> <memory>)
set(KCV_QT_PCH ${KCV_LOGIC_PCH} <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget>)

# Each header is built once and reused by its libraries; the test programs share another one that adds
# GoogleTest (kcv_test_pch, tests/CMakeLists.txt). A header per target cost a compile and some 200 MB
# each; a library (-fPIC) and a program (-fPIE) cannot share one. The compiler takes a header only
# where each macro it was built with is defined alike, so both are built with what every library has
# (Qt Core's; the Qt headers are all under its include folder).
add_library(kcv_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(kcv_pch PUBLIC Qt6::Core)
target_precompile_headers(kcv_pch PRIVATE ${KCV_QT_PCH})
add_library(kcv_logic_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(kcv_logic_pch PUBLIC Qt6::Core)
target_precompile_headers(kcv_logic_pch PRIVATE ${KCV_LOGIC_PCH})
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
    if("Widgets" IN_LIST ARG_QT)
        target_precompile_headers(kcv_${name} REUSE_FROM kcv_pch)
    else()
        target_precompile_headers(kcv_${name} REUSE_FROM kcv_logic_pch)
    endif()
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
        # The network module they load from their own folder is a link to the programs' (tests/CMakeLists.txt).
        set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        target_compile_definitions(${exe} PRIVATE KCV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
            KCV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        target_precompile_headers(${exe} REUSE_FROM kcv_test_pch)
        if(kind STREQUAL "e2e")
            add_test(NAME ${exe} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-e2e $<TARGET_FILE:${exe}>)
            # A serial folder's real windows run alone too: their engines time playback.
            set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 900 RUN_SERIAL ${serial})
        elseif(kind STREQUAL "oracle")
            # One test per binary: discovered tests cannot carry two labels. The binary runs every case
            # of its folder one after another, each starting outside tools, so it gets the time of many.
            add_test(NAME ${exe} COMMAND ${exe})
            set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 1800)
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

# The configure checks (widget-free logic, player includes, one writer per program-wide value); each
# reads the lines of the files, and tests/cmake shows what each stops on trees of its own.
include(${CMAKE_CURRENT_LIST_DIR}/KcvChecks.cmake)
