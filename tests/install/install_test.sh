#!/usr/bin/env bash
# cmake --install and cpack -G DEB from a built tree: exactly the files the
# installation promises, the programs working from where they were installed,
# the desktop entry and man pages valid, and the package's metadata and
# contents.
# Arguments: BUILD_DIR WORK_DIR VERSION RECORDING
set -euo pipefail
build=$1 work=$2 version=$3 recording=$4

fail() {
    echo "install test: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# Nothing more: no libraries, headers or default-handler lists.
expected="bin/recplay
bin/rectool
libexec/recplay/rectool-media
share/applications/recplay.desktop
share/icons/hicolor/scalable/apps/recplay.svg
share/man/man1/recplay.1
share/man/man1/rectool.1"
# The browser player's files, when scripts/web has built them, for rectool's web pages.
web=$(cd "$(dirname "$0")/../.." && pwd)/build/web
if [ -f "$web/recplay-player.js" ]; then
    expected+=$'\nshare/recplay/recplay-player.js\nshare/recplay/recplay-site.css\nshare/recplay/recplay-site.js\nshare/recplay/recplay-standalone.html'
fi
expected+=$'\nshare/thumbnailers/recplay.thumbnailer'
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
[ "$installed" = "$expected" ] || fail "installed files differ:"$'\n'"$installed"

# The programs from where they were installed.
[ "$("$prefix/bin/recplay" --version)" = "recplay $version" ] || fail "recplay --version"
[ "$("$prefix/bin/rectool" --version)" = "rectool $version" ] || fail "rectool --version"
"$prefix/bin/recplay" --help | grep -q "playfromto" || fail "recplay --help"
rectool_help=$("$prefix/bin/rectool" --help)
# An installed rectool bundles the recplay installed beside it.
"$prefix/bin/rectool" bundle "$recording" -o "$work/bundled"
cmp -s -n "$(stat -c %s "$prefix/bin/recplay")" "$prefix/bin/recplay" "$work/bundled" ||
    fail "rectool bundle did not take the installed recplay"
# The thumbnailer entry's command line, as a file manager runs it (%i the
# file, %o the picture, %s the size), with the installed programs on PATH.
thumbnailer=$prefix/share/thumbnailers/recplay.thumbnailer
grep -qx 'TryExec=rectool' "$thumbnailer" || fail "thumbnailer TryExec"
grep -q '^MimeType=.*application/x-ms-dos-executable;' "$thumbnailer" || fail "thumbnailer MimeType"
thumbnail() {
    local exec
    exec=$(sed -n 's/^Exec=//p' "$thumbnailer")
    exec=${exec//%i/$1}
    exec=${exec//%o/$2}
    exec=${exec//%s/128}
    PATH=$prefix/bin:$PATH bash -c "$exec"
}
thumbnail "$recording" "$work/thumb.png" || fail "the thumbnailer's command failed"
# A PNG (its signature) whose longer side (IHDR's width or height) is 128.
[ "$(od -An -tx1 -N4 "$work/thumb.png" | tr -d ' ')" = 89504e47 ] || fail "the thumbnail is no PNG"
size=$(od -An -tu1 -j16 -N8 "$work/thumb.png" | awk '{w = $3 * 256 + $4; h = $7 * 256 + $8; print (w > h ? w : h)}')
[ "$size" = 128 ] || fail "the thumbnail's longer side is $size, not 128"
head -c 4096 /dev/urandom >"$work/plain.exe"
if thumbnail "$work/plain.exe" "$work/plain.png" 2>/dev/null; then fail "a program without a recording got a thumbnail"; fi
[ ! -e "$work/plain.png" ] || fail "a program without a recording left a picture"
# An installed rectool writes web pages with the player installed beside it.
if [ -f "$prefix/share/recplay/recplay-player.js" ]; then
    # (the installed template, marked, and not the build tree's)
    echo '<!-- the installed one -->' >>"$prefix/share/recplay/recplay-standalone.html"
    "$prefix/bin/rectool" export "$recording" -o "$work/lesson.html"
    grep -q 'id="recplay-recording"' "$work/lesson.html" || fail "rectool export -o lesson.html"
    grep -q 'the installed one' "$work/lesson.html" || fail "rectool export did not use the installed player files"
fi

# The desktop entry: valid, opening a file with recplay, offered for Windows
# programs.
entry=$prefix/share/applications/recplay.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=recplay %f' "$entry" || fail "Exec"
grep -qx 'Icon=recplay' "$entry" || fail "Icon"
for type in application/x-ms-dos-executable application/x-msdownload application/vnd.microsoft.portable-executable; do
    grep -q "^MimeType=.*$type;" "$entry" || fail "MimeType lacks $type"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/recplay.svg" || fail "the icon is no SVG"

# The man pages render without a warning and name every command and option
# that --help names.
for page in recplay rectool; do
    file=$prefix/share/man/man1/$page.1
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
    groff -man -Tascii -P-cbou "$file" >"$work/$page.txt"
    grep -q "recplay $version" "$work/$page.txt" || fail "$page.1 lacks the version"
done
for word in $(grep -oE '^  [a-z]+ |--[a-z-]+' <<<"$rectool_help" | tr -d ' ' | sort -u); do
    grep -qe "$word" "$work/rectool.txt" || fail "rectool.1 lacks $word"
done

# The Debian package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/deb/recplay_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single recplay_*.deb"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = recplay ] || fail "Package"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
for f in Maintainer Section Description; do
    [ -n "$(field "$f")" ] || fail "no $f"
done
# Read off the linked libraries, not written by hand.
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libsdl2 libsndfile1 libavcodec libavformat libavutil libswscale libc6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
while read -r f; do
    grep -qx "./usr/$f" <<<"$contents" || fail "the package lacks /usr/$f"
done <<<"$expected"
# No maintainer script sets a default handler.
dpkg-deb -e "$deb" "$work/control"
! grep -rqE 'mimeapps|xdg-mime +default' "$work/control" || fail "a maintainer script sets a default handler"
rm -rf "$prefix" "$work/deb/_CPack_Packages" "$work/bundled"
echo "installed and packaged $(basename "$deb"): $(wc -c <"$deb") bytes"
