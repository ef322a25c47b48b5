#!/usr/bin/env bash
# Writes SITE/release.json: the release the browser page's service worker
# keeps for offline play. It names the release "<version>-<hash>", the hash
# taken from every file's bytes, so that two releases never share a name, and
# lists every file of the site (but itself) with its size in bytes and its
# SHA-256 (the worker keeps a file only if both match, so a file cut short or
# of another release is never kept), in one order: the same site gives the
# same bytes from any clone.
# Usage: packaging/web-release.sh SITE VERSION
set -euo pipefail
site=$1
version=$2
cd "$site"
rm -f release.json
mapfile -d '' files < <(find . -type f -printf '%P\0' | LC_ALL=C sort -z)
sums=()
for f in "${files[@]}"; do
  sums+=("$(sha256sum < "$f" | cut -c1-64)")
done
hash=$(for i in "${!files[@]}"; do
  printf '%s  %s\n' "${sums[$i]}" "${files[$i]}"
done | sha256sum | cut -c1-16)
{
  printf '{\n  "release": "%s-%s",\n  "files": [\n' "$version" "$hash"
  n=${#files[@]}
  for i in "${!files[@]}"; do
    f=${files[$i]}
    sep=,
    [ "$i" -eq $((n - 1)) ] && sep=
    printf '    {"name": "%s", "bytes": %d, "sha256": "%s"}%s\n' "$f" "$(stat -c %s "$f")" "${sums[$i]}" "$sep"
  done
  printf '  ]\n}\n'
} > release.json
