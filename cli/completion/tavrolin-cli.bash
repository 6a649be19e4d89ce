# bash completion for tavrolin-cli: its commands, their options, and files or folders where a
# command takes them. Installed as bash-completion/completions/tavrolin-cli.

_tavrolin_cli() {
  local cur prev words cword
  _init_completion 2>/dev/null || {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  }

  local commands="add check info list delete resequence count import export restore"
  local global="--home --wait --json -0 --null -q --quiet --help --version"

  # The values of options that take one.
  case $prev in
    --home)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --wait | --date | -n | --count | --exclude | --template)
      return
      ;;
    -o | --output | --thumbnail)
      local IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return
      ;;
  esac

  # The command is the first word that is neither an option nor an option's value.
  local i command=""
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --home | --wait) ((i++)) ;;
      -*) ;;
      *)
        command=${words[i]}
        break
        ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$global" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options
  case $command in
    add) options="-r --recursive -L --follow --hidden --exclude --date --no-thumbnails" ;;
    check) options="-r --recursive -L --follow --hidden --exclude --new --with-copies --name" ;;
    info) options="--thumbnail" ;;
    delete) options="--picture" ;;
    list) options="-n --count -l --long" ;;
    import) options="--dry-run --template --exclude -L --follow --hidden" ;;
    export) options="-o --output" ;;
    *) options="" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options $global" -- "$cur"))
    return
  fi
  case $command in
    import)
      COMPREPLY=($(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null
      ;;
    add | check | restore)
      # Files, and folders for -r; compgen -f lists both.
      local IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      ;;
  esac
}

complete -F _tavrolin_cli tavrolin-cli
