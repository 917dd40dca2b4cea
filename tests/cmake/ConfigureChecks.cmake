# Runs one configure check of cmake/KcvChecks.cmake on small trees of its own: the clean tree must
# configure, and each tree with one seeded break must stop the configure step with the check's message.
#   cmake -DCHECK=include_paths|widget_free|player_includes|single_writer -DCHECKS=<KcvChecks.cmake>
#         -DWORK=<folder>
#         -P ConfigureChecks.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v CHECK CHECKS WORK)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "ConfigureChecks.cmake needs -D${v}=...")
    endif()
endforeach()

set(tree ${WORK}/${CHECK})
set(failures)

# The clean tree of each check: a few folders, each with a build file, and files that come near a
# break without being one.
function(write_clean_tree)
    file(REMOVE_RECURSE ${tree})
    set(head "cmake_minimum_required(VERSION 3.25)\nproject(scratch LANGUAGES NONE)\ninclude(${CHECKS})\n")
    if(CHECK STREQUAL "include_paths")
        file(WRITE ${tree}/CMakeLists.txt
            "${head}kcv_check_include_paths(common player platform PRIVATE platform/AtomicFile)\n")
        file(WRITE ${tree}/common/Logic.h "#pragma once\n#include \"common/Other.h\"\n#include <QtCore/QString>\n"
            "#  include \"player/engine/VlcControl.h\"\n#include \"common/Version.in.h\"\n"
            "// \"ui/Pane.h\" named in a comment, and a commented-out include, are no includes.\n"
            "// #include \"Other.h\"\n")
        file(WRITE ${tree}/player/commands/Command.cpp "#include \"player/commands/Command.h\"\n")
        file(WRITE ${tree}/player/map/MapPage.cpp "#include \"player/map/MapPage.h\"\n")
        # Test folders include their own helpers by name.
        file(WRITE ${tree}/tests/common/Logic_test.cpp "#include \"Helper.h\"\n#include \"../support/TempDir.h\"\n")
        # A family's files include its private headers; others name them only in comments, and a name
        # that merely holds "_p" is no private header.
        file(WRITE ${tree}/platform/AtomicFileSteps_p.h "#pragma once\n#include \"platform/AtomicFile.h\"\n")
        file(WRITE ${tree}/platform/AtomicFile.cpp "#include \"platform/AtomicFile.h\"\n"
            "#include \"platform/AtomicFileSteps_p.h\"\n#include \"platform/AtomicFileFaultHook_p.h\"\n")
        file(WRITE ${tree}/platform/AtomicFileHeld.cpp "#  include <platform/AtomicFileSteps_p.h>\n")
        file(WRITE ${tree}/platform/Other.cpp "#include \"platform/AtomicFile.h\"\n"
            "// \"platform/AtomicFileSteps_p.h\" is named here, not included.\n")
        file(WRITE ${tree}/common/Group_pair.h "#pragma once\n#include \"common/Group_p.hpp\"\n")
    elseif(CHECK STREQUAL "widget_free")
        file(WRITE ${tree}/CMakeLists.txt "${head}add_subdirectory(helper)\nadd_subdirectory(common/ui)\n"
            "add_subdirectory(common)\nkcv_check_widget_free(common)\n")
        file(WRITE ${tree}/common/CMakeLists.txt "add_library(kcv_common INTERFACE)\n"
            "target_link_libraries(kcv_common INTERFACE Qt6::Core)\n")
        file(WRITE ${tree}/common/ui/CMakeLists.txt "add_library(kcv_common_ui INTERFACE)\n"
            "target_link_libraries(kcv_common_ui INTERFACE Qt6::Widgets)\n")
        file(WRITE ${tree}/helper/CMakeLists.txt "add_library(kcv_helper INTERFACE)\n")
        file(WRITE ${tree}/common/Logic.h "#pragma once\n#include <QtCore/QString>\n"
            "// Longer names that hold the widget class's name are no widgets.\n"
            "int m_QWidgetCount = 0\nint kQWidgets = 0\n")
        file(WRITE ${tree}/common/ui/Pane.h "#pragma once\n#include <QtWidgets/QWidget>\nQWidget* pane()\n")
        file(WRITE ${tree}/common/main.cpp "#include <QtWidgets/QApplication>\n")
    elseif(CHECK STREQUAL "player_includes")
        file(WRITE ${tree}/CMakeLists.txt "${head}kcv_check_player_includes(common player)\n")
        file(WRITE ${tree}/common/Name.h "#pragma once\n#include \"common/Other.h\"\n")
        file(WRITE ${tree}/player/Dlg.cpp "#include \"player/engine/VlcControl.h\"\n")
        file(WRITE ${tree}/player/commands/Command.cpp "#include \"player/commands/Other.h\"\n"
            "// The player's \"player/mainwindow\" folder is named here, not included.\n")
        # The main window uses its dialogs, engine and map; they use each other.
        file(WRITE ${tree}/player/mainwindow/PlayerDlg.cpp "#include \"player/dialogs/DlgCopy.h\"\n"
            "#include \"player/map/MapPage.h\"\n")
        file(WRITE ${tree}/player/dialogs/DlgCopy.cpp "#include \"player/engine/VlcControl.h\"\n"
            "#include \"player/dialogs/DlgCopy.h\"\n")
        file(WRITE ${tree}/player/engine/VlcControl.cpp "#include \"player/engine/VlcControl.h\"\n")
        file(WRITE ${tree}/player/map/MapPage.cpp "#include \"player/map/MapPage.h\"\n"
            "// A mainwindow/ include would reach up.\n")
    elseif(CHECK STREQUAL "single_writer")
        file(WRITE ${tree}/CMakeLists.txt "${head}"
            "kcv_check_single_writer(FOLDERS common recordings player WRITERS player g_Root)\n")
        foreach(folder common recordings player)
            file(WRITE ${tree}/${folder}/CMakeLists.txt "")
        endforeach()
        file(WRITE ${tree}/common/State.h
            "#pragma once\nextern int g_Count\nextern QString g_Name\nextern QString g_Root\n")
        file(WRITE ${tree}/common/State.cpp "int g_Count = 0\nQString g_Name\nQString g_Root\n"
            "void reset() { g_Count = 0 }\n")
        file(WRITE ${tree}/common/Count.cpp "void count() { ++g_Count }\n")
        file(WRITE ${tree}/player/Dlg.cpp "void open(const QString& root) { g_Root = root }\n")
        # Reads, comparisons and a comment are no writes. The seeded line is line 5.
        file(WRITE ${tree}/recordings/Scan.cpp "int next() { return g_Count + 1 }\n"
            "bool counted() { return g_Count == 2 || g_Count != 3 || g_Count <= 4 }\n"
            "// g_Count = 5 would be a write\n"
            "QString name() { return g_Name.left(3) + g_Root }\n")
        # Reads of elements and fields, and a value streamed out, are no writes either.
        file(WRITE ${tree}/recordings/Read.cpp "int left() { return g_Rects[0].left + g_Counts[1] }\n"
            "bool same() { return g_Rects[0].left == 1 || g_Counts[i] >= 2 }\n"
            "void show() { out << g_Names; x = g_Names.removed(); y = g_Names.taken }\n"
            "int sum() { return g_Count +\n g_Counts[0] }\n")
        # References to const, copies, exchange's new value and a bitwise and beside a comparison.
        file(WRITE ${tree}/recordings/Refs.cpp "void refs() { const auto& n = g_Name }\n"
            "void refs2() { QString const& n = g_Name }\n"
            "void rows() { for (const RECT& r : g_Rects) use(r) }\n"
            "int old() { return std::exchange(local, g_Count) }\n"
            "void copy() { auto n = g_Name }\n"
            "bool masked() { return flags & mask == g_Count }\n"
            "void refs3() { const auto& n = flag ? g_Name : x }\n"
            "void refs4() { const QString& n(g_Name) }\n"
            "void refs5() { const QString& n\n = g_Name }\n"
            "bool valid() { return ok && check(g_Count) }\n"
            "int pick() { auto n = flag ? g_Count : 0; return n }\n"
            "void also() { ok = ok &&\n (g_Count > 0) }\n"
            # The same, broken over lines as the formatter breaks long ones.
            "void refs6()\n{\n    const QStringList& namesOfTheRecordings =\n        g_Names;\n"
            "    const QStringList& namesOfTheRecordings(\n        g_Names);\n"
            "    for (const RECT& rectangleOfThePane :\n         g_Rects)\n        use(rectangleOfThePane);\n"
            "    QStringList copiedNamesOfTheRecordings =\n        g_Names;\n"
            "    const QString& chosenName =\n        flag ? otherNameOfTheRecording\n             : g_Name;\n"
            "    int masked = mask & check(\n        g_Count);\n"
            "    use(namesOfTheRecordingsOnTheCard,\n        g_Names);\n}\n")
        file(APPEND ${tree}/common/State.h "extern QStringList g_Names\nextern RECT g_Rects[4]\nextern int g_Counts[4]\n")
    else()
        message(FATAL_ERROR "no such check: ${CHECK}")
    endif()
endfunction()

# Configures the tree; out: the result code and the output, white space made single.
function(configure_tree code out)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${tree}/build RESULT_VARIABLE rc
        OUTPUT_VARIABLE text ERROR_VARIABLE text)
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    set(${code} ${rc} PARENT_SCOPE)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

write_clean_tree()
configure_tree(rc text)
if(NOT rc EQUAL 0)
    list(APPEND failures "the clean tree should configure, but: ${text}")
endif()

# expect_stop(what file line message): the clean tree with line added to file stops with message.
function(expect_stop what file line message)
    write_clean_tree()
    file(APPEND ${tree}/${file} "${line}\n")
    configure_tree(rc text)
    string(REGEX REPLACE "[ \t\r\n]+" " " message "${message}")
    if(rc EQUAL 0)
        set(failures ${failures} "${what}: the configure step went on" PARENT_SCOPE)
    else()
        string(FIND "${text}" "${message}" at)
        if(at LESS 0)
            set(failures ${failures} "${what}: no \"${message}\" in: ${text}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

if(CHECK STREQUAL "include_paths")
    foreach(include "#include \"ui/Pane.h\"" "#include \"Other.h\"" "#include \"./ui/Pane.h\""
                    "#include \"../skin/SkinButton.h\"" "#include \"common/../skin/SkinButton.h\""
                    "#include \"common/./Other.h\"" "#include <../skin/SkinButton.h>"
                    "#include \"../player/engine/VlcControl.h\"")
        expect_stop("${include}" common/Logic.h "${include}"
            "common/Logic.h includes from the repository root but has: ${include}")
    endforeach()
    # The player's folders reaching the main window by a relative path.
    foreach(file player/commands/Command.cpp player/map/MapPage.cpp)
        expect_stop("${file} by a relative path" ${file} "#include \"../mainwindow/PlayerDlg.h\""
            "${file} includes from the repository root but has: #include \"../mainwindow/PlayerDlg.h\"")
    endforeach()
    # A private header of the AtomicFile files included elsewhere: another folder, a file of the same
    # folder outside the family, a folder below it, in angle brackets.
    foreach(seed "common/Logic.h|#include \"platform/AtomicFileSteps_p.h\""
                 "platform/Other.cpp|#include \"platform/AtomicFileTemporaries_p.h\""
                 "platform/ui/AtomicFileView.cpp|#include \"platform/AtomicFileFaultHook_p.h\""
                 "player/commands/Command.cpp|# include <platform/AtomicFileSteps_p.h>")
        string(REPLACE "|" ";" seed "${seed}")
        list(GET seed 0 file)
        list(GET seed 1 include)
        expect_stop("${file}: ${include}" ${file} "${include}"
            "${file} is not of platform/AtomicFile*, whose \"_p.h\" headers are its own, but has: ${include}")
    endforeach()
    expect_stop("a private header of no family" common/Cache_p.h "#pragma once"
        "common/Cache_p.h is a private header (\"_p.h\") of no family that PRIVATE names")
elseif(CHECK STREQUAL "widget_free")
    expect_stop("a logic header names QWidget" common/Logic.h "void show(QWidget* parent)"
        "common/Logic.h is widget-free logic but has: void show(QWidget* parent)")
    expect_stop("QWidget first on its line" common/Logic.h "QWidget* owner()"
        "common/Logic.h is widget-free logic but has: QWidget* owner()")
    expect_stop("QWidget last on its line" common/Logic.h "class QWidget"
        "common/Logic.h is widget-free logic but has: class QWidget")
    expect_stop("a Qt Widgets header" common/Logic.h "#include <QtWidgets/QLabel>"
        "common/Logic.h is widget-free logic but has: #include <QtWidgets/QLabel>")
    expect_stop("a widget header by its class" common/Logic.h "#  include <QListWidget>"
        "common/Logic.h is widget-free logic but has: #  include <QListWidget>")
    expect_stop("a skin header" common/Logic.h "#include \"skin/SkinButton.h\""
        "common/Logic.h is widget-free logic but has: #include \"skin/SkinButton.h\"")
    expect_stop("a ui header" common/Logic.h "#include \"settings/ui/DlgOption.h\""
        "common/Logic.h is widget-free logic but has: #include \"settings/ui/DlgOption.h\"")
    expect_stop("links Qt Widgets" common/CMakeLists.txt
        "target_link_libraries(kcv_common INTERFACE Qt6::Widgets)"
        "kcv_common is widget-free logic but links Qt6::Widgets")
    expect_stop("links a ui library through another" common/CMakeLists.txt
        "target_link_libraries(kcv_common INTERFACE kcv_helper)\ntarget_link_libraries(kcv_helper INTERFACE kcv_common_ui)"
        "kcv_common is widget-free logic but links kcv_common_ui")
elseif(CHECK STREQUAL "player_includes")
    expect_stop("a lower folder includes the player" common/Name.h "#include \"player/engine/VlcControl.h\""
        "common/Name.h lies below the player but has: #include \"player/engine/VlcControl.h\"")
    expect_stop("in angle brackets" common/Name.h "# include <player/engine/VlcControl.h>"
        "common/Name.h lies below the player but has: # include <player/engine/VlcControl.h>")
    expect_stop("player/commands reaches the main window" player/commands/Command.cpp
        "#include \"player/mainwindow/PlayerDlg.h\""
        "player/commands/Command.cpp lies below the player but has: #include \"player/mainwindow/PlayerDlg.h\"")
    foreach(file player/dialogs/DlgCopy.cpp player/engine/VlcControl.cpp player/map/MapPage.cpp)
        expect_stop("${file} includes the main window" ${file} "#include \"player/mainwindow/PlayerDlg.h\""
            "${file} lies below the main window but has: #include \"player/mainwindow/PlayerDlg.h\"")
    endforeach()
    expect_stop("a dialog includes the main window in angle brackets" player/dialogs/DlgCopy.cpp
        "#include <player/mainwindow/PlayerDlg.h>"
        "player/dialogs/DlgCopy.cpp lies below the main window but has: #include <player/mainwindow/PlayerDlg.h>")
    expect_stop("a new folder of the player includes the main window" player/overlay/Overlay.cpp
        "#include \"player/mainwindow/PlayerDlg.h\""
        "player/overlay/Overlay.cpp lies below the main window but has: #include \"player/mainwindow/PlayerDlg.h\"")
elseif(CHECK STREQUAL "single_writer")
    foreach(write "g_Count = 3" "g_Count += 1" "g_Count <<= 1" "g_Count++" "--g_Count" "g_Name.append(x)"
                  "int* p = &g_Count" "g_Name[0] = x" "g_Names << x" "g_Names[0] << x" "g_Rects[i].left = 0"
                  "g_Rects[0].top += 2" "g_Counts[i]++" "g_Counts[1] --" "g_Names.removeAt(0)"
                  "g_Names.removeOne(x)" "g_Names.removeAll(x)" "g_Names.takeAt(0)" "g_Names.takeFirst()"
                  "g_Names.erase(it)" "g_Names[0].clear()" "g_Count =\n 3" "std::exchange(g_Count, 0)"
                  "std::swap(g_Name, x)" "std::swap(x, g_Name)" "x.swap(g_Names)" "auto& n = g_Name"
                  "QString& n = g_Name" "QStringList& names{g_Names}" "auto&& n = g_Name" "RECT& r = g_Rects[1]"
                  "for (auto& r : g_Rects) r.left = 0" "[&n = g_Name]() { n.clear() }"
                  "auto& n = flag ? g_Name : x" "QString& n = flag ? x : g_Name" "auto& n(g_Name)"
                  "QStringList &names(g_Names)" "auto& n{flag ? x : g_Name}")
        string(REGEX MATCH "g_[A-Za-z]+" value "${write}")
        expect_stop("${write}" recordings/Scan.cpp "void f() { ${write} }"
            "recordings/Scan.cpp:5: assigns ${value}, which only common/ may write")
    endforeach()
    expect_stop("a reference whose = starts the next line" recordings/Scan.cpp "void f() { auto& n\n = g_Name }"
        "recordings/Scan.cpp:6: assigns g_Name, which only common/ may write")
    # A binding too long for one line, as clang-format breaks it: after its "=", "(", "{" or ":", the
    # value alone on the next line or a choice spread over the lines below.
    foreach(write "QStringList& namesOfTheRecordings =\n        g_Names" "QStringList& namesOfTheRecordings(\n        g_Names)"
                  "QStringList& namesOfTheRecordings{\n        g_Names}" "RECT& rectangleOfTheFrontPane =\n        g_Rects[1]"
                  "for (RECT& rectangleOfThePane :\n         g_Rects)\n        use()"
                  "QStringList& namesOfTheRecordings =\n        flag ? x : g_Names"
                  "QStringList& namesOfTheRecordings =\n        flag ? otherNamesOfTheRecordings\n             : g_Names"
                  "std::swap(namesOfTheRecordingsOnTheCard,\n              g_Names)")
        string(REGEX MATCH "g_[A-Za-z]+" value "${write}")
        string(FIND "${write}" "${value}" at)
        string(SUBSTRING "${write}" 0 ${at} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks n)
        math(EXPR n "7 + ${n}")
        expect_stop("${write}" recordings/Scan.cpp "void f()\n{\n    ${write};\n}"
            "recordings/Scan.cpp:${n}: assigns ${value}, which only common/ may write")
    endforeach()
    # Where the same line writes in one place and only reads in another, the place named is the write's.
    expect_stop("a broken binding behind the same line that copies" recordings/Refs.cpp
        "void f()\n{\n    QStringList& namesOfTheRecordings =\n        g_Names;\n}"
        "recordings/Refs.cpp:37: assigns g_Names, which only common/ may write")
    expect_stop("a value its WRITERS folder owns" common/Count.cpp "void root() { g_Root.clear() }"
        "common/Count.cpp:2: assigns g_Root, which only player/ may write")
    expect_stop("a value declared twice" recordings/Scan.cpp "extern int g_Count"
        "recordings/Scan.cpp declares g_Count, which common/State.h declares already")
endif()

if(failures)
    list(JOIN failures "\n" failures)
    message(FATAL_ERROR "${failures}")
endif()
