#!/bin/sh
# Each folder of the sources includes only its own headers and those of the layers below it.
# The typing game (core) knows neither the ranking nor the windows beside the strip: they react
# to what it reports. The model, the services and the shell know no part of the game.
# Usage: layers_check.sh SOURCE_DIR
cd "$1/src" || exit 2
layers="model|services|shell|core|ranking|ui|app"
status=0
check() {
    folder=$1
    shift
    allowed="$folder"
    for below in "$@"; do allowed="$allowed|$below"; done
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($layers)/" "$folder" |
        grep -vE "include[[:space:]]*\"($allowed)/")
    if [ -n "$found" ]; then
        echo "$folder/ includes what lies above it or beside it:"
        echo "$found"
        status=1
    fi
}
check model
check services model
check shell model services
check core model services
check ranking model services core
check ui model services core ranking
check app model services shell core ranking ui
[ $status -eq 0 ] && echo "every folder includes only itself and the layers below it"
exit $status
