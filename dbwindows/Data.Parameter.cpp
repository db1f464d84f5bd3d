#include "dbwindows/Data.Parameter.h"

#include "dbaccess/Db.DataSet.h"
#include "schema/Schema.ViewItems.h"
#include "schema/Schema.ViewSql.h"
#include "ui/dialogs/Dialogs.Dialogs.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

TFormParameter *TheInstance = nullptr;

bool IsInteger(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
           type == ftShortint || type == ftByte || type == ftLargeint || type == ftLongWord;
}

bool IsReal(TFieldType type)
{
    return type == ftFloat || type == ftExtended || type == ftSingle || type == ftCurrency || type == ftBCD ||
           type == ftFMTBcd;
}

bool IsDate(TFieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTimeStamp || type == ftTimeStampOffset;
}

// The value typed for a parameter of the type; an invalid QVariant when the text does not fit it.
QVariant Convert(const QString &text, TFieldType type)
{
    bool ok = true;
    QVariant value;
    if (IsInteger(type)) {
        value = text.trimmed().toLongLong(&ok);
    } else if (IsReal(type)) {
        value = QLocale(QLocale::German).toDouble(text.trimmed(), &ok);
        if (!ok)
            value = text.trimmed().toDouble(&ok);
    } else if (IsDate(type)) {
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        value = date.isValid() ? date : QDate::fromString(text.trimmed(), Qt::ISODate);
        ok = value.toDate().isValid();
    } else {
        value = text;
    }
    return ok ? value : QVariant();
}

} // namespace

QVariant TParamCursor::GetFieldValue(const QString &name) const
{
    return FDataSet.ParamValue(name);
}

void TParamCursor::SetFieldValue(const QString &name, const QVariant &value)
{
    // The data set's parameters are those its command names.
    static const QRegularExpression NameEnd(QStringLiteral("\\W|$"));
    const QString marker = u':' + name;
    for (qsizetype at = FDataSet.CommandText.indexOf(marker); at >= 0;
         at = FDataSet.CommandText.indexOf(marker, at + 1)) {
        if (FDataSet.CommandText.indexOf(NameEnd, at + marker.size()) == at + marker.size()) {
            FDataSet.SetParamValue(name, value);
            return;
        }
    }
}

TFormParameter::TFormParameter()
    : QDialog(nullptr), FListView(new QTableWidget(0, 2, this)),
      FButtonOk(new QPushButton(QStringLiteral("Ok"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("Abbruch"), this))
{
    setObjectName(QStringLiteral("FormParameter"));
    setWindowTitle(QStringLiteral("Parameter"));
    FListView->setObjectName(QStringLiteral("ListView"));
    FListView->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Wert")});
    FListView->horizontalHeader()->setStretchLastSection(true);
    FListView->verticalHeader()->hide();
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    FButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    FButtonOk->setDefault(true);
    connect(FButtonOk, &QPushButton::clicked, this, &TFormParameter::accept);
    connect(FButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FButtonOk);
    buttons->addWidget(FButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FListView, 1);
    layout->addLayout(buttons);
    resize(340, 240);
}

TFormParameter *TFormParameter::Instance()
{
    return TheInstance;
}

bool TFormParameter::Edit(TADODataSet &dataSet, TSchemaView &view, QWidget *form)
{
    if (!TheInstance) {
        TheInstance = new TFormParameter;
        // Owned by the application: freed when it ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, TheInstance, &QObject::deleteLater);
    }
    TFormParameter &dialog = *TheInstance;
    dialog.setWindowTitle(QStringLiteral("Parameter für ") + view.Name());
    if (form) {
        const QRect area =
            (form->screen() ? form->screen() : QApplication::primaryScreen())->availableGeometry();
        QRect frame(QPoint(), dialog.size());
        frame.moveCenter(form->frameGeometry().center());
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
        dialog.move(frame.topLeft());
    }
    TParamCursor cursor(dataSet);
    dialog.LoadEntries(view, cursor);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        std::vector<std::pair<QString, QVariant>> values;
        dialog.ReadEntries(values);
        for (const auto &[name, value] : values)
            cursor.SetFieldValue(name, value);
    }
    dialog.FListView->setRowCount(0);
    dialog.FTypes.clear();
    return ok;
}

void TFormParameter::LoadEntries(TSchemaView &view, const TParamCursor &cursor)
{
    FListView->setRowCount(0);
    FTypes.clear();
    for (TSchemaParameter *parameter : view.Parameters()) {
        if (!parameter->Value.isNull())
            continue;
        const int row = FListView->rowCount();
        FListView->insertRow(row);
        FTypes.push_back(parameter->DataType);
        auto *name = new QTableWidgetItem(parameter->Name());
        name->setFlags(Qt::ItemIsEnabled);
        name->setData(Qt::UserRole, TSchemaViewSql::ParameterName(parameter));
        FListView->setItem(row, 0, name);
        const QVariant stored = cursor.GetFieldValue(TSchemaViewSql::ParameterName(parameter));
        auto *value = new QTableWidgetItem;
        if (parameter->DataType == ftBoolean) {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            value->setCheckState(stored.isNull() || stored.toBool() ? Qt::Checked : Qt::Unchecked);
        } else {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            if (!stored.isNull())
                value->setText(IsDate(parameter->DataType)
                                   ? stored.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                   : stored.toString());
            else if (IsInteger(parameter->DataType))
                value->setText(QStringLiteral("1"));
        }
        FListView->setItem(row, 1, value);
    }
}

bool TFormParameter::ReadEntries(std::vector<std::pair<QString, QVariant>> &values) const
{
    values.clear();
    for (int row = 0; row < FListView->rowCount(); ++row) {
        const QString name = FListView->item(row, 0)->data(Qt::UserRole).toString();
        const QTableWidgetItem *item = FListView->item(row, 1);
        const TFieldType type = FTypes[std::size_t(row)];
        if (type == ftBoolean) {
            values.emplace_back(name, item->checkState() == Qt::Checked);
            continue;
        }
        const QVariant value = Convert(item->text(), type);
        if (!value.isValid()) {
            TMessageDialog::Error(QStringLiteral("Ungültiger Wert \"%1\" für den Parameter \"%2\"")
                                      .arg(item->text(), FListView->item(row, 0)->text()));
            return false;
        }
        values.emplace_back(name, value);
    }
    return true;
}

void TFormParameter::accept()
{
    std::vector<std::pair<QString, QVariant>> values;
    if (ReadEntries(values))
        QDialog::accept();
}
