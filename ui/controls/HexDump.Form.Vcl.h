#pragma once

#include <QWidget>

class THexDump;
class THexEdit;

// A small window around a hex dump, for bytes a window wants shown on their own (a field's binary
// value). The address edit "Adresse" sets the address the dump's first byte is counted from. Main
// thread only.
class TFormHexDump : public QWidget
{
    Q_OBJECT

public:
    explicit TFormHexDump(QWidget *parent = nullptr);
    ~TFormHexDump() override;

    THexDump *HexDump() const { return FHexDump; }
    // The address of the first byte, in the edit and the dump.
    void SetAddress(qint32 address);

private:
    THexEdit *FEditAddress;
    THexDump *FHexDump;
};
