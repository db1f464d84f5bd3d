#include "app/options/ActnMan.Layout.h"
#include "app/paint/Paint.Report.h"
#include "app/tests/PrintFixture.h"
#include "measurement/Rule.Result.h"
#include "testsupport/FullDiskSave.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using PrintFixture::TTestPage;

namespace {

// A page with a coloured cell, exported by one of the page painter's outputs.
std::function<void(const QString &)> PageExport(void (TPainter::*exportTo)(const QString &))
{
    return [exportTo](const QString &path) {
        TTestPage page;
        page.Draw = [](TTestPage &p, int) { p.Cell(0, 0, 1000, 1000, 0, 0, 4, QString()); };
        (page.*exportTo)(path);
    };
}

// The menu bar's layout with enough menus to fill more than the room left on the disk.
TActionLayout LargeLayout()
{
    TActionLayout layout;
    layout.Tag = TActionLayout::OwnTag;
    TLayoutBar bar;
    bar.Name = QStringLiteral("ActionMenuBar");
    for (int i = 0; i < 100; ++i)
        bar.Items << TLayoutItem::MakeMenu(QStringLiteral("Menü %1").arg(i), i);
    layout.Bars << bar;
    return layout;
}

} // namespace

// Every export of the program that meets a full disk reports it and leaves the old file as it was.
TEST(FullDiskExport, TheOldFileStaysIntact)
{
    const struct
    {
        const char *Name;
        std::function<void(const QString &)> Save;
    } cases[] = {
        {"Seite.pdf", PageExport(&TPainter::ExportPdf)},
        {"Seite.png", PageExport(&TPainter::ExportPng)},
        {"Seite.jpg", PageExport(&TPainter::ExportJpg)},
        {"Report.csv",
         [](const QString &path) {
             TPaintReport report(std::make_unique<TResultSet>(richtTutX), nullptr, true);
             report.PropList().Add(QStringLiteral("PlainNote"), QString(3000, QLatin1Char('x')));
             report.ExportCsv(path);
         }},
        {"Menus.bin", [](const QString &path) { WriteLayout(LargeLayout(), path); }},
        {"Menus.json", [](const QString &path) { WriteLayoutText(LargeLayout(), path); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ExpectFullDiskKeepsOldFile(dir.filePath(QString::fromLatin1(c.Name)), c.Save);
    }
}
