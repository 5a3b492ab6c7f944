# Condenses a /TST trace into its steps: one line per run of requests of one
# kind (NetFn and command group), with the command bytes in the order they
# first appear in that run. Error and warning lines are kept where they come.
/^(Error|Warning), / {
    if (last != "") print last ":" cmds
    last = ""; print; next
}
/^Snd:/ {
    netfn = $2; cmd = $3
    if (netfn == "18") kind = "App"
    else if (netfn == "28" && cmd ~ /^2/) kind = "SDR repository"
    else if (netfn == "28" && cmd ~ /^1/) kind = "FRU inventory"
    else if (netfn == "10") kind = "PEF"
    else if (netfn == "20") kind = "Firmware"
    else kind = "NetFn " netfn
    if (kind != last) {
        if (last != "") print last ":" cmds
        last = kind; cmds = ""; delete seen
    }
    if (!(cmd in seen)) { seen[cmd] = 1; cmds = cmds " " cmd }
}
END { if (last != "") print last ":" cmds }
