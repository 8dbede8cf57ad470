#!/bin/sh
# Every window, control and timer of the designs is named once, in the header beside its
# design: a handler that spells one as a string (g.ui.window("Dialog4")) would only fail when
# its line runs. Design captions ("Form1" is the main window's title) are text, not names.
# Usage: names_check.sh SOURCE_DIR
cd "$1" || exit 2
found=$(grep -rnE '"(Form1|Dialog[0-9]*|(Label|Frame|Command|Timer|Text|Image|Picture|Chart)[0-9]+)"' \
    --include='*.cpp' src | grep -v '\.caption = "')
if [ -n "$found" ]; then
    echo "names spelt outside their design headers:"
    echo "$found"
    exit 1
fi
echo "every window, control and timer name is spelt in its design header only"
