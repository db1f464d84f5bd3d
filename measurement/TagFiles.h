#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/CodePage.h"
#include "foundation/base/DeviceWrite.h"
#include "foundation/base/Exceptions.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// The tagged chunk container: a flat sequence of chunks, each four tag bytes, a 32-bit little-endian
// signed size and that many data bytes, with an optional running checksum. Chunks of size 0 are never
// written. Generic over a tag enumeration T and its name filter; tag value 0 stands for "no tag" (a new
// chunk does not begin) and for every unknown tag read from a file.

using TTagBytes = std::array<char, 4>;

// Errors of reading or writing a chunk file; the message names the file.
class ETagFile : public Exception
{
public:
    using Exception::Exception;
};

// Running sum over the chunk headers and data bytes. The value leaves out the header added last, so the
// value a writer stores in its checksum chunk equals what a reader has just after reading that chunk's
// header.
class TCheckSum
{
public:
    virtual ~TCheckSum() = default;
    // Adds the tag bytes read as a little-endian 32-bit integer plus size; raises EIntOverflow when the
    // 32-bit header sum or the 64-bit total overflows.
    virtual void AddHeader(const TTagBytes &tag, std::int32_t size);
    virtual void AddData(const char *block, std::int64_t count);
    std::int64_t Value() const { return FChecksum - FLastTag; }

private:
    std::int64_t FChecksum = 0;
    std::int32_t FLastTag = 0;
};

// Strips the identifier's lower-case prefix and pads the rest with blanks to exactly four characters;
// names are case-sensitive and an unknown name decodes to the first value.
class TTagEnumFilter : public TEnumFilterPrefix
{
public:
    QString Filter(const QString &identifier) const override;
    TEnumFindOptions Options() const override;
};

namespace TagFiles {

// The four bytes of every tag value (its name through TFilter in the Windows-1252 code page) and the
// reverse lookup.
template <typename T, typename TFilter>
class TTagNames
{
public:
    static TTagBytes Bytes(T tag) { return Table().at(static_cast<std::size_t>(tag)); }

    // Exact byte comparison, blanks and control bytes included; no match gives T(0). The four bytes are
    // compared as one word: a file has dozens of chunks, each looked up among all names.
    static T Decode(const TTagBytes &bytes)
    {
        const std::uint32_t word = Word(bytes);
        const auto &words = Words();
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i] == word)
                return static_cast<T>(i);
        return T(0);
    }

private:
    static std::uint32_t Word(const TTagBytes &bytes)
    {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data(), sizeof word);
        return word;
    }

    static const std::vector<std::uint32_t> &Words()
    {
        static const std::vector<std::uint32_t> words = [] {
            std::vector<std::uint32_t> w;
            for (const TTagBytes &bytes : Table())
                w.push_back(Word(bytes));
            return w;
        }();
        return words;
    }

    static const std::vector<TTagBytes> &Table()
    {
        static const std::vector<TTagBytes> table = [] {
            std::vector<TTagBytes> t;
            for (int i = 0; i <= TEnumInfo<T>::MaxValue(); ++i) {
                const QByteArray name =
                    StringToWin1252(TEnumStrings<T, TFilter>::AsString(static_cast<T>(i)));
                TTagBytes bytes{};
                std::copy_n(name.constData(), std::min<qsizetype>(name.size(), 4), bytes.begin());
                t.push_back(bytes);
            }
            return t;
        }();
        return table;
    }
};

// State shared by writer and reader of one pass over one file.
template <typename T, typename TFilter>
class TTagFile
{
public:
    virtual ~TTagFile() = default;

    T Tag() const { return FEnum; }
    // Bytes of the current chunk not yet written or read.
    std::int64_t Size() const { return FSize; }
    std::int64_t ChunkSize() const { return FChunkSize; }
    TCheckSum *Checksum() const { return FChecksum.get(); }
    const QString &FileName() const { return FFileName; }

protected:
    TTagFile(const QString &fileName, std::unique_ptr<TCheckSum> checksum)
        : FFileName(fileName), FChecksum(std::move(checksum))
    {}

    QString FFileName;
    TTagBytes FTag{};
    T FEnum = T(0);
    std::int64_t FSize = 0;
    std::int32_t FBlockSize = 0;
    std::int64_t FChunkSize = 8;
    std::unique_ptr<TCheckSum> FChecksum;
};

inline constexpr int PieceSize = 1024;
QString ErrorText(const QString &fileName, const QString &reason);
// "Ein Block reicht über das Dateiende hinaus"
QString BeyondEndText();
// Opens the file or raises ETagFile naming it.
void OpenFile(QFileDevice &file, QIODevice::OpenMode mode, const QString &fileName);

// Writes a chunk file through QSaveFile: the file appears (or replaces the old one) only on Commit, so
// a write that fails or is abandoned leaves the previous file untouched. The file itself is unbuffered
// (a buffered QSaveFile can lose a failed flush, disk full, and still commit the cut file); small
// pieces are gathered in a buffer of the writer's own, whose every write is checked, and large blocks
// go to the file directly.
template <typename T, typename TFilter>
class TTagFileWriter : public TTagFile<T, TFilter>
{
public:
    TTagFileWriter(const QString &fileName, std::unique_ptr<TCheckSum> checksum)
        : TTagFile<T, TFilter>(fileName, std::move(checksum)), FFile(fileName)
    {
        OpenFile(FFile, QIODevice::WriteOnly | QIODevice::Unbuffered, fileName);
    }

    // Begins a chunk that later Save calls with tag 0 fill.
    void SaveTag(T tag, std::int32_t size) { Save(tag, size, nullptr); }

    // Writes a chunk, or continues the current one when tag is 0. Bytes beyond the declared size are
    // not written; an unfinished previous chunk is completed with zero bytes when a new one begins.
    virtual void Save(T tag, std::int32_t size, const void *block)
    {
        if (tag != T(0))
            Begin(TTagNames<T, TFilter>::Bytes(tag), tag, size);
        if (this->FSize > 0 && size > 0 && block) {
            const std::int64_t n = std::min<std::int64_t>(this->FSize, size);
            Write(static_cast<const char *>(block), n, true);
            this->FSize -= n;
        }
    }

    void Save(T tag, const QByteArray &data) { Save(tag, Checked(data.size()), data.constData()); }

    // A whole chunk under tag bytes that name no value of T (a chunk of a newer program, copied on).
    void SaveUnknown(const TTagBytes &bytes, const QByteArray &data)
    {
        Begin(bytes, T(0), Checked(data.size()));
        Write(data.constData(), data.size(), true);
        this->FSize = 0;
    }

    // Save with the size reduced by the block's trailing zero bytes.
    void SaveNZ(T tag, std::int32_t size, const void *block)
    {
        const char *bytes = static_cast<const char *>(block);
        while (size > 0 && bytes[size - 1] == 0)
            --size;
        Save(tag, size, block);
    }
    void SaveNZ(T tag, const QByteArray &data) { SaveNZ(tag, Checked(data.size()), data.constData()); }

    // Completes the file and puts it in place; raises ETagFile when that fails.
    void Commit()
    {
        Flush();
        if (!FFile.commit())
            throw ETagFile(ErrorText(this->FFileName, FFile.errorString()));
    }

private:
    void Begin(const TTagBytes &bytes, T tag, std::int32_t size)
    {
        PadRemainder();
        this->FBlockSize = size;
        this->FSize = size;
        this->FEnum = tag;
        this->FTag = bytes;
        if (size > 0) {
            char header[8];
            std::copy(bytes.begin(), bytes.end(), header);
            for (int i = 0; i < 4; ++i)
                header[4 + i] = static_cast<char>(static_cast<std::uint32_t>(size) >> (8 * i));
            Write(header, 8, false);
            if (this->FChecksum)
                this->FChecksum->AddHeader(bytes, size);
        }
        this->FChunkSize = std::int64_t(size) + 8;
    }

    static std::int32_t Checked(qsizetype size)
    {
        if (size > std::numeric_limits<std::int32_t>::max())
            throw ERangeError();
        return static_cast<std::int32_t>(size);
    }

    void PadRemainder()
    {
        static const char zeros[PieceSize] = {};
        while (this->FSize > 0) {
            const std::int64_t n = std::min<std::int64_t>(this->FSize, PieceSize);
            Write(zeros, n, true);
            this->FSize -= n;
        }
    }

    void Write(const char *data, std::int64_t count, bool isData)
    {
        if (FBuffer.size() + count > BufferSize)
            Flush();
        if (count >= BufferSize)
            WriteOut(data, count);
        else
            FBuffer.append(data, static_cast<qsizetype>(count));
        if (isData && this->FChecksum)
            this->FChecksum->AddData(data, count);
    }

    void Flush()
    {
        WriteOut(FBuffer.constData(), FBuffer.size());
        FBuffer.resize(0);
    }

    void WriteOut(const char *data, std::int64_t count)
    {
        if (!WriteAll(FFile, QByteArrayView(data, count)))
            throw ETagFile(ErrorText(this->FFileName, FFile.errorString()));
    }

    static constexpr qsizetype BufferSize = 64 * 1024;
    QSaveFile FFile;
    QByteArray FBuffer;
};

// Reads a chunk file one chunk at a time.
template <typename T, typename TFilter>
class TTagFileReader : public TTagFile<T, TFilter>
{
public:
    TTagFileReader(const QString &fileName, std::unique_ptr<TCheckSum> checksum)
        : TTagFile<T, TFilter>(fileName, std::move(checksum)), FFile(fileName)
    {
        OpenFile(FFile, QIODevice::ReadOnly, fileName);
        FFileSize = FFile.size();
        // A small file is read in one call: chunk by chunk, its header reads and its samples would pass
        // through the file's buffer a system call per 16 KB, which a folder of small measurements pays
        // for every file. A large file is read chunk by chunk, its samples straight into their place.
        // The size is known: a read of it asks the file's size no further time, as a read of all would.
        if (FFileSize <= WholeReadLimit) {
            QByteArray whole(FFileSize, Qt::Uninitialized);
            const qint64 count = FFile.read(whole.data(), FFileSize);
            if (count < 0 || FFile.error() != QFileDevice::NoError)
                throw ETagFile(ErrorText(this->FFileName, FFile.errorString()));
            whole.truncate(count);
            FWhole.setData(whole);
            FFileSize = FWhole.size();
            FWhole.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            FSource = &FWhole;
        }
    }

    // A chunk was left with part of its data read.
    bool Large() const { return FLarge; }
    // A read asked for more bytes than the chunk had left.
    bool Small() const { return FSmall; }
    // Bytes of some chunk were skipped unread.
    bool Omitted() const { return FSkip; }
    bool Eof() const { return FSource->pos() >= FFileSize; }

    // Skips what is left of the current chunk (through the checksum when there is one).
    virtual void SkipRest()
    {
        if (this->FChecksum) {
            char piece[PieceSize];
            while (this->FSize > 0) {
                const std::int64_t n = std::min<std::int64_t>(this->FSize, sizeof piece);
                Read(piece, n);
                this->FSize -= n;
            }
        } else if (this->FSize > 0) {
            FSource->seek(FSource->pos() + this->FSize);
        }
        this->FSize = 0;
    }

    virtual void Skip()
    {
        if (this->FSize > 0) {
            SkipRest();
            FSkip = true;
        }
    }

    // The four tag bytes of the current chunk as they stand in the file.
    const TTagBytes &TagBytes() const { return this->FTag; }

    // Moves to the next chunk and answers its tag. A chunk that claims more bytes than the file still
    // holds is refused before anything is read or allocated for it.
    virtual T LoadTag()
    {
        if (this->FSize > 0) {
            if (this->FSize < this->FBlockSize)
                FLarge = true;
            Skip();
        }
        char header[8] = {};
        FSource->read(header, 8);
        std::copy(header, header + 4, this->FTag.begin());
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i)
            raw |= std::uint32_t(static_cast<unsigned char>(header[4 + i])) << (8 * i);
        const auto size = static_cast<std::int32_t>(raw);
        if (this->FChecksum)
            this->FChecksum->AddHeader(this->FTag, size);
        this->FBlockSize = size;
        this->FSize = size;
        this->FChunkSize = std::int64_t(size) + 8;
        this->FEnum = TTagNames<T, TFilter>::Decode(this->FTag);
        if (size > FFileSize - FSource->pos())
            throw ETagFile(ErrorText(this->FFileName, BeyondEndText()));
        return this->FEnum;
    }

    // Reads data of the current chunk: the rest of it when size is 0, else at most size bytes.
    virtual std::int64_t Load(void *block, std::int64_t size)
    {
        if (this->FSize <= 0)
            return 0;
        const std::int64_t n = size > 0 ? std::min(this->FSize, size) : this->FSize;
        Read(static_cast<char *>(block), n);
        if (n < size)
            FSmall = true;
        this->FSize = size > 0 ? this->FSize - size : 0;
        return n;
    }

    // The rest of the current chunk where the whole file is held in memory (a small file): its bytes
    // where they stand, taken through the checksum as a read takes them, without a copy. Nothing for a
    // large file, whose chunks are read one by one.
    std::optional<QByteArrayView> LoadInPlace()
    {
        if (FSource != &FWhole)
            return std::nullopt;
        const qint64 at = FWhole.pos();
        const qint64 count = std::max<std::int64_t>(this->FSize, 0);
        const QByteArrayView bytes = QByteArrayView(FWhole.data()).sliced(at, count);
        FWhole.seek(at + count);
        if (this->FChecksum)
            this->FChecksum->AddData(bytes.data(), count);
        this->FSize = 0;
        return bytes;
    }

    // The rest of the current chunk.
    QByteArray LoadAll()
    {
        QByteArray data(std::max<std::int64_t>(this->FSize, 0), Qt::Uninitialized);
        Load(data.data(), 0);
        return data;
    }

private:
    void Read(char *data, std::int64_t count)
    {
        if (FSource->read(data, count) != count)
            throw ETagFile(ErrorText(this->FFileName, FSource->errorString()));
        if (this->FChecksum)
            this->FChecksum->AddData(data, count);
    }

    static constexpr qint64 WholeReadLimit = 1024 * 1024;

    QFile FFile;
    QBuffer FWhole;
    QIODevice *FSource = &FFile; // the file, or the whole of a small one in memory
    // Asked once: every query of the size is a system call.
    qint64 FFileSize = 0;
    bool FLarge = false;
    bool FSmall = false;
    bool FSkip = false;
};

template <typename T>
struct TTagFileItem
{
    T Tag;
    QByteArray Data;
    TTagBytes Bytes{}; // the tag bytes of a chunk whose tag is unknown (Tag 0)
};

// All chunks of a file in memory, for rewriting a file with some chunks replaced.
template <typename T, typename TFilter>
class TTagFileStore
{
public:
    // Unknown chunks are kept as items with tag 0 and their own tag bytes.
    void LoadFromTagFile(TTagFileReader<T, TFilter> &tagFile)
    {
        FItems.clear();
        while (!tagFile.Eof()) {
            const T tag = tagFile.LoadTag();
            const TTagBytes bytes = tagFile.TagBytes();
            FItems.push_back({tag, tagFile.LoadAll(), tag == T(0) ? bytes : TTagBytes{}});
        }
    }

    // Every item in order; unknown chunks are written back under their own tag bytes, so that a
    // rewrite by this program keeps what a newer one stored.
    void SaveToTagFile(TTagFileWriter<T, TFilter> &tagFile) const
    {
        for (const auto &item : FItems) {
            if (item.Tag != T(0))
                tagFile.Save(item.Tag, item.Data);
            else if (!item.Data.isEmpty())
                tagFile.SaveUnknown(item.Bytes, item.Data);
        }
    }

    int IndexOf(T tag) const
    {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].Tag == tag)
                return static_cast<int>(i);
        return -1;
    }

    // An item needs a tag: one inserted with tag 0 would be written under four zero bytes, which no
    // reader knows. ERangeError for tag 0 or an index outside 0..Count().
    void Insert(int index, T tag, const QByteArray &data)
    {
        if (tag == T(0) || index < 0 || index > Count())
            throw ERangeError();
        FItems.insert(FItems.begin() + index, {tag, data, TTagBytes{}});
    }

    // Replaces the data of the first item with the tag, zero-filled to the item's old length when
    // that is longer; without such an item inserts at index when index >= 0. Answers the old position
    // or -1. Tag 0 raises ERangeError: it stands for every unknown chunk, not for one of them.
    int Replace(int index, T tag, const QByteArray &data)
    {
        if (tag == T(0))
            throw ERangeError();
        const int found = IndexOf(tag);
        if (found >= 0) {
            QByteArray &old = FItems[found].Data;
            QByteArray fresh = data;
            if (old.size() > fresh.size())
                fresh.append(old.size() - fresh.size(), '\0');
            old = fresh;
        } else if (index >= 0) {
            Insert(index, tag, data);
        }
        return found;
    }

    int ReplaceNZ(int index, T tag, const QByteArray &data)
    {
        qsizetype size = data.size();
        while (size > 0 && data[size - 1] == 0)
            --size;
        return Replace(index, tag, data.left(size));
    }

    int Delete(T tag)
    {
        const int found = IndexOf(tag);
        if (found >= 0)
            FItems.erase(FItems.begin() + found);
        return found;
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    const TTagFileItem<T> &Item(int index) const { return FItems.at(index); }

private:
    std::vector<TTagFileItem<T>> FItems;
};

} // namespace TagFiles
