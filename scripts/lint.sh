#!/usr/bin/env bash
# The house style, checked: clang-format (the repo's .clang-format, nothing rewritten) and
# clang-tidy (the repo's .clang-tidy, any finding fails) on the project's own C++ files, the ones
# git tracks. Generated files (moc, rcc) live in the build folder and are never among them, and
# the project holds no third-party code.
#
#   scripts/lint.sh format            clang-format only (seconds)
#   scripts/lint.sh tidy BUILD_DIR    clang-tidy only, with BUILD_DIR's compile_commands.json
#   scripts/lint.sh all BUILD_DIR     both
#
# LINT_LAYERS narrows clang-tidy to the files below the given folders (space-separated, e.g.
# "core integration"); LINT_JOBS sets how many clang-tidy processes run at once (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-all}
build=${2:-build}

mapfile -t files < <(git ls-files '*.cpp' '*.h')

status=0

if [ "$mode" = format ] || [ "$mode" = all ]; then
  echo "clang-format: ${#files[@]} files"
  if ! clang-format-14 --dry-run -Werror "${files[@]}"; then
    echo "clang-format: run 'clang-format-14 -i' on the files above" >&2
    status=1
  fi
fi

if [ "$mode" = tidy ] || [ "$mode" = all ]; then
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-tidy: no $build/compile_commands.json; configure the build first" >&2
    exit 1
  fi
  # Only translation units the build compiles (a file left out of this configuration, such as the
  # fuzzer without TW_FUZZ, has no compile command), below LINT_LAYERS when that is set.
  top=$(pwd -P)
  declare -A compiled=()
  while IFS= read -r path; do
    compiled["$path"]=1
  done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json")
  # clang-tidy reads a copy of the compile commands with two changes.
  #
  # One command per file. A file that several programs compile (a test helper shared with a
  # benchmark, the layers' placeholder source) has a command for each, and clang-tidy would check it
  # once for each of them: it is checked once, with the first program's command.
  #
  # No precompiled header. The build forces each Qt program's (GCC's format) into its files; clang
  # cannot read it, and each file must compile on its own includes anyway: this is where a missing
  # #include fails. Gone with it are the three GCC warnings turned off beside it
  # (cmake/Precompiled.cmake), which clang does not know.
  database=$(mktemp -d)
  trap 'rm -rf "$database"' EXIT
  forced='-include \(\\"[^"]*\|[^ "]*\)/cmake_pch\.hxx'
  awk '
    /^\{$/ { entry = $0; file = ""; next }
    /^ *"file": / { file = $0; sub(/,$/, "", file) }
    entry != "" && !/^\},?$/ { entry = entry "\n" $0; next }
    /^\},?$/ {
      if (!(file in seen)) { seen[file] = 1; printf "%s%s\n}", (count++ ? ",\n" : "[\n"), entry }
      entry = ""
    }
    END { print (count ? "\n]" : "[]") }
  ' "$build/compile_commands.json" |
    sed -e "s# $forced\(\\\\\"\)\{0,1\}##g" -e 's# -Winvalid-pch##g' \
      -e 's# -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread##g' \
      >"$database/compile_commands.json"
  if grep -q -- "$forced" "$database/compile_commands.json"; then
    echo "clang-tidy: could not take the precompiled headers out of $build/compile_commands.json" >&2
    exit 1
  fi
  units=()
  for name in "${files[@]}"; do
    [[ $name == *.cpp && -n ${compiled["$top/$name"]:-} ]] || continue
    if [ -n "${LINT_LAYERS:-}" ]; then
      inside=""
      for layer in $LINT_LAYERS; do
        [[ $name == "${layer%/}/"* ]] && inside=1
      done
      [ -n "$inside" ] || continue
    fi
    units+=("$name")
  done
  echo "clang-tidy: ${#units[@]} files"
  if [ "${#units[@]}" -eq 0 ]; then
    exit $status
  fi
  # --warnings-as-errors turns every finding into a failing exit status; xargs then exits non-zero.
  # clang-tidy 22 (Debian 12's security updates carry it), not the 14 that goes with clang-format-14:
  # its checks skip the declarations of system headers (Qt, GoogleTest and the standard library come
  # in as such), which 14 walked for every file and which were most of its time; it takes a third of
  # 14's processor time on the same files and checks. -Wno-error leaves the compiler's warnings
  # warnings, so that CI's -Werror does not turn one inside a system header into an error
  # (libstdc++ 12's stable_sort calls a function clang 22 marks deprecated); a warning in the
  # project's own code still fails, through --warnings-as-errors.
  # clang-tidy builds each file's whole syntax tree, standard library and Qt included, in a few
  # hundred megabytes that it allocates piece by piece: with malloc asking for transparent huge pages
  # (where the kernel grants them on request), it takes a fifth of the page faults and about 5 % less
  # processor time. The findings do not depend on it.
  if ! printf '%s\n' "${units[@]}" |
      GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1 xargs -d '\n' -P "${LINT_JOBS:-$(nproc)}" -n 4 clang-tidy-22 -p "$database" --quiet --warnings-as-errors='*' --extra-arg=-Wno-error \
        2> >(grep -Ev '^\[[0-9]+/[0-9]+\] Processing file |warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' >&2); then
    echo "clang-tidy: findings above" >&2
    status=1
  fi
fi

exit $status
