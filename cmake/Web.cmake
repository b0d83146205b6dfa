# The browser build of `blockfield`: blockfield.js and blockfield.wasm, the assets (as
# web/pack-assets.py packs them) and the font in blockfield.data (fetched by the page before main
# runs), and the page from web/ beside them. The data folder is an IndexedDB-backed folder that
# web/data-folder.js mounts.
set(BLOCKFIELD_WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
file(GLOB_RECURSE BLOCKFIELD_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB_RECURSE BLOCKFIELD_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*)

# The whole font collection is 5 MB, two thirds of the download; the page carries its first face
# cut down to the characters the game can write (ASCII and every character of the assets and
# the sources), about 100 kB. It is packed at the path the settings name, so the game opens it
# as on the desktop.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(BLOCKFIELD_PYFTSUBSET pyftsubset REQUIRED)
set(BLOCKFIELD_WEB_FONT_TEXT ${CMAKE_BINARY_DIR}/font/characters.txt)
set(BLOCKFIELD_WEB_FONT_SUBSET ${CMAKE_BINARY_DIR}/font/wqy-microhei.ttf)
add_custom_command(OUTPUT ${BLOCKFIELD_WEB_FONT_SUBSET}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/font-text.py ${BLOCKFIELD_WEB_FONT_TEXT}
            ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/src
    COMMAND ${BLOCKFIELD_PYFTSUBSET} ${BLOCKFIELD_WEB_FONT} --font-number=0
            --text-file=${BLOCKFIELD_WEB_FONT_TEXT} --drop-tables+=FFTM
            --output-file=${BLOCKFIELD_WEB_FONT_SUBSET}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/font-text.py ${BLOCKFIELD_WEB_FONT} ${BLOCKFIELD_WEB_ASSETS}
            ${BLOCKFIELD_WEB_SOURCES}
    COMMENT "The font cut down to the game's characters"
    VERBATIM)
add_custom_target(blockfield_font DEPENDS ${BLOCKFIELD_WEB_FONT_SUBSET})
add_dependencies(blockfield blockfield_font)
# The assets as the page downloads them: compact JSON, Ogg music, no developers' files.
find_program(BLOCKFIELD_OGGENC oggenc REQUIRED)
set(BLOCKFIELD_WEB_PACKED ${CMAKE_BINARY_DIR}/packed-assets)
set(BLOCKFIELD_WEB_PACKED_STAMP ${CMAKE_BINARY_DIR}/packed-assets.stamp)
add_custom_command(OUTPUT ${BLOCKFIELD_WEB_PACKED_STAMP}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/pack-assets.py ${CMAKE_SOURCE_DIR}/assets
            ${BLOCKFIELD_WEB_PACKED} ${BLOCKFIELD_OGGENC}
    COMMAND ${CMAKE_COMMAND} -E touch ${BLOCKFIELD_WEB_PACKED_STAMP}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/pack-assets.py ${BLOCKFIELD_WEB_ASSETS}
    COMMENT "The assets packed for the page"
    VERBATIM)
add_custom_target(blockfield_packed_assets DEPENDS ${BLOCKFIELD_WEB_PACKED_STAMP})
add_dependencies(blockfield blockfield_packed_assets)
set(BLOCKFIELD_WEB_PAGE
    ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
    ${CMAKE_SOURCE_DIR}/web/page.css)

set_target_properties(blockfield PROPERTIES SUFFIX .js)
target_link_options(blockfield PRIVATE
    # A browser's page only: no code for Node.js or workers.
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -lidbfs.js
    # SDL's audio calls these JavaScript helpers from its inline scripts, which the linker
    # cannot see (the list is in a file: a $ does not survive make and the shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-js-helpers.json"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/data-folder.js"
    "SHELL:--preload-file ${BLOCKFIELD_WEB_PACKED}@/assets"
    "SHELL:--preload-file ${BLOCKFIELD_WEB_FONT_SUBSET}@${BLOCKFIELD_WEB_FONT}")
# The packed files are inputs of the link.
set_property(TARGET blockfield APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/data-folder.js ${CMAKE_SOURCE_DIR}/web/sdl-js-helpers.json
    ${BLOCKFIELD_WEB_PACKED_STAMP} ${BLOCKFIELD_WEB_FONT_SUBSET})
# Every file the page fetches gets its Brotli and gzip copy beside it, for a host to send
# instead (web/serve.py does; docs/web.md, "Hosting").
find_program(BLOCKFIELD_BROTLI brotli REQUIRED)
find_program(BLOCKFIELD_GZIP gzip REQUIRED)
function(blockfield_precompress out_commands)
    set(commands)
    foreach(file IN LISTS ARGN)
        list(APPEND commands
            COMMAND ${BLOCKFIELD_BROTLI} --best --force --no-copy-stat --output=${file}.br ${file}
            COMMAND ${BLOCKFIELD_GZIP} --best --no-name --keep --force ${file})
    endforeach()
    set(${out_commands} ${commands} PARENT_SCOPE)
endfunction()
set(BLOCKFIELD_WEB_OUT $<TARGET_FILE_DIR:blockfield>)
blockfield_precompress(BLOCKFIELD_GAME_PRECOMPRESS ${BLOCKFIELD_WEB_OUT}/blockfield.js
    ${BLOCKFIELD_WEB_OUT}/blockfield.wasm ${BLOCKFIELD_WEB_OUT}/blockfield.data)
add_custom_command(TARGET blockfield POST_BUILD ${BLOCKFIELD_GAME_PRECOMPRESS}
    COMMENT "The game's files compressed for serving" VERBATIM)
set(BLOCKFIELD_WEB_PAGE_COPIES)
foreach(file IN LISTS BLOCKFIELD_WEB_PAGE)
    get_filename_component(name ${file} NAME)
    list(APPEND BLOCKFIELD_WEB_PAGE_COPIES ${BLOCKFIELD_WEB_OUT}/${name})
endforeach()
blockfield_precompress(BLOCKFIELD_PAGE_PRECOMPRESS ${BLOCKFIELD_WEB_PAGE_COPIES})
# Copied on every build, so a change to the page needs no relink.
add_custom_target(blockfield_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BLOCKFIELD_WEB_PAGE} ${BLOCKFIELD_WEB_OUT}
    ${BLOCKFIELD_PAGE_PRECOMPRESS}
    COMMENT "The page beside the game"
    VERBATIM)
