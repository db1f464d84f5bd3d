#pragma once

#include "foundation/logging/Logging.Args.h"
#include "foundation/logging/Logging.Item.h"

#include <QByteArray>

#include <exception>

// The item classes. Each has a constructor for the code that logs (a TLogKind made with LogKind(type)
// or LogKind(type, ref)) and one that takes only the family, for reading the item from a stream.

// Plain text.
class TLogText : public TLogItem
{
public:
    TLogText(const TLogKind &kind, const QString &value, std::uint32_t level);
    explicit TLogText(const TLogFamily &family);

    TItemType ItemType() const override { return itDefault; }
    QString Text() override { return FValue; }
    const QString &Value() const { return FValue; }
    // Writes Text(), so that a reader shows what this program showed.
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

protected:
    TLogText(const TLogKind &kind, TDecorType decoration, const QString &value, std::uint32_t level);
    TLogText(const TLogFamily &family, TDecorType decoration);

    QString FValue;
};

// A message of the log itself, written without prefix.
class TLogSystem : public TLogText
{
public:
    TLogSystem(const TLogKind &kind, const QString &value, std::uint32_t level);
    explicit TLogSystem(const TLogFamily &family);
    TItemType ItemType() const override { return itSystem; }
};

class TLogError : public TLogText
{
public:
    TLogError(const TLogKind &kind, const QString &value, std::uint32_t level);
    explicit TLogError(const TLogFamily &family);
    TItemType ItemType() const override { return itError; }
};

// "========== Error: " and the text of an exception.
class TLogException : public TLogError
{
public:
    TLogException(const TLogKind &kind, const std::exception &error);
    TLogException(const TLogKind &kind, const QString &errorText);
    explicit TLogException(const TLogFamily &family);
    TItemType ItemType() const override { return itExcept; }
    QString Text() override;
    // The stream carries the text with its prefix; reading takes the prefix off again.
    void FromStream(QIODevice &stream) override;

    // The text of an exception: the message of the program's own exceptions, what() of others.
    static QString ErrorText(const std::exception &error);
    // The text of the exception being handled; only inside a catch block.
    static QString CurrentErrorText();
};

// "--- Begin --- " or "---- End ---- " and the section's name; always at level 0.
class TLogSection : public TLogText
{
public:
    TLogSection(const TLogKind &kind, const QString &value, bool beginSection);
    explicit TLogSection(const TLogFamily &family);
    TItemType ItemType() const override { return itSection; }
    QString Text() override;
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    bool FBegin = false;
};

// A text whose details a text log lists in the list format number FFormat of its family.
class TLogListItem : public TLogText
{
public:
    TLogListItem(const TLogKind &kind, std::uint8_t format, const QString &value, std::uint32_t level);
    explicit TLogListItem(const TLogFamily &family);
    TItemType ItemType() const override { return itList; }
    QString Merge(TLogItems &items) override;
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    std::uint8_t FFormat = 0;
};

// Several texts joined by a separator; only read from streams of other writers.
class TLogStrings : public TLogItem
{
public:
    explicit TLogStrings(const TLogFamily &family);
    TItemType ItemType() const override { return itStrings; }
    QString Text() override;
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    QStringList FValue;
    QString FSeparator;
};

// A date-time with its format text; only read from streams of other writers.
class TLogDate : public TLogItem
{
public:
    explicit TLogDate(const TLogFamily &family);
    TItemType ItemType() const override { return itDate; }
    QString Text() override;
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    double FValue = 0;
    QString FFormatStr;
};

// A format text with copies of its arguments, formatted when the log's thread builds the line (see
// FormatLogText). "$Name$" in the format stands for the item's type name.
class TLogTextFmt : public TLogItem
{
public:
    TLogTextFmt(const TLogKind &kind, const QString &format, TLogArgs args, std::uint32_t level);
    explicit TLogTextFmt(const TLogFamily &family);
    TItemType ItemType() const override { return itFormat; }
    // Stores the type-name replacement and the Boolean texts back into the item.
    QString Text() override;
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    QString FFormatStr;
    TLogArgs FArgs;
};

// An empty line.
class TLogBlank : public TLogItem
{
public:
    TLogBlank(const TLogKind &kind, std::uint32_t level);
    explicit TLogBlank(const TLogFamily &family);
    TItemType ItemType() const override { return itBlank; }
    QString Text() override { return QString(); }

protected:
    TLogBlank(const TLogKind &kind, TDecorType decoration, std::uint32_t level);
    TLogBlank(const TLogFamily &family, TDecorType decoration);
};

// An empty line that a text log writes without prefix.
class TLogEmpty : public TLogBlank
{
public:
    explicit TLogEmpty(const TLogKind &kind);
    explicit TLogEmpty(const TLogFamily &family);
    TItemType ItemType() const override { return itEmpty; }
};

// A separator line of 33 underscores.
class TLogLine : public TLogItem
{
public:
    TLogLine(const TLogKind &kind, std::uint32_t level);
    explicit TLogLine(const TLogFamily &family);
    TItemType ItemType() const override { return itLine; }
    QString Text() override;
};

// Bytes shown in the dump format number FFormat of the family (0: hexadecimal bytes with blanks).
// At most 65535 bytes are kept, the count of the stream form.
class TLogDump : public TLogItem
{
public:
    // size bytes from offset of bytes; none when size is not positive. The range must lie in bytes.
    TLogDump(const TLogKind &kind, const QByteArray &bytes, qsizetype offset, qsizetype size,
             std::uint8_t format, std::uint32_t level);
    TLogDump(const TLogKind &kind, const std::uint8_t *data, qsizetype size, std::uint8_t format,
             std::uint32_t level);
    // All of bytes.
    TLogDump(const TLogKind &kind, const QByteArray &bytes, std::uint8_t format, std::uint32_t level);
    explicit TLogDump(const TLogFamily &family);
    TItemType ItemType() const override { return itDump; }
    QString Text() override;
    const QByteArray &Bytes() const { return FBytes; }
    void ToStream(QIODevice &stream) override;
    void FromStream(QIODevice &stream) override;

private:
    std::uint8_t FFormat = 0;
    QByteArray FBytes;
};
