#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "servicetools/Debugger.Memory.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// Entries of the table of contents of build 71 as the tests write them into the box's RAM.

inline constexpr std::uint32_t TocAddress = 24;
inline constexpr unsigned EntrySize = 56;
inline constexpr std::int64_t DataStart = 14360;
inline constexpr std::int64_t DataLimit = 524288;

// A table entry by field name; the fields not named are 0.
using TFields = std::map<QString, std::int64_t>;

// A valid entry of a stored measurement with its data at data.
TFields Stored(std::int64_t data, std::int64_t length0, std::int64_t length1);
// The bytes of an entry, big-endian as the box keeps them.
QByteArray EntryBytes(const std::vector<TTocColumn> &columns, const TFields &fields);
TDirekt Direct(const QByteArray &bytes);
