#pragma once
// Template files for the HTML windows' tests: a page of the template language written into a test's folder.
#include <QString>
#include <QTemporaryDir>

#include <string>

// A text for the assertions' messages.
std::string S(const QString &text);

// Writes a template of the given title and body into the folder and returns its path.
QString WriteTemplate(const QTemporaryDir &dir, const QString &name, const QString &title,
                      const QString &body);
