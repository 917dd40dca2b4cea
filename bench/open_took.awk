# The open command's own time from a driver log of the player: its last "took <ms>" line, as the line
# bench/rounds.py reads a job's own time from.
/^took [0-9]+$/ { ms = $2 }
END {
    if (ms == "")
        exit 1
    printf "own seconds: %.3f\n", ms / 1000
}
