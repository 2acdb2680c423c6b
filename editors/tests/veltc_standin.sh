#!/bin/sh
# Prints what veltc --batch --quiet --diagnostics=gnu prints for bad.rcl, for
# a veltc that does not print diagnostics on standard error yet.
for arg; do
  case $arg in --rcl=*) path=${arg#--rcl=} ;; esac
done
echo 'Error in line 2 : Unexpected token "postconditon".'
echo "$path:2:1: error: Unexpected token \"postconditon\"." >&2
echo "$path:2:1: note: did you mean \"postcondition\"?" >&2
exit 255
