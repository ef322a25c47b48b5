#!/usr/bin/env bash
# Packs a data folder for the browser with Emscripten's file packager:
# OUT/atoll.data (the files) and OUT/atoll.data.js (the loader the page runs
# before atoll.js), every file at its path below the working directory "/".
# The files are named one by one in sorted order, so the package is the same
# bytes whatever order the file system lists them in. No file is handed to
# the browser's decoders as it loads (no preload plugins): the page's sound
# module decodes the sounds itself, and the game reads its own textures, so
# nothing waits on an <audio> element at start-up.
# Usage: web-pack-data.sh DATADIR OUT
set -euo pipefail
data=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
packager=${EMSCRIPTEN_ROOT:-/usr/share/emscripten}/tools/file_packager.py
args=()
while IFS= read -r -d '' f; do
  args+=(--preload "$data/$f@/$f")
done < <(cd "$data" && find . -type f ! -name '*.stamp' -printf '%P\0' | LC_ALL=C sort -z)
# The packager stamps each package with a random id (a cache key for
# browsers that keep packages); one taken from the files' bytes instead
# keeps the loader the same bytes for the same data.
id=$(cd "$data" && find . -type f ! -name '*.stamp' -print0 | LC_ALL=C sort -z |
  xargs -0 sha256sum | sha256sum | cut -c1-32)
cd "$out"
python3 - "$packager" "$id" atoll.data "${args[@]}" \
  --js-output=atoll.data.js >/dev/null <<'PY'
import runpy, sys, uuid
packager, ident = sys.argv[1], sys.argv[2]
uuid.uuid4 = lambda: uuid.UUID(hex=ident)
sys.argv = [packager] + sys.argv[3:]
runpy.run_path(packager, run_name='__main__')
PY
