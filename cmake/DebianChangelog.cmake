# The Debian package's changelog (cmake -P): each release of CHANGELOG.md as an entry of
# Debian's form, its lines as the entry's items, signed at noon UTC of the release's date.
#   -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=blockfield -DMAINTAINER="Name <address>"
file(STRINGS ${INPUT} lines)
set(out "")
set(entry "")
set(item "")
macro(end_item)
    if(item)
        string(APPEND entry "  * ${item}\n")
        set(item "")
    endif()
endmacro()
macro(end_release)
    end_item()
    if(version)
        execute_process(COMMAND date -u -R -d "${date} 12:00"
                        OUTPUT_VARIABLE signed OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND out "${PACKAGE} (${version}) unstable; urgency=medium\n\n${entry}\n"
                          " -- ${MAINTAINER}  ${signed}\n\n")
    endif()
    set(entry "")
endmacro()
foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
        end_release()
        set(version ${CMAKE_MATCH_1})
        set(date ${CMAKE_MATCH_2})
    elseif(NOT version)
        # The file's own introduction.
    elseif(line MATCHES "^- (.*)$")
        end_item()
        set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.*)$" AND item)
        string(APPEND item "\n    ${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
        # A release's summary line is an item of its own.
        end_item()
        set(item "${line}")
    endif()
endforeach()
end_release()
file(WRITE ${OUTPUT} "${out}")
