#pragma once

#include <QByteArray>
#include <QString>

// Text on its way into a document: XML 1.0 carries no control character but tab, line feed and carriage
// return and no U+FFFE or U+FFFF. libxml2 takes such characters into a node
// without complaint and writes them out, and the document then no longer reads back, so text from outside
// (values, files, names, program output) leaves them out where it is inserted.

// The text without the characters XML cannot carry.
QString XmlCarried(QString text);
// XmlCarried as UTF-8 for libxml2.
QByteArray XmlUtf8(const QString &text);
