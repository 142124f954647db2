#!/usr/bin/env bash
# The Debian package of a built tree: test_deb.sh BUILD_DIR SOURCE_DIR VERSION CPACK.
# Packs the tree's binaries (built already, as ctest runs after the build), unpacks the package
# into a scratch root, and checks its files, lintian's verdict, an installation made by the
# installed tool, and the installed program's start from the desktop entry under Xvfb.
set -euo pipefail
build=$1 source=$2 version=$3 cpack=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/kalvestra-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/kalvestra_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "no single package in $work/out: ${debs[*]}"
fi
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = kalvestra ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the binaries, plus the Qt plug-ins loaded at run time and Qt's Polish texts.
for package in libc6 libqt6widgets6 libqt6sql6 libsodium23 libgcab-1.0-0 libpq5 libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 \
    qt6-qpa-plugins qt6-translations-l10n; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
expected=(
    usr/bin/kalvestra
    usr/bin/kalvestra-admin
    usr/share/applications/kalvestra.desktop
    usr/share/icons/hicolor/scalable/apps/kalvestra.svg
    usr/share/man/man1/kalvestra.1.gz
    usr/share/man/man1/kalvestra-admin.1.gz
    usr/share/doc/kalvestra/copyright
    usr/share/doc/kalvestra/changelog.Debian.gz
)
for file in "$source"/data/*.csv; do
    expected+=("usr/share/kalvestra/$(basename "$file")")
done
for file in "$source"/data/reports/*.kvr; do
    expected+=("usr/share/kalvestra/reports/$(basename "$file")")
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "missing /$file"
done
for file in "$source"/data/*.csv "$source"/data/reports/*.kvr; do
    cmp -s "$file" "$root/usr/share/kalvestra/${file#"$source"/data/}" || fail "installed $(basename "$file") differs"
done
for program in kalvestra kalvestra-admin; do
    [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program not executable"
    # The binaries link the system's libraries only, from the system's folders.
    if readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then
        fail "/usr/bin/$program carries a library path"
    fi
done

desktop=$root/usr/share/applications/kalvestra.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Name=KALVESTRA' 'Exec=kalvestra' 'Icon=kalvestra' \
    'Categories=Office;' 'Terminal=false'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
for key in 'Name\[pl\]' 'Comment' 'Comment\[pl\]'; do
    grep -Eq "^$key=.+" "$desktop" || fail "desktop entry lacks $key"
done

# The man page names every command and option the tool's help names.
manpage=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/kalvestra-admin.1.gz" 2>/dev/null | col -b)
help=$(LC_ALL=C "$root/usr/bin/kalvestra-admin" --help)
mapfile -t words < <(grep -oE 'kalvestra-admin [a-z-]+|--[a-z-]+' <<<"$help" | sed 's/^kalvestra-admin //' | sort -u)
[ ${#words[@]} -gt 0 ] || fail "no commands in kalvestra-admin --help"
for word in "${words[@]}"; do
    grep -qF -- "$word" <<<"$manpage" || fail "the man page does not name $word"
done
for section in 'EXIT STATUS' 'POSTGRESQL'; do
    grep -qxF "$section" <<<"$manpage" || fail "the man page lacks the section $section"
done

# The only tag suppressed is about the Debian archive's bug tracker, which a local build has no part in.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian"; }

# An installation made by the installed tool from what it carries.
printf '%s\n' 'kalvestra1' >"$work/password"
env -u LD_LIBRARY_PATH "$root/usr/bin/kalvestra-admin" init --root "$work/installation" \
    --initial-password-file "$work/password" >/dev/null || fail "kalvestra-admin init"
db=$work/installation/BAZY/veldoran.db
for table in porty kraje bandery towary; do
    rows=$(($(wc -l <"$root/usr/share/kalvestra/$table.csv") - 1))
    count=$(sqlite3 "$db" "select count(*) from $table")
    [ "$count" = "$rows" ] || fail "$table holds $count rows, not the $rows of $table.csv"
done
[ "$(sqlite3 "$db" "select nazwisko from uzyt where id = 'admin'")" = Administrator ] \
    || fail "no user admin"
for file in "$root"/usr/share/kalvestra/reports/*.kvr; do
    cmp -s "$file" "$work/installation/REPORTS/$(basename "$file")" || fail "REPORTS/$(basename "$file") differs"
done

# The program as the desktop starts it: the entry's Exec line, from the user's home folder.
if command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null; then
    # The entry's Exec line has no field codes and no quoting: its words are the command.
    read -ra exec_line <<<"$(sed -n 's/^Exec=//p' "$desktop")"
    home=$work/home
    mkdir -p "$home"
    shows() {
        (cd "$home" && env -u LD_LIBRARY_PATH -u XDG_CONFIG_HOME HOME="$home" PATH="$root/usr/bin:$PATH" \
            QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
            bash "$here/shows_window.sh" "$1" "$2" "${exec_line[@]}")
    }
    shows 'Wskaż folder instalacji KALVESTRA' 'Logowanie się do systemu' \
        || fail "with no installation remembered the folder dialog did not come"
    [ ! -e "$home/.config/KALVESTRA/kalvestra.conf" ] || fail "a folder was remembered though none was chosen"
    mkdir -p "$home/.config/KALVESTRA"
    printf '[installation]\nroot=%s\n' "$work/installation" >"$home/.config/KALVESTRA/kalvestra.conf"
    shows 'Logowanie się do systemu' 'Wskaż folder instalacji KALVESTRA' \
        || fail "with an installation remembered the login window did not come"
fi
echo "PASS: $deb"
