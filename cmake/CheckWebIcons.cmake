# The page's icons (web/icons/) are drawn from the art by blockfield_draw_icons; this draws
# them again (cmake -P) and fails when a committed one no longer matches its art.
#   cmake -DTOOL=... -DASSETS=... -DICONS=... -DOUT=... -P CheckWebIcons.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} ${ASSETS} ${OUT} 192 512 512m RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
    message(FATAL_ERROR "blockfield_draw_icons failed: ${drawn}")
endif()
foreach(pair "192x192/apps/blockfield.png=icon-192.png" "512x512/apps/blockfield.png=icon-512.png"
        "512x512/apps/blockfield-maskable.png=icon-maskable-512.png")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 fresh)
    list(GET pair 1 kept)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${fresh} ${ICONS}/${kept}
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "web/icons/${kept} is not what the art draws now: "
            "blockfield_draw_icons assets OUT 192 512 512m, and copy ${fresh} over it")
    endif()
endforeach()
