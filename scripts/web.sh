#!/usr/bin/env bash
# The browser game: `build` compiles every library the game links and then the game itself to
# WebAssembly with Debian's Emscripten, from Debian's source packages only (Emscripten's ports
# would fetch from the internet); `serve [PORT]` serves the page on localhost; `test` drives the
# built page in headless Chromium as a phone would. Everything lands under build/web/, and a
# second run reuses every library already built for the pinned version.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
web=$root/build/web
sources=$web/sources
deps=$web/deps
prefix=$web/prefix
stamps=$web/stamps
game=$web/game

# Debian 12 source packages, pinned to versions of the main suite: the updates and security
# suites drop a version as soon as the next arrives. A pin that apt no longer offers fails
# loudly: bump it here.
declare -A pins=(
    [zlib]=1:1.2.13.dfsg-1
    [libpng1.6]=1.6.39-2+deb12u5
    [freetype]=2.12.1+dfsg-5+deb12u4
    [libsdl2]=2.26.5+dfsg-1
    [libsdl2-ttf]=2.20.1+dfsg-2
    [libsdl2-image]=2.6.3+dfsg-1
    [libogg]=1.3.5-3
    [libvorbis]=1.3.7-1
    [libsdl2-mixer]=2.6.2+dfsg-2
    [box2d]=2.4.1-3
    [sqlite3]=3.40.1-2+deb12u2
    [openssl]=3.0.20-1~deb12u2
    [fmtlib]=9.1.0+ds1-2
    [spdlog]=1:1.10.0+ds-0.4
)
build_order=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-image libogg libvorbis
    libsdl2-mixer box2d sqlite3 openssl fmtlib spdlog)
# gcc builds SQLite's amalgamation tools for the host, tcl runs them; pkgconf finds stb; fonttools
# cuts the font down; vorbis-tools encodes the sounds; brotli and gzip compress what is served.
host_packages=(emscripten binaryen dpkg-dev cmake make gcc tcl pkgconf chromium nodejs
    nlohmann-json3-dev libtweeny-dev libstb-dev fonts-wqy-microhei fonttools vorbis-tools brotli
    gzip)
jobs=${WEB_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}
# Every library is optimised for size: the page is downloaded on a phone's connection.
size_flags="-Oz -DNDEBUG"
# Debian's Emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

say() { printf '\033[1mweb.sh:\033[0m %s\n' "$*"; }
die() {
    printf 'web.sh: %s\n' "$*" >&2
    exit 1
}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_host_packages() {
    local missing=() p
    for p in "${host_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    # Debian's nodejs comes without npm; a Node.js from elsewhere may bring its own.
    command -v npm >/dev/null || missing+=(npm)
    [ ${#missing[@]} -eq 0 ] && return
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# apt-get source needs deb-src lines; they mirror the machine's own Debian deb lines, in
# either of apt's two formats.
ensure_deb_src() {
    local known
    known=$(apt-cache showsrc zlib 2>/dev/null || true)
    [[ $known == *"Package: zlib"* ]] && return
    local sources=/etc/apt/sources.list.d/debian.sources classic=/etc/apt/sources.list
    if [ -f "$sources" ]; then
        say "adding deb-src entries beside $sources"
        sed 's/^Types: deb$/Types: deb-src/' "$sources" |
            as_root tee /etc/apt/sources.list.d/blockfield-deb-src.sources >/dev/null
    elif [ -f "$classic" ] && grep -q '^deb ' "$classic"; then
        say "adding deb-src lines beside $classic"
        sed -n 's/^deb /deb-src /p' "$classic" |
            as_root tee /etc/apt/sources.list.d/blockfield-deb-src.list >/dev/null
    else
        die "no deb-src entries, and neither $sources nor $classic to derive them from"
    fi
    as_root apt-get update -qq
}

# The unpacked tree of a pinned source package, with Debian's patches applied.
source_tree() {
    local package=$1 version=${pins[$1]}
    local upstream=${version#*:}
    upstream=${upstream%-*}
    local tree=$sources/$package-$upstream
    if [ ! -f "$tree/.unpacked" ]; then
        mkdir -p "$sources/downloads"
        (cd "$sources/downloads" &&
            { ls "${package}_${version#*:}.dsc" >/dev/null 2>&1 ||
                apt-get source -qq --download-only "$package=$version" >&2 ||
                die "apt offers no $package $version: update its pin in scripts/web.sh"; })
        rm -rf "$tree"
        dpkg-source --no-check -x "$sources/downloads/${package}_${version#*:}.dsc" "$tree" >&2
        touch "$tree/.unpacked"
    fi
    echo "$tree"
}

cmake_dep() {
    local package=$1
    shift
    local tree
    tree=$(source_tree "$package")
    emcmake cmake -S "$tree" -B "$deps/$package" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$size_flags" -DCMAKE_CXX_FLAGS_RELEASE="$size_flags" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >/dev/null
    cmake --build "$deps/$package" -j "$jobs" >/dev/null
    cmake --install "$deps/$package" >/dev/null
}

# Debian's zlib tree lacks the files its CMake build lists for Windows; its configure builds in
# the tree, so it runs on a copy.
build_zlib() {
    local tree
    tree=$(source_tree zlib)
    cp -r "$tree" "$deps/zlib"
    (cd "$deps/zlib" && CFLAGS=$size_flags emconfigure ./configure --static --prefix="$prefix" \
        >/dev/null &&
        emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}
build_libpng1.6() {
    cmake_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$prefix"
}
# TrueType alone: the game's one font is a TrueType face. The module list in the build folder
# comes before the tree's, so the drivers for other formats are never linked.
build_freetype() {
    mkdir -p "$deps/freetype/include/freetype/config"
    cat >"$deps/freetype/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
    cmake_dep freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
}
# SDL's own text conversion (UTF-8, UTF-16, UTF-32, Latin-1) instead of the C library's iconv,
# whose tables of East Asian legacy encodings would add a quarter of a megabyte to the page.
build_libsdl2() {
    cmake_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
        -DSDL_THREADS=OFF -DSDL_SYSTEM_ICONV=OFF
}
build_libsdl2-ttf() {
    cmake_dep libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}
build_libsdl2-image() {
    cmake_dep libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
        -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
        -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
# libogg's CMake size checks fail under Emscripten; the autotools build of both is fine. Their
# config.sub predates Emscripten, so the host is named as a bare wasm32.
autotools_dep() {
    local package=$1
    shift
    local tree
    tree=$(source_tree "$package")
    mkdir -p "$deps/$package"
    (cd "$deps/$package" &&
        CFLAGS=$size_flags emconfigure "$tree/configure" --host=wasm32-unknown-none \
            --prefix="$prefix" \
            --disable-shared --enable-static "$@" >/dev/null &&
        emmake make -j "$jobs" >/dev/null && emmake make install >/dev/null)
}
build_libogg() {
    autotools_dep libogg
}
build_libvorbis() {
    autotools_dep libvorbis --with-ogg="$prefix" --disable-oggtest --disable-docs \
        --disable-examples
}
build_libsdl2-mixer() {
    cmake_dep libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=VORBISFILE \
        -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_WAVE=ON \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF
}
build_box2d() {
    cmake_dep box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
}
# The amalgamation is generated on the host (it needs tclsh), then compiled for the web.
build_sqlite3() {
    local tree host=$deps/sqlite3-host
    tree=$(source_tree sqlite3)
    mkdir -p "$host"
    (cd "$host" && "$tree/configure" --disable-tcl >/dev/null &&
        make -j "$jobs" sqlite3.c >/dev/null)
    mkdir -p "$deps/sqlite3" "$prefix/include" "$prefix/lib"
    # Only options SQLite supports on its amalgamation; none changes what the store's SQL means.
    emcc $size_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED \
        -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK \
        -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_GET_TABLE \
        -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_UTF16 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_MAX_EXPR_DEPTH=0 -c "$host/sqlite3.c" -o "$deps/sqlite3/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite3/sqlite3.o"
    cp "$host/sqlite3.h" "$host/sqlite3ext.h" "$prefix/include/"
}
# Only libcrypto, without assembly, threads, sockets, engines, error texts or the algorithms and
# formats the game never uses. The game calls AES's block functions and Base64 alone
# (SEncryption), which keep the algorithm providers, and all they name, out of the link.
build_openssl() {
    local tree build=$deps/openssl
    tree=$(source_tree openssl)
    mkdir -p "$build"
    (cd "$build" &&
        CC=emcc AR=emar RANLIB=emranlib CFLAGS=$size_flags "$tree/Configure" linux-generic32 \
            --prefix="$prefix" --libdir=lib \
            no-asm no-threads no-shared no-dso no-engine no-sock no-afalgeng no-ui-console \
            no-tests no-async no-secure-memory no-cms no-ocsp no-ts no-ct no-srp no-comp \
            no-idea no-mdc2 no-rc5 no-whirlpool no-seed no-camellia no-aria no-siphash \
            no-err no-filenames no-autoerrinit no-legacy no-module no-ssl \
            no-tls no-dtls no-psk no-srtp no-ec no-ec2m no-dh no-dsa no-sm2 no-sm3 \
            no-sm4 no-gost no-des no-bf no-cast no-rc2 no-rc4 no-chacha no-poly1305 no-md4 \
            no-rmd160 no-blake2 no-scrypt no-siv no-ocb no-cmac no-rfc3779 \
            no-cmp no-multiblock >/dev/null &&
        make -j "$jobs" build_generated >/dev/null &&
        make -j "$jobs" libcrypto.a >/dev/null)
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$build/libcrypto.a" "$prefix/lib/"
    cp -r "$tree/include/openssl" "$prefix/include/"
    cp "$build"/include/openssl/*.h "$prefix/include/openssl/"
}

build_fmtlib() {
    cmake_dep fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF
}
build_spdlog() {
    cmake_dep spdlog -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
        -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_SHARED=OFF
}

# Header-only libraries as Debian ships them, and the stb implementations the game uses.
install_header_libraries() {
    mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/lib/pkgconfig" "$deps/stb"
    cp -r /usr/include/nlohmann /usr/include/tweeny "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    mkdir -p "$prefix/include/stb"
    cp /usr/include/stb/stb_perlin.h "$prefix/include/stb/"
    printf '#define STB_PERLIN_IMPLEMENTATION\n#include <stb_perlin.h>\n' >"$deps/stb/stb.c"
    emcc $size_flags -I"$prefix/include/stb" -c "$deps/stb/stb.c" -o "$deps/stb/stb.o"
    emar rcs "$prefix/lib/libstb.a" "$deps/stb/stb.o"
    cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
Name: stb
Description: stb single-file libraries, implementations the game uses
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
EOF
}

build_dependencies() {
    mkdir -p "$stamps" "$deps"
    local package recipe stamp started
    for package in "${build_order[@]}"; do
        # The stamp names the recipe too: a library built another way is built again.
        recipe=$({ declare -f "build_$package" cmake_dep autotools_dep; echo "$size_flags"; } |
            sha1sum)
        stamp=$stamps/$package-${pins[$package]}-${recipe:0:12}
        [ -f "$stamp" ] && continue
        say "building $package ${pins[$package]} for the web"
        started=$SECONDS
        # A new pin or an interrupted build starts over: no object of another version survives.
        rm -rf "${deps:?}/$package" "$deps/$package-host"
        "build_$package"
        touch "$stamp"
        say "built $package in $((SECONDS - started)) s"
    done
    stamp=$stamps/header-libraries
    if [ ! -f "$stamp" ]; then
        install_header_libraries
        touch "$stamp"
    fi
}

# SDL2_mixer's static package names vorbisfile alone; what vorbisfile needs is named here.
build_game() {
    say "building the game for the web"
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S "$root" -B "$game" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DOPENSSL_ROOT_DIR="$prefix" \
        -DOPENSSL_USE_STATIC_LIBS=ON -DBLOCKFIELD_WERROR=ON \
        -Dvorbisfile_LINK_LIBRARIES="$prefix/lib/libvorbis.a;$prefix/lib/libogg.a" >/dev/null
    local started=$SECONDS
    cmake --build "$game" -j "$jobs"
    # The page's licence and the notice of the font it carries, beside it.
    cp "$root/LICENSE" "$root/packaging/wqy-microhei-LICENSE.txt" "$game/"
    say "built the game in $((SECONDS - started)) s: build/web/game (scripts/web.sh serve)"
}

serve() {
    local port=${1:-8080}
    [ -f "$game/blockfield.wasm" ] || die "nothing built yet: scripts/web.sh build"
    say "serving http://localhost:$port/ (Ctrl-C stops)"
    exec python3 "$root/web/serve.py" "$game" "$port"
}

run_browser_test() {
    local here=$root/tests/web
    # npm records what it installed; a lock file changed since then installs again.
    [ "$here/node_modules/.package-lock.json" -nt "$here/package-lock.json" ] ||
        (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
    say "playing the page in headless Chromium; screenshots in ${web#"$root"/}/test-screenshots"
    node "$here/play-on-a-phone.mjs" "$game" "$web/test-screenshots"
    say "opening the page on Fast 4G and Fast 3G from web.sh serve"
    node "$here/measure-load.mjs" "$root" "$web/test-screenshots"
}

main() {
    case "${1:-}" in
    build | test)
        install_host_packages
        ensure_deb_src
        build_dependencies
        build_game
        if [ "$1" = test ]; then
            run_browser_test
        fi
        ;;
    serve)
        serve "${2:-}"
        ;;
    *)
        sed -n '2,6s/^# \{0,1\}//p' "$0"
        echo "usage: scripts/web.sh build | serve [PORT] | test"
        exit 2
        ;;
    esac
}

# One line: bash has read the exit before main runs, so editing this file during a build
# cannot make it run on into what now stands there.
main "$@"; exit
