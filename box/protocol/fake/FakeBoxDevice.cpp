/*
 * Hands pages straight through to a box held by reference, which must therefore outlive the
 * device.
 */
#include "box/protocol/fake/FakeBoxDevice.h"

TFakeBoxDevice::TFakeBoxDevice(TFakeBox &box, int replyMs) : m_box(box), m_replyMs(replyMs)
{}

QString TFakeBoxDevice::GetName() const
{
    return QStringLiteral("FakeBox");
}

QString TFakeBoxDevice::GetIdentifier() const
{
    return QStringLiteral("FakeBox");
}

TBoxType TFakeBoxDevice::GetBoxType() const
{
    return btNone;
}

void TFakeBoxDevice::Write(const TPage &page, int size)
{
    // Passes on the caller's size, not the page's full length.
    m_box.Write(page.data(), size);
}

int TFakeBoxDevice::Read(TPage &page)
{
    // The box's result goes back unchanged.
    return m_box.Read(page.data(), kPageSize);
}

int TFakeBoxDevice::StdWaitTime(TJob) const
{
    return m_replyMs;
}
