#!/usr/bin/env bash
# Fails when an include crosses a layer the wrong way.
set -u
root=$1
cd "$root" || exit 2
status=0
game="frame state board income progression engagement online ads ui"
folders=""
for f in $game; do [ -d "$f" ] && folders="$folders $f"; done

hits=$(grep -rnE '#include *[<"](frame|state|board|income|progression|engagement|online|ads|ui|app)/' engine 2>/dev/null)
if [ -n "$hits" ]; then echo "engine includes game code:"; echo "$hits"; status=1; fi

if [ -n "$folders" ]; then
  hits=$(grep -rnE '#include *[<"](SDL|curl/|openssl/|app/)' $folders 2>/dev/null)
  if [ -n "$hits" ]; then echo "game code includes a platform library or the app:"; echo "$hits"; status=1; fi
fi
[ $status -eq 0 ] && echo "layers are one-way"
exit $status
