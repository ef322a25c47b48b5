#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core, pinned by
# package-lock.json) with `npm ci` into a cache folder keyed by the lockfile's
# SHA-256, so a fresh clone installs once and later runs (and CI) reuse it.
# Prints the node_modules folder on standard output; npm's own messages go to
# standard error.
# Usage: tests/web/install.sh
#   ATOLL_NPM_CACHE   the cache's parent folder (default ~/.cache/atoll-web)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${ATOLL_NPM_CACHE:-$HOME/.cache/atoll-web}
key=$(sha256sum "$here/package-lock.json" | cut -d' ' -f1)
dest=$cache/$key

# The "installed" mark is written last: a run cut short leaves no folder
# that looks complete.
if [ ! -f "$dest/installed" ]; then
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.install.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  # puppeteer-core downloads no browser; scripts are off all the same, so
  # nothing but the pinned files lands here.
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund >&2)
  touch "$work/installed"
  rm -rf "$dest"
  mv "$work" "$dest"
  trap - EXIT
fi
echo "$dest/node_modules"
