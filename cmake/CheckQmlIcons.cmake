# Fails when a QML file names an icon that is not bundled.
#
#   cmake -DICONS=<names, comma-separated> -DQML_FILES=<files, comma-separated>
#         -DSTAMP=<file touched on success> -P CheckQmlIcons.cmake
#
# Icons are named by string literals in the value of an `iconName`, `icon` or
# `name` property (not `objectName`, `Accessible.name`, ...): the literal that
# is the whole value, or each branch of a conditional ("a" : "b"). A literal
# compared against (=== "dark") is not a name.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" ICONS "${ICONS}")
string(REPLACE "," ";" QML_FILES "${QML_FILES}")

set(missing "")
foreach(file IN LISTS QML_FILES)
    file(READ "${file}" content)
    # One list entry per line: ';' ends a value like ',' does, and brackets
    # would keep CMake from splitting the list.
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX MATCHALL "(^|[^.A-Za-z0-9_])(iconName|icon|name)[ \t]*:[^,;}]*" values "${line}")
        foreach(value IN LISTS values)
            string(REGEX REPLACE "^[^:]*:" "" value "${value}")
            string(REGEX MATCHALL "(^|[?:])[ \t]*\"[^\"]*\"" literals "${value}")
            foreach(literal IN LISTS literals)
                string(REGEX REPLACE "^[?: \t]*\"([^\"]*)\"$" "\\1" icon "${literal}")
                if(icon STREQUAL "" OR NOT icon MATCHES "^[a-z0-9-]+$")
                    continue()
                endif()
                if(NOT icon IN_LIST ICONS)
                    list(APPEND missing "${file}:${number}: icon \"${icon}\" is not bundled")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(missing)
    list(JOIN missing "\n" report)
    message(FATAL_ERROR "${report}\nAdd the icons to QUORVEL_ICONS in src/ui/Controls/CMakeLists.txt.")
endif()
file(TOUCH "${STAMP}")
