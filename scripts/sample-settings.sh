# Sourced by run.sh and screenshot.sh. When this machine names no default grid of its own,
# the started program reads one from build/sample-settings instead: the system-wide
# settings file "Trevanic/Zelt 3.0.conf" that names samples/sample.gsb, our own small
# nested grid (made with: build/tessel-makegrid nested samples/sample.gsb).

machine_names_a_grid() {
    local dir
    IFS=: read -ra dirs <<< "${XDG_CONFIG_DIRS:-/etc/xdg}"
    for dir in "${dirs[@]}"; do
        [ -f "$dir/Trevanic/Zelt 3.0.conf" ] && grep -q '^DistortionGrid=' "$dir/Trevanic/Zelt 3.0.conf" && return 0
    done
    return 1
}

use_sample_grid() {
    local root settings
    root=$(pwd)
    [ -f samples/sample.gsb ] || ./build/tessel-makegrid nested samples/sample.gsb
    settings=build/sample-settings
    mkdir -p "$settings/Trevanic"
    printf '[3.0/Application/FileLocations]\nDistortionGrid=%s\n' "$root/samples/sample.gsb" \
        > "$settings/Trevanic/Zelt 3.0.conf"
    export XDG_CONFIG_DIRS="$root/$settings"
}
