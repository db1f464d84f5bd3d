#pragma once
// Series templates for the program's tests, written as the series window saves them.
#include <QString>
#include <QStringList>

// Writes a template of the first car-door standard at path: object "Halle 3", the remark, points of the
// titles in order and the accompanying note's template file routing (none when empty). Answers path. Not
// while a series window is open, which holds the points made meanwhile.
QString WriteSeriesTemplate(const QString &path, const QString &remark, const QStringList &points,
                            const QString &routing = QString());
