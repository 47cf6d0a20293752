#!/usr/bin/env bash
# The game installs like a desktop game and runs from where it was installed:
# `cmake --install` into a prefix, and the .deb that cpack makes unpacked into a scratch
# root; each installed binary loads the gameplay scene from its own share/wronghouse.
# Usage: InstallRuns.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

# Runs an installed binary headless and checks it read the data beside it.
run_installed() {
  local bin=$1 share=$2 data=$tmp/data-$3
  "$bin" --headless --scene GamePlay --frames 30 --data-dir "$data" >"$tmp/out" 2>&1 \
    || { cat "$tmp/out"; fail "$bin did not run"; }
  grep -q "Assets from $share" "$data/wronghouse.log" \
    || { cat "$data/wronghouse.log"; fail "$bin did not read its data from $share"; }
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/wronghouse share/wronghouse/scenes/GamePlay.json share/applications/com.wronghouse.game.desktop \
         share/metainfo/com.wronghouse.game.metainfo.xml share/icons/hicolor/48x48/apps/wronghouse.png \
         share/icons/hicolor/512x512/apps/wronghouse.png; do
  [ -e "$tmp/prefix/$f" ] || fail "cmake --install left out $f"
done
run_installed "$tmp/prefix/bin/wronghouse" "$tmp/prefix/bin/../share/wronghouse" prefix

cpack -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for p in libsdl2-2.0-0 libopenal1 libbullet fonts-dejavu-core; do
  case "$depends" in *"$p"*) ;; *) fail "the package does not depend on $p: $depends" ;; esac
done
dpkg-deb -x "$deb" "$tmp/root"
run_installed "$tmp/root/usr/bin/wronghouse" "$tmp/root/usr/bin/../share/wronghouse" deb
echo "installed and ran: $(basename "$deb")"
