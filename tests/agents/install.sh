#!/usr/bin/env bash
# Installs the pinned Claude Code and Codex (package.json, package-lock.json beside this script) from
# the npm registry into the folder given, normally <build>/agents. Once the agents are in place, a
# later run with the same lock file and node finds them there and installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: install.sh <folder>}

fail() {
  echo "agents: $*" >&2
  exit 1
}

command -v node >/dev/null 2>&1 || fail "node is missing; scripts/install-deps.sh installs it (Debian: nodejs npm)."
command -v npm >/dev/null 2>&1 || fail "npm is missing; scripts/install-deps.sh installs it (Debian: nodejs npm)."

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
bin=$dest/node_modules/.bin
stamp=$dest/.installed
want="$(sha256sum "$here/package-lock.json" | cut -d' ' -f1) node $(node --version)"

pinned() { node -p "require(process.argv[1]).dependencies[process.argv[2]]" "$here/package.json" "$1"; }
claude_want="$(pinned @anthropic-ai/claude-code) (Claude Code)"
codex_want="codex-cli $(pinned @openai/codex)"

# The probes run with a throwaway home: Codex creates ~/.codex even for --version.
probe() {
  local home=$dest/probe-home
  mkdir -p "$home/.codex"
  env -i PATH="$bin:$(dirname "$(command -v node)"):/usr/bin:/bin" HOME="$home" CODEX_HOME="$home/.codex" \
    TMPDIR="$home" timeout 60 "$@" </dev/null 2>/dev/null
}

installed() {
  [ "$(probe claude --version || true)" = "$claude_want" ] && [ "$(probe codex --version || true)" = "$codex_want" ]
}

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && installed; then
  echo "agents: $claude_want and $codex_want already installed in $dest"
  exit 0
fi

rm -rf "$dest/node_modules" "$stamp"
cp "$here/package.json" "$here/package-lock.json" "$dest/"
echo "agents: installing $claude_want and $codex_want from the npm registry into $dest"
start=$SECONDS
# Install scripts are skipped (npm 12 skips them by default anyway); Claude's is run below.
status=0
(cd "$dest" && timeout 900 npm ci --ignore-scripts --no-audit --no-fund --loglevel=warn \
  --fetch-retries=2 --fetch-timeout=60000) || status=$?
if [ "$status" -ne 0 ]; then
  fail "could not install the agents from the npm registry (npm ci exited with $status; 124 means it ran past 15 minutes). The end-to-end hook tests need the registry: check the network and npm's registry setting (npm config get registry), or configure with -DTW_AGENT_TESTS=OFF to leave these tests out."
fi
# Claude's package ships a stub until this links its native binary into place; safe to run again.
node "$dest/node_modules/@anthropic-ai/claude-code/install.cjs" >/dev/null ||
  fail "Claude Code's install.cjs failed, so its native binary is not in place."

got_claude=$(probe claude --version || true)
got_codex=$(probe codex --version || true)
[ "$got_claude" = "$claude_want" ] || fail "claude --version printed '$got_claude', expected '$claude_want'."
[ "$got_codex" = "$codex_want" ] || fail "codex --version printed '$got_codex', expected '$codex_want'."
features=$(probe codex features list || true)
grep -Eq '^hooks[[:space:]]+[^[:space:]]+[[:space:]]+true[[:space:]]*$' <<<"$features" ||
  fail "codex features list shows no enabled hooks feature."

echo "$want" >"$stamp"
echo "agents: installed in $((SECONDS - start)) s"
