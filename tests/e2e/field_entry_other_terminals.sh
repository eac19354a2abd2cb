#!/usr/bin/env bash
# Field entry with the exact bytes of terminals other than tmux (injected
# with send-keys -H): the Linux console's function keys, kitty's CSI u
# forms, urxvt's, UTF-8 text, and broken input that must not be typed.
source "$(dirname "$0")/field_entry_common.bash"

E1='f2=[two words ] f3=[ ]'
E_ACUTE=$'\x82'   # é in code page 437
run_steps \
  "key=1 cursor=170|h:1b 5b 5b 41" \
  "key=5 cursor=170|h:1b 5b 5b 45" \
  "key=0 cursor=330 edits=0|h:1b 5b 31 33 3b 35 75;k:Enter" \
  "key=0 cursor=330 edits=1 f1=[          ] f2=[words     ]|k:Down Down;h:1b 5b 31 30 30 3b 33 75;k:Enter" \
  "key=0 cursor=170 edits=0|h:1b 5b 35 37 34 31 34 75" \
  "key=13 cursor=170|h:1b 5b 31 33 3b 32 7e" \
  "key=0 cursor=171 edits=1 f1=[z         ] $E1|h:1b 5b 32 37 75 7a;k:Enter" \
  "key=21 cursor=170|h:1b 5b 31 31 5e" \
  "key=32 cursor=170|h:1b 1b 5b 31 32 7e" \
  "key=0 cursor=332 edits=4 f1=[          ] f2=[abtwo word]|h:1b 5b 31 32 37 3b 35 75;k:Down Down;l:ab;h:08;k:Enter" \
  "key=0 cursor=170 edits=0 f1=[          ] $E1|h:1b 5b 35 37 33 36 31 3b 35 75;k:Enter" \
  "key=0 cursor=171 edits=1 f1=[k         ] $E1|h:1b 5b 39 39 7e;l:k;k:Enter" \
  "key=0 cursor=171 edits=1 f1=[$E_ACUTE         ] $E1|l:é€;k:Enter" \
  "key=0 cursor=171 edits=1 f1=[(         ] $E1|h:c3 28;k:Enter" \
  "key=0 cursor=171 edits=1 f1=[m         ] $E1|h:1b 5b 31 3b;p;l:m;k:Enter"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "field entry with other terminals' bytes: all steps passed"
