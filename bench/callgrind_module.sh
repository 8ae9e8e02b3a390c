# What the callgrind scripts share, for a script that sources this file with its arguments
# MODEL.xml COUNT [MODULE_DIR]:
#
#   count_name=STEPS
#   source bench/callgrind_module.sh "$@"
#
# sets `model` (the file's absolute path), `count` (the argument `count_name` names in the
# usage line) and `module_dir` (default build/python), and defines `copy_stripped_module
# DIR`: valgrind cannot read the build's split debug information, so it runs a copy of the
# module without it. `use_stripped_module_copy`, called in the script's own shell, puts such
# a copy in a new folder `work`, removed when the script exits. `callgrind_python_total TAG
# ARG...` runs the Python program on its standard input with ARGs under callgrind, on that
# copy, and prints the run's total instructions (its output kept as $work/callgrind.TAG).
if [[ $# -lt 2 ]]; then
  echo "usage: $0 MODEL.xml $count_name [MODULE_DIR]" >&2
  exit 2
fi
# Python salts its string hashes afresh in each process, which moves the dictionaries'
# probes and so the instructions of start-up by a few hundred thousand: the differenced
# runs take one seed, so that their start-ups cancel.
export PYTHONHASHSEED=0
model="$(realpath "$1")"
count="$2"
module_dir="${3:-build/python}"

copy_stripped_module() {
  cp "$module_dir"/tarvensim*.so "$1"/
  strip --strip-debug "$1"/tarvensim*.so
}

use_stripped_module_copy() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  copy_stripped_module "$work"
}

callgrind_python_total() {
  local tag="$1"
  shift
  PYTHONPATH="$work" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$tag" \
    /usr/bin/python3 - "$@" >/dev/null 2>"$work/valgrind.log" || { tail "$work/valgrind.log" >&2; return 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.$tag"
}
