#!/bin/bash
# Signs a release for Tarnwell's updater (OpenSSL 3, Ed25519).
#
#   scripts/sign-update.sh keygen KEY.pem
#       Makes a new private key (mode 0600; keep it out of the repository) and prints its public
#       half, the base64 of its 32 raw bytes, for Info.json's TWUpdatePublicKey (the CMake cache
#       variable TW_UPDATE_PUBLIC_KEY).
#   scripts/sign-update.sh public KEY.pem
#       Prints the public half again.
#   scripts/sign-update.sh sign KEY.pem ARCHIVE VERSION URL FEED
#       Writes the feed FEED for ARCHIVE (the release's .tar.gz) published at URL (absolute, or
#       relative to the feed's own address) as VERSION, and its signature FEED.sig. Publish FEED at
#       Info.json's TWUpdateFeedURL and FEED.sig beside it.
#
# Any step that fails stops the script with a non-zero status and its reason on standard error;
# a feed and its signature are put in place only together, once both are made.
set -euo pipefail
shopt -s inherit_errexit

usage() {
    sed -n '2,14p' "$0" >&2
    exit 2
}

fail() {
    echo "sign-update: $*" >&2
    exit 1
}

readable_key() {
    [ -f "$1" ] && [ -r "$1" ] || fail "the key $1 can't be read"
}

public_key() {
    readable_key "$1"
    # An Ed25519 public key in DER is a 12-byte header followed by the 32 raw bytes.
    local public
    public=$(openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0) ||
        fail "no public key could be taken from $1"
    # 32 bytes are 44 characters of base64.
    [ ${#public} -eq 44 ] || fail "no public key could be taken from $1"
    echo "$public"
}

sign_file() {
    local signature
    signature=$(openssl pkeyutl -sign -rawin -inkey "$1" -in "$2" | base64 -w0) ||
        fail "$2 couldn't be signed with the key $1"
    # An Ed25519 signature is 64 bytes, 88 characters of base64.
    [ ${#signature} -eq 88 ] || fail "$2 couldn't be signed with the key $1"
    echo "$signature"
}

[ $# -ge 2 ] || usage
case "$1" in
keygen)
    [ $# -eq 2 ] || usage
    [ ! -e "$2" ] || { echo "sign-update: $2 exists already" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    public_key "$2"
    ;;
public)
    [ $# -eq 2 ] || usage
    public_key "$2"
    ;;
sign)
    [ $# -eq 6 ] || usage
    key=$2 archive=$3 version=$4 url=$5 feed=$6
    if ! printf '%s\n' "$version" | grep -Eqx '[0-9]+(\.[0-9]+)*'; then
        echo "sign-update: the version must be numbers joined by dots, such as 1.2.0" >&2
        exit 1
    fi
    # The feed is written as JSON text: refuse what would need escaping.
    if [ -z "$url" ] || printf '%s' "$url" | LC_ALL=C grep -q '[[:cntrl:]"\\]'; then
        echo "sign-update: the URL must not be empty or hold quotes, backslashes or control characters" >&2
        exit 1
    fi
    [ -f "$archive" ] || { echo "sign-update: $archive is not a file" >&2; exit 1; }
    readable_key "$key"
    length=$(wc -c < "$archive" | tr -d ' ')
    sha256=$(sha256sum < "$archive" | cut -d ' ' -f 1)
    signature=$(sign_file "$key" "$archive")
    # Both files are made under names of their own first (noclobber: created afresh, never through
    # something already there), so a failure leaves an earlier feed and its signature as they were.
    partial_feed="$feed.partial-$$" partial_signature="$feed.sig.partial-$$"
    trap 'rm -f -- "$partial_feed" "$partial_signature"' EXIT
    set -o noclobber
    printf '{"version": "%s", "url": "%s", "length": %s, "sha256": "%s", "signature": "%s"}\n' \
        "$version" "$url" "$length" "$sha256" "$signature" > "$partial_feed"
    sign_file "$key" "$partial_feed" > "$partial_signature"
    mv -f -- "$partial_signature" "$feed.sig"
    mv -f -- "$partial_feed" "$feed"
    ;;
*)
    usage
    ;;
esac
