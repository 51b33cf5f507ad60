# Sourced by the bench scripts: the defaults and options they share, and the build step.
# A script sets its own defaults after sourcing this and hands every option it does not take
# itself to bench_option.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=$root/build/bench-data
build=1
cli=$root/build/tessel-cli

# bench_option ARG [VALUE]: takes --data DIR, --no-build or --help (the script's leading
# comment) and sets taken to the number of words used; any other argument is refused.
bench_option() {
    case $1 in
    --data) data=$2; taken=2 ;;
    --no-build) build=0; taken=1 ;;
    -h | --help) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "$(basename "$0"): unknown argument $1" >&2; exit 64 ;;
    esac
}

# Builds the programs (unless --no-build) and makes the data folder.
bench_build() {
    if [ "$build" -eq 1 ]; then
        bash "$root/scripts/build.sh" > /dev/null
    fi
    mkdir -p "$data"
}
