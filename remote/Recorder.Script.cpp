/*
 * Turns recorded steps into the text of a client script and saves it. A table entry per file kind
 * gives the comment prefix, the variable prefix, the header and two functions, one that quotes a
 * text and one that writes file names. ScriptLines picks the entry, writes the header and then
 * walks the steps, handing prefix and functions to each step's ScriptLine, so the language rules
 * stay here and the step's wording stays with the step. SaveScript encodes the finished lines and
 * writes them in one go.
 */
#include "remote/Recorder.Script.h"

#include "foundation/xml/SaxSaveFile.h"

#include <QIODevice>

namespace {

// Language fills these fields by position, so their order here must match the three initializers
// there.
struct TLanguage
{
    QString CommentPrefix;
    // Empty for Python, "$" for PowerShell and AutoIt, whose variable names start with it.
    QString VarPrefix;
    QStringList Header;
    TRecordItem::TQuote Quote;
    TRecordItem::TFilesFormatter Files;
};

// The Python header finds the automation server on the session bus (the first instance's, or the one
// MORVELLANT_REMOTE names) and takes a remote object of its own, which the calls below use.
QStringList PythonHeader()
{
    return {QStringLiteral("import dbus, os"),
            QStringLiteral(
                "service = os.environ.get(\"MORVELLANT_REMOTE\", \"com.quarnetix.Morvellant.Remote\")"),
            QStringLiteral("bus = dbus.SessionBus()"),
            QStringLiteral("Morvellant = dbus.Interface(bus.get_object(service, bus.get_object(service, "
                           "\"/Remote\").Create(dbus_interface=\"com.quarnetix.Remote\")), "
                           "\"com.quarnetix.Remote\")")};
}

const QString ClassId = QStringLiteral("{E8AAC5C3-0E46-434D-9891-493331D815D9}");

// Leaves language untouched and answers false for a kind without a script, so the caller must
// check the answer before using any field.
bool Language(TFileFormat format, TLanguage &language)
{
    switch (format) {
    case ftPy:
        language = {QStringLiteral("# "), QString(), PythonHeader(), QuotePython, FilesToPython};
        return true;
    case ftPs1:
        language = {
            QStringLiteral("# "),
            QStringLiteral("$"),
            {QStringLiteral("$guid = \"%1\"").arg(ClassId),
             QStringLiteral("$Morvellant = [Activator]::CreateInstance([type]::GetTypeFromCLSID($guid))")},
            QuotePowerShell,
            FilesToPowerShell};
        return true;
    case ftAu3:
        language = {QStringLiteral("; "),
                    QStringLiteral("$"),
                    {QStringLiteral("#include <Morvellant.au3>")},
                    QuoteAutoIt,
                    FilesToAutoIt};
        return true;
    default:
        return false;
    }
}

// A raw string keeps a path's backslashes as they are, which it cannot for a name that holds a quote,
// a line break or ends in a backslash: such a name is written as an escaped text.
QString PythonFile(const QString &name)
{
    // In r"C:\" the backslash would keep the closing quote from ending the literal. A name that
    // Names has given a "|" no longer ends in a backslash and so stays raw.
    if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\n')) ||
        name.contains(QLatin1Char('\r')) || name.endsWith(QLatin1Char('\\')))
        return QuotePython(name);
    return QStringLiteral("r\"") + name + QLatin1Char('"');
}

// Puts the separator at the end of each name but the last, so that the literals only need to be
// concatenated: a, b, c become "a|", "b|", "c". A single name stays bare and an empty list stays
// empty.
QStringList Names(const QVariant &value)
{
    QStringList names = RecordFiles(value);
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        names[i] += QLatin1Char('|');
    return names;
}

} // namespace

// Works character by character, so a backslash it inserts is not escaped again: C:\new becomes
// "C:\\new".
QString QuotePython(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            quoted += QStringLiteral("\\t");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// The backtick is PowerShell's escape character, so it must be escaped itself, while backslashes
// stay as they are. An unescaped "$" would be expanded as a variable: a$b becomes "a`$b".
QString QuotePowerShell(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('`') || c == QLatin1Char('"') || c == QLatin1Char('$'))
            quoted += QLatin1Char('`') + QString(c);
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("`n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("`r");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString QuoteAutoIt(const QString &text)
{
    QString quoted = text;
    // Quotes are doubled before line breaks are replaced, because that replacement brings in
    // quotes of its own that must stay single.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // Reduces a CR LF pair to one LF first, so both kinds of break end up as one @CRLF: a, line
    // break, b becomes "a" & @CRLF & "b".
    quoted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\" & @CRLF & \""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FilesToPython(const QVariant &value)
{
    const QStringList names = Names(value);
    QString text;
    // The wider indent of the first name lines it up with those after "+": a.txt and b.txt give
    // r"a.txt|" and, on the next line, + r"b.txt".
    for (qsizetype i = 0; i < names.size(); ++i)
        text += (i == 0 ? QStringLiteral("\r\n    ") : QStringLiteral("\r\n  + ")) + PythonFile(names[i]);
    return text;
}

QString FilesToPowerShell(const QVariant &value)
{
    const QStringList names = Names(value);
    QString text;
    // Here the "+" ends the line instead of starting the next, since PowerShell continues an
    // expression over a line break when an operator is still waiting for its right side.
    for (qsizetype i = 0; i < names.size(); ++i)
        text += QStringLiteral("\r\n  ") + QuotePowerShell(names[i]) +
                (i + 1 < names.size() ? QStringLiteral(" +") : QString());
    return text;
}

QString FilesToAutoIt(const QVariant &value)
{
    return QuoteAutoIt(RecordFiles(value).join(QLatin1Char('|')));
}

QStringList ScriptLines(const std::vector<const TRecordItem *> &items, TFileFormat format)
{
    TLanguage language;
    if (!Language(format, language))
        return {};
    const QString &comment = language.CommentPrefix;
    // These two lines are there even without steps, so an empty result can only mean an
    // unsupported kind; SaveScript relies on that.
    QStringList lines{comment + QStringLiteral("Script for Morvellant Automation"),
                      comment + QString(32, QLatin1Char('-'))};
    lines += language.Header;
    lines << QString();
    for (const TRecordItem *item : items) {
        lines << QString();
        if (item->RecordType() == rtComment) {
            // A comment: its text between its separator lines.
            const QString separator = item->SeparatorLine();
            if (!separator.isEmpty())
                lines << comment + separator;
            // Each line of a text needs its own prefix, or the second line onwards would be run as
            // code.
            for (const QString &line : item->Info().split(QLatin1Char('\n')))
                lines << comment + line;
            if (!separator.isEmpty())
                lines << comment + separator;
            continue;
        }
        if (!item->Descr().isEmpty())
            for (const QString &line : item->Descr().split(QLatin1Char('\n')))
                lines << comment + line;
        if (item->LineType() != TLineType::ltNone)
            lines << comment + item->SeparatorLine();
        // The files of an open step stand on lines of their own inside the call.
        lines += item->ScriptLine(language.VarPrefix, language.Quote, language.Files)
                     .split(QStringLiteral("\r\n"));
    }
    return lines;
}

bool SaveScript(const std::vector<const TRecordItem *> &items, const QString &fileName, TFileFormat format)
{
    const QStringList lines = ScriptLines(items, format);
    if (lines.isEmpty())
        return false;
    // Builds the whole content in memory, so the file gets a single write.
    SaveXmlFile(fileName, [&lines](QIODevice &file) {
        QByteArray bytes("\xEF\xBB\xBF");
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        file.write(bytes);
    });
    return true;
}
