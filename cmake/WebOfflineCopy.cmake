# Writes the page's service worker (cmake -P): its version is a digest of every file it keeps,
# so any change to the game or the page makes a new version, and an unchanged build the same.
# It keeps the folder's own address ("./", the page a visit opens) beside the files.
#   cmake -DGAME_DIR=... -DTEMPLATE=... -DOUTPUT=... "-DFILES=a;b;c" -P WebOfflineCopy.cmake
set(digests "")
set(quoted "\"./\"")
foreach(file IN LISTS FILES)
    file(SHA256 ${GAME_DIR}/${file} digest)
    string(APPEND digests "${file} ${digest}\n")
    list(APPEND quoted "\"${file}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 BLOCKFIELD_WEB_VERSION)
list(JOIN quoted ", " BLOCKFIELD_WEB_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
