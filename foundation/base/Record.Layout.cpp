#include "foundation/base/Record.Layout.h"

#include <algorithm>

namespace {
constexpr std::size_t String64Size = 64;
}

void TRecordWriter::Str(std::size_t offset, const string64 &text)
{
    const QByteArray bytes = text.ToBytes();
    std::copy_n(bytes.constData(), String64Size, FP + offset);
}

void TRecordReader::Str(std::size_t offset, string64 &text)
{
    text = string64::FromBytes(QByteArrayView(FP + offset, String64Size));
}
