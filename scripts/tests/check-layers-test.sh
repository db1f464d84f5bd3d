#!/usr/bin/env bash
# The layer check against copies of the tree, each with one deliberate break of the folder table: the
# check must fail and name the break. Usage: check-layers-test.sh <source tree>
set -euo pipefail
source_tree=$(cd "$1" && pwd)
check="$source_tree/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0

# A fresh copy of the tree (without its build folders) in $work/tree.
fresh_copy() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    cp "$source_tree/README.md" "$work/tree/"
    for folder in "$source_tree"/*/; do
        case $(basename "$folder") in
        build*) ;;
        *) cp -r "$folder" "$work/tree/" ;;
        esac
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/expect-break.sh"

# The copy itself passes, so that every failure below comes from its break alone.
fresh_copy
if ! bash "$check" "$work/tree" >/dev/null; then
    echo "FAIL the unchanged copy does not pass"
    exit 1
fi

# A new last line in file, which is then that file's line count.
append() {
    printf '%s\n' "$2" >>"$work/tree/$1"
    wc -l <"$work/tree/$1" | tr -d ' '
}

fresh_copy
line=$(append foundation/base/Global.h '#include "box/protocol/Sensor.Types.h"')
expect "the ground floor reaches up to the box" \
    "foundation/base/Global.h:$line: #include \"box/protocol/Sensor.Types.h\": 'foundation/base' may not use 'box/protocol'"

fresh_copy
line=$(append foundation/base/tests/GlobalTest.cpp '#include "foundation/registry/Registry.h"')
expect "a test of a lower row uses a row above it" \
    "foundation/base/tests/GlobalTest.cpp:$line: #include \"foundation/registry/Registry.h\": 'foundation/base' may not use 'foundation/registry'"

fresh_copy
line=$(append box/protocol/Sensor.Packer.h '#include "box/conversation/Sensor.Comm.h"')
expect "the protocol uses the conversation above it" \
    "box/protocol/Sensor.Packer.h:$line: #include \"box/conversation/Sensor.Comm.h\": 'box/protocol' may not use 'box/conversation'"

fresh_copy
line=$(append box/drivers/Sensor.OT3.cpp '#include "box/simulation/Sensor.Simulation.h"')
expect "a driver uses the simulation" \
    "box/drivers/Sensor.OT3.cpp:$line: #include \"box/simulation/Sensor.Simulation.h\": 'box/drivers' may not use 'box/simulation'"

fresh_copy
line=$(append measurement/Rows.cpp '#include "measurement/tests/MeasSample.h"')
expect "library code uses test code" \
    "measurement/Rows.cpp:$line: #include \"measurement/tests/MeasSample.h\": 'measurement' may not use the test code of 'measurement'"

fresh_copy
line=$(append ui/dialogs/ExceptionDialog.cpp '#include "app/main/Startup.h"')
expect "a library uses the program level" \
    "ui/dialogs/ExceptionDialog.cpp:$line: #include \"app/main/Startup.h\": 'ui/dialogs' may not use 'app/main'"

fresh_copy
line=$(append ui/dialogs/ExceptionDialog.cpp '#include <app/main/Main.Form.h>')
expect "an include in angle brackets reaches the program level" \
    "ui/dialogs/ExceptionDialog.cpp:$line: #include <app/main/Main.Form.h>: 'ui/dialogs' may not use 'app/main'"

fresh_copy
line=$(append ui/tests/ValidateTest.cpp '#include "../../measurement/Rule.Types.h"')
expect "a path beside the file climbs out of its folder" \
    "ui/tests/ValidateTest.cpp:$line: #include \"../../measurement/Rule.Types.h\": 'ui/tests' may not use 'measurement'"

fresh_copy
line=$(append box/drivers/Sensor.OT3.cpp '#include "box/drivers/../transport/Sensor.Manager.h"')
expect "a path from the root climbs into another row" \
    "box/drivers/Sensor.OT3.cpp:$line: #include \"box/drivers/../transport/Sensor.Manager.h\": 'box/drivers' may not use 'box/transport'"

fresh_copy
line=$(append measurement/Rows.cpp '#include <box/service/Sensor.Service.h>')
expect "the measurement layer reaches the service" \
    "measurement/Rows.cpp:$line: #include <box/service/Sensor.Service.h>: 'measurement' may not use 'box/service'"

fresh_copy
sed -i 's/^| `remote` | \(.*\) | `foundation`, \(.*\) |$/| `remote` | \1 | `foundation`, `box`, \2 |/' "$work/tree/README.md"
expect "a row names a folder that none of its files uses" "README.md: 'remote' names 'box', which no file of the row uses"

fresh_copy
sed -i '/^| `foundation\/base` |/{h;d};/^| `foundation\/xml` |/G' "$work/tree/README.md"
expect "a row stands above a row it uses" \
    "README.md: 'foundation/xml' uses 'foundation/base', which stands below it in the table"

fresh_copy
sed -i 's/^| `box\/protocol` | \(.*\) | |$/| `box\/protocol` | \1 | `box\/service` |/' "$work/tree/README.md"
expect "the table lets two rows use each other" "README.md: the rows use each other in a circle"

fresh_copy
sed -i 's/^| `ui` | \(.*\) | `foundation`, \(.*\) |$/| `ui` | \1 | `foundation`, `widgets`, \2 |/' "$work/tree/README.md"
expect "the table names a folder it has no row for" "README.md: 'ui' uses 'widgets', which is no row of the table"

# Qt's module headers count by their module, in both spellings: a row that names no Qt Widgets (nor a
# folder that does) may include none of its headers, although Qt's root folder is on every include path.
while IFS='|' read -r name file include module; do
    fresh_copy
    line=$(append "$file" "#include <$include>")
    expect "$name" "$file:$line: #include <$include>: '${file%/*}' may not use Qt $module"
done <<'CASES'
a test series source includes a widget by its module's path|series/Series.Base.cpp|QtWidgets/QLabel|Widgets
the database access includes a widget by its class|dbaccess/Db.ConnectNames.cpp|QLabel|Widgets
the result database includes the widgets' module header|database/Data.Connect.cpp|QtWidgets|Widgets
the template processor's core includes a widget's lower-case header|templateproc/core/xml/RegFile.cpp|qlabel.h|Widgets
the box protocol includes the web engine|box/protocol/Sensor.Packer.h|QWebEngineView|WebEngineWidgets
CASES

fresh_copy
sed -i 's/^| `ui` | \(.*\), Qt Widgets, \(.*\) |$/| `ui` | \1, \2 |/' "$work/tree/README.md"
expect "the widgets' framework no longer names Qt Widgets" \
    "ui/controls/ButtonedEdit.h:3: #include <QLineEdit>: 'ui/controls' may not use Qt Widgets"

# Every kind of file the compiler reads is read: inline and template parts too.
for kind in inl ipp; do
    fresh_copy
    line=$(append foundation/base/Global.$kind '#include "box/protocol/Sensor.Types.h"')
    expect "a .$kind file of the ground floor reaches up to the box" \
        "foundation/base/Global.$kind:$line: #include \"box/protocol/Sensor.Types.h\": 'foundation/base' may not use 'box/protocol'"
done

fresh_copy
mkdir -p "$work/tree/widgets/forms"
printf '#include "app/main/Main.Form.h"\n' >"$work/tree/widgets/forms/Form.ipp"
expect "a new top-level folder holds sources but no row" \
    "README.md: the folder 'widgets' holds sources but has no row of the table"

# Units of one row that include each other: only the circles the list names, as it names them.
fresh_copy
printf '#pragma once\n#include "box/protocol/PlantB.h"\n' >"$work/tree/box/protocol/PlantA.h"
printf '#pragma once\n#include "box/protocol/PlantA.h"\n' >"$work/tree/box/protocol/PlantB.h"
expect "two new units of the protocol include each other" \
    "box/protocol: PlantA PlantB: these units include each other in a circle that scripts/unit-circles.txt does not list as it is"

fresh_copy
printf '#pragma once\n#include "box/protocol/Sensor.Errors.h"\n' >"$work/tree/box/protocol/PlantC.h"
append box/protocol/Sensor.Intern.cpp '#include "box/protocol/PlantC.h"' >/dev/null
expect "a listed circle grows by a unit" \
    "box/protocol: PlantC Sensor.Errors Sensor.Intern: these units include each other in a circle that scripts/unit-circles.txt does not list as it is"

fresh_copy
append scripts/unit-circles.txt 'box/protocol: Compression Sensor.Packer' >/dev/null
expect "the list names a circle the code does not have" \
    "scripts/unit-circles.txt: 'box/protocol: Compression Sensor.Packer' is no longer a circle of the code"

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
