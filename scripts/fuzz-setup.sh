# Sourced by scripts/fuzz.sh and scripts/fuzz-long.sh: the fuzz targets, their
# build in build-fuzz and the corpus each run starts from.
#
# Every file tests/fuzz/*Fuzz.cpp is a target.
targets=$(for f in tests/fuzz/*Fuzz.cpp; do basename "$f" .cpp; done)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

fuzzBuild()
{
  CC=clang CXX=clang++ scripts/build-folder.sh fuzz >/dev/null
  # shellcheck disable=SC2086
  cmake --build build-fuzz -j "$jobs" --target vale6-fuzz-seeds $targets
}

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Sets corpus, artifacts and options for target $1: the committed seeds
# are copied into build-fuzz/corpus/<target>, beside what earlier runs grew.
fuzzPrepare()
{
  corpus="build-fuzz/corpus/$1"
  artifacts="build-fuzz/artifacts/$1"
  mkdir -p "$corpus" "$artifacts"
  cp tests/fuzz/corpus/"$1"/* "$corpus"/ 2>/dev/null || true
  options=""
  case "$1" in
    mapFileFuzz)
      # Whole maps and longer files need room: the seeds of full size and
      # beyond are made here, not committed.
      build-fuzz/tests/fuzz/vale6-fuzz-seeds large "$corpus"
      options="-max_len=1000512" ;;
    tiledImportFuzz)
      # The seeds are whole 1000 x 1000 maps with compressed layers, a few
      # tens of kilobytes each; room beyond them for deep nesting and
      # thousands of layers, and the formats' tokens as a dictionary.
      options="-max_len=1048576 -dict=tests/fuzz/tiledImportFuzz.dict" ;;
    journeyFileFuzz)
      # A journey is a few hundred bytes of named lines.
      options="-max_len=4096 -dict=tests/fuzz/journeyFileFuzz.dict" ;;
  esac
}
