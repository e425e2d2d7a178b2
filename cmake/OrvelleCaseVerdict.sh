#!/bin/sh
# The verdict of one case that ran in its group's process, for the case's own
# ctest test: the case's output, then its verdict as an exit code (0 passed,
# 77 skipped, 1 failed, crashed or not run). The group's process wrote both
# (tests/common/TestMain.cpp) into BASE.log and BASE.result. Only shell
# built-ins but the one cat of a case that printed something: two thousand
# cases run this.
base=$1
if [ -s "$base.log" ]; then cat "$base.log"; fi
if ! read -r verdict < "$base.result"; then
  echo "No verdict: the case's group did not run it (see the output of its group's test)."
  exit 1
fi 2>/dev/null
echo "$verdict"
case $verdict in
  passed*) exit 0 ;;
  skipped*) exit 77 ;;
esac
exit 1
