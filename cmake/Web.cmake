# The browser build of `blockfield`: blockfield.js and blockfield.wasm, the assets and the font
# packed into blockfield.data (fetched by the page before main runs), and the page from web/
# beside them. The data folder is an IndexedDB-backed folder that web/data-folder.js mounts.
set(BLOCKFIELD_WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
file(GLOB_RECURSE BLOCKFIELD_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(BLOCKFIELD_WEB_PAGE
    ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
    ${CMAKE_SOURCE_DIR}/web/page.css)

set_target_properties(blockfield PROPERTIES SUFFIX .js)
target_link_options(blockfield PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -lidbfs.js
    # SDL's audio calls these JavaScript helpers from its inline scripts, which the linker
    # cannot see (the list is in a file: a $ does not survive make and the shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-js-helpers.json"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/data-folder.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${BLOCKFIELD_WEB_FONT}@${BLOCKFIELD_WEB_FONT}")
# The packed files are inputs of the link.
set_property(TARGET blockfield APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/data-folder.js ${CMAKE_SOURCE_DIR}/web/sdl-js-helpers.json
    ${BLOCKFIELD_WEB_ASSETS} ${BLOCKFIELD_WEB_FONT})
# Copied on every build, so a change to the page needs no relink.
add_custom_target(blockfield_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BLOCKFIELD_WEB_PAGE}
            $<TARGET_FILE_DIR:blockfield>
    COMMENT "The page beside the game")
