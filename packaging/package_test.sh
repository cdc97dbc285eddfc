#!/bin/sh
# Installs the build as a user gets it and checks the installed files:
#   install  `cmake --install --strip` (what `make install` runs) into a
#            scratch prefix;
#   deb      the Debian package that `make package` builds (cpack), its name,
#            its declared dependencies, lintian's verdict and apt's plan to
#            install it (simulated: the machine is left as it is), that none
#            of its files belongs to an installed package already (dpkg would
#            refuse to overwrite it), then its files unpacked into a scratch
#            root (dpkg -x).
# In both, every file lands where a user finds it, the programs are stripped,
# the desktop entry's program and icon are there, and the installed programs
# answer --version and play the show's first seconds headless exactly as the
# build's own intro does (its output, log, picture and sound byte for byte).
#
# Usage: package_test.sh install|deb BUILD VERSION BUILT_INTRO
set -u
mode=$1
build=$(realpath "$2")
version=$3
built_intro=$(realpath "$4")

fail() {
  echo "FAILED: $*"
  exit 1
}

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is missing: skipped"
      exit 77
    fi
  done
}

need readelf gzip
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

case $mode in
  install)
    prefix=$dir/prefix
    cmake --install "$build" --strip --prefix "$prefix" >"$dir/install.log" 2>&1 ||
      fail "cmake --install: $(cat "$dir/install.log")"
    ;;
  deb)
    need dpkg dpkg-deb dpkg-shlibdeps lintian apt-get
    cpack --config "$build/CPackConfig.cmake" -B "$dir/out" >"$dir/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$dir/cpack.log")"
    package=$dir/out/quorvane_${version}_$(dpkg --print-architecture).deb
    [ -f "$package" ] || fail "no $(basename "$package"): $(ls "$dir/out")"
    # The libraries the programs link, found by dpkg-shlibdeps.
    depends=$(dpkg-deb -f "$package" Depends)
    for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libavcodec libncursesw6; do
      case $depends in
        *"$library"*) ;;
        *) fail "Depends lacks $library: $depends" ;;
      esac
    done
    lintian --fail-on error,warning "$package" >"$dir/lintian.log" 2>&1 ||
      fail "lintian: $(cat "$dir/lintian.log")"
    apt-get install --simulate "$package" >"$dir/apt.log" 2>&1 &&
      grep -q '^Inst quorvane ' "$dir/apt.log" || fail "apt would not install it: $(cat "$dir/apt.log")"
    dpkg-deb -c "$package" | awk '$1 ~ /^-/ { print substr($6, 2) }' >"$dir/files"
    while read -r file; do
      owners=$(dpkg-query -S "$file" 2>/dev/null | grep -v '^quorvane: ')
      [ -z "$owners" ] || fail "$file belongs to another package: $owners"
    done <"$dir/files"
    dpkg -x "$package" "$dir/root" || fail "dpkg -x"
    prefix=$dir/root/usr
    ;;
  *)
    echo "usage: $0 install|deb BUILD VERSION BUILT_INTRO"
    exit 2
    ;;
esac

for file in bin/intro bin/appgen share/man/man1/intro.1qvn.gz share/man/man1/appgen.1.gz \
  share/applications/quorvane-intro.desktop share/icons/hicolor/48x48/apps/quorvane-intro.png \
  share/doc/quorvane/copyright share/doc/quorvane/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done

for program in intro appgen; do
  sections=$(readelf -S "$prefix/bin/$program") || fail "readelf $program"
  case $sections in
    *.symtab* | *.debug_*) fail "$program is not stripped" ;;
  esac
  # intro's page is in section 1qvn: Debian's section 1 has an intro page.
  if [ "$program" = intro ]; then section=1qvn; else section=1; fi
  page=$(gzip -dc "$prefix/share/man/man1/$program.$section.gz") ||
    fail "$program.$section.gz is no gzip file"
  case $page in
    ".TH $(echo "$program" | tr a-z A-Z) $section "*) ;;
    *) fail "$program.$section.gz holds no manual page of $program in section $section" ;;
  esac
  answer=$("$prefix/bin/$program" --version)
  [ "$answer" = "$program (Quorvane release package) $version" ] ||
    fail "$program --version says: $answer"
done

# The changelog's newest entry is this version's.
newest=$(gzip -dc "$prefix/share/doc/quorvane/changelog.gz" | head -n 1)
case $newest in
  "quorvane ($version) "*) ;;
  *) fail "the changelog's newest entry is not $version's: $newest" ;;
esac

entry=$prefix/share/applications/quorvane-intro.desktop
grep -qx 'Exec=intro' "$entry" || fail "the desktop entry does not start intro"
grep -qx 'Icon=quorvane-intro' "$entry" || fail "the desktop entry names another icon"
# The PNG header's width and height (bytes 16 to 23) say 48 x 48.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/48x48/apps/quorvane-intro.png" | tr -d ' \n')
[ "$size" = 0000003000000030 ] || fail "the icon is not 48 x 48: $size"

# The first five seconds of the show, by the installed intro and by the
# build's own: the same answers, log, picture and sound.
for side in installed built; do
  if [ $side = installed ]; then intro=$prefix/bin/intro; else intro=$built_intro; fi
  mkdir "$dir/$side"
  printf 14 | "$intro" --headless --time-limit 5 --log "$dir/$side/run.jsonl" \
    --shot "4:$dir/$side/city.png" --wav "$dir/$side/show.wav" >"$dir/$side/out" 2>&1
  code=$?
  [ $code -eq 124 ] || fail "the $side intro ended with $code: $(cat "$dir/$side/out")"
done
grep -q '"event":"part_start","part":"city"' "$dir/installed/run.jsonl" ||
  fail "the installed intro's show did not start: $(cat "$dir/installed/run.jsonl")"
for file in out run.jsonl city.png show.wav; do
  cmp -s "$dir/installed/$file" "$dir/built/$file" || fail "the installed intro's $file differs"
done
echo "installed ($mode): every file in place, the programs stripped, the show as built"
