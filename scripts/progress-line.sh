#!/usr/bin/env bash
# Filters a CMake build's output: its progress lines ("[ 42%] Building ...")
# take one line of the terminal, each overwriting the one before; everything
# else (a warning, an error) comes through whole, as it comes. Not on a
# terminal, only the last progress line is kept.
on_terminal=false
[ -t 1 ] && on_terminal=true
progress=""
while IFS= read -r line; do
  if [[ $line =~ ^\[\ *[0-9]+%\] ]]; then
    progress=$line
    if $on_terminal; then printf '\r\033[K%s' "${progress:0:$((${COLUMNS:-80} - 1))}"; fi
  else
    if $on_terminal && [ -n "$progress" ]; then printf '\r\033[K'; fi
    printf '%s\n' "$line"
  fi
done
if $on_terminal; then printf '\r\033[K'; fi
if [ -n "$progress" ]; then printf '%s\n' "$progress"; fi
