# The configure checks the top CMakeLists.txt runs over the product folders once every library is
# declared. They need no compiler and no Qt, so that tests/cmake can run them on small trees of its own.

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

# Stops the configure step at the first file that has a line matching regex (minus the lines matching
# allowed, if given), naming the file, why it may not ("is widget-free logic") and the line. Include
# lines are judged by the path as written: kcv_check_include_paths holds every product folder to paths
# from the repository root. A changed file is checked again at the next build.
function(kcv_reject_lines files regex allowed why)
    foreach(f ${files})
        file(STRINGS ${f} hits REGEX "${regex}")
        if(allowed)
            list(FILTER hits EXCLUDE REGEX "${allowed}")
        endif()
        if(hits)
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
            list(GET hits 0 first)
            message(FATAL_ERROR "${rel} ${why} but has: ${first}")
        endif()
    endforeach()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
endfunction()

# kcv_check_include_paths(folder... [PRIVATE family...])
# Our own headers are included from the repository root: in the product folders a quoted include
# starts with one of those folders, and no include has a "." or ".." step. The compiler would find
# "ui/Pane.h" beside the including file and "../skin/SkinButton.h" wherever the steps lead, so the
# checks that read an include's path as written (widget-free logic, the player's layers) could not
# see where either goes. Test folders include their own helpers by name and are not product folders.
# A header whose name ends in "_p.h" is private to its family, a folder and the start of its files'
# names that PRIVATE names (platform/AtomicFile: platform/AtomicFile*.cpp and *.h): no other file
# includes it, and a private header of no family named there stops the configure step. Checked when
# the build is configured.
function(kcv_check_include_paths)
    cmake_parse_arguments(ARG "" "" "PRIVATE" ${ARGN})
    set(folders ${ARG_UNPARSED_ARGUMENTS})
    set(globs)
    foreach(folder ${folders})
        list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    endforeach()
    file(GLOB_RECURSE files ${globs})
    list(JOIN folders "|" tops)
    set(include "^[ \t]*#[ \t]*include[ \t]*")
    # A step of a path that is neither "." nor "..".
    set(name "([^\"/.][^\"/]*|\\.[^\"/.][^\"/]*|\\.\\.[^\"/]+)")
    kcv_reject_lines("${files}" "${include}(\"|<([^>]*/)?\\.\\.?/)" "${include}\"(${tops})(/${name})+\""
        "includes from the repository root")

    # Each family's files, and the rest, which may include none of its private headers.
    foreach(f ${files})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        set(claimed FALSE)
        foreach(family ${ARG_PRIVATE})
            string(MAKE_C_IDENTIFIER "${family}" key)
            # Of the family: its folder, and a name that starts as the family's (no folder below).
            set(rest "/")
            string(FIND "${rel}" "${family}" at)
            if(at EQUAL 0)
                string(LENGTH "${family}" length)
                string(SUBSTRING "${rel}" ${length} -1 rest)
            endif()
            if(rest MATCHES "/")
                list(APPEND outside_${key} ${f})
            else()
                set(claimed TRUE)
            endif()
        endforeach()
        if(rel MATCHES "_p\\.h$" AND NOT claimed)
            message(FATAL_ERROR "${rel} is a private header (\"_p.h\") of no family that PRIVATE names")
        endif()
    endforeach()
    foreach(family ${ARG_PRIVATE})
        string(MAKE_C_IDENTIFIER "${family}" key)
        get_filename_component(stem ${family} NAME)
        kcv_reject_lines("${outside_${key}}" "#[ \t]*include[ \t]*[<\"]([^\">]*/)?${stem}[^/\">]*_p\\.h[\">]" ""
            "is not of ${family}*, whose \"_p.h\" headers are its own,")
    endforeach()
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
        # CMake's expressions know no word boundary: QWidget stands alone when no name character is
        # beside it.
        set(include "#[ \t]*include[ \t]*")
        set(word "(^|[^A-Za-z0-9_])")
        set(end "([^A-Za-z0-9_]|$)")
        kcv_reject_lines("${files}"
            "${include}<QtWidgets/|${include}<Q[A-Za-z]*Widget>|${include}[<\"](skin|[a-z]+/ui)/|${word}QWidget${end}"
            "" "is widget-free logic")
    endforeach()
endfunction()

# Nothing below the player reaches up into it: no product folder but player/ includes "player/..."
# headers, player/commands, which the player links, includes only its own, and no folder of the
# player but player/mainwindow (its dialogs, engine, map and any folder added beside them) includes
# player/mainwindow. Tests, bench and fuzz programs are not product folders. Checked when the build is
# configured.
function(kcv_check_player_includes)
    foreach(folder ${ARGN} player/commands)
        if(folder STREQUAL "player")
            continue()
        endif()
        file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        set(allowed "")
        if(folder STREQUAL "player/commands")
            set(allowed "#[ \t]*include[ \t]*[<\"]player/commands/")
        endif()
        kcv_reject_lines("${files}" "#[ \t]*include[ \t]*[<\"]player/" "${allowed}" "lies below the player")
    endforeach()
    # Inside the player the arrows point down too: what serves the main window never includes it.
    if("player" IN_LIST ARGN)
        file(GLOB folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/player/*)
        foreach(folder ${folders})
            if(NOT IS_DIRECTORY ${folder} OR folder MATCHES "/mainwindow$")
                continue()
            endif()
            file(GLOB_RECURSE files ${folder}/*.cpp ${folder}/*.h)
            kcv_reject_lines("${files}" "#[ \t]*include[ \t]*[<\"]player/mainwindow/" "" "lies below the main window")
        endforeach()
    endif()
endfunction()

# The values a text writes (kcv_check_single_writer, whose forms it reads): the single-line forms,
# the forms whose value is the last name they match, and every value a bound choice may pick.
function(kcv_written_values text out)
    set(values)
    foreach(form IN LISTS forms)
        string(REGEX MATCHALL "${form}" found "${text}")
        foreach(hit IN LISTS found)
            string(REGEX MATCH "${name}" hit "${hit}")
            list(APPEND values ${hit})
        endforeach()
    endforeach()
    foreach(form IN LISTS lastForms)
        string(REGEX MATCHALL "${form}" found "${text}")
        foreach(hit IN LISTS found)
            if(NOT hit MATCHES "${constWord}" AND NOT hit MATCHES "${keywordStart}")
                string(REGEX MATCH "${name}$" hit "${hit}")
                list(APPEND values ${hit})
            endif()
        endforeach()
    endforeach()
    string(REGEX MATCHALL "${choiceForm}" found "${text}")
    foreach(hit IN LISTS found)
        if(NOT hit MATCHES "${constWord}")
            string(FIND "${hit}" "?" at)
            string(SUBSTRING "${hit}" ${at} -1 choices)
            string(REGEX MATCHALL "${before}${name}" chosen "${choices}")
            foreach(value IN LISTS chosen)
                string(REGEX MATCH "${name}" value "${value}")
                list(APPEND values ${value})
            endforeach()
        endif()
    endforeach()
    set(${out} ${values} PARENT_SCOPE)
endfunction()

# Keeps the line just read (kcv_check_single_writer's "line") as the nearest of the statement's lines
# before the next one, or forgets them all where it ends the statement.
macro(kcv_remember_statement_line)
    if(joinLines)
        if(line MATCHES "${statementEnd}")
            set(before4)
            set(before3)
            set(before2)
            set(before1)
        else()
            set(before4 "${before3}")
            set(before3 "${before2}")
            set(before2 "${before1}")
            string(STRIP "${line}" before1)
        endif()
    endif()
endmacro()

# kcv_check_single_writer(FOLDERS folder... [WRITERS folder value... ...])
# Each program-wide value (a g_ name a header declares extern) is assigned in one folder only: the
# folder of that header, or the one WRITERS names for it where the header lies lower so that readers
# below the writer can see it. A folder is the nearest one with a CMakeLists.txt of its own, so
# player/commands is not player. Tests, benchmarks and
# fuzz targets set values to arrange their cases and are not looked at, nor is the start value the
# definition beside the declaring header gives (ProgramState.cpp's reset). Checked when the build is
# configured, one pass over the files; an assignment is "=" (also when the value follows on the next
# line), a compound assignment, "++", "--", "<<", a changing call of a Qt string or container
# (append, removeAt, takeAt, clear, ...), std::exchange or std::swap (either argument), the address
# taken or a reference not to const bound to it, made to the value or to an element or field of it
# (g_Rects[i].left = 0); a write the formatter breaks over lines is read with the lines of its
# statement before it. A write through a pointer or reference that reaches the value another way (a
# call's reference parameter) is not seen.
function(kcv_check_single_writer)
    cmake_parse_arguments(ARG "" "" "FOLDERS;WRITERS" ${ARGN})
    set(globs)
    set(lists)
    foreach(dir ${ARG_FOLDERS})
        list(APPEND globs ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND lists ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    endforeach()
    file(GLOB_RECURSE files ${globs})
    file(GLOB_RECURSE subLists ${lists})
    # The folders with a build file of their own, deepest first, as one alternative.
    set(folders)
    foreach(l ${subLists})
        get_filename_component(d ${l} DIRECTORY)
        file(RELATIVE_PATH d ${PROJECT_SOURCE_DIR} ${d})
        list(APPEND folders ${d})
    endforeach()
    list(SORT folders ORDER DESCENDING)
    list(JOIN folders "|" folders)

    # The kinds of write, each an expression of its own (CMake's expressions hold at most nine groups).
    # A value is written through its own name or through what it holds: an element and its fields
    # (g_Rects[i].left = 0, g_Counts[i]++), by a changing call of Qt's strings and containers, by "<<"
    # (a list's append), or by taking its address. An assignment may go on in the next line after "=".
    set(name "g_[A-Za-z0-9_]+")
    set(before "(^|[^A-Za-z0-9_.])")
    set(part "(\\[[^=]*\\]|\\.[A-Za-z_][A-Za-z0-9_]*)*")
    set(declaration "^extern[^(]*[ \t*&](${name})")
    set(changers "clear|append|prepend|insert|remove|removeAt|removeOne|removeAll|removeFirst|removeLast|removeIf")
    string(APPEND changers "|take|takeAt|takeFirst|takeLast|erase|emplace|emplaceBack|emplace_back|push_back")
    string(APPEND changers "|push_front|pop_back|pop_front|replace|resize|fill|chop|truncate|swap|move|sort")
    string(APPEND changers "|setNum|squeeze")
    set(forms
        "${before}${name}${part}[ \t]*([-+*/%|&^]?|<<|>>)=([^=]|$)"
        "\\+\\+[ \t]*${name}|--[ \t]*${name}|${before}${name}${part}[ \t]*(\\+\\+|--)"
        "${before}${name}${part}[ \t]*<<([^<=]|$)"
        "${before}${name}${part}\\.(${changers})\\("
        "(^|[^&A-Za-z0-9_])&${name}"
        "(^|[^A-Za-z0-9_])(exchange|qExchange|swap|qSwap)[ \t]*\\([ \t]*${name}")
    # Forms whose value is the last name they match: swap's second argument, and a reference bound to
    # the value or to an element of it ("auto& n = g_Name", "QString& n{g_Name}", "for (auto& r :
    # g_Rects)", a lambda's "[&n = g_Name]"); a reference to const is no write.
    # A reference made with parentheses ("auto& n(g_Name)") is told from a call after "&&" by
    # starting the statement with its type; a statement that starts with a keyword is no declaration.
    set(lastForms
        "(^|[^A-Za-z0-9_])(swap|qSwap)[ \t]*\\([^,()]*,[ \t]*${name}"
        "(^|[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_:<>,* \t]*)?&&?[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*(=|{|:)[ \t]*${name}"
        "(^|[;{}])[ \t]*[A-Za-z_][A-Za-z0-9_:<>,* \t]*[A-Za-z0-9_>][ \t]*&&?[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\\([ \t]*${name}")
    set(keywordStart "^[;{}]?[ \t]*(return|co_return|throw|case|else|delete|new|sizeof|decltype)[^A-Za-z0-9_]")
    # A reference bound to one of the values a "?:" chooses: every value after the "?" counts.
    set(choiceForm
        "(^|[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_:<>,* \t]*)?&&?[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*(=|{|\\()[^;?]*\\?[^;]*")
    set(constWord "(^|[^A-Za-z0-9_])const([^A-Za-z0-9_]|$)")
    # A write the formatter breaks over lines (after a binding's "=", "(", "{" or ":", between swap's
    # arguments, inside a choice) is read as its statement: the lines before it since the last ";" or
    # "}" ending a line, joined to the line that names the value. Files with a line that may continue
    # one (a value first on the line, maybe after an operator, or behind a "?") are read whole for it.
    set(continues "^[ \t]*([-=({:,?+*/%|&^<>!][ \t]*)?${name}|\\?[^;]*${name}")
    set(statementEnd "[;}][ \t]*(//.*)?$|^[ \t]*#")

    # One read per file: the declarations and every line that may write a value.
    set(writes)
    set(count 0)
    foreach(f ${files})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        string(REGEX MATCH "^(${folders})/" folder "${rel}")
        set(folder ${CMAKE_MATCH_1})
        file(STRINGS ${f} lines REGEX "g_" ENCODING UTF-8)
        set(joinLines FALSE)
        foreach(line IN LISTS lines)
            if(line MATCHES "${continues}")
                set(joinLines TRUE)
                file(STRINGS ${f} lines ENCODING UTF-8)
                break()
            endif()
        endforeach()
        set(before1)
        set(before2)
        set(before3)
        set(before4)
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*//")
                continue()
            endif()
            if(NOT line MATCHES "g_")
                kcv_remember_statement_line()
                continue()
            endif()
            if(line MATCHES "${declaration}")
                set(value ${CMAKE_MATCH_1})
                if(DEFINED owner_${value})
                    message(FATAL_ERROR "${rel} declares ${value}, which ${declared_${value}} declares already")
                endif()
                set(owner_${value} ${folder})
                set(declared_${value} ${rel})
                kcv_remember_statement_line()
                continue()
            endif()
            kcv_written_values("${line}" hits)
            if(joinLines AND NOT "${before1}" STREQUAL "")
                string(STRIP "${line}" stripped)
                kcv_written_values("${before4} ${before3} ${before2} ${before1} ${stripped}" joined)
                foreach(hit IN LISTS joined)
                    if(line MATCHES "${before}${hit}([^A-Za-z0-9_]|$)")
                        list(APPEND hits ${hit})
                    endif()
                endforeach()
            endif()
            kcv_remember_statement_line()
            # The same line may come again in the file; its place is found by how many came before
            # (where lines are joined, the same text may write in one place and not in another).
            if(hits OR joinLines)
                string(MD5 key "${rel}${line}")
                if(NOT DEFINED seen_${key})
                    set(seen_${key} 0)
                endif()
                math(EXPR seen_${key} "${seen_${key}} + 1")
            endif()
            foreach(hit ${hits})
                string(REGEX MATCH "${name}" value "${hit}")
                math(EXPR count "${count} + 1")
                set(line_${count} "${line}")
                set(occurrence_${count} ${seen_${key}})
                list(APPEND writes "${rel}|${folder}|${value}|${count}")
            endforeach()
        endforeach()
    endforeach()

    # Values declared lower than their writer, as "folder value value ... folder value ...".
    set(folder)
    foreach(item ${ARG_WRITERS})
        if(item MATCHES "^g_")
            if(NOT DEFINED declared_${item})
                message(FATAL_ERROR "WRITERS names ${item}, which no header declares")
            endif()
            set(owner_${item} ${folder})
        else()
            set(folder ${item})
        endif()
    endforeach()

    set(faults)
    foreach(w ${writes})
        string(REPLACE "|" ";" parts "${w}")
        list(GET parts 0 rel)
        list(GET parts 1 folder)
        list(GET parts 2 value)
        list(GET parts 3 index)
        if(NOT DEFINED owner_${value} OR owner_${value} STREQUAL folder)
            continue()
        endif()
        # The definition beside the declaration gives the start value, in its reset too.
        string(REGEX REPLACE "\\.h$" ".cpp" home ${declared_${value}})
        if(rel STREQUAL home)
            continue()
        endif()
        # Only a failure looks for its line: the k-th line of the file that is the same text.
        file(READ ${PROJECT_SOURCE_DIR}/${rel} rest)
        string(REPLACE "\r\n" "\n" rest "\n${rest}\n")
        set(n 0)
        foreach(k RANGE 1 ${occurrence_${index}})
            string(FIND "${rest}" "\n${line_${index}}\n" at)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${rest}" 0 ${at} passed)
            string(REGEX MATCHALL "\n" breaks "${passed}")
            list(LENGTH breaks b)
            string(LENGTH "${line_${index}}" skip)
            math(EXPR at "${at} + ${skip}")
            string(SUBSTRING "${rest}" ${at} -1 rest)
            math(EXPR n "${n} + ${b}")
        endforeach()
        list(APPEND faults "${rel}:${n}: assigns ${value}, which only ${owner_${value}}/ may write")
    endforeach()
    if(faults)
        list(REMOVE_DUPLICATES faults)
        list(JOIN faults "\n" faults)
        message(FATAL_ERROR "A program-wide value is written outside its folder:\n${faults}")
    endif()
    # A changed file is checked again at the next build.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
endfunction()
