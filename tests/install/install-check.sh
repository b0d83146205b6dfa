#!/usr/bin/env bash
# The game as a packager gets it: a copy of the checkout built by scripts/package.sh (Debian's
# flags and games layout), installed into a temporary prefix and packaged; the copy is deleted
# before the installed game plays, so nothing can fall back to a source tree.
#   install-check.sh build SOURCE WORK   copy, configure, build, install, package, delete the copy
#   install-check.sh play SOURCE WORK    start the installed game from another folder
#   install-check.sh package SOURCE WORK check what the Debian package holds and needs
#   install-check.sh bare SOURCE WORK    on a bare Debian 12 made by debootstrap (root, network):
#                                        apt-get install the package, play a level start as a
#                                        user, dpkg -P, and find nothing of it left
set -euo pipefail
phase=$1
source_dir=$(realpath "$2")
work=$(realpath -m "$3")
copy=$work/source
build=$work/build
prefix=$work/prefix
game=$prefix/games/blockfield

fail() {
    echo "install-check: $*" >&2
    exit 1
}

build_install_and_package() {
    rm -rf "$copy" "$prefix" "$work/package"
    mkdir -p "$copy"
    # Timestamps are kept, so a build tree left from the last run only rebuilds what changed.
    tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./out -cf - . |
        tar -C "$copy" -xf -
    CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
        "$copy/scripts/package.sh" "$build" "$work/package"
    # Warnings are the packager's to read, not to fail on (dpkg-buildflags' own
    # -Werror=format-security aside).
    ! grep -qE -- '-Werror( |$)' "$build/CMakeFiles/blockfield_engine.dir/flags.make" ||
        fail "a packager's build treats warnings as errors"
    grep -q -- -D_FORTIFY_SOURCE "$build/CMakeFiles/blockfield_engine.dir/flags.make" ||
        fail "the package is built without dpkg-buildflags' flags"
    cmake --install "$build" --prefix "$prefix"
    rm -rf "$copy"

    [ -x "$game" ] || fail "no executable at $game"
    local assets=$prefix/share/games/blockfield
    [ -f "$assets/catalog.json" ] || fail "no assets in $assets"
    for dev_only in scripts levels/src scenes/RenderDemo.json scenes/ArtGallery.json; do
        [ ! -e "$assets/$dev_only" ] || fail "a development file is installed: $dev_only"
    done
}

play_installed_game() {
    [ -x "$game" ] || fail "no installed game at $game"
    [ ! -e "$copy/assets" ] || fail "the source copy's assets are still in reach"
    local elsewhere=$work/elsewhere
    rm -rf "$elsewhere"
    mkdir -p "$elsewhere/home"
    cp "$source_dir/tests/install/level-start.txt" "$elsewhere/"
    cd "$elsewhere"
    # A home of its own shows the game writes nowhere but its data directory.
    local status=0
    env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$elsewhere/home" CI=true \
        "$game" --headless --data-dir data --script level-start.txt </dev/null || status=$?
    [ "$status" -eq 0 ] || fail "the installed game exited with status $status"
    [ -s level-start.png ] || fail "no screenshot of the level start"
    [ "$(head -c 8 level-start.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "level-start.png is not a PNG"
    grep -q '"LevelEnter_001"' data/analytics.jsonl || fail "the first level did not start"
    [ -z "$(ls -A home)" ] || fail "the game wrote into the home folder: $(ls -A home)"

    local version
    version=$("$game" --version)
    [[ $version == "blockfield "[0-9]* ]] || fail "--version printed '$version'"

    # Moved elsewhere, the installed tree still finds its assets.
    local moved=$work/moved
    rm -rf "$moved"
    cp -a "$prefix" "$moved"
    "$moved/games/blockfield" --headless --data-dir "$elsewhere/moved-data" --frames 5 \
        </dev/null >/dev/null 2>&1 || fail "the installed tree, moved, does not start"
    rm -rf "$moved"
}

check_package() {
    local debs=("$work"/package/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $work/package"
    local deb=${debs[0]}
    local contents
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    local wanted=(
        ./usr/games/blockfield
        ./usr/share/games/blockfield/catalog.json
        ./usr/share/games/blockfield/levels/Map_1.json
        ./usr/share/games/blockfield/art/blocks.sprites
        ./usr/share/games/blockfield/scenes/Main.json
        ./usr/share/games/blockfield/sounds/BlockSounds.json
        ./usr/share/applications/org.blockfield.Blockfield.desktop
        ./usr/share/metainfo/org.blockfield.Blockfield.metainfo.xml
        ./usr/share/man/man6/blockfield.6.gz
        ./usr/share/doc/blockfield/copyright
        ./usr/share/doc/blockfield/changelog.gz
    )
    local size
    for size in 16 24 32 48 64 128 256; do
        wanted+=("./usr/share/icons/hicolor/${size}x${size}/apps/blockfield.png")
    done
    local entry
    for entry in "${wanted[@]}"; do
        grep -qxF "$entry" <<<"$contents" || fail "the package lacks $entry"
    done
    ! grep -qE '^\./usr/share/games/blockfield/(scripts|levels/src)/|RenderDemo|ArtGallery' \
        <<<"$contents" || fail "the package ships development files"

    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 \
        libbox2d libsqlite3 libssl3 libspdlog libfontconfig1 fonts-wqy-microhei; do
        grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
    done

    local unpacked=$work/unpacked
    rm -rf "$unpacked"
    dpkg-deb -x "$deb" "$unpacked"
    desktop-file-validate "$unpacked/usr/share/applications/org.blockfield.Blockfield.desktop"
    appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.blockfield.Blockfield.metainfo.xml"
    for size in 16 24 32 48 64 128 256; do
        file "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/blockfield.png" |
            grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "the ${size}x${size} icon is not a $size-pixel RGBA PNG"
    done
    local manual
    manual=$(zcat "$unpacked/usr/share/man/man6/blockfield.6.gz")
    for option in version data\\-dir script screenshot; do
        grep -qF -- "\\-\\-$option" <<<"$manual" || fail "the man page does not document --$option"
    done

    # One version everywhere: the package, its changelog, the metainfo and the game itself.
    local version metainfo_version changelog_version game_version
    version=$(dpkg-deb -f "$deb" Version)
    changelog_version=$(dpkg-parsechangelog -l "$unpacked/usr/share/doc/blockfield/changelog.gz" \
        -S Version)
    metainfo_version=$(grep -o '<release version="[^"]*"' \
        "$unpacked/usr/share/metainfo/org.blockfield.Blockfield.metainfo.xml" | cut -d'"' -f2)
    game_version=$("$unpacked/usr/games/blockfield" --version)
    [ "$changelog_version" = "$version" ] && [ "$metainfo_version" = "$version" ] &&
        [ "$game_version" = "blockfield $version" ] ||
        fail "versions disagree: package $version, changelog $changelog_version," \
            "metainfo $metainfo_version, game '$game_version'"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$unpacked/usr/share/doc/blockfield/copyright" || fail "the copyright file is not DEP-5"
    grep -q '<project_license>MIT</project_license>' \
        "$unpacked/usr/share/metainfo/org.blockfield.Blockfield.metainfo.xml" ||
        fail "the metainfo names no licence"

    # Debian's policy checks, every warning a failure.
    lintian --fail-on error,warning --display-info "$deb" ||
        fail "lintian finds errors or warnings in $deb"
}

# Debian 12 as debootstrap makes it, kept as a tarball so later runs start from it at once.
bare_system() {
    local root=$1 base=$work/bare-bookworm.tar
    if [ ! -f "$base" ]; then
        rm -rf "$root"
        debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >&2
        tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
    fi
    rm -rf "$root"
    mkdir -p "$root"
    tar -C "$root" -xf "$base"
}

check_on_a_bare_system() {
    [ "$(id -u)" -eq 0 ] || fail "the bare system check needs root (debootstrap, chroot)"
    command -v debootstrap >/dev/null || fail "the bare system check needs debootstrap"
    local debs=("$work"/package/*.deb)
    [ -f "${debs[0]}" ] || fail "no package in $work/package: run the build phase first"
    local root=$work/bare
    bare_system "$root"
    mount -t proc proc "$root/proc"
    trap "umount '$root/proc'" EXIT
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

    cp "${debs[0]}" "$root/tmp/blockfield.deb"
    cp "$source_dir/tests/install/level-start.txt" "$root/tmp/"
    in_root apt-get update -qq
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./tmp/blockfield.deb >&2 ||
        fail "apt-get install ./blockfield.deb failed on a bare Debian 12"
    in_root useradd --create-home --shell /bin/bash player
    # A login shell finds the game on the path a user has, /usr/games included.
    in_root su - player -c 'blockfield --version' | grep -q '^blockfield ' ||
        fail "a user's login shell does not find blockfield"
    in_root su - player -c 'cp /tmp/level-start.txt . && CI=true blockfield --headless --script level-start.txt' >&2 ||
        fail "the installed game did not play the level start for a user"
    local home=$root/home/player
    [ -s "$home/level-start.png" ] || fail "no screenshot of the level start"
    grep -q '"LevelEnter_001"' "$home/.local/share/blockfield/analytics.jsonl" ||
        fail "the first level did not start"
    [ -s "$home/.local/state/blockfield/blockfield.log" ] || fail "no log in the user's state folder"

    in_root dpkg -P blockfield >&2 || fail "dpkg -P blockfield failed"
    in_root dpkg-query -W blockfield 2>/dev/null && fail "blockfield is still known to dpkg"
    local left
    left=$(dpkg-deb -c "${debs[0]}" | awk '$1 !~ /^d/ {print substr($6, 2)}' |
        while read -r file; do [ ! -e "$root$file" ] || echo "$file"; done)
    [ -z "$left" ] || fail "files of the package are left after dpkg -P: $left"
    [ ! -e "$root/usr/share/games/blockfield" ] || fail "the asset folder is left after dpkg -P"
    echo "install-check: installed, played as a user and purged cleanly on a bare Debian 12" >&2
}

case $phase in
    build) build_install_and_package ;;
    play) play_installed_game ;;
    package) check_package ;;
    bare) check_on_a_bare_system ;;
    *) fail "unknown phase $phase" ;;
esac
