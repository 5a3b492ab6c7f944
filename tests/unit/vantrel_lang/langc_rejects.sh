#!/bin/sh
# langc_rejects.sh LANGC KIND SOURCE OUTPUT EXPECTED-MESSAGE
# Passes when langc fails with exactly the expected message and writes no output.
langc=$1 kind=$2 source=$3 output=$4 expected=$5
rm -f "$output"
if message=$("$langc" "$kind" "$source" "$output" 2>&1); then
    echo "langc accepted $source"
    exit 1
fi
if [ -e "$output" ]; then
    echo "langc left $output behind"
    exit 1
fi
if [ "$message" != "$expected" ]; then
    echo "message: $message"
    echo "expected: $expected"
    exit 1
fi
