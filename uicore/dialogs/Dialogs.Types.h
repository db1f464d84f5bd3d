#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

// What a message dialog looks like and how it was answered. The values follow the class library's
// dialog constants, because the answers cross into recorded scripts and the automation interface.

// The answer of a modal dialog.
using TModalResult = int;
enum : TModalResult
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

enum TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

enum TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of dialog buttons.
class TMsgDlgButtons
{
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (const TMsgDlgBtn button : buttons)
            m_bits |= bit(button);
    }
    bool contains(TMsgDlgBtn button) const { return (m_bits & bit(button)) != 0; }
    void Include(TMsgDlgBtn button) { m_bits |= bit(button); }
    bool isEmpty() const { return m_bits == 0; }
    friend bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

private:
    static std::uint32_t bit(TMsgDlgBtn button) { return std::uint32_t{1} << button; }
    std::uint32_t m_bits = 0;
};

// How a file name is put into a file message: name, name without extension, extension, folder, full path.
enum TDlgFormat
{
    mfNorm,
    mfShort,
    mfExt,
    mfPath,
    mfFull
};

// A general message dialog.
struct TDialogConfig
{
    QString Caption;
    QString Title;
    QString Msg;
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Default = mbOK;
};
