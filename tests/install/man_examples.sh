#!/usr/bin/env bash
# Runs every command of the EXAMPLES section of every installed manual page,
# as printed, against an installed tree: tests/install/man_examples.sh PREFIX
#
# The pages speak of the paths of an installed package (/usr/bin on PATH,
# the examples under /usr/share/doc/voran/); here /usr stands for PREFIX, so
# that an install tree anywhere can be held to its own pages. The commands of
# one page run in order in one fresh folder, as a reader would type them
# there, with set -e: a command that fails fails the test, naming the page
# and the line. The folder is removed afterwards.
set -euo pipefail
prefix=$(cd "${1:?usage: man_examples.sh PREFIX}" && pwd)
pages=("$prefix"/share/man/man1/*.1.gz)
[ -e "${pages[0]}" ] || { echo "man_examples: no manual page under $prefix" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for page in "${pages[@]}"; do
  name=$(basename "$page" .1.gz)
  # The lines between .EX/.EE or .nf/.fi in the EXAMPLES section, with the
  # roff escapes a command line uses turned back into their characters.
  commands=$(gzip -dc "$page" | sed -n '/^\.SH "\{0,1\}EXAMPLES/,/^\.SH /p' |
    sed -n '/^\.\(EX\|nf\)/,/^\.\(EE\|fi\)/p' | grep -v '^\.' |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g' -e 's/\\&//g')
  if [ -z "$commands" ]; then
    echo "man_examples: $name has no EXAMPLES commands" >&2
    status=1
    continue
  fi
  mkdir "$scratch/$name"
  count=0
  while IFS= read -r command; do
    [ -n "$command" ] || continue
    count=$((count + 1))
    mapped=${command//\/usr\/share\/doc\/voran\//$prefix/share/doc/voran/}
    if ! (cd "$scratch/$name" && PATH="$prefix/bin:$PATH" bash -euo pipefail -c "$mapped") \
      >"$scratch/$name.out" 2>&1; then
      echo "man_examples: $name: this example failed: $command" >&2
      sed 's/^/  /' "$scratch/$name.out" >&2
      status=1
    fi
  done <<<"$commands"
  echo "man_examples: $name: $count examples ran"
done
exit "$status"
