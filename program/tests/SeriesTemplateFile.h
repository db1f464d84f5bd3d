#pragma once
// Series templates for the program's tests, written as the series window saves them.
#include "foundation/base/Global.h"

#include <QString>
#include <QStringList>

// Writes a template of the standard (the first car-door standard unless another is given) at path: object
// "Halle 3", the remark, points of the titles in order and the accompanying note's template file routing
// (none when empty). Answers path. Not while a series window is open, which holds the points made
// meanwhile.
QString WriteSeriesTemplate(const QString &path, const QString &remark, const QStringList &points,
                            const QString &routing = QString(), TRichtlinie standard = richtKfz1);
