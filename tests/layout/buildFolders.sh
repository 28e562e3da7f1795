#!/bin/sh
# No command leaves a build folder whose tests are stale. In a copy of the
# tree: ./test's folder is built and its shell tests pass; every other
# command configures its folder as it does (scripts/build-folder.sh); then
# the README's steps by hand, after a fault planted in the random generator,
# rebuild the test program from the faulty code, and the test fails. A folder
# configured by hand without the tests lists none, and ./test's settings
# bring them back. Usage: buildFolders.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
tree="$work/tree"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

rm -rf "$work"
mkdir -p "$tree"
# The whole tree but its build folders and its history.
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -C "$tree" -xf -
cd "$tree" || exit 1
shellTestsPass() { ctest --test-dir build -R '^shellTests$' --no-tests=error >"$work/ctest.log" 2>&1; }

folder=$(scripts/build-folder.sh test 2>"$work/configure.log") || { cat "$work/configure.log"; exit 1; }
[ "$folder" = build ] || fail "./test builds in $folder"
cmake --build build -j 2 --target shellTests >"$work/build.log" 2>&1 || { tail -n 20 "$work/build.log"; exit 1; }
shellTestsPass || fail "the shell tests fail on the tree as it is: $(tail -n 5 "$work/ctest.log")"

# The other commands, each as it configures its folder.
others="play limits asan memcheck"
[ -f /usr/include/benchmark/benchmark.h ] && others="$others bench"
for command in $others; do
  scripts/build-folder.sh "$command" >"$work/$command.folder" 2>"$work/configure.log" ||
    fail "$command does not configure: $(tail -n 5 "$work/configure.log")"
done

# The README's steps by hand, on a random generator with another multiplier.
sed -i 's/randomState \* 214013u/randomState * 214015u/' src/shell/random.cpp
grep -q 214015u src/shell/random.cpp || fail "the fault was not planted"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1 || fail "configuring build by hand"
cmake --build build -j 2 --target shellTests >"$work/build.log" 2>&1 || fail "building the shell tests: $(tail -n 5 "$work/build.log")"
if shellTestsPass; then
  fail "after $others configured their folders, the shell tests pass on a faulty generator: a stale test program"
elif ! grep -q 'shellTests .*Failed' "$work/ctest.log"; then
  fail "the shell tests did not run on the faulty generator: $(tail -n 3 "$work/ctest.log")"
fi

# Configured by hand without the tests, the folder lists none; ./test's own
# settings bring them back.
cmake -S . -B build -DVALE6_TESTS=OFF >/dev/null 2>&1 || fail "configuring build without the tests"
ctest --test-dir build --no-tests=error >"$work/ctest.log" 2>&1 && fail "a folder without the tests still runs: $(tail -n 3 "$work/ctest.log")"
grep -q "No tests were found" "$work/ctest.log" || fail "ctest without the tests said: $(tail -n 3 "$work/ctest.log")"
scripts/build-folder.sh test >/dev/null 2>&1 || fail "./test's settings do not configure"
ctest --test-dir build -N -R '^shellTests$' | grep -q 'Total Tests: 1' || fail "./test's settings leave the tests out"

if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
  echo "no command leaves stale tests: after $others, a fault in the code fails its rebuilt test"
else
  echo "the copy is kept in $work"
fi
exit "$failed"
