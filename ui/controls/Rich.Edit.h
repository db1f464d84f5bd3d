#pragma once

#include <QDialog>

class QPushButton;
class TFrameRichEdit;
class TRichEdit;

// The modal dialog "Bemerkung" around the rich-text frame, which the rich-text cells of lists open.
class TRichEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TRichEditor(QWidget *parent = nullptr);

    TFrameRichEdit *FrameRichEdit() const { return m_frame; }
    TRichEdit *Editor() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFrameRichEdit *m_frame;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
