#pragma once

#include "ui/controls/FormTypes.h"

#include <QString>

#include <functional>

class QLabel;
class TFormEditNote;
class TRichEdit;

// A read-only panel that shows a remark inside another window ("Bemerkungen:") and opens the remarks
// editor when clicked anywhere on it. Main thread only.
class TFrameNote : public TFrame
{
    Q_OBJECT

public:
    explicit TFrameNote(QWidget *parent = nullptr);

    // The remark as rich text.
    QString Text() const;
    void SetText(const QString &value);
    const QString &Standard() const { return m_standard; }
    void SetStandard(const QString &value) { m_standard = value; }
    TRichEdit *RichEdit() const { return m_richEdit; }

    // Empties the remark and the standard.
    void Close();

    // Called before the editor opens, and after it was confirmed with OK.
    std::function<void(TFrameNote &)> OnEdit;
    std::function<void(TFrameNote &)> OnChange;
    // The editor a click opens where no form manager has the look "Note" (a frame on its own); not owned.
    TFormEditNote *Editor = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FrameMouseDown();

    TRichEdit *m_richEdit;
    QLabel *m_labelNote;
    QString m_standard;
};
