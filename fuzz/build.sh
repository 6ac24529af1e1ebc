#!/bin/sh
# Builds the libFuzzer harnesses (FuzzChecks.h), one per parser of outside input:
#   payload_fuzz    the game message buffer
#   fieldtext_fuzz  record field texts
#   style_fuzz      the skin style file
#   loaders_fuzz    the smiley file and the word list
#   scenario_fuzz   the embedded service's scenario text, and the world it makes served
#                   for up to five simulated minutes (fewer for a crowd)
#   links_fuzz      "kavo://" links and the chat view's link routing
#   chat_fuzz       the chat text road (anchors, smileys, word mask) and the chat view
#   cardtable_fuzz  the euchre card table's message handling
#   events_fuzz     the lobby window, its room and the friends window under any run of
#                   service events and user steps; run it with -timeout=30
#                   -rss_limit_mb=4096. It puts its own -detect_leaks=0 (its windows live
#                   on from input to input), -entropic=0 and, when fuzzing folders,
#                   -max_len=32 ahead of the command line's flags (CheckEvents.cpp). With
#                   KAVORIA_EVENTS_HISTORY=<file> set, each window's inputs go to
#                   <file>.<pid>.<window> and every input to <file>.<pid>.all; given as a
#                   file (events_fuzz <file>.<pid>.3), one replays a finding that needs
#                   the windows' past.
# The tree is built with clang, AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzer's coverage; Debian's clang and libclang-rt-14-dev are installed when missing.
# Usage: fuzz/build.sh [output folder] [harness...]   (default: build/fuzz, all of them)
# Run:   <output>/style_fuzz -max_total_time=600 -dict=fuzz/dicts/style.dict <corpus> <output>/seeds/style
# Seeds come from the program's data and the service's own scenarios; dictionaries
# (fuzz/dicts) give the pieces of the text formats the fuzzer cannot see compared.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build/fuzz}
[ $# -gt 0 ] && shift
harnesses=${*:-payload_fuzz fieldtext_fuzz style_fuzz loaders_fuzz scenario_fuzz links_fuzz chat_fuzz cardtable_fuzz events_fuzz}

# Links a one-line fuzzer, so a missing runtime shows before the long build.
can_fuzz() {
  command -v "$1" >/dev/null 2>&1 || return 1
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  "$1" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  status=$?
  rm -rf "$probe"
  return $status
}

cxx=${CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if can_fuzz "$c"; then cxx=$c; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "installing clang and libclang-rt-14-dev" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y clang libclang-rt-14-dev >&2
  cxx=clang++
  can_fuzz "$cxx" || { echo "clang++ cannot build a fuzzer (needs clang and libclang-rt-14-dev)" >&2; exit 1; }
fi
cc=$(echo "$cxx" | sed 's/clang++/clang/')

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DKAVORIA_FUZZ=ON -DKAVORIA_TESTS=OFF -DKAVORIA_SANITIZE=OFF >/dev/null
# Seeds.
seeds=$out/seeds
mkdir -p "$seeds/style" "$seeds/loaders" "$seeds/scenario" "$seeds/chat" "$seeds/links" "$seeds/events"
cp "$root"/data/Template/*/*.xsx "$seeds/style/" 2>/dev/null || true
le16() { printf "$(printf '\\%03o\\%03o' $(($1 % 256)) $(($1 / 256)))"; }
smileys=$root/data/Resources/smileys/mapping.ini
words=$root/data/Resources/WordList/wordlist.txt
if [ -f "$smileys" ] && [ -f "$words" ]; then
  { le16 "$(wc -c <"$smileys")"; cat "$smileys" "$words"; } >"$seeds/loaders/data"
  part1=$(head -c 120 "$smileys"); part2=$(head -c 60 "$words")
  { printf '\007'; le16 $((${#part1} + 256 * ${#part2})); printf '%s%s' "$part1" "$part2"
    printf 'hi :) www.kavo.test <b>&amp; darn {x}'; } >"$seeds/chat/data"
fi
sed -n '/R"WORLD(/,/)WORLD"/p' "$root/standins/naviro/CWorld.cpp" | sed '1d;$d' >"$seeds/scenario/builtin.scn"
cp "$root"/tests/naviro_cli/*.scn "$seeds/scenario/" 2>/dev/null || true
printf '\000kavo://h:99/?game=3&x=1' >"$seeds/links/pending"
printf '\001?Someone' >"$seeds/links/player"
printf '\003http://www.kavo.test/a?b=c#d' >"$seeds/links/web"
# A plug-in lobby: two players, a room with a markup title joined, chat in lobby and room, a
# friend who writes, the room closed (the replay suite's sample of events_fuzz).
printf '\011\054\000\004\001\001\002\000\001\002\000\000\001\005\002\004\003\000\002\000\002\001\001\000\000\002\011\000\001\002\001\001\000\001\001\003\000\001\036\000\000\021\043\000\002\000\002\000\043\001\001\001\024\002\000\000\001\000\033\000\000\000\001\001\003\035\000\000\000\001\001\003\001\000\000\045\002\037\001' >"$seeds/events/room"
# A waiting table, a seat taken, a deal to the south seat, a card clicked and played.
mkdir -p "$seeds/cardtable"
printf '\001\004\000\000\000\000\002\013\002\000\000\000\003\000\000\000Ann\377\001\004\001\000\000\000\002\036\002\000\000\000\002\000\000\000\002\000\000\000Me\000\000\000\000\002\000\000\000\011\001\000\000\012\002\000\000\342\001\007\010\002\000\000\000\012\002\000\000\010\000\011\004\002\000\000\000' >"$seeds/cardtable/game"

# shellcheck disable=SC2086
cmake --build "$out" -j"${JOBS:-4}" --target $harnesses
for h in $harnesses; do echo "$out/$h"; done
