// The version every JSON document of tessel-cli carries as "schemaVersion": raised when a
// member is removed or changes its meaning; new members alone keep it.
#pragma once

inline constexpr int kJsonSchemaVersion = 1;
