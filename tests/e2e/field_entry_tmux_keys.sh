#!/usr/bin/env bash
# Field entry on a real terminal: keys typed with tmux's own key names reach
# the probe's WSIO entry as the PC keys they stand for, and the key code,
# cursor and field data come back as on a PC.
source "$(dirname "$0")/field_entry_common.bash"

# Field 1 starts at 170 (row 3), field 2 at 330 holding "two words ",
# field 3 (upper case, one character) at 490.
E1='f2=[two words ] f3=[ ]'
run_steps \
  "key=0 cursor=175 edits=5 f1=[hello     ] $E1|l:hello;k:Enter" \
  "key=5 cursor=170 edits=0|k:F5" \
  "key=12 cursor=170|k:S-F2" \
  "key=23 cursor=170|k:C-F3" \
  "key=40 cursor=170|k:M-F10" \
  "key=11 cursor=170|k:F11" \
  "key=100 cursor=170|k:PPage" \
  "key=100 cursor=170|k:S-PPage" \
  "key=103 cursor=170|k:C-NPage" \
  "key=0 cursor=170 edits=0|k:M-PPage;k:Enter" \
  "key=104 cursor=170|k:S-IC" \
  "key=0 cursor=170 edits=1 f1=[          ] f2=[two word  ]|k:Down Down End BSpace Home Enter" \
  "key=0 cursor=330 edits=0|k:Tab Tab BTab Enter" \
  "key=0 cursor=331 edits=5 f1=[          ] f2=[to words  ]|k:Down Down IC IC DC DC Right DC Enter" \
  "key=0 cursor=330 edits=1 f1=[          ] f2=[words     ]|k:Down Down M-d Enter" \
  "key=0 cursor=171 edits=1 f1=[z         ] $E1|k:Escape;p;l:z;k:Enter" \
  "key=0 cursor=330 edits=1 f1=[          ] f2=[words     ]|k:Down Down;k:Escape d;k:Enter" \
  "key=3 cursor=170 edits=0|k:C-c F3" \
  "key=0 cursor=170 edits=1 f1=[          ] f2=[two words ] f3=[X]|k:Tab Tab;l:x;k:Enter" \
  "key=0 cursor=1849 edits=0|k:Left Up Up Up Enter" \
  "key=0 cursor=332 edits=4 f1=[          ] f2=[abtwo word]|k:C-h Down Down;l:ab;k:C-h Enter" \
  "key=0 cursor=171 edits=1 f1=[q         ]|r:100x30;l:q;k:Enter"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "field entry with tmux key names: all steps passed"
