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
  # The build forces each Qt program's precompiled header (GCC's format) into its files; clang
  # cannot read it, and each file must compile on its own includes anyway. clang-tidy reads a copy
  # of the compile commands without it, nor the three GCC warnings turned off beside it
  # (cmake/Precompiled.cmake), which clang does not know.
  database=$build
  forced='-include \(\\"[^"]*\|[^ "]*\)/cmake_pch\.hxx'
  if grep -q -- "$forced" "$build/compile_commands.json"; then
    database=$(mktemp -d)
    trap 'rm -rf "$database"' EXIT
    sed -e "s# $forced\(\\\\\"\)\{0,1\}##g" -e 's# -Winvalid-pch##g' \
      -e 's# -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread##g' \
      "$build/compile_commands.json" >"$database/compile_commands.json"
    if grep -q -- "$forced" "$database/compile_commands.json"; then
      echo "clang-tidy: could not take the precompiled headers out of $build/compile_commands.json" >&2
      exit 1
    fi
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
  if ! printf '%s\n' "${units[@]}" |
      xargs -d '\n' -P "${LINT_JOBS:-$(nproc)}" -n 4 clang-tidy-14 -p "$database" --quiet --warnings-as-errors='*' \
        2> >(grep -Ev 'warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' >&2); then
    echo "clang-tidy: findings above" >&2
    status=1
  fi
fi

exit $status
