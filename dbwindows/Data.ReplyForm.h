#pragma once

#include <QDialog>

#include <memory>

class QFileDialog;
class QLineEdit;
class QPushButton;
class TDataMain;

// "Reply": copies all table data of the result database into a table-data document and replaces it with
// the data of such a document, counting the records either way.
class TFormDataReply : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDataReply(QWidget *parent = nullptr);
    ~TFormDataReply() override;

    // The actions after their file dialogs: false when the user chose no file.
    bool SaveToXml();
    bool LoadFromXml();
    // The work of the actions on a chosen file.
    void SaveToXml(const QString &fileName);
    void LoadFromXml(const QString &fileName);

    QPushButton *ButtonSaveToXml() const { return FButtonSaveToXml; }
    QPushButton *ButtonLoadFromXml() const { return FButtonLoadFromXml; }
    QLineEdit *NumEditSave() const { return FNumEditSave; }
    QLineEdit *NumEditLoad() const { return FNumEditLoad; }
    QFileDialog *SaveDialog() const { return FSaveDialog; }
    QFileDialog *OpenDialog() const { return FOpenDialog; }

private:
    void ShowDatabaseName();

    std::unique_ptr<TDataMain> FDataMain;
    QPushButton *FButtonSaveToXml;
    QPushButton *FButtonLoadFromXml;
    QLineEdit *FNumEditSave;
    QLineEdit *FNumEditLoad;
    QFileDialog *FSaveDialog;
    QFileDialog *FOpenDialog;
};
