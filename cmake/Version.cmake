# Writes the build's version header (cmake -P, on every build): the project's version, and from a
# git checkout anywhere but at that version's tag, the commit after a "+" as well
# (0.2.0+3.g1a2b3c4, ".dirty" with uncommitted changes), so a developer's build never passes for
# the release. Only a changed version rewrites the header, so nothing recompiles needlessly.
#   -DPROJECT_VERSION=X.Y.Z -DSOURCE_DIR=... -DOUTPUT=.../BuildVersion.hpp
set(version ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
    execute_process(
        COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --tags --match "v[0-9]*" --long
                --dirty --always
        OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
        if(described MATCHES "^v${PROJECT_VERSION}-0-g[0-9a-f]+$")
            # Exactly the release.
        elseif(described MATCHES "^v${PROJECT_VERSION}-([0-9]+)-(g[0-9a-f]+)(-dirty)?$")
            set(version "${PROJECT_VERSION}+${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
            if(CMAKE_MATCH_3)
                string(APPEND version ".dirty")
            endif()
        else()
            # No tag of this version yet: the commit alone.
            string(REGEX REPLACE "^.*-g([0-9a-f]+)" "\\1" described "${described}")
            string(REPLACE "-dirty" ".dirty" described "${described}")
            set(version "${PROJECT_VERSION}+g${described}")
        endif()
    endif()
endif()
set(content "// Written by cmake/Version.cmake at build time.\n#pragma once\n#define BLOCKFIELD_VERSION \"${version}\"\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
    file(WRITE ${OUTPUT} "${content}")
endif()
