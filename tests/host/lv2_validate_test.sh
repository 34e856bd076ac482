#!/usr/bin/env bash
# Checks the built LV2 bundle with the LV2 schema validator (sord_validate and the schemas of lv2-dev).
# The only errors allowed are the ones this plug-in writes on purpose: port groups and port properties
# (choice lists, switches, logarithmic scales) on its parameters, which the schemas define for ports
# only but hosts read on parameters too. Anything else fails.
#   lv2_validate_test.sh BUNDLE SCHEMA_FOLDER
set -euo pipefail

bundle="$1"
schemas="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

shopt -s nullglob
# Only the schema bundles: a bundle whose manifest declares a plug-in (installed in the same folder by
# another package) is not a schema, and its own description is not checked here.
schema_files=()
for schema_bundle in "$schemas"/*.lv2; do
    if [ -f "$schema_bundle/manifest.ttl" ] && ! grep -qsE 'lv2:Plugin\b|lv2core#Plugin>' "$schema_bundle/manifest.ttl"; then
        schema_files+=("$schema_bundle"/*.ttl)
    fi
done
if [ "${#schema_files[@]}" -eq 0 ]; then
    echo "no LV2 schemas in $schemas" >&2
    exit 1
fi

sord_validate "${schema_files[@]}" "$bundle"/*.ttl >"$out" 2>&1 || true

# Each error: its message, then subject, predicate and object on lines of their own.
awk '
    /^error: / { msg = substr ($0, 8); n = 0; next }
    msg != "" && NF > 0 && n < 3 { line[++n] = $1; if (n == 3) { report(); msg = "" } }
    function report() {
        total++
        if (msg == "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>" &&
            (line[2] == "http://lv2plug.in/ns/ext/port-groups#group" || line[2] == "http://lv2plug.in/ns/lv2core#portProperty"))
            allowed++
        else
            print "unexpected: " msg " | " line[1] " " line[2] " " line[3]
    }
    END { printf "%d errors, %d of them group or port properties on parameters\n", total, allowed }
' "$out" | tee "$out.summary"

if grep -q "^unexpected: " "$out.summary"; then
    rm -f "$out.summary"
    exit 1
fi
rm -f "$out.summary"
if ! grep -q "^Found [0-9]* errors among" "$out"; then
    echo "the validator did not check the bundle:" >&2
    tail -n 20 "$out" >&2
    exit 1
fi
