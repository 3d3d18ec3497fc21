#!/usr/bin/env bash
# Prints which folder of control/ includes which, and checks the house rules:
# a part includes only parts below it (the order below), nothing in a part
# includes the facade's own files (ListMsgs.h, Parts.h, Connect*.h) but the
# record files allowed to (cMsg and cMsgStyle know the list that owns them),
# and at most four part files include ListMsgs.h.
#   scripts/include-graph.sh [--dot]
# The exit status is non-zero when a rule is broken.
set -euo pipefail
cd "$(dirname "$0")/../control"

# Lowest first: a part may include the parts before it in this list.
order=(platform text model view input clipboard access)
# The public records every part may read (installed with ListMsgs.h).
records='^(Msg|MsgStyle|Emoticon|Limits|DisplayScale)\.h$'
# The files whose records know their owner: they may include ListMsgs.h for
# the list's public members.
owner_readers='^(model/Msg\.cpp|model/Style\.cpp|model/Markup\.cpp|view/Paint\.cpp)$'

rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

declare -A edges=()
status=0
listmsgs_readers=()
while IFS= read -r file; do
  from=${file%%/*}
  [ "$from" = "$file" ] && from=facade
  while IFS= read -r included; do
    to=${included%%/*}
    if [ "$to" = "$included" ]; then
      # A file of control/ itself.
      [ -e "$included" ] || continue
      if [[ $included =~ $records ]]; then to=records; else to=facade; fi
    fi
    [ -d "$to" ] || [ "$to" = facade ] || [ "$to" = records ] || continue
    [ "$from" = "$to" ] && continue
    if [ "$from" != facade ] && [ "$to" = facade ]; then
      if [ "$included" = ListMsgs.h ] && [[ $file =~ $owner_readers ]]; then
        edges["$from -> ListMsgs.h (records that know their owner)"]=1
        listmsgs_readers+=("$file")
        continue
      else
        echo "include-graph: $file includes the facade's $included" >&2
        status=1
      fi
    fi
    edges["$from -> $to"]=1
    if [ "$from" != facade ] && [ -d "$to" ]; then
      if [ "$(rank "$to")" -lt 0 ] || [ "$(rank "$from")" -lt 0 ]; then
        echo "include-graph: $file: folder $from or $to is not in the order of parts" >&2
        status=1
      elif [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
        echo "include-graph: $file ($from) includes $included, a part above it" >&2
        status=1
      fi
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if [ "${1:-}" = --dot ]; then
  echo "digraph control {"
  for edge in "${!edges[@]}"; do echo "  \"${edge% -> *}\" -> \"${edge#* -> }\";"; done | sort
  echo "}"
else
  echo "folder includes (from -> to):"
  for edge in "${!edges[@]}"; do echo "  $edge"; done | sort
  echo
  echo "part files that include ListMsgs.h (records that know their owner): ${#listmsgs_readers[@]}"
  for file in "${listmsgs_readers[@]}"; do echo "  $file"; done
  echo
  echo ".cpp files by folder:"
  find . -name '*.cpp' | sed 's|^\./||; s|/[^/]*$||; s|^[^/]*\.cpp$|(facade)|' | sort | uniq -c | sed 's/^/  /'
fi
if [ "$status" = 0 ]; then
  echo "no part includes a part above it or the facade's own files: no cycle between parts"
fi
if [ "${#listmsgs_readers[@]}" -gt 4 ]; then
  echo "include-graph: ${#listmsgs_readers[@]} part files include ListMsgs.h (at most 4)" >&2
  status=1
fi
exit "$status"
