#pragma once

#include "dbaccess/Db.ConnectNames.h"

// A connection string as a list of name=value pairs, built from a connection record and read back into
// one, and the data-link file that keeps it: UTF-16LE with byte-order mark, "[oledb]", a comment line,
// then one pair per line (every line but the last ending in ";"), CR LF after each line.
class TConnectStringBuilder
{
public:
    // The pairs as "Name=Value".
    QStringList Strings;
    // The password is neither written nor read.
    bool NoPassword = false;

    // Rebuilds the pairs: Provider, Persist Security Info, (Integrated Security), Data Source, Initial
    // Catalog, (UseAffectedRows), User ID, Password, Encrypted Password; empty values left out.
    void SetConnectionInfo(const TConnectInfo &info);
    // Names are compared without regard to case.
    TConnectInfo ConnectionInfo() const;
    // The pieces of text between ";", line breaks removed.
    void SetConnectString(const QString &text);
    // The pairs joined by ";" and CR LF; drops the "Encrypted Password" pair for good first.
    QString ConnectString();
    TConnectInfo ParseConnString(const QString &text);
    // Appends Key=Value unless value is empty.
    void AddValue(const QString &key, const QString &value);
    // EDatabase when the file cannot be written or read.
    void SaveToUdlFile(const QString &fileName) const;
    void LoadFromUdlFile(const QString &fileName);

private:
    QString Value(const QString &key) const;
};
