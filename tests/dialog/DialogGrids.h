// Grid files for the dialog tests: the engine's nested fixture in either encoding, and
// byte-level variants of its binary form that the header reader still reads.
//
// The nested fixture (tests/fixtures/FixtureGrids.h), in table order:
//   0 TOP01   36S..30S  150E..156E  every 30'  PARENT NONE
//   1 MID01   34S..32S  152E..154E  every 10'  PARENT TOP01
//   2 FINE01  33.5S..32.5S 152.5E..153.5E every 5'  PARENT MID01
//   3 TOP02   30S..27S  150E..156E  every 30'  PARENT NONE
#pragma once

#include "FixtureGrids.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>

namespace dialogGrids {

inline constexpr int kRecord = 16;           // keyword and value
inline constexpr int kOverviewRecords = 11;  // NUM_OREC, NUM_SREC, NUM_FILE come first
inline constexpr int kSubGridRecords = 11;   // GS_COUNT is the last
inline constexpr int kNumFileRecord = 2;
inline constexpr int kGsCountRecord = 10;
inline constexpr int kIntegerBytes = 12;     // keyword and int32, unpadded (obsolete layout)

// A fresh, empty folder for one test case.
inline QString scratchFolder(const QString& name) {
    QDir folder(QStringLiteral(TESSEL_TEST_TMP "/") + name);
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// The nested fixture at path, in the encoding of its extension; false on failure.
inline bool writeNested(const QString& path) {
    return writeFixtureGrid(path.toStdString(), FixtureKind::Nested) == 0;
}

inline std::int32_t int32At(const QByteArray& bytes, qsizetype at) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value); // little-endian host
    return value;
}

// A current-layout binary grid rewritten in the obsolete Australian layout, whose integer
// records carry no pad after their int32.
inline QByteArray obsoleteLayout(const QByteArray& current) {
    QByteArray out;
    qsizetype at = 0;
    auto copyRecord = [&](bool integer) {
        out.append(current.mid(at, integer ? kIntegerBytes : kRecord));
        at += kRecord;
    };
    const std::int32_t subGrids = int32At(current, kNumFileRecord * kRecord + 8);
    for (int r = 0; r < kOverviewRecords; ++r)
        copyRecord(r <= kNumFileRecord);
    for (int s = 0; s < subGrids; ++s) {
        const std::int32_t nodes = int32At(current, at + kGsCountRecord * kRecord + 8);
        for (int r = 0; r < kSubGridRecords; ++r)
            copyRecord(r == kGsCountRecord);
        out.append(current.mid(at, qsizetype(nodes) * kRecord));
        at += qsizetype(nodes) * kRecord;
    }
    out.append(current.mid(at)); // the end record
    return out;
}

// The binary grid with the first `count` top-level PARENT fields renamed to `parent`.
inline QByteArray withParents(QByteArray bytes, const char* parent, int count) {
    const QByteArray top("PARENT  NONE    ");
    QByteArray renamed = QByteArray("PARENT  ") + QByteArray(parent).leftJustified(8, ' ');
    qsizetype at = 0;
    for (int i = 0; i < count && (at = bytes.indexOf(top, at)) >= 0; ++i)
        bytes.replace(at, top.size(), renamed);
    return bytes;
}

} // namespace dialogGrids
