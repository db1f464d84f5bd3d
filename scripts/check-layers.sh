#!/usr/bin/env bash
# Checks every project include ('#include "..."' and '#include <...>' in every kind of file the compiler
# reads: sources, headers, inline and template parts, tests) against the folder table of README.md; a
# top-level folder that holds such files needs a row of its own, or its includes would go unread. An include is resolved as the compiler does (a quoted path
# beside the including file first, then from the tree's root, which is the include root) and its path
# normalised ("../x/y.h" names the file it reaches). A file belongs to the most specific row whose folder
# holds it. It may include the files of its own row and of the rows above it, and those inside the
# folders (in backquotes) that the "uses" column names for these rows; a file of a test folder also
# those of the row `*/tests`. Test code is used only by tests, or through a test folder that a row
# names. The rows go from the ground floor up: a row uses only rows listed above it, they use each
# other in no circle (tests left aside), and every folder a row names is used by a file of that row or
# of a row below it. An include of a Qt module's header (<QLabel>, <QtWidgets/QLabel>) counts for its module: a
# file may include the Qt modules ("Qt Widgets" under "uses") of its row, the rows above it, and, further down,
# of the folders these name; a test file also those that the row `*/tests` reaches. Inside a row, the
# units that include each other in a circle are those that scripts/unit-circles.txt lists, no more.
#
# Usage: check-layers.sh [tree]   (default: the tree this script lies in)
# Prints "file:line: #include ...: why" for each forbidden include and fails when there is one.
set -euo pipefail -f
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
readme="$root/README.md"
[ -f "$readme" ] || { echo "check-layers: $readme is missing" >&2; exit 2; }

declare -A uses=()    # row -> the folders its "uses" names, space-separated
declare -A qt_named=() # row -> the Qt modules its "uses" names ("Qt Widgets" as "Widgets"), space-separated
rows=()
tests_row='*/tests'

# The table of the section "## Folders": the backquoted folders of its first and third cells, and the
# Qt modules that the third cell names outside its backquotes.
while IFS=$'\x1f' read -r folders used modules; do
    for folder in $folders; do
        rows+=("$folder")
        uses[$folder]=$used
        qt_named[$folder]=$modules
    done
done < <(awk -F'|' '
    /^## / { inside = ($0 == "## Folders") }
    inside && /^\| *`/ {
        folders = ""; used = ""; modules = ""; text = ""
        n = split($2, a, "`"); for (i = 2; i <= n; i += 2) folders = folders " " a[i]
        n = split($4, b, "`"); for (i = 2; i <= n; i += 2) used = used " " b[i]
        for (i = 1; i <= n; i += 2) text = text " " b[i]
        while (match(text, /Qt [A-Za-z0-9]+/)) {
            modules = modules " " substr(text, RSTART + 3, RLENGTH - 3)
            text = substr(text, RSTART + RLENGTH)
        }
        print folders "\x1f" used "\x1f" modules
    }' "$readme")
((${#rows[@]})) || { echo "check-layers: no folder table in $readme" >&2; exit 2; }

in_tests() { [[ "/$1/" == */tests/* ]]; }

problems=0
for row in "${rows[@]}"; do
    for used in ${uses[$row]}; do
        if [ -z "${uses[$used]+x}" ] && [ -z "${uses[${used%/tests}]+x}" ]; then
            echo "README.md: '$row' uses '$used', which is no row of the table (nor its tests)"
            problems=$((problems + 1))
        fi
    done
done

# The table lists the rows from the ground floor up: a row of a library uses only rows above it in the
# table (tests left aside), so that the order of the rows is the order of the floors.
declare -A position=()
for i in "${!rows[@]}"; do
    position[${rows[$i]}]=$i
done
for row in "${rows[@]}"; do
    { [ "$row" = "$tests_row" ] || in_tests "$row"; } && continue
    for used in ${uses[$row]}; do
        in_tests "$used" && continue
        [ -n "${position[$used]+x}" ] || continue
        if ((position[$used] > position[$row])); then
            echo "README.md: '$row' uses '$used', which stands below it in the table (the rows go from the ground floor up)"
            problems=$((problems + 1))
        fi
    done
done

# The folders a row may use: its own uses and those of the rows above it, in REPLY.
names_of() {
    local row=$1
    REPLY=""
    while [ -n "$row" ]; do
        [ -n "${uses[$row]+x}" ] && REPLY+=" ${uses[$row]}"
        [[ "$row" == */* ]] && row=${row%/*} || row=""
    done
}

# The most specific row holding a path, in REPLY; empty for a path outside every row.
declare -A row_cache=()
row_of() {
    local path=$1 best="" row
    if [ -z "${row_cache[$path]+x}" ]; then
        for row in "${rows[@]}"; do
            [ "$row" = "$tests_row" ] && continue
            if [[ "$path" == "$row" || "$path" == "$row"/* ]] && ((${#row} > ${#best})); then
                best=$row
            fi
        done
        row_cache[$path]=$best
    fi
    REPLY=${row_cache[$path]}
}

# Whether a file of the row `from` (in a test folder or not) may include the file `target`.
declare -A answer_cache=()
may_include() {
    local from=$1 tests=$2 target=$3 to folder test_code=0
    local key="$from|$tests|${target%/*}"
    if [ -z "${answer_cache[$key]+x}" ]; then
        row_of "$target"
        to=$REPLY
        [ "$tests" = 0 ] && in_tests "$target" && test_code=1
        local answer=1
        if [[ "$from" == "$to" || "$from" == "$to"/* ]] && [ "$test_code" = 0 ]; then
            answer=0
        else
            names_of "$from"
            local names=$REPLY
            [ "$tests" = 1 ] && names+=" ${uses[$tests_row]:-}"
            for folder in $names; do
                if [[ "$target" == "$folder"/* ]] && { [ "$test_code" = 0 ] || in_tests "$folder"; }; then
                    answer=0
                    break
                fi
            done
        fi
        answer_cache[$key]=$answer
    fi
    return "${answer_cache[$key]}"
}

# Marks, for the row of the file and every row above it (and the row of all tests for a test file),
# the named folders that hold the target.
declare -A recorded=()
record_use() {
    local file=$1 target=$2 row holders=() folder
    local key="${file%/*}|${target%/*}"
    [ -z "${recorded[$key]+x}" ] || return 0
    recorded[$key]=1
    for row in "${rows[@]}"; do
        if [ "$row" = "$tests_row" ]; then
            in_tests "$file" && holders+=("$row")
        elif [[ "$file" == "$row"/* ]]; then
            holders+=("$row")
        fi
    done
    for row in "${holders[@]}"; do
        for folder in ${uses[$row]}; do
            [[ "$target" == "$folder"/* ]] && used_by[$row|$folder]=1
        done
    done
    return 0
}

# No circles: a depth-first walk over the rows of the libraries, along what each may use.
declare -A state=()
visit() {
    local row=$1 other folder names
    state[$row]=1
    names_of "$row"
    names=$REPLY
    for other in "${rows[@]}"; do
        if [ "$other" = "$row" ] || [ "$other" = "$tests_row" ] || in_tests "$other" ||
            [[ "$other" == "$row"/* || "$row" == "$other"/* ]]; then
            continue
        fi
        for folder in $names; do
            [[ "$other" == "$folder" || "$other" == "$folder"/* ]] || continue
            if [ "${state[$other]:-0}" = 1 ]; then
                echo "README.md: the rows use each other in a circle ('$row' uses '$other')"
                problems=$((problems + 1))
            elif [ "${state[$other]:-0}" = 0 ]; then
                visit "$other"
            fi
            break
        done
    done
    state[$row]=2
}
for row in "${rows[@]}"; do
    if [ "$row" != "$tests_row" ] && ! in_tests "$row" && [ "${state[$row]:-0}" = 0 ]; then
        visit "$row"
    fi
done

# The kinds of file the compiler reads, as patterns for grep and find.
source_kinds=(h hh hpp hxx h++ inl ipp tpp tcc cpp cc cxx c++ c)
grep_kinds=()
find_kinds=()
for kind in "${source_kinds[@]}"; do
    grep_kinds+=(--include="*.$kind")
    find_kinds+=(${find_kinds[@]:+-o} -name "*.$kind")
done

# Every top-level folder with such files has a row (build folders aside, which hold generated code).
while IFS= read -r folder; do
    folder=${folder##*/}
    [[ "$folder" == build* || "$folder" == .* ]] && continue
    if [ -z "${uses[$folder]+x}" ] && [ -n "$(find "$root/$folder" -type f \( "${find_kinds[@]}" \) -print -quit)" ]; then
        echo "README.md: the folder '$folder' holds sources but has no row of the table"
        problems=$((problems + 1))
    fi
done < <(find "$root" -mindepth 1 -maxdepth 1 -type d)

# Every include of the files in the table's top-level folders.
tops=()
for row in "${rows[@]}"; do
    [[ "$row" != */* && "$row" != "$tests_row" && -d "$root/$row" ]] && tops+=("$row")
done
# The path with its "." and ".." steps resolved, in REPLY; a path that leaves the tree keeps a
# leading "..".
normalise() {
    local part out=()
    local IFS=/
    for part in $1; do
        case $part in
        "" | .) ;;
        ..) if ((${#out[@]})) && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
        *) out+=("$part") ;;
        esac
    done
    REPLY="${out[*]}"
}

# The file of the tree that an include names, in REPLY; empty for none (a system or generated header).
resolve() {
    local file=$1 form=$2 include=$3
    REPLY=""
    if [ "$form" = '"' ] && [ -e "${file%/*}/$include" ]; then
        normalise "${file%/*}/$include"
    else
        normalise "$include"
    fi
    [[ "$REPLY" == */* && "$REPLY" != ../* ]] && [ -n "${uses[${REPLY%%/*}]+x}" ] || REPLY=""
}

# Qt's headers by the module folder that holds them: <QLabel> and <QtWidgets/QLabel> are both "QtWidgets".
# A header that two modules hold (Qt Widgets forwards a few of Qt Gui's) counts for the lower module,
# which is read last.
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null) || qt_headers=""
[ -d "$qt_headers/QtCore" ] || { echo "check-layers: Qt's headers are not installed (qtpaths6)" >&2; exit 2; }
declare -A qt_module=()
while IFS=/ read -r module header; do
    qt_module[$header]=$module
done < <(find "$qt_headers" -mindepth 2 -maxdepth 2 -type f -path "$qt_headers/Qt*" -printf '%P\n' |
    awk -F/ '$1 == "QtCore" || $1 == "QtGui" { lower[++n] = $0; next } { print } END { for (i = 1; i <= n; i++) print lower[i] }')

# The Qt module folder of an include in angle brackets, in REPLY; empty for a header of no Qt module.
qt_module_of() {
    local include=$1
    REPLY=""
    if [[ "$include" == Qt*/* ]]; then
        [ -d "$qt_headers/${include%%/*}" ] && REPLY=${include%%/*}
    else
        REPLY=${qt_module[$include]:-}
    fi
}

# The Qt modules that a file may reach through a folder, in REPLY: those named in the rows that hold the
# folder, in the rows inside it (test rows aside) and, through the folders these rows use, further down.
declare -A qt_reach_cache=()
qt_reach() {
    local folder=$1 row used module
    if [ -z "${qt_reach_cache[$folder]+x}" ]; then
        qt_reach_cache[$folder]="" # a circle through test rows ends here
        local -A seen=()
        for row in "${rows[@]}"; do
            [ "$row" = "$tests_row" ] && continue
            if [[ "$row" == "$folder" || "$folder" == "$row"/* ]] ||
                { [[ "$row" == "$folder"/* ]] && ! in_tests "$row"; }; then
                for module in ${qt_named[$row]}; do
                    seen[$module]=1
                done
                for used in ${uses[$row]}; do
                    qt_reach "$used"
                    for module in $REPLY; do
                        seen[$module]=1
                    done
                done
            fi
        done
        qt_reach_cache[$folder]="${!seen[*]}"
    fi
    REPLY=${qt_reach_cache[$folder]}
}

# Whether a file of the row `from` (in a test folder or not) may include a header of the Qt module folder
# `module`: a named "Qt WebEngine" holds the folders QtWebEngineCore and QtWebEngineWidgets.
declare -A qt_answer_cache=()
may_include_qt() {
    local from=$1 tests=$2 module=$3 key="$1|$2|$3" names name used
    if [ -z "${qt_answer_cache[$key]+x}" ]; then
        qt_reach "$from"
        names=$REPLY
        if [ "$tests" = 1 ]; then
            names+=" ${qt_named[$tests_row]:-}"
            for used in ${uses[$tests_row]:-}; do
                qt_reach "$used"
                names+=" $REPLY"
            done
        fi
        qt_answer_cache[$key]=1
        for name in $names; do
            if [[ "$module" == "Qt$name" || "$module" == "Qt$name"[A-Z]* ]]; then
                qt_answer_cache[$key]=0
                break
            fi
        done
    fi
    return "${qt_answer_cache[$key]}"
}

declare -A used_by=() # "row|folder" -> 1 when a file of the row includes a file inside the folder
declare -A unit_edges=() # unit -> the units of its row that its files include, space-separated
cd "$root"
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    directive=${text#*include}
    directive=${directive#"${directive%%[<\"]*}"}
    form=${directive:0:1}
    if [ "$form" = '<' ]; then
        include=${directive#<}
        include=${include%%>*}
        shown="<$include>"
    else
        include=${directive#\"}
        include=${include%%\"*}
        shown="\"$include\""
    fi
    row_of "$file"
    from=$REPLY
    [ -n "$from" ] || continue
    tests=0
    in_tests "$file" && tests=1
    if [ "$form" = '<' ]; then
        qt_module_of "$include"
        if [ -n "$REPLY" ]; then
            module=$REPLY
            if ! may_include_qt "$from" "$tests" "$module"; then
                echo "$file:$line: #include $shown: '$from' may not use Qt ${module#Qt}"
                problems=$((problems + 1))
            fi
            continue
        fi
    fi
    resolve "$file" "$form" "$include"
    target=$REPLY
    [ -n "$target" ] || continue
    if [ "$tests" = 0 ] && ! in_tests "$target" && [ "${file%.*}" != "${target%.*}" ]; then
        row_of "$target"
        [ "$REPLY" = "$from" ] && unit_edges[${file%.*}]+=" ${target%.*}"
    fi
    if ! may_include "$from" "$tests" "$target"; then
        row_of "$target"
        if [ "$tests" = 0 ] && in_tests "$target"; then
            why="'$from' may not use the test code of '${REPLY%/tests}'"
        else
            why="'$from' may not use '$REPLY'"
        fi
        echo "$file:$line: #include $shown: $why"
        problems=$((problems + 1))
    else
        record_use "$file" "$target"
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${grep_kinds[@]}" "${tops[@]}")

# Every folder a row names serves a file of the row (or of a row below it): a row allows no more than
# its folders use.
for row in "${rows[@]}"; do
    for used in ${uses[$row]}; do
        if [ -z "${used_by[$row|$used]+x}" ]; then
            echo "README.md: '$row' names '$used', which no file of the row uses"
            problems=$((problems + 1))
        fi
    done
done

# Include circles between the units of one row (a unit: the files of one name, header and sources, in
# the row's folders; tests left aside), found as the strongly connected parts of the include graph. Each
# stands in scripts/unit-circles.txt as it is ("row: unit unit ..."): a new circle, or a listed one that
# grew, fails, and so does a listed circle the code no longer has, so that the list stays true.
declare -A unit_index=() unit_low=() unit_on=() circles_found=()
unit_stack=()
unit_next=0
strong_connect() {
    local unit=$1 other low mine members=() names=() row
    unit_index[$unit]=$unit_next
    unit_low[$unit]=$unit_next
    unit_next=$((unit_next + 1))
    unit_stack+=("$unit")
    unit_on[$unit]=1
    for other in ${unit_edges[$unit]:-}; do
        if [ -z "${unit_index[$other]+x}" ]; then
            strong_connect "$other"
            low=${unit_low[$other]}
        elif [ -n "${unit_on[$other]:-}" ]; then
            low=${unit_index[$other]}
        else
            continue
        fi
        mine=${unit_low[$unit]}
        ((low < mine)) && unit_low[$unit]=$low
    done
    [ "${unit_low[$unit]}" = "${unit_index[$unit]}" ] || return 0
    while :; do
        other=${unit_stack[-1]}
        unset 'unit_stack[-1]'
        unset 'unit_on[$other]'
        members+=("$other")
        [ "$other" = "$unit" ] && break
    done
    ((${#members[@]} > 1)) || return 0
    row_of "$unit"
    row=$REPLY
    for other in "${members[@]}"; do
        names+=("${other#"$row"/}")
    done
    circles_found["$row: $(printf '%s\n' "${names[@]}" | LC_ALL=C sort | paste -sd ' ')"]=1
}
for unit in "${!unit_edges[@]}"; do
    [ -n "${unit_index[$unit]+x}" ] || strong_connect "$unit"
done
circle_list=scripts/unit-circles.txt
declare -A circles_listed=()
if [ -f "$circle_list" ]; then
    while read -r line; do
        [[ -z "$line" || "$line" == \#* ]] && continue
        circles_listed["$(tr -s ' ' <<<"$line")"]=1
    done <"$circle_list"
fi
for circle in "${!circles_found[@]}"; do
    if [ -z "${circles_listed[$circle]+x}" ]; then
        echo "$circle: these units include each other in a circle that $circle_list does not list as it is"
        problems=$((problems + 1))
    fi
done
for circle in "${!circles_listed[@]}"; do
    if [ -z "${circles_found[$circle]+x}" ]; then
        echo "$circle_list: '$circle' is no longer a circle of the code: write the list as the code is now"
        problems=$((problems + 1))
    fi
done

if ((problems)); then
    echo "check-layers: $problems violation(s) of the folder table in README.md or of the unit circles' list" >&2
    exit 1
fi
echo "check-layers: every include keeps to the folder table in README.md, and no unit circle is new"
