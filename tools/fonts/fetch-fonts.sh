#!/usr/bin/env bash
# Fetches the editor's two font families from the npm registry into resources/fonts (run by hand when
# the fonts change; the build never downloads anything). Both are under the SIL Open Font License 1.1.
#   Oswald-Regular.ttf   from @expo-google-fonts/oswald (400Regular), licence LICENSE_FONT -> OFL-Oswald.txt
#   Sintony-Regular.ttf  from @expo-google-fonts/sintony (400Regular), licence from @fontsource/sintony -> OFL-Sintony.txt
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack --silent @expo-google-fonts/oswald@0.4.2 @expo-google-fonts/sintony@0.2.3 @fontsource/sintony@5.3.0 >/dev/null
for f in *.tgz; do mkdir -p "${f%.tgz}"; tar xzf "$f" -C "${f%.tgz}"; done
dst="$here/resources/fonts"
cp expo-google-fonts-oswald-0.4.2/package/400Regular/Oswald_400Regular.ttf "$dst/Oswald-Regular.ttf"
cp expo-google-fonts-oswald-0.4.2/package/LICENSE_FONT "$dst/OFL-Oswald.txt"
cp expo-google-fonts-sintony-0.2.3/package/Sintony_400Regular.ttf "$dst/Sintony-Regular.ttf"
cp fontsource-sintony-5.3.0/package/LICENSE "$dst/OFL-Sintony.txt"
echo "Fonts in $dst"
