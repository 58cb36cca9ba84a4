# bash completion for workcal: its commands, each command's options (read from the program's
# own help, so they never go stale), the values of --format, and file names for the rest.
# Installed as share/bash-completion/completions/workcal.

# The commands that `workcal --help` lists.
_workcal_commands() {
    "$1" --help 2>/dev/null |
        awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }'
}

# The zones of the system's zone database (tzdata.zi names every zone and link).
_workcal_zones() {
    awk '$1 == "Z" { print $2 } $1 == "L" { print $3 }' /usr/share/zoneinfo/tzdata.zi \
        2>/dev/null
}

_workcal() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]}
    COMPREPLY=()

    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_workcal_commands "$program") help --help --version" \
            -- "$cur")
        return
    fi

    local command=${COMP_WORDS[1]}
    if [[ $command == help ]]; then
        if [[ $COMP_CWORD -eq 2 ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_workcal_commands "$program")" -- "$cur")
        fi
        return
    fi
    local help
    help=$("$program" "$command" --help 2>/dev/null) || return
    local usage=${help%%$'\n'*}

    if [[ $command == zone && $COMP_CWORD -eq 4 && $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_workcal_zones)" -- "$cur")
        return
    fi
    case $prev in
        --zone)
            mapfile -t COMPREPLY < <(compgen -W "$(_workcal_zones)" -- "$cur")
            return
            ;;
        --format)
            local formats
            formats=$(grep -oE -- '--format [a-z|]+' <<<"$usage" | head -n 1)
            formats=${formats#--format }
            mapfile -t COMPREPLY < <(compgen -W "${formats//|/ }" -- "$cur")
            return
            ;;
        -o | --output)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --from | --to | --start | --at | --month | --day | --shifts | --work | --select | \
            --scale | --copy-of | --with | --at-least)
            return  # a value of the user's own
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        options=$(grep -oE -- '(^|[ [(|,])-(-[a-z][a-z-]*|o)\b' <<<"$help" |
            grep -oE -- '-(-[a-z][a-z-]*|o)' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -o bashdefault -F _workcal workcal
