#!/usr/bin/env bash
# Writes the version file of an asset update: FOLDER/flist.bin, one entry named
# VERSION whose file records list every file under FOLDER (the version file itself
# aside) with the lower-case MD5 of its bytes, and whose removal records are the
# REMOVED paths. Serve FOLDER at <base>/<branch>/linux/<channel>/ and name those three
# parts in the writable folder's datafiles/script/UpdateServer.lua.
#
#   bash scripts/make-version-file.sh FOLDER VERSION [REMOVED...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FOLDER VERSION [REMOVED...]" >&2
  exit 2
fi
folder=$1
# "dir/" names the same folder as "dir": the records are named below it either way.
while [ "$folder" != / ] && [ "${folder%/}" != "$folder" ]; do folder=${folder%/}; done
version=$2
shift 2
# Every name goes into a quoted Lua text as it is: a quote or a backslash in it would
# change the records, and the game refuses names it cannot keep inside its folder.
check() {
  if [[ "$1" =~ [[:cntrl:]] ]]; then
    echo "refused name: $1" >&2
    exit 1
  fi
  case "$1" in
    *'"'* | *'\'* | /* | ../* | */../* | *'/..' | '..')
      echo "refused name: $1" >&2
      exit 1 ;;
  esac
}
# The game reads one spelling of each name ("a/b", never "./a/b", "a//b" or "a/") and
# refuses a version file with any other, or with a version name over 1024 bytes.
checkPath() {
  check "$1"
  case "/$1/" in
    *//* | */./*)
      echo "refused name (not in its plain spelling): $1" >&2
      exit 1 ;;
  esac
}
check "$version"
if [ ${#version} -gt 1024 ]; then
  echo "refused version: longer than 1024 bytes" >&2
  exit 1
fi
records=()
while IFS= read -r -d '' file; do
  path=${file#"$folder"/}
  [ "$path" = flist.bin ] && continue
  checkPath "$path"
  digest=$(md5sum -- "$file" | cut -d' ' -f1)
  records+=("{\"$path\", \"$digest\", \"0\"}")
done < <(find "$folder" -type f -print0 | LC_ALL=C sort -z)
removals=()
for path in "$@"; do
  checkPath "$path"
  removals+=("{\"$path\"}")
done
join() {
  local IFS=,
  echo "$*"
}
{
  echo "{"
  echo "  {\"$version\", {$(join "${records[@]+"${records[@]}"}")}, {$(join "${removals[@]+"${removals[@]}"}")}},"
  echo "}"
} > "$folder/flist.bin"
echo "wrote $folder/flist.bin: ${#records[@]} files, ${#removals[@]} removals"
