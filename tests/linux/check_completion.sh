# The completion functions offer the options, the /D areas and bmcsim's
# commands and presets (a table of command lines and words that must be offered).
set -uo pipefail
dir=$1
for program in pellam vantrel bmcsim; do
  # shellcheck disable=SC1090
  source "$dir/$program" || { echo "$program: does not load"; exit 1; }
done
status=0
# words|word offered
cases=(
  "pellam /d |SDR"
  "pellam /D |TBL"
  "pellam --q|--quiet"
  "pellam --j|--json"
  "pellam /C|/CFG"
  "pellam --|--version"
  "vantrel /S|/SAVE"
  "vantrel --h|--help"
  "vantrel --j|--json"
  "vantrel --c|--csv"
  "bmcsim |add-fault"
  "bmcsim new |server2"
  "bmcsim show machine.json |faults"
)
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  want=${entry#*|}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}"
  if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$want"; then
    echo "'$line' does not offer $want (offers: ${COMPREPLY[*]})"
    status=1
  fi
done
exit $status
