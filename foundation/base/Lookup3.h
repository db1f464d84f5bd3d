#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Bob Jenkins' lookup3 hash (hashlittle) of the bytes with the given initial value; the same result
// on every platform, as the bytes are read in little-endian order.
std::uint32_t HashLittle(QByteArrayView bytes, std::uint32_t initval);

// The hash that names an instance in the message between instances: hashlittle with initial value 0
// over the name's UTF-16 code units in little-endian order (no terminator), as a signed value.
std::int32_t InstanceNameHash(const QString &name);
