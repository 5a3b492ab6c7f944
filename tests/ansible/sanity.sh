#!/usr/bin/env bash
# ansible-test sanity on the collection: the tests that run without the
# network (the others install their linters from PyPI into a virtual
# environment first). Run from a git checkout: ansible-test lists the
# collection's files with git.
# Exit 77 (skipped) outside a git checkout or without ansible-test.
set -euo pipefail
cd "$(dirname "$0")/../../ansible_collections/pellam/bmc"
if ! command -v ansible-test >/dev/null || ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "skipped: ansible-test or a git checkout is missing"
    exit 77
fi
offline=(action-plugin-docs changelog compile empty-init future-import-boilerplate ignores
    line-endings metaclass-boilerplate no-assert no-basestring no-dict-iteritems no-dict-iterkeys
    no-dict-itervalues no-get-exception no-illegal-filenames no-main-display no-smart-quotes
    no-unicode-literals pslint replace-urlopen shebang shellcheck symlinks use-argspec-type-path
    use-compat-six)
args=()
for test in "${offline[@]}"; do args+=(--test "$test"); done
# Debian's interpreter: ansible-test runs with the python that has ansible.
PATH=/usr/bin:/bin ansible-test sanity --local --python "$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')" "${args[@]}"

# ansible-doc reads every module's documentation (what the validate-modules
# test would check first): a broken DOCUMENTATION block fails here.
collections=$(cd ../../.. && pwd)
for module in plugins/modules/*.py; do
    name=$(basename "$module" .py)
    ANSIBLE_COLLECTIONS_PATH="$collections" /usr/bin/ansible-doc -t module "pellam.bmc.$name" >/dev/null
done
echo "collection sanity: passed"
