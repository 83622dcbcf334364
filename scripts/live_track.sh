# The track that the live race servers of the demo and the end-to-end tests serve: a circuit at the
# size of a real one (2.7 million track units, a road 12,000 wide), because live positions travel
# in steps of 512 race-data units. Meant to be sourced.
LIVE_TRACK_LAYOUT="S600000 L90r150000 S100000 L90r100000 R90r80000 L90r80000 S550000 L90r120000 S80000 R90r50000 L90r50000 S60000 L90r150000 C"

# Installs the track "live" ("Live Ring") into the Zem folder $2 with the zemtrack tool $1.
install_live_track() {
  "$1" install "$2" --track live --display "Live Ring" --short "Live" --lateral-ref 6000 \
    --layout "$LIVE_TRACK_LAYOUT"
}
